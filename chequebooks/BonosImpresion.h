#pragma once
// Printing cheque books: the detail of a range of books, once per book, and any report
// through the report printer on the main connection. Messages go through the prompter.
#include <QString>
#include <QStringList>

namespace bonos {

// The detail print of books desde..hasta, once: the books in force that are not yet
// printed are claimed, the report "V_MV_BONOS_DETALLES" is rendered with `seleccion`,
// and the claim is committed only when the report was produced. A range holding a book
// printed before is refused; voided books are left out (the operator is told).
bool ImprimirDetalle(long long desde, long long hasta, const QString& seleccion);

// Produces a report through the report printer on the main connection; a failure goes
// to the error report, whose Retry renders again. True when the report was produced.
bool ImprimirReporte(const QString& nombre, const QString& seleccion, const QStringList& formulas = {});

} // namespace bonos
