#pragma once
// Storing and deleting one listed row on a connection, each in its own transaction.
#include "vouchers/Anulados.h"
#include <QString>

class DB_Dll;

namespace anulados {

// Times a row is tried when every failure of its statements was a duplicate key: another
// station stored a row with its entry number (or its voucher) between the checks and
// the INSERTs. Each try checks again before writing.
constexpr int kIntentosFila = 10;

struct ResultadoFila {
    bool grabada = false;   // the row was stored (deleted, for a deletion)
    QString error;          // why it was not
    bool ocupado = false;   // another station kept the store past the time-out
};

// Stores one row on db: the transaction begins; a voucher of the row's type (padded or
// not) and IdComprobante already stored refuses the row; an entry number another
// station took meanwhile gives way to the next free one; then the row's two INSERTs,
// and the commit or the rollback. datos.nroAsiento moves past the number the row used
// (or would have used).
ResultadoFila GrabarFila(DB_Dll& db, const FilaLista& fila, DatosCorrida& datos);

// Deletes the voided voucher of one row and its entry line (only rows this program
// stored) in a transaction of their own. Rows that match nothing are no error.
ResultadoFila EliminarFila(DB_Dll& db, const FilaLista& fila);

// The row's checks in one statement: COMPROBANTES, the count of stored vouchers of the
// row's type, written either way ("FC" or "  FC"), with its IdComprobante; ASIENTOS, the
// count of entry lines with the run's month, period, register type and the number the
// row is about to use.
QString SentenciaControles(const FilaLista& fila, const DatosCorrida& datos);

} // namespace anulados
