#include "controls/ClavePaginas.h"
#include "controls/PaginaAlmacen.h"
#include "data/DataGlobals.h"

namespace controls {

void ComprobarClave(GridQuery& q)
{
    if (!q.ClavePendiente())
        return;
    DB_Dll& db = gDB();
    if (db.gCnn().State() != ado::adStateOpen)
        return;
    // Read before the key is: a change made meanwhile leaves a stamp that no longer holds.
    const SellosAlmacen sellos = LeerSellosAlmacen();
    if (q.ConservarClave(sellos.datos, sellos.esquema))
        return;
    using Estado = GridQuery::ClaveTabla;
    using Juicio = GridQuery::JuicioClave;
    // The table the store reads: a user who is no administrator reads a restricted view.
    const FuenteGrid fuente = LeerSentencia(db.SS_TSinonimos(q.SQL)).fuente;
    if (!fuente.argumentos && !fuente.partes.isEmpty()) {
        switch (db.gCnn().KeyOf(fuente.partes, q.NombreClave())) {
        case ado::Connection::KeyKind::Key:
            q.FijarEstadoClave(Estado::Unica, Juicio::Esquema, sellos.esquema);
            return;
        case ado::Connection::KeyKind::NoKey:
            q.FijarEstadoClave(Estado::NoUnica, Juicio::Esquema, sellos.esquema);
            return;
        case ado::Connection::KeyKind::NotATable:
            break;
        }
    }
    // Restricted users read views, which would otherwise show every row at once: a view
    // whose rows hold each key once (a filter of a keyed table) is paged on it.
    QString sentencia = q.SentenciaClaves();
    ado::Recordset rs;
    bool unica = false;
    if (db.AbrirRecordsetSilencioso(sentencia, rs)) {
        unica = !rs.BOF() && rs.Fields(0).Value.toLongLong() == rs.Fields(1).Value.toLongLong();
        db.CierraRecordset(rs);
    }
    db.gCnn().Errors().Clear();
    q.FijarEstadoClave(unica ? Estado::Unica : Estado::NoUnica, Juicio::Filas, sellos.datos);
}

} // namespace controls
