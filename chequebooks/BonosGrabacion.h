#pragma once
// Storing and voiding cheque books. Each runs as one transaction on the main
// connection that first takes the write lock and checks again what the form checked
// before: the book number and the range are free (storing), the book is still in force
// (voiding). A refusal is a message and leaves nothing written. Messages go through
// the prompter.
#include <QString>
#include <QStringList>

namespace ado { class Transaccion; }

namespace bonos {

// A new book as the entry form holds it (box texts as typed).
struct LibroNuevo {
    QString idBono;          // as typed; the Detalle of the entry keeps it so
    QString cuenta;          // not trimmed
    QString descripcionCuenta;
    QString desde, unitario, total;
    QString fechaCarga;
    QString dias;
    QString cuentaDebito, cuentaCredito;
};

// The numbering of a book's accounting entry, taken under the store's write lock.
struct Asiento {
    QString tc;              // BONOS_TC as configured
    QString tipoReg;
    int periodo = 0;
    int mes = 0;
    long numero = 0;         // entry number, at least 1
    QString sucursal, numeroCpte, letra;   // "0000", "00000000", letter
    QString avance;          // the voucher-book statements to run first
    QString idComprobante() const { return sucursal + numeroCpte + letra; }
};

// The statements of a new book ahead of its vouchers, in order: the voucher-book
// advance and the two entry lines (only with `asiento`), then the book row. desde..hasta
// is the range computed from the boxes. The load date is written as one day-first date
// whatever form it was typed in; the days to expiry as the whole number the box reads as.
QStringList ScriptCabecera(const LibroNuevo& libro, long long desde, long long hasta, const Asiento* asiento);
// The rows of the book's vouchers desde..hasta, one INSERT each with its EAN-13 code,
// every statement preceded by a carriage return: the book's vouchers reach the store in
// such lots, never as one text.
QString LoteDetalle(long long idBono, long long desde, long long hasta);

// The 13-digit EAN code of a voucher number.
QString CodigoEan13(long long numero);

// Times a book is tried when its statements failed on a duplicate key only: an entry or
// voucher number another station took between the reading and the writing.
constexpr int kIntentosLibro = 5;

// Stores a new book. Under the write lock, the book number and the range are checked
// again and the entry and voucher numbers are taken; then the statements run in lots and
// commit together. True when committed; false after a refusal or a failed store (the
// operator was told). Nothing is written on false but the error rows of failed tries.
bool GrabarLibro(const LibroNuevo& libro);

// Voids the stored book: the book and its numbers are marked voided and the book's
// accounting entry (found by the book row's own voucher type and key) gets zero
// amounts. True when committed.
bool AnularLibro(long long idBono);

// Takes the store's write lock inside the open transaction (for the checks that follow).
// False when the statement failed (the scope holds why).
bool TomarBloqueo(ado::Transaccion& t);

} // namespace bonos
