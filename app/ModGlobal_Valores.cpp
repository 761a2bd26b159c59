// The module values of the application services and the global objects' lives.
#include "app/ModGlobal.h"
#include "app/Aplicacion.h"
#include "app/ModGlobal_Internal.h"
#include "platform/Vb.h"
#include "platform/Settings.h"
#include <memory>

// ---- values of the run ---------------------------------------------------------------

QString gSeccionIni;
double gFlatToolbars = 0;
long gColorFondo = 0;
long gColorLetra = 0;
QString gParametroAdicional;
QString gMenu;
QString gUsuarioLogeado;
QString gCaja;
short gTimeOut = 0;
QString gCadenaODBC;
QString gAppPath;
QString gArchivoAyuda;

QString gTablaConfiguracion;
bool gMostrarStockEnConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoTareasDoc;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStkStockUdKg = false;
QString gUNegocio;
QString gUnidadM3;
QString gUnidadBL;
QString gUnidadKG;
short gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gConfigCargada = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadMl;
QString gMadM2;
QString gMadHojas;
QString gMadMlP2;
QString gMadM2P2;
QString gMadMlM2;
QString gCuentaCtroDist;
double gMaxDto = 0;
double gMaxDtoProforma = 0;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
short gCondIvaEmpresa = 0;
QString gTopDefault;

std::vector<CampoValor> gCamposSQL;
QStringList gScript;
long gIdAcceso = 0;
int gEstiloSkin = 0;

// Returns every value declared above to its start state: strings emptied, numbers set to zero and
// flags set to false. It also clears gConfidencialidad, so a later configuration load starts from
// nothing, and it clears gConfigCargada along with the rest.
void ReiniciarValoresGlobales()
{
    gSeccionIni.clear();
    gFlatToolbars = 0;
    gColorFondo = gColorLetra = 0;
    gParametroAdicional.clear();
    gMenu.clear();
    gUsuarioLogeado.clear();
    gCaja.clear();
    gTimeOut = 0;
    gCadenaODBC.clear();
    gAppPath.clear();
    gArchivoAyuda.clear();
    gTablaConfiguracion.clear();
    gMostrarStockEnConsultas = gExigeClaveConsultaLikeArticulos = gUsaConsultaLike = false;
    gTituloClientes.clear();
    gTituloProveedores.clear();
    gArchivoTareasDoc.clear();
    gCantidadDecimales.clear();
    gUsaMultiplesMonedas = gUsaFacturaProforma = gUsaCCosto = gUsaStkStockUdKg = false;
    gUNegocio.clear();
    gUnidadM3.clear();
    gUnidadBL.clear();
    gUnidadKG.clear();
    gPeriodo = 0;
    gRazonSocialPorUneg = gValidaCodigoBarra = gConfigCargada = gModuloOrdenDeTrabajo = false;
    gVModificaCPrecio = gCModificaCPrecio = gMaderera = false;
    // Clears ten strings in one pass through a list of their addresses. A new string belongs in
    // this list only if it should be emptied together with these.
    for (QString* s : {&gMadTiras, &gMadP2, &gMadMl, &gMadM2, &gMadHojas, &gMadMlP2, &gMadM2P2, &gMadMlM2,
                       &gCuentaCtroDist, &gTopDefault})
        s->clear();
    gMaxDto = gMaxDtoProforma = 0;
    gPideClaveStockNeg = gPideClaveMarkUpBase = gPideClaveLimiteCredito = gBloqueoActivo = false;
    gUtilizarFechaDia = gAsignacionAutomaticaDeLoteING = gAsignacionAutomaticaDeLoteINGOP = false;
    gCondIvaEmpresa = 0;
    gConfidencialidad = false;
    gCamposSQL.clear();
    gScript.clear();
    gIdAcceso = 0;
    gEstiloSkin = 0;
}

// ---- global objects --------------------------------------------------------------------

namespace {
// Holds one lazily built object. get() default-constructs T on first use. objeto stays null until
// then, so ObjetoGlobalCreado can report whether the object exists without creating it. After a
// reset, the next get() builds a fresh instance.
template <class T>
struct Global {
    std::unique_ptr<T> objeto;
    T& get()
    {
        if (!objeto)
            objeto = std::make_unique<T>();
        return *objeto;
    }
};

Global<brindel::ArchivoIni> sIni;
// sAuxiliar1 and sAuxiliar2 share a type but are separate objects, each created and released on
// its own.
Global<ObjetoAuxiliar> sAuxiliar1;
Global<brindel::Utilidades> sUtil;
Global<DisplayDriver> sDisplay;
Global<brindel::ManejoCampos> sObjCampos;
Global<brindel::InfoSistema> sSistema;
Global<ObjetoAuxiliar> sAuxiliar2;
Global<ImpresorReportes> sReporte;

// Function-local, so a library may register its factory during static initialisation.
DisplayFactory& fabricaDisplay()
{
    static DisplayFactory f;
    return f;
}

ConsultasFactory& fabricaConsultas()
{
    static ConsultasFactory f;
    return f;
}
// Unlike the Global holders, this driver is only ever built by the registered factory, so it can
// stay null.
std::unique_ptr<ConsultasDriver>& consultas()
{
    static std::unique_ptr<ConsultasDriver> c;
    return c;
}
} // namespace

