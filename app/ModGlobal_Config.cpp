// The configuration reader and the run values it loads.
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "platform/AppFiles.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"

namespace {

// The sales-side programs whose decimals come from CantidadDecimalesVentas.
const QStringList kProgramasVentas = {
    QStringLiteral("Facturacion"), QStringLiteral("PuntoDeVenta"),    QStringLiteral("PuntoDeVentaTactil"),
    QStringLiteral("Pedidos"),     QStringLiteral("NotasDePedido"),   QStringLiteral("Presupuestos"),
    QStringLiteral("Remitos"),     QStringLiteral("OrdenesDeTrabajo"), QStringLiteral("OrdenesDeTrabajoTaller"),
};

// One configuration value from a database. ok tells whether the table was read (a
// missing key counts as read).
QString leerCfg(DB_Dll& db, const QString& clave, QString& valorAux, const QString& rutina, bool* ok)
{
    // The result stays empty unless the step that reads the row runs.
    QString resultado;
    QString sql;
    ado::Recordset rs;
    bool leido = false;
    const std::vector<plat::Step> pasos = {
        [&] {
            // gTablaConfiguracion is shared with GrabaCfgZB and CargarConfiguracion; a blank name
            // falls back to TA_CONFIGURACION here.
            if (vb::Trim(gTablaConfiguracion).isEmpty())
                gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
        },
        [&] {
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + gTablaConfiguracion
                + QStringLiteral(" with(nolock)  WHERE CLAVE = ") + modglobal::Literal(vb::Trim(clave));
        },
        [&] {
            const QString c = vb::Trim(clave);
            // For these two keys the whole statement is upper-cased, including the table name and
            // the quoted key.
            if (vb::Same(c, QStringLiteral("[FECHA HASTA]")) || vb::Same(c, QStringLiteral("[FECHA DESDE]")))
                sql = vb::UCase(sql);
        },
        [&] {
            // A table that could not be read on an open connection has been reported by the
            // opening: the read gives up without reading the closed recordset and reporting
            // again. On a closed connection the opening said nothing, and the read reports it.
            db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
            if (rs.State() != ado::adStateOpen && db.gCnn().State() == ado::adStateOpen)
                throw plat::LeaveProcedure{};
        },
        [&] {
            // A missing key returns a single space, not an empty string, and still counts as read.
            // Callers that test for blank trim the value first.
            if (rs.BOF()) {
                resultado = QStringLiteral(" ");
                valorAux.clear();
            } else {
                resultado = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Valor")).Value);
                valorAux = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("ValorAux")).Value);
            }
            // leido is set only after both values are taken, so a failure while reading the fields
            // leaves it false.
            leido = true;
        },
        [&] { db.CierraRecordset(rs); },
    };
    // only "go on" is honoured here; any other answer, retry included, gives up the read
    const bool completo = plat::RunSteps(pasos, [&](const plat::AppError& e) {
        return ManejoErrores(e, -1, rutina) == plat::ActionNext ? plat::ActionNext : 0;
    });
    // When the steps did not all run, the closing step may have been skipped, so the recordset is
    // closed again here; the caller gets an empty string and ok false.
    if (!completo) {
        db.CierraRecordset(rs);
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = leido;
    // A blank THEME, including the single space of a missing key, becomes "1".
    if (vb::Same(clave, QStringLiteral("THEME")) && vb::Trim(resultado).isEmpty())
        resultado = QStringLiteral("1");
    return resultado;
}

// The value is not trimmed, so " SI" does not count as yes; esSiRecortado below trims first.
bool esSi(const QString& v) { return vb::Same(v, QStringLiteral("SI")); }
bool esSiRecortado(const QString& v) { return vb::Same(vb::Trim(v), QStringLiteral("SI")); }
// False for an empty value or "NO", true for anything else.
bool reglaNo(const QString& v)
{
    // A missing key's single space trims to empty and gives false.
    if (vb::Trim(v).isEmpty())
        return false;
    return !vb::Same(v, QStringLiteral("NO"));
}
// Val, then CInt, then a cast to 16 bits, so text that is not a number gives 0.
short entero16(const QString& v) { return static_cast<short>(vb::CInt(vb::Val(v))); }
// The color is read as a money value and then converted to a long; a blank or missing value gives
// 0.
long colorDe(const QString& v) { return long(vb::CLng(gUtil().ValorMoneda(v))); }

} // namespace

