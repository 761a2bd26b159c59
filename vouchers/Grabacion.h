#pragma once
// Storing one listed row on a connection, in its own transaction, and the small
// steps the store and delete runs share: a text sent with its error count read back,
// and the end of a row's transaction.
#include "vouchers/Anulados.h"
#include <QString>

class DB_Dll;

namespace anulados {

// Times a row is tried when every failure of its statements was a duplicate key: another
// station stored a row with its entry number (or its voucher) between the checks and
// the INSERTs. Each try checks again before writing.
constexpr int kIntentosFila = 10;

struct ResultadoFila {
    bool grabada = false;
    QString error;          // why the row was not stored
    bool ocupado = false;   // another station kept the store past the time-out
};

// Stores one row on db: the transaction begins; a voucher of the row's type (padded or
// not) and IdComprobante already stored refuses the row; an entry number another
// station took meanwhile gives way to the next free one; then the row's two INSERTs,
// and the commit or the rollback. datos.nroAsiento moves past the number the row used
// (or would have used).
ResultadoFila GrabarFila(DB_Dll& db, const FilaLista& fila, DatosCorrida& datos);

// The row's checks in one statement: COMPROBANTES, the count of stored vouchers of the
// row's type, written either way ("FC" or "  FC"), with its IdComprobante; ASIENTOS, the
// count of entry lines with the run's month, period, register type and the number the
// row is about to use.
QString SentenciaControles(const FilaLista& fila, const DatosCorrida& datos);

// Sends a text through db and tells whether it left errors; the first error's
// description goes to `descripcion`, and `ocupado` tells whether one of them was the
// store kept by another station past the time-out.
bool EjecutarConErrores(DB_Dll& db, const QString& texto, QString* descripcion = nullptr, bool* ocupado = nullptr);
// Ends a row's transaction: commit when the batch left no error, else roll back. A
// commit that fails is rolled back too, so the row is never reported done when it was
// not. True when the row was kept.
bool CerrarTransaccion(DB_Dll& db, bool hayErrores, QString& descripcion, bool* ocupado = nullptr);

} // namespace anulados
