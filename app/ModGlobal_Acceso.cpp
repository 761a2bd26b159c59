// The access log: one CONTROL_ACCESO row per run, closed with the exit time at stop.
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "platform/AppFiles.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <optional>

namespace {

// Sibling programs known to the menu under another name.
const QList<QPair<QString, QString>> kAlias = {
    {QStringLiteral("FacturacionRapida"), QStringLiteral("Facturacion")},
    {QStringLiteral("FacturacionB"), QStringLiteral("Facturacion")},
    {QStringLiteral("PuntoDeVentaTactil"), QStringLiteral("PuntoDeVenta")},
    {QStringLiteral("PedidosWeb"), QStringLiteral("Pedidos")},
    {QStringLiteral("NotasDePedido"), QStringLiteral("Pedidos")},
    {QStringLiteral("OrdenesDeTrabajoTaller"), QStringLiteral("OrdenesDeTrabajo")},
    {QStringLiteral("ComprasB"), QStringLiteral("Compras")},
    {QStringLiteral("StockDepositos"), QStringLiteral("Stock")},
    {QStringLiteral("CajaDiaria"), QStringLiteral("Caja")},
    {QStringLiteral("CuentasCorrientesB"), QStringLiteral("CuentasCorrientes")},
    {QStringLiteral("ContabilidadB"), QStringLiteral("Contabilidad")},
    {QStringLiteral("ListasDePrecios"), QStringLiteral("Precios")},
};
// Programs logged without a menu task.
const QStringList kSinTarea = {
    QStringLiteral("Agenda"),         QStringLiteral("Actualizador"), QStringLiteral("Backup"),
    QStringLiteral("Reportes"),       QStringLiteral("Consultas"),    QStringLiteral("Etiquetas"),
    QStringLiteral("Sincronizador"),  QStringLiteral("Importador"),   QStringLiteral("Exportador"),
    QStringLiteral("ControlHorario"), QStringLiteral("Mensajeria"),
};
// The one program that is never logged.
const QString kNuncaRegistrado = QStringLiteral("MonitorServicios");

// The ID this connection's last insert received (never "the highest ID", which may be
// another station's row).
long idInsertado()
{
    // The backend decides which identity query runs first, and the other query stays as a
    // fallback.
    const bool lite = gDB().gCnn().backend() == ado::Backend::Sqlite;
    const QStringList consultas = lite
        ? QStringList{QStringLiteral("SELECT last_insert_rowid() AS ID"), QStringLiteral("SELECT @@IDENTITY AS ID")}
        : QStringList{QStringLiteral("SELECT @@IDENTITY AS ID"), QStringLiteral("SELECT last_insert_rowid() AS ID")};
    for (const QString& sql : consultas) {
        // A query the store does not know fails; the other one is tried.
        std::optional<long> id;
        plat::GoOnAfterError([&] {
            ado::RecordsetPtr rs = gDB().gCnn().Execute(sql);
            // A closed recordset, an empty recordset or a Null first field leaves id empty, so the
            // next query is tried.
            if (rs && rs->State() == ado::adStateOpen && !rs->BOF() && !rs->Fields(0).isNull())
                id = long(vb::CLng(rs->Fields(0).Value));
        });
        if (id)
            return *id;
    }
    // Both queries gave nothing. The errors they left on the connection are cleared, and 0 tells
    // RegistrarAcceso to leave gIdAcceso as it is.
    gDB().gCnn().Errors().Clear();
    return 0;
}

} // namespace