QString Cfg(const QString& clave, QString& valorAux)
{
    // A closed main connection returns an empty string without touching the database.
    if (!gDB().gOpenFlag)
        return QString();
    return leerCfg(gDB(), clave, valorAux, QStringLiteral("Cfg"), nullptr);
}

QString Cfg(const QString& clave)
{
    QString aux;
    return Cfg(clave, aux);
}

// leido is false when the connection is closed, and otherwise tells whether the table could be
// read.
QString Cfg(const QString& clave, bool& leido)
{
    leido = false;
    if (!gDB().gOpenFlag)
        return QString();
    QString aux;
    return leerCfg(gDB(), clave, aux, QStringLiteral("Cfg"), &leido);
}

// Reads the statistics database; unlike Cfg, it does not first check whether that connection is
// open.
QString CfgZB(const QString& clave, QString& valorAux)
{
    return leerCfg(gDBEstadisticas(), clave, valorAux, QStringLiteral("CfgZB"), nullptr);
}

QString CfgZB(const QString& clave)
{
    QString aux;
    return CfgZB(clave, aux);
}

// Creates or updates one configuration row in the statistics database: a missing key gets a new
// row, and an existing one has its first row overwritten.
void GrabaCfgZB(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool recortarValor)
{
    DB_Dll& zb = gDBEstadisticas();
    if (vb::Trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    // The lookup quotes the key as given, while the row stores it trimmed and upper-cased.
    const QString sql = QStringLiteral("SELECT * FROM ") + gTablaConfiguracion + QStringLiteral(" with(nolock)  WHERE CLAVE = ")
        + modglobal::Literal(clave);
    ado::Recordset rs;
    const std::vector<plat::Step> pasos = {
        [&] { zb.AbrirRecordset(sql, rs, &zb.gCnn(), ado::adOpenDynamic, ado::adLockOptimistic, -1, true); },
        [&] {
            if (rs.BOF())
                rs.AddNew();
            else
                rs.MoveFirst();   // only the first row of a repeated key is written
        },
        [&] { rs.Fields(QStringLiteral("Grupo")).Value = gUtil().ValorNoNulo(grupo); },
        [&] { rs.Fields(QStringLiteral("Clave")).Value = gUtil().ValorNoNulo(vb::UCase(vb::Trim(clave))); },
        [&] {
            const QString v = vb::Str(valor);
            rs.Fields(QStringLiteral("Valor")).Value = gUtil().ValorNoNulo(recortarValor ? vb::Trim(v) : v);
        },
        [&] { rs.Fields(QStringLiteral("PoliticaNegocio")).Value = QVariant(politicaNegocio); },
        [&] {
            // An empty auxiliary value leaves the column as it already is.
            if (!valorAux.isEmpty())
                rs.Fields(QStringLiteral("ValorAux")).Value = vb::Trim(valorAux);
        },
        [&] { rs.Update(); },
        [&] { zb.CierraRecordset(rs); },
    };
    // Every error is answered "go on", so the later steps, Update included, still run, and nothing
    // is reported to the caller.
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}

bool TextoABooleano(const QString& texto, bool porDefecto)
{
    // The text is upper-cased but not trimmed, so " NO" is in neither list.
    const QString t = vb::UCase(texto);
    // When porDefecto is true, only the listed false words give false, and "" gives true. When it
    // is false, only the listed true words give true, and "" gives false.
    if (porDefecto) {
        static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                           QStringLiteral("NO"), QStringLiteral("N")};
        return !falsos.contains(t);
    }
    static const QStringList verdaderos = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"), QStringLiteral("1"),
                                           QStringLiteral("SI"), QStringLiteral("S")};
    return verdaderos.contains(t);
}

