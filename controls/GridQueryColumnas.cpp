// The grid's column lists: the probe of the statement's columns, the lists built from
// what it finds (all of them, or the operator's choice) and the page's own list.
#include "controls/GridQuery.h"
#include "platform/Vb.h"

#include <QHash>

namespace controls {

// When the model has a parsed SELECT, the probe is that statement rebuilt by ConTopHasta up to its
// finCuerpo with the argument 1; any other text is probed as the raw SQL.
QString GridQuery::SentenciaSondeo() const
{
    const SentenciaGrid& m = Modelo();
    if (!m.select)
        return SQL;
    return ConTopHasta(m, m.finCuerpo, 1);
}

// Clears and rebuilds every list from the probe's fields. Campos is the select list, with dates
// converted to NVARCHAR in style FormatDate and unaliased decimals cast to decimal(10,2).
// CamposTodos names the same columns plainly. The returned captions keep the probe's order, and
// long-typed fields are left out of all of them.
QStringList GridQuery::ArmarCampos(const std::vector<CampoSondeo>& campos)
{
    Campos.clear();
    CamposTodos.clear();
    ColumnasFecha.clear();
    nombresFecha.clear();
    nombresDecimal.clear();
    nombresSondeo.clear();
    QStringList combo;
    bool tieneId = false;
    int pos = 0;
    const QString fmt = QString::number(FormatDate);
    for (const CampoSondeo& f : campos)
        nombresSondeo << f.nombre;
    QHash<QString, int> veces;   // a caption given twice: which of its columns
    for (const CampoSondeo& f : campos) {
        // The count is taken before long types are skipped, so a skipped duplicate still shifts
        // the later ones. For example, "Total" then "total" give vez 0 and then 1.
        const int vez = veces[f.nombre.toLower()]++;
        if (EsTipoLargo(f.tipo))
            continue;
        if (EsTipoConDecimales(f.tipo))
            nombresDecimal.insert(NombreNormal(f.nombre));
        // Only the outer pair is cut off, so each list can wrap the name again. For example, a]b
        // becomes [a]]b] and then a]]b.
        const QString n = EntreCorchetes(f.nombre).mid(1).chopped(1);   // "]" doubled inside its brackets
        combo << f.nombre;
        tieneId = tieneId || NombreNormal(f.nombre) == QLatin1String("id");
        const bool primero = CamposTodos.isEmpty();
        // A name and occurrence that muestraDe answers for keep their decimal column as it is,
        // without the cast below.
        const bool esAlias = !muestraDe(f.nombre, vez).isEmpty();
        if (EsTipoFecha(f.tipo)) {
            // pos counts only kept columns, and both pipes are written, so a date at 3 then 13
            // gives "|3||13|". A search for "|3|" cannot then match 13.
            ColumnasFecha += QLatin1Char('|') + QString::number(pos) + QLatin1Char('|');
            nombresFecha.insert(NombreNormal(f.nombre));
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,["))
                + n + QStringLiteral("],") + fmt + QStringLiteral(") AS [") + n + QLatin1Char(']');
        } else if (EsTipoDecimal(f.tipo)) {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            if (esAlias)
                Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            else
                Campos += (Campos.isEmpty() ? QStringLiteral(" CONVERT(decimal(10,2),[")
                                            : QStringLiteral(", CONVERT(Decimal(10,2),["))
                    + n + QStringLiteral("]) AS [") + n + QLatin1Char(']');
        } else {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
        }
        ++pos;
    }
    // With no column normalised to "id", the expression from Clave() closes both lists. Campos
    // starts with no separator when it is still empty.
    if (!tieneId) {
        const QString k = Clave();
        CamposTodos += (CamposTodos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
        Campos += (Campos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    }
    return combo;
}

// Builds Campos and CamposTodos as ArmarCampos does, but with no decimal cast, no aliases and no
// ColumnasFecha. The returned captions come from CamposSelNombres rather than from the probe.
QStringList GridQuery::ArmarCamposElegidos(const std::vector<CampoSondeo>& campos)
{
    Campos.clear();
    CamposTodos.clear();
    nombresFecha.clear();
    nombresDecimal.clear();
    nombresSondeo.clear();
    bool tieneId = false;
    const QString fmt = QString::number(FormatDate);
    for (const CampoSondeo& f : campos)
        nombresSondeo << f.nombre;
    for (const CampoSondeo& f : campos) {
        if (EsTipoLargo(f.tipo))
            continue;
        if (EsTipoConDecimales(f.tipo))
            nombresDecimal.insert(NombreNormal(f.nombre));
        const QString n = EntreCorchetes(f.nombre).mid(1).chopped(1);   // "]" doubled inside its brackets
        tieneId = tieneId || NombreNormal(f.nombre) == QLatin1String("id");
        const bool primero = CamposTodos.isEmpty();
        if (EsTipoFecha(f.tipo)) {
            nombresFecha.insert(NombreNormal(f.nombre));
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("convert(nvarchar,[") : QStringLiteral(",convert(nvarchar,["))
                + n + QStringLiteral("],") + fmt + QStringLiteral(") as [") + n + QLatin1Char(']');
        } else {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
        }
    }
    if (!tieneId) {
        const QString k = Clave();
        CamposTodos += (CamposTodos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
        Campos += (Campos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    }
    QStringList combo;
    // Each '[' and ']' is removed, not only the outer pair.
    for (QString item : ItemsLista(CamposSelNombres))
        combo << item.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The last item ItemsLista gives is dropped; an empty list stays empty.
    if (!combo.isEmpty())
        combo.removeLast();
    return combo;
}

} // namespace controls
