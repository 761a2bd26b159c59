// The configuration reader, the run values it loads, and the statistics database's keys.
#include "tests/app/AppFixture.h"
#include "platform/ui/ColorBgr.h"
#include <QFile>

namespace {

class ConfigTest : public AppFixture {};

TEST_F(ConfigTest, CfgDistingueSinConexionClaveFaltanteYValor)
{
    QString aux = QStringLiteral("previo");
    // With gDB not connected, Cfg returns an empty string and leaves the aux out-parameter as it
    // was.
    EXPECT_EQ(Cfg(QStringLiteral("CFondo"), aux), QString());   // connection closed
    EXPECT_EQ(aux, QStringLiteral("previo"));

    store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES ('UsaConsultaLike', ' si ', 'x');"
                               "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('O''Brien', 'ok');"
                               "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('Theme', '  ');"));
    Conectar();
    // A missing key gives a single space and clears aux. The key lookup ignores case and
    // surrounding spaces, but the stored value comes back untrimmed.
    EXPECT_EQ(Cfg(QStringLiteral("NoHay"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(Cfg(QStringLiteral("  usaconsultalike "), aux), QStringLiteral(" si "));   // not trimmed
    EXPECT_EQ(aux, QStringLiteral("x"));
    EXPECT_EQ(Cfg(QStringLiteral("O'Brien")), QStringLiteral("ok"));
    // A key whose stored value is blank can yield a per-key default, here "1" for Theme.
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
    // The brackets are part of the key text, not a column reference, so this key is simply absent.
    EXPECT_EQ(Cfg(QStringLiteral("[fecha hasta]")), QStringLiteral(" "));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ConfigTest, CargarConfiguracionAplicaLasReglas)
{
    struct Caso {
        const char* filas;   // rows of TA_CONFIGURACION for this case
        std::function<void()> comprobar;
    };
    // Each case holds the configuration rows to load and the global values expected after
    // CargarConfiguracion.
    const std::vector<Caso> casos = {
        {"", [] {
             EXPECT_FALSE(gMaderera);
             EXPECT_TRUE(gModuloOrdenDeTrabajo);
             // Colours are stored in BGR order. An absent background colour, or a '0' in the next
             // case, gives the default, and a blank Top_Default gives "1000".
             EXPECT_EQ(gColorFondo, 0xFFFF00);
             EXPECT_EQ(gColorLetra, 0);
             EXPECT_EQ(gCondIvaEmpresa, 1);
             EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
             EXPECT_FALSE(gConfidencialidad);
             EXPECT_TRUE(gConfigCargada);
         }},
        {"('MADERERA','no'),('ModuloOrdenDeTrabajo',' no '),('CFondo','0'),('CONDIVA','2'),('Top_Default','  ')",
         [] {
             EXPECT_FALSE(gMaderera);
             EXPECT_FALSE(gModuloOrdenDeTrabajo);
             EXPECT_EQ(gColorFondo, 0xFFFF00);
             EXPECT_EQ(gCondIvaEmpresa, 2);
             EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
         }},
        {"('MADERERA','X'),('CFondo','255'),('CLetra','65280'),('CONDIVAEMPRESA','3'),('CONDIVA','2'),"
         "('Top_Default','500'),('PERIODO','2.5'),('SS_CONFIDENCIALIDAD','si'),('UsaMultilesMonedas','SI'),"
         "('MostrarStockenConsultas','Si'),('RazonSocialPorUneg',' SI '),('UsaConsultaLike',' SI '),"
         "('MaxDto','12,5'),('TituloClientes',' Clientes '),('PideClave_StockNeg','  ')",
         [] {
             EXPECT_TRUE(gMaderera);
             EXPECT_EQ(gColorFondo, 255);
             EXPECT_EQ(plat::ColorFromBgr(gColorFondo), QColor(255, 0, 0));
             EXPECT_EQ(gColorLetra, 65280);
             // CONDIVAEMPRESA takes precedence over CONDIVA. Each flag uses its own rule: ' SI '
             // counts as yes only for keys whose value is trimmed. MaxDto accepts a decimal comma,
             // and a blank PideClave_StockNeg counts as off.
             EXPECT_EQ(gCondIvaEmpresa, 3);
             EXPECT_EQ(gTopDefault, QStringLiteral("500"));
             EXPECT_EQ(gPeriodo, 2);   // halves to even
             EXPECT_TRUE(gConfidencialidad);
             EXPECT_TRUE(gUsaMultiplesMonedas);
             EXPECT_TRUE(gMostrarStockEnConsultas);
             EXPECT_TRUE(gRazonSocialPorUneg);     // trimmed rule
             EXPECT_FALSE(gUsaConsultaLike);       // untrimmed rule
             EXPECT_DOUBLE_EQ(gMaxDto, 12.5);
             EXPECT_EQ(gTituloClientes, QStringLiteral("Clientes"));
             EXPECT_FALSE(gPideClaveStockNeg);
         }},
        {"('PERIODO','3.5')", [] { EXPECT_EQ(gPeriodo, 4); }},
    };
    Conectar();
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].filas);
        // Starting each case from an empty table and reset globals keeps one case's values from
        // carrying into the next.
        store->exec(QStringLiteral("DELETE FROM TA_CONFIGURACION;"));
        if (*casos[i].filas)
            store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ") + QString::fromUtf8(casos[i].filas));
        ReiniciarValoresGlobales();
        CargarConfiguracion(QStringLiteral("/prog/"));
        casos[i].comprobar();
        // The program folder given to CargarConfiguracion is put in front of the task-document
        // file name.
        EXPECT_EQ(gArchivoTareasDoc, QStringLiteral("/prog/ZBDOCTareas.zbw"));
        EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    }
}