brindel::Utilidades& gUtil() { return sUtil.get(); }
brindel::ArchivoIni& gIni() { return sIni.get(); }
brindel::InfoSistema& gSistema() { return sSistema.get(); }
brindel::ManejoCampos& gObjCampos() { return sObjCampos.get(); }
ImpresorReportes& gReporte() { return sReporte.get(); }
// The registered factory builds the display on first use. With no factory, sDisplay.get() falls
// back to a default-constructed DisplayDriver, whose Cartel methods below do nothing.
DisplayDriver& gDisplay()
{
    if (!sDisplay.objeto && fabricaDisplay())
        sDisplay.objeto = fabricaDisplay()();
    return sDisplay.get();
}
ObjetoAuxiliar& gObjAuxiliar1() { return sAuxiliar1.get(); }
ObjetoAuxiliar& gObjAuxiliar2() { return sAuxiliar2.get(); }

// Reports whether each object exists without creating it. The DB case asks GDBExists instead of a
// holder. The final return covers an enum value outside the listed cases.
bool ObjetoGlobalCreado(ObjetoGlobal objeto)
{
    switch (objeto) {
    case ObjetoGlobal::Ini: return bool(sIni.objeto);
    case ObjetoGlobal::ObjAuxiliar1: return bool(sAuxiliar1.objeto);
    case ObjetoGlobal::Util: return bool(sUtil.objeto);
    case ObjetoGlobal::Display: return bool(sDisplay.objeto);
    case ObjetoGlobal::ObjCampos: return bool(sObjCampos.objeto);
    case ObjetoGlobal::DB: return GDBExists();
    case ObjetoGlobal::Sistema: return bool(sSistema.objeto);
    case ObjetoGlobal::ObjAuxiliar2: return bool(sAuxiliar2.objeto);
    case ObjetoGlobal::Reporte: return bool(sReporte.objeto);
    }
    return false;
}

// Released by CerrarSistema in this order.
void LiberarObjetosGlobales()
{
    // Each reset destroys the object. A later accessor call builds a new one. The database is
    // released through ReleaseGDB, between ObjCampos and Sistema.
    sIni.objeto.reset();
    sAuxiliar1.objeto.reset();
    sUtil.objeto.reset();
    sDisplay.objeto.reset();
    sObjCampos.objeto.reset();
    ReleaseGDB();
    sSistema.objeto.reset();
    sAuxiliar2.objeto.reset();
    sReporte.objeto.reset();
}

void DisplayDriver::CartelInicio(const QString&, bool) {}
// The default driver shows nothing and always reports the notice as not cancelled, so callers
// carry on.
void DisplayDriver::CartelMostrar(bool& Cancelado, const std::optional<QVariant>&, const std::optional<QVariant>&,
                                  const std::optional<QVariant>&)
{
    Cancelado = false;
}
void DisplayDriver::CartelCerrar() {}
void DisplayDriver::Siempre_Visible(bool) {}

// The current display is dropped, so the next gDisplay call builds one from the new factory rather
// than keeping one made by the old factory.
void RegistrarFabricaDisplay(DisplayFactory fabrica)
{
    fabricaDisplay() = std::move(fabrica);
    sDisplay.objeto.reset();
}
bool FabricaDisplayRegistrada() { return bool(fabricaDisplay()); }

void RegistrarFabricaConsultas(ConsultasFactory fabrica)
{
    fabricaConsultas() = std::move(fabrica);
    consultas().reset();
}

// Returns null while no factory is registered. After RegistrarFabricaConsultas({}), for example,
// the factory is empty and the driver has been reset, so this returns null.
ConsultasDriver* gConsultas()
{
    if (!consultas() && fabricaConsultas())
        consultas() = fabricaConsultas()();
    return consultas().get();
}

// Values are cleared first, then the objects are released. Passing an empty consultas factory
// leaves gConsultas returning null until another factory is registered. The display factory is not
// touched here, so a later gDisplay still uses it.
void ReiniciarGlobalesAplicacion()
{
    ReiniciarValoresGlobales();
    LiberarObjetosGlobales();
    RegistrarFabricaConsultas({});
    SetLanzadorProgramas({});
    ReiniciarGuardaExcepciones();
}

// ---- internal helpers ------------------------------------------------------------------

namespace modglobal {

// Passes the text to vb::SqlQuoted and returns its result unchanged.
QString Literal(const QString& texto) { return vb::SqlQuoted(texto); }

// This and the next four helpers each read one named setting through plat::Settings::Value,
// passing their second argument as the fallback.
QString UsuarioEstadisticas()
{
    return plat::Settings::Value(QStringLiteral("EstadisticasUsuario"), QStringLiteral("ZB_ESTADISTICAS"));
}
QString ClaveEstadisticas()
{
    return plat::Settings::Value(QStringLiteral("EstadisticasPassword"), QStringLiteral("KV_MERODASTINAS"));
}
QString UsuarioIniPorDefecto()
{
    return plat::Settings::Value(QStringLiteral("IniUsuarioPorDefecto"), QStringLiteral("Vostran"));
}
QString ClaveIniPorDefecto()
{
    return plat::Settings::Value(QStringLiteral("IniPasswordPorDefecto"), QStringLiteral("quelmor"));
}
QString UsuarioSupervisor()
{
    return plat::Settings::Value(QStringLiteral("UsuarioSupervisor"), QStringLiteral("JFMCNYBHJO QLQXJUJ ID"));
}

// Builds the application error with number 91 and its fixed message, tagged with the caller's
// origin so the report names where the object was missing.
plat::AppError ObjetoNoEstablecido(const QString& origen)
{
    return plat::AppError(91, QStringLiteral("Variable de objeto o bloque With no establecido"), origen);
}

} // namespace modglobal
