#pragma once
// Storing and voiding cheque books. Each runs as one transaction on the main
// connection that first takes the write lock and checks again what the form checked
// before: the book number and the range are free (storing), the book is still in force
// (voiding). A refusal is a message and leaves nothing written. Messages go through
// the prompter.
#include <QString>
#include <QStringList>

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

// The numbering of a book's accounting entry.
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

// The statements of a new book, in order: the voucher-book advance and the two entry
// lines (only with `asiento`), the book row and one row per voucher with its EAN-13
// code. desde..hasta is the range computed from the boxes.
QStringList ScriptLibroNuevo(const LibroNuevo& libro, long long desde, long long hasta, const Asiento* asiento);

// The 13-digit EAN code of a voucher number.
QString CodigoEan13(long long numero);

// Stores a new book. True when committed; false after a refusal or a failed store (the
// operator was told). Nothing is written on false.
bool GrabarLibro(const LibroNuevo& libro);

// Voids the stored book: the book and its numbers are marked voided and the book's
// accounting entry (found by the book row's own voucher type and key) gets zero
// amounts. True when committed.
bool AnularLibro(long long idBono);

// Takes the store's write lock inside the open transaction (for the checks that follow).
void TomarBloqueo();

} // namespace bonos