TEST_F(ConfigTest, FilaDelUsuario)
{
    store->exec(QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('UsaFacturaProforma','SI');"
        "INSERT INTO TA_USUARIOS (Nombre, UNegocio, verproforma) VALUES ('ana', '   7', 0);"
        "INSERT INTO TA_USUARIOS (Nombre, UNegocio, verproforma) VALUES ('beto', NULL, 1);"
        "INSERT INTO TA_USUARIOS (Nombre, UNegocio, verproforma) VALUES ('o''neil', '  12', NULL);"));
    Conectar();
    // The logged user's TA_USUARIOS row supplies the business unit and can switch proforma
    // invoices off with verproforma 0.
    gUsuarioLogeado = QStringLiteral("ana");
    CargarConfiguracion(QStringLiteral("/"));
    EXPECT_EQ(gUNegocio, QStringLiteral("   7"));
    EXPECT_FALSE(gUsaFacturaProforma);   // the user switches it off

    gUNegocio.clear();
    gUsuarioLogeado = QStringLiteral("beto");
    CargarConfiguracion(QStringLiteral("/"));
    // A NULL unit gives the padded default "   1". Clearing the unit first shows that the default
    // is actually written.
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    EXPECT_TRUE(gUsaFacturaProforma);

    gUsuarioLogeado = QStringLiteral("o'neil");
    CargarConfiguracion(QStringLiteral("/"));
    EXPECT_EQ(gUNegocio, QStringLiteral("  12"));
    EXPECT_TRUE(gUsaFacturaProforma);   // NULL leaves it

    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR='NO';"));
    gUsuarioLogeado = QStringLiteral("beto");
    CargarConfiguracion(QStringLiteral("/"));
    // Once the configuration says NO, verproforma 1 does not switch the feature back on.
    EXPECT_FALSE(gUsaFacturaProforma);   // a user never switches it on

    gUNegocio = QStringLiteral("   9");
    gUsuarioLogeado = QStringLiteral("nadie");
    CargarConfiguracion(QStringLiteral("/"));
    // A login with no row leaves the business unit as it was.
    EXPECT_EQ(gUNegocio, QStringLiteral("   9"));
}

TEST_F(ConfigTest, ConfiguracionIlegibleMantieneLasVistasRestringidas)
{
    // dropped by another station once the program is running
    Conectar();
    store->exec(QStringLiteral("DROP TABLE TA_CONFIGURACION;"));
    gConfidencialidad = false;
    // every key read is reported once, by the opening, and left: the closed recordset is
    // not read and reported again
    prompts.answerMsgBoxes(plat::mb::IdAbort, 44);
    CargarConfiguracion(QStringLiteral("/"));
    EXPECT_EQ(prompts.shown.size(), 44u);
    for (const auto& m : prompts.shown)
        EXPECT_TRUE(m.title.contains(QStringLiteral("AbrirRecordset"))) << m.title.toStdString();
    EXPECT_TRUE(gConfidencialidad);
    QFile log(ArchivoLogManejoErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("SS_CONFIDENCIALIDAD")));
}

