// The grid's search conditions: a text on one column or on every column, and the
// filter they build up.
#include "controls/GridQuery.h"
#include "platform/Vb.h"

#include <QDate>
#include <QDateTime>

namespace controls {

namespace {

QString literalFecha(const QDate& d, DialectoGrid dialecto)
{
    switch (dialecto) {
    case DialectoGrid::SqlServer:
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    case DialectoGrid::Sqlite:
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
    case DialectoGrid::Oracle:
        return QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("','DD/MM/YYYY')");
    }
    return {};
}

} // namespace

QString GridQuery::CondicionColumna(const QString& e, const QString& t, ClaseBusqueda clase, DialectoGrid dialecto,
                                    int decimales)
{
    if (clase != ClaseBusqueda::Fecha) {
        // The whole text is searched: a CONVERT without a length would cut it at 30.
        const QString conv = dialecto == DialectoGrid::Oracle ? QStringLiteral("CONVERT(NVARCHAR,")
                                                               : QStringLiteral("CONVERT(NVARCHAR(MAX),");
        // The list shows a decimal comma and no digit grouping, the database's text a decimal
        // point: the clerk's comma is that point. Oracle writes the decimal sign its
        // session's language asks for, so its text is read with a point too.
        const QString numero = vb::SqlEscape(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
        if (clase == ClaseBusqueda::Texto) {
            const QString texto = QLatin1Char(' ') + conv + e + QStringLiteral(") LIKE '%") + vb::SqlEscape(t)
                + QStringLiteral("%'");
            // The embedded store types a computed column by its first row: a column read as
            // text may hold numbers, which the list shows with the comma too.
            if (dialecto != DialectoGrid::Sqlite || !t.contains(QLatin1Char(',')))
                return texto;
            return QStringLiteral(" (") + texto.trimmed() + QStringLiteral(" OR (typeof(") + e
                + QStringLiteral(") IN ('integer', 'real') AND ") + conv + e + QStringLiteral(") LIKE '%") + numero
                + QStringLiteral("%'))");
        }
        // An amount the list shows with fixed decimals is searched in that text: the value
        // rounded to them, every decimal written ("1000.00", "0.13"). The embedded store
        // writes any amount as the list does, rounding and all ("5" for 5.0, not "5.0").
        const QString n = QString::number(decimales);
        if (decimales >= 0 && dialecto == DialectoGrid::SqlServer)
            return QStringLiteral(" CONVERT(NVARCHAR(MAX),CONVERT(decimal(38,") + n + QStringLiteral("),") + e
                + QStringLiteral(")) LIKE '%") + numero + QStringLiteral("%'");
        if (dialecto == DialectoGrid::Sqlite)
            return QStringLiteral(" dorv_texto(") + e + QStringLiteral(", ") + n + QStringLiteral(") LIKE '%") + numero
                + QStringLiteral("%'");
        const QString texto = dialecto == DialectoGrid::Oracle
            ? QStringLiteral("REPLACE(") + conv + e + QStringLiteral("), ',', '.')")
            : conv + e + QLatin1Char(')');
        return QLatin1Char(' ') + texto + QStringLiteral(" LIKE '%") + numero + QStringLiteral("%'");
    }
    const QDateTime d = vb::ParseDate(t.trimmed());
    if (!d.isValid())
        return {};
    // The whole day, so dates that carry a time match too.
    return QStringLiteral(" (") + e + QStringLiteral(" >= ") + literalFecha(d.date(), dialecto) + QStringLiteral(" AND ")
        + e + QStringLiteral(" < ") + literalFecha(d.date().addDays(1), dialecto) + QLatin1Char(')');
}

QString GridQuery::CondicionTodos(const QStringList& expresiones, const QList<ClaseBusqueda>& clases,
                                  const QString& t, DialectoGrid dialecto, const QList<int>& decimales)
{
    QStringList terms;
    for (int i = 0; i < expresiones.size(); ++i) {
        const QString c = CondicionColumna(expresiones[i], t, i < clases.size() ? clases[i] : ClaseBusqueda::Texto,
                                           dialecto, decimales.value(i, -1));
        if (!c.isEmpty())
            terms << c;
    }
    if (terms.isEmpty())
        return {};
    return QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

void GridQuery::AgregarFiltro(const QString& condicion)
{
    if (condicion.trimmed().isEmpty())
        return;
    FiltroBusqueda += (FiltroBusqueda.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + condicion;
}

ClaseBusqueda GridQuery::ClaseCampo(const QString& nombre) const
{
    const QString n = NombreNormal(nombre);
    if (nombresFecha.contains(n))
        return ClaseBusqueda::Fecha;
    return nombresDecimal.contains(n) ? ClaseBusqueda::Decimal : ClaseBusqueda::Texto;
}

} // namespace controls
