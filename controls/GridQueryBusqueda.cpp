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

QString GridQuery::CondicionColumna(const QString& e, const QString& t, bool fecha, DialectoGrid dialecto)
{
    if (!fecha) {
        // The whole text is searched: a CONVERT without a length would cut it at 30.
        const QString conv = dialecto == DialectoGrid::Oracle ? QStringLiteral(" CONVERT(NVARCHAR,")
                                                               : QStringLiteral(" CONVERT(NVARCHAR(MAX),");
        return conv + e + QStringLiteral(") LIKE '%") + vb::SqlEscape(t) + QStringLiteral("%'");
    }
    const QDateTime d = vb::ParseDate(t.trimmed());
    if (!d.isValid())
        return {};
    // The whole day, so dates that carry a time match too.
    return QStringLiteral(" (") + e + QStringLiteral(" >= ") + literalFecha(d.date(), dialecto) + QStringLiteral(" AND ")
        + e + QStringLiteral(" < ") + literalFecha(d.date().addDays(1), dialecto) + QLatin1Char(')');
}

QString GridQuery::CondicionTodos(const QStringList& expresiones, const QList<bool>& fechas, const QString& t,
                                  DialectoGrid dialecto)
{
    QStringList terms;
    for (int i = 0; i < expresiones.size(); ++i) {
        const QString c = CondicionColumna(expresiones[i], t, i < fechas.size() && fechas[i], dialecto);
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

bool GridQuery::EsCampoFecha(const QString& nombre) const { return nombresFecha.contains(NombreNormal(nombre)); }

} // namespace controls
