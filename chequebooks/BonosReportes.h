#pragma once
// The two reports of the cheque books, drawn by our own layouts on the report object's
// canvas: "V_MV_BONOS_DETALLES" (each book's vouchers with their EAN-13 bar codes) and
// "V_MV_BONOS_CONSTANCIA" (the certificate of a book handed over).
//
// Records are read through the program's open connection object. A record-selection
// formula is read into terms first: only known columns, known operators and whole
// numbers are accepted, and the query is written from those, so no text of the
// formula (and no connection text) reaches SQL.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace bonos {

inline const QString kReporteDetalles = QStringLiteral("V_MV_BONOS_DETALLES");
inline const QString kReporteConstancia = QStringLiteral("V_MV_BONOS_CONSTANCIA");

// Registers both layouts with the report object; any later call does nothing.
void RegistrarReportes();

// A selection formula read into SQL: `where` is written from the parsed terms (each
// value a whole number, also in `valores`).
struct SeleccionReporte {
    QString where;   // empty: every record
    QVariantList valores;
};

// Reads "{TABLE.COLUMN} <op> <value>" terms joined by AND (case and blanks free):
// op one of =, >=, <=, >, <; value a whole number, true or false. Only the columns of
// V_MV_BONOS are known. nullopt (and the reason) otherwise.
std::optional<SeleccionReporte> LeerSeleccion(const QString& formula, QString* motivo = nullptr);
// "Name = 'text'" assignments into a map (name upper-cased); the value runs to the last
// apostrophe, so an apostrophe inside it is kept. Texts that are no assignment are skipped.
QHash<QString, QString> LeerFormulas(const QStringList& formulas);

} // namespace bonos
