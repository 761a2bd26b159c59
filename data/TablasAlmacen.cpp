// The tables each program reads or writes, gathered from the statements of its own code
// path: start-up and the access log, the numbering and the accounting entries, the lookup
// list, and each program's forms. A store file is the program's only when it holds them all.
#include "data/DB_Dll.h"

namespace {

QStringList lista(const char* nombres) { return QString::fromLatin1(nombres).split(QLatin1Char(' ')); }

// Start-up, the access log and its script runner, the voucher numbering, the accounting
// entries and the lookup list's shortage report: both programs run them.
const char* const kComunes =
    "TA_USUARIOS TA_CONFIGURACION CONTROL_ACCESO TA_TAREAS TA_MENU AUX_ERR V_TA_CPTE TA_Comprobantes "
    "V_MV_CTROL_CPTE V_MV_CPTE MV_ASIENTOS MV_ASIENTOSCCOSTO MA_SUBDIARIOSCOMPROBANTES MA_SUBDIARIOS "
    "MV_EJERCICIOS MV_VIAJES V_MV_STOCK C_MV_CPTE V_MV_FALTANTES";

std::optional<QStringList>& actual()
{
    static std::optional<QStringList> tablas;
    return tablas;
}

} // namespace

const QStringList& DB_Dll::TablasAnulados()
{
    static const QStringList tablas = lista(kComunes) + lista("VT_CLIENTES V_TA_UnidadNegocio");
    return tablas;
}

const QStringList& DB_Dll::TablasChequeras()
{
    static const QStringList tablas =
        lista(kComunes) + lista("VT_CLIENTES MA_CUENTAS Ve_SaldosCta TA_CONFIG_FORM V_MV_BONOS V_MV_BONOS_DETALLE");
    return tablas;
}

// The statistics database is read for its configuration rows and written for TimeOut: the
// table and each column CfgZB and GrabaCfgZB use.
const QStringList& DB_Dll::TablasEstadisticas()
{
    static const QStringList tablas = lista("TA_CONFIGURACION.CLAVE TA_CONFIGURACION.VALOR TA_CONFIGURACION.ValorAux "
                                            "TA_CONFIGURACION.Grupo TA_CONFIGURACION.PoliticaNegocio");
    return tablas;
}

const QStringList& DB_Dll::TablasPrograma() { return actual() ? *actual() : TablasAnulados(); }

void DB_Dll::SetTablasPrograma(std::optional<QStringList> tablas) { actual() = std::move(tablas); }

const QStringList& DB_Dll::tablasAlmacen() const { return tablas_ ? *tablas_ : TablasPrograma(); }