// Day/month/two-digit year and 24-hour time in Qt format notation, joined by one space.
QString FormatoFechaHora() { return FormatoFecha() + QLatin1Char(' ') + FormatoHora(); }
QString FormatoFecha() { return QStringLiteral("dd/MM/yy"); }
QString FormatoHora() { return QStringLiteral("HH:mm"); }

// Loads the run's global settings one step each, and an error in any step is passed over. The
// order matters: decimals are set before the sales override; the proforma flag is read before the
// user row can narrow it; the business unit gets its default after the user row; gConfigCargada is
// set before the color and later keys are read.
void CargarConfiguracion(const QString& rutaApp)
{
    // Through Cfg, a closed connection turns every value into an empty string, which each step
    // then maps to its own default.
    auto cfg = [](const char* clave) { return Cfg(QString::fromLatin1(clave)); };
    const std::vector<plat::Step> pasos = {
        [&] { gTablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [&] { gMostrarStockEnConsultas = esSi(gUtil().ValorNoNulo(cfg("MostrarStockenConsultas"))); },
        [&] { gTituloClientes = vb::Trim(cfg("TituloClientes")); },
        [&] { gTituloProveedores = vb::Trim(cfg("TituloProveedores")); },
        [&] { gArchivoTareasDoc = rutaApp + QStringLiteral("ZBDOCTareas.zbw"); },
        [&] { gExigeClaveConsultaLikeArticulos = esSi(cfg("EXIGECLAVECONSULTALIKEARTICULOS")); },
        [&] { gUsaConsultaLike = esSi(cfg("UsaConsultaLike")); },
        [&] { gCantidadDecimales = cfg("CantidadDecimales"); },
        [&] {
            // A table that cannot be read keeps the restricted views on.
            QString aux;
            // Read through leerCfg directly because Cfg gives no signal that the table could not
            // be read.
            bool ok = false;
            const QString v = gDB().gOpenFlag
                ? leerCfg(gDB(), QStringLiteral("SS_CONFIDENCIALIDAD"), aux, QStringLiteral("Cfg"), &ok)
                : QString();
            if (ok) {
                gConfidencialidad = esSi(v);
            } else {
                gConfidencialidad = true;
                modglobal::AnotarEnLog(QStringLiteral("CargarConfiguracion"),
                                       QStringLiteral("No se pudo leer SS_CONFIDENCIALIDAD: se aplican las vistas restringidas"));
            }
        },
        [&] {
            // The program's executable name is compared with the sales list without regard to
            // case.
            if (kProgramasVentas.contains(plat::AppFiles::ExeName(), Qt::CaseInsensitive)) {
                const QString v = cfg("CantidadDecimalesVentas");
                // Only a positive value replaces the general decimals setting.
                if (vb::Val(v) > 0)
                    gCantidadDecimales = v;
            }
        },
        [&] { gUsaMultiplesMonedas = esSi(cfg("UsaMultilesMonedas")); },
        [&] { gUsaFacturaProforma = esSi(cfg("UsaFacturaProforma")); },
        [&] { gUsaCCosto = esSi(cfg("USACCOSTO")); },
        [&] { gUsaStkStockUdKg = esSi(cfg("USA_STK_STOCK_UDKG")); },
        [&] {
            ado::Recordset rs;
            // The logged-in user's row gives the business unit and, when proforma is on, a
            // per-user switch.
            gDB().AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ")
                                     + modglobal::Literal(gUsuarioLogeado),
                                 rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
            if (rs.State() == ado::adStateOpen && !rs.BOF()) {
                gUNegocio = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("UNegocio")).Value);
                // A non-null verproforma can only keep proforma on or turn it off; when the global
                // setting is off, the field is not read.
                if (gUsaFacturaProforma) {
                    const QVariant v = rs.Fields(QStringLiteral("verproforma")).Value;
                    if (!v.isNull())
                        gUsaFacturaProforma = vb::CDbl(v) != 0;
                }
            }
            gDB().CierraRecordset(rs);
        },
        [&] {
            // A user without a business unit gets the value "1" padded to four characters.
            if (gUNegocio.isEmpty())
                gUNegocio = QStringLiteral("   1");
        },
        [&] { gUnidadM3 = vb::Trim(cfg("UNIDADDEMEDIDA_M3")); },
        [&] { gUnidadBL = vb::Trim(cfg("UNIDADDEMEDIDA_BL")); },
        [&] { gUnidadKG = vb::Trim(cfg("UNIDADDEMEDIDA_KG")); },
        [&] { gPeriodo = entero16(cfg("PERIODO")); },
        [&] { gRazonSocialPorUneg = esSiRecortado(cfg("RazonSocialPorUneg")); },
        [&] { gValidaCodigoBarra = esSiRecortado(cfg("VALIDACODIGOBARRA")); },
        [&] { gConfigCargada = true; },
        [&] {
            gColorFondo = colorDe(cfg("CFondo"));
            // An unset or unreadable background color falls back to 0xFFFF00.
            if (gColorFondo == 0)
                gColorFondo = 0xFFFF00;
        },
        [&] { gColorLetra = colorDe(cfg("CLetra")); },
        [&] { gModuloOrdenDeTrabajo = !vb::Same(vb::Trim(cfg("ModuloOrdenDeTrabajo")), QStringLiteral("NO")); },
        [&] { gVModificaCPrecio = reglaNo(cfg("V_ModificaCPrecio")); },
        [&] { gCModificaCPrecio = reglaNo(cfg("C_ModificaCPrecio")); },
        [&] { gMaderera = reglaNo(cfg("MADERERA")); },
        [&] { gMadTiras = vb::Trim(cfg("MAD_TIRAS")); },
        [&] { gMadP2 = vb::Trim(cfg("MAD_P2")); },
        [&] { gMadMl = vb::Trim(cfg("MAD_ML")); },
        [&] { gMadM2 = vb::Trim(cfg("MAD_M2")); },
        [&] { gMadHojas = vb::Trim(cfg("MAD_HOJAS")); },
        [&] { gMadMlP2 = vb::Trim(cfg("MAD_ML_P2")); },
        [&] { gMadM2P2 = vb::Trim(cfg("MAD_M2_P2")); },
        [&] { gMadMlM2 = vb::Trim(cfg("MAD_ML_M2")); },
        [&] { gCuentaCtroDist = vb::Trim(cfg("CuentaCtroDist")); },
        [&] { gMaxDto = gUtil().ValorMoneda(vb::Trim(cfg("MaxDto"))); },
        [&] { gMaxDtoProforma = gUtil().ValorMoneda(vb::Trim(cfg("MaxDtoProforma"))); },
        [&] { gPideClaveStockNeg = reglaNo(cfg("PideClave_StockNeg")); },
        [&] { gPideClaveMarkUpBase = reglaNo(cfg("PideClave_MarkUpBase")); },
        [&] { gPideClaveLimiteCredito = reglaNo(cfg("PideClave_LimiteCredito")); },
        [&] { gBloqueoActivo = esSi(cfg("SS_BloqueoActivo")); },
        [&] { gUtilizarFechaDia = esSi(cfg("UTILIZARFECHADIA")); },
        [&] { gAsignacionAutomaticaDeLoteING = esSi(cfg("AsignacionAutomaticaDeLoteING")); },
        [&] { gAsignacionAutomaticaDeLoteINGOP = esSi(cfg("AsignacionAutomaticaDeLoteINGOP")); },
        [&] {
            // CONDIVAEMPRESA is tried first, then CONDIVA, and finally 1, so the value is never 0.
            gCondIvaEmpresa = entero16(cfg("CONDIVAEMPRESA"));
            if (gCondIvaEmpresa == 0)
                gCondIvaEmpresa = entero16(cfg("CONDIVA"));
            if (gCondIvaEmpresa == 0)
                gCondIvaEmpresa = 1;
        },
        [&] {
            // A blank value, including a missing key's single space, becomes "1000".
            gTopDefault = cfg("Top_Default");
            if (vb::Trim(gTopDefault).isEmpty())
                gTopDefault = QStringLiteral("1000");
        },
    };
    // Errors are passed over, so one unreadable key never stops the rest from loading.
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}