void RegistrarAcceso(const QString& programaDado)
{
    // A copy, because the steps replace the name with the executable's name or its alias.
    QString programa = programaDado;
    QString tarea;
    bool buscarTarea = true;
    // Starts true, so the ID step fetches nothing unless the write step reports success.
    bool hayError = true;
    // The steps run in order under plat::RunSteps, and its handler returns plat::ActionNext for
    // any plat::AppError.
    const std::vector<plat::Step> pasos = {
        [&] {
            if (programa.isEmpty())
                programa = plat::AppFiles::ExeName();
        },
        [&] { gUsuarioLogeado = gDB().gUsuario; },
        [&] {
            // A matching alias replaces the name and ends this step, so an aliased program is
            // never checked against kSinTarea or kNuncaRegistrado.
            for (const auto& alias : kAlias) {
                if (vb::Same(programa, alias.first)) {
                    programa = alias.second;
                    return;
                }
            }
            if (kSinTarea.contains(programa, Qt::CaseInsensitive)) {
                buscarTarea = false;
                return;
            }
            if (vb::Same(programa, kNuncaRegistrado))
                throw plat::LeaveProcedure{};
        },
        [&] {
            if (!buscarTarea)
                return;
            ado::Recordset rs;
            // The user is matched with one trailing blank appended, and the program name may
            // appear anywhere in Proceso. For example, programa Stock matches a Proceso holding
            // StockDepositos.
            const QString sql = QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ")
                + QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ")
                + QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + modglobal::Literal(gUsuarioLogeado + QLatin1Char(' '))
                + QStringLiteral(") AND (TA_MENU.Proceso LIKE ")
                + modglobal::Literal(QLatin1Char('%') + programa + QLatin1Char('%')) + QStringLiteral(")");
            gDB().AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
            // With no menu row there are fallbacks. Menuvix logs as Menu Principal, and a user
            // equal to the database name or to the supervisor logs under the executable's name.
            // Anyone else keeps an empty task.
            if (rs.State() == ado::adStateOpen && !rs.BOF()) {
                tarea = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("nombre")).Value);
            } else if (vb::Same(plat::AppFiles::ExeName(), QStringLiteral("Menuvix"))) {
                tarea = QStringLiteral("Menu Principal");
            } else if (vb::Same(gDB().gUsuario, gDB().gDBName) || vb::Same(gDB().gUsuario, modglobal::UsuarioSupervisor())) {
                tarea = plat::AppFiles::ExeName();
            }
            gDB().CierraRecordset(rs);
        },
        [&] {
            // gScript starts with one empty element, and ArmarSQL appends the INSERT after it.
            // GActualizarDatoScript runs only the non-blank elements.
            gScript = QStringList{QString()};
            const QString ahora = QDateTime::currentDateTime().toString(FormatoFechaHora());
            // The first call starts a new gCamposSQL list. Usuario is trimmed and upper-cased,
            // while NombreUsuario keeps the login as given.
            AgregarCampo(QStringLiteral("Maquina"), vb::UCase(vb::Trim(gSistema().NombreMaquina())), QStringLiteral("'"), true);
            AgregarCampo(QStringLiteral("Usuario"), vb::UCase(vb::Trim(gUsuarioLogeado)), QStringLiteral("'"), false);
            AgregarCampo(QStringLiteral("Formulario"), vb::UCase(vb::Trim(programa)), QStringLiteral("'"), false);
            AgregarCampo(QStringLiteral("Tarea"), vb::UCase(vb::Trim(tarea)), QStringLiteral("'"), false);
            AgregarCampo(QStringLiteral("Ingreso"), ahora, QStringLiteral("'"), false);
            AgregarCampo(QStringLiteral("NombreUsuario"), gUsuarioLogeado, QStringLiteral("'"), false);
            ArmarSQL(gCamposSQL, gScript, QStringLiteral("Control_Acceso"), false, QString(), false);
        },
        [&] {
            long nro = 0;
            QString textoScript, textoError;
            // A failed insert is shown to the operator. nro and both texts are discarded, and only
            // hayError is used afterwards.
            GActualizarDatoScript(gScript, hayError, nro, false, false, textoScript, textoError, true);
        },
        [&] {
            if (!hayError) {
                // Read on the same connection right after the insert, so the ID belongs to this
                // run's row and not to another station's.
                const long id = idInsertado();
                if (id > 0)
                    gIdAcceso = id;
            }
        },
    };
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}

void RegistrarEgreso()
{
    // The connection keeps a failure of the statement in its error list; nothing is raised.
    const QString sql = QStringLiteral("UPDATE CONTROL_ACCESO ") + QStringLiteral(" SET EGRESO = '")
        + QDateTime::currentDateTime().toString(FormatoFechaHora()) + QStringLiteral("'")
        + QStringLiteral(" WHERE EGRESO IS NULL AND ") + QStringLiteral(" ID = ") + QString::number(gIdAcceso);
    // The EGRESO IS NULL condition keeps the first exit time: a second call for the same row
    // changes nothing.
    gDB().EjecutaConsultaSQL(sql);
}
