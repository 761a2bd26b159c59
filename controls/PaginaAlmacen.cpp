#include "controls/PaginaAlmacen.h"
#include "data/DataGlobals.h"

namespace controls {

namespace {

bool abrir(const QString& sentencia, ado::Recordset& rs)
{
    gDB().AbrirRecordset(sentencia, rs);
    return rs.State() == ado::adStateOpen;
}

// The NULL flags of the edge row (none when the row is gone).
GridQuery::PasoAlmacen leerNulos(GridQuery& q, const QString& sentencia)
{
    ado::Recordset rs;
    if (!abrir(sentencia, rs))
        return q.FijarNulos(nullptr);
    QList<bool> nulos;
    const bool hallado = !rs.BOF();
    for (int c = 0; hallado && c < rs.FieldCount(); ++c)
        nulos << (rs.Fields(c).Value.toInt() != 0);
    gDB().CierraRecordset(rs);
    return q.FijarNulos(hallado ? &nulos : nullptr);
}

// The keys of the page, read row by row: the rows before it are passed over, not
// read, and a statement whose keys are not needed is not run.
void leerClaves(GridQuery& q, const GridQuery::PasoAlmacen& paso)
{
    QVariantList claves;
    long saltar = paso.saltar;
    for (const QString& sentencia : paso.sentencias) {
        if (claves.size() >= paso.tomar)
            break;
        ado::Recordset rs;
        rs.setCursorLocation(ado::adUseServer);
        if (!abrir(sentencia, rs)) {
            q.FijarClaves(nullptr);
            return;
        }
        if (saltar > 0 && !rs.EOF_())
            rs.Move(saltar);
        saltar = 0;
        for (; claves.size() < paso.tomar && !rs.EOF_(); rs.MoveNext())
            claves << rs.Fields(0).Value;
        gDB().CierraRecordset(rs);
    }
    q.FijarClaves(&claves);
}

} // namespace

SellosAlmacen LeerSellosAlmacen()
{
    DB_Dll& db = gDB();
    if (db.gCnn().backend() != ado::Backend::Sqlite || db.gCnn().State() != ado::adStateOpen)
        return {};
    ado::Recordset rs;
    if (!abrir(GridQuery::SentenciaSello(), rs))
        return {};
    // A link opened again restarts the store's counters: its own open number keeps an
    // earlier link's stamp from matching.
    const QString enlace = QString::number(db.gCnn().openSerial()) + QLatin1Char(':');
    SellosAlmacen sellos{enlace, enlace};
    for (int c = 0; !rs.BOF() && c < rs.FieldCount(); ++c)
        sellos.datos += rs.Fields(c).Value.toString() + QLatin1Char(':');
    if (!rs.BOF())
        sellos.esquema += rs.Fields(QStringLiteral("Esquema")).Value.toString();
    db.CierraRecordset(rs);
    return sellos;
}

QString SelloAlmacen() { return LeerSellosAlmacen().datos; }

bool AbrirPaginaAlmacen(GridQuery& q, long pagina, long total, ado::Recordset& rs, QString& sentencia)
{
    const QString sello = SelloAlmacen();
    GridQuery::PasoAlmacen paso = q.PlanificarAlmacen(pagina, total, sello);
    if (paso.tipo == GridQuery::PasoAlmacen::Nulos)
        paso = leerNulos(q, paso.sentencias.value(0));
    if (paso.tipo == GridQuery::PasoAlmacen::Claves)
        leerClaves(q, paso);
    sentencia = q.SentenciaPagina(pagina, DialectoGrid::Sqlite, total);
    if (!abrir(sentencia, rs)) {
        q.RecordarPagina(pagina, {}, {}, {});
        return false;
    }
    QVariant primera, ultima;
    const QString k = q.NombreClave();
    if (!rs.BOF() && rs.HasField(k)) {
        rs.MoveLast();
        ultima = rs.Fields(k).Value;
        rs.MoveFirst();
        primera = rs.Fields(k).Value;
    }
    q.RecordarPagina(pagina, sello, primera, ultima);
    return true;
}

} // namespace controls