TEST_F(ConfigTest, CfgConRespuestaReintentarDevuelveVacio)
{
    Conectar();
    store->exec(QStringLiteral("DROP TABLE TA_CONFIGURACION;"));
    // The first Cfg call raises two boxes, Retry and then Ignore, and returns empty with leido
    // false. The second call raises one box, answered Abort, and leaves aux untouched.
    prompts.answerMsgBox(plat::mb::IdRetry);    // the open's own report: the open runs again
    prompts.answerMsgBox(plat::mb::IdIgnore);   // and fails again: go on, without the value
    prompts.answerMsgBox(plat::mb::IdAbort);    // the second read: leave
    QString aux = QStringLiteral("previo");
    bool leido = true;
    EXPECT_EQ(Cfg(QStringLiteral("CFondo"), leido), QString());
    EXPECT_FALSE(leido);
    EXPECT_EQ(Cfg(QStringLiteral("CFondo"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("previo"));
    // the opening's reports only: the closed recordset is never read and reported again
    ASSERT_EQ(prompts.shown.size(), 3u);
    for (const auto& m : prompts.shown)
        EXPECT_TRUE(m.title.contains(QStringLiteral("AbrirRecordset"))) << m.title.toStdString();
}

TEST_F(ConfigTest, CfgZBSinBaseAbiertaInformaUnaVezYDevuelveVacio)
{
    // never opened, then opened and closed by the program: one report of Cfg's own,
    // the empty text, no reconnection and no program end
    for (bool abierta : {false, true}) {
        SCOPED_TRACE(abierta);
        prompts.shown.clear();
        // The second pass opens the statistics database and then closes it. Both passes must give
        // the same single report from CfgZB, with no reconnection.
        if (abierta) {
            Conectar();
            AbrirBaseEstadisticas();
            ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
            gDBEstadisticas().CerrarConexion();
        }
        prompts.answerMsgBox(plat::mb::IdAbort);
        EXPECT_EQ(CfgZB(QStringLiteral("TimeOut")), QString());
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_TRUE(prompts.shown[0].title.contains(QStringLiteral(" - CfgZB Aviso al operador!!! - 2 ")));
        EXPECT_TRUE(salidas.empty());
        EXPECT_EQ(gDBEstadisticas().gCnn().State(), ado::adStateClosed);
    }
}

TEST_F(ConfigTest, GrabaCfgZBInsertaYLuegoActualiza)
{
    Conectar();
    AbrirBaseEstadisticas();
    ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
    // the statistics start-up wrote the missing key with 0
    EXPECT_EQ(ValorZB(QStringLiteral("SELECT Clave || '|' || Valor || '|' || Grupo || '|' || PoliticaNegocio FROM TA_CONFIGURACION")),
              QStringLiteral("TIMEOUT|0|BaseDeDatos|0"));
    GrabaCfgZB(QStringLiteral("timeout "), QVariant(QStringLiteral(" 90 ")), QStringLiteral(" aux "), true,
               QStringLiteral("BaseDeDatos"), true);
    EXPECT_EQ(ValorZB(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("1"));
    EXPECT_EQ(ValorZB(QStringLiteral("SELECT Clave || '|' || Valor || '|' || ValorAux || '|' || PoliticaNegocio FROM TA_CONFIGURACION")),
              QStringLiteral("TIMEOUT|90|aux|1"));
    EXPECT_EQ(CfgZB(QStringLiteral("TimeOut")), QStringLiteral("90"));
    // The apostrophe is escaped in the statement and the key is still stored uppercase.
    GrabaCfgZB(QStringLiteral("Otra'Clave"), QVariant(5), QString(), false, QStringLiteral("G"), false);
    EXPECT_EQ(ValorZB(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'OTRA''CLAVE'")), QStringLiteral("5"));
}

TEST(TextoABooleano, Tabla)
{
    struct {
        const char* texto;
        bool porDefecto;
        bool esperado;
    } casos[] = {
        {"s", false, true},    {" SI", false, false}, {"verdadero", false, true}, {"1", false, true},
        {"x", false, false},   {"", false, false},    {"x", true, true},          {"n", true, false},
        {"Falso", true, false}, {"0", true, false},   {"", true, true},           {"NO ", true, true},
    };
    // Matching is exact, with no trimming: " SI" and "NO " match nothing, so they fall back to the
    // default. The words for yes and no recognised here are "s", "verdadero" and "1", and "n",
    // "Falso" and "0". An empty text also gives the default.
    for (const auto& c : casos)
        EXPECT_EQ(TextoABooleano(QString::fromUtf8(c.texto), c.porDefecto), c.esperado) << c.texto << " " << c.porDefecto;
}

} // namespace
