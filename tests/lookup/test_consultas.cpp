// The lookup driver end to end: the statement of each route, the dialog it shows, the
// results it keeps and the settings it resets; start-up hands it the connection.
#include "tests/lookup/LookupFixture.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Fixture with three customers whose codes carry leading blanks and one of which has Dada_De_Baja
// 1, plus three business units inserted out of code order; Conectar runs after the inserts, so
// every lookup in these tests reads these rows.
class ConsultasTest : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        store->exec(QStringLiteral(
            "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES "
            "('   1','Perez Hnos','Ana',0),('  10','Gomez SA',NULL,0),('   7','Baja SA',NULL,1);"
            "INSERT INTO V_TA_UnidadNegocio (CODIGO, DESCRIPCION) VALUES ('   2','Norte'),('   1','Sur'),('   3','Centro');"));
        Conectar();
    }
};

TEST_F(ConsultasTest, TablaConDefinicionDevuelveElCodigoElegido)
{
    Lib_ClsCons3& c = Driver();
    QString sentencia;
    QStringList filas;
    // The presenter stands in for the dialog's modal run: it picks the row whose code is 10 and
    // keeps the statement and rows the dialog held before it closed.
    lookup::ScopedPresentador p([&](QDialog& d) {
        auto& l = dynamic_cast<Lib_FrmCons3&>(d);
        lookup::ElegirFila(QStringLiteral("10"), &sentencia)(d);
        filas = FilasDe(l);
    });
    auto cmps = std::make_shared<QStringList>(QStringList{QStringLiteral("RAZON_SOCIAL")});
    // A second handle on the same list, so the test can still look at it after the driver releases
    // cmps.
    auto delLlamador = cmps;
    QString campo;
    c.Checks = false;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"), &cmps, QString(), &campo);

    // The requested column RAZON_SOCIAL leads the column list and sets the order, and the
    // definition adds CODIGO and CONTACTO, the 1000 limit, with(nolock) and the Dada_De_Baja
    // filter, which is what drops customer '   7' from the rows.
    EXPECT_EQ(c.UltimaSentencia(), QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  "
                                                  "WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"));
    // The dialog holds the same statement plus the one blank its load appends.
    EXPECT_EQ(sentencia, c.UltimaSentencia() + QLatin1Char(' '));
    EXPECT_EQ(campo, QStringLiteral("RAZON_SOCIAL"));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Gomez SA|10|"), QStringLiteral("Perez Hnos|1|Ana")}));
    // The returned code keeps the leading blanks stored in the table, although the row was chosen
    // by "10".
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("  10"));
    ASSERT_TRUE(c.Valores);
    // Valores holds the search column's value (RAZON_SOCIAL), not the returned code.
    EXPECT_EQ(*c.Valores, QStringList{QStringLiteral("Gomez SA")});
    ASSERT_TRUE(c.Cantidades);
    EXPECT_TRUE(c.Cantidades->isEmpty());
    // settings of one call are reset; the caller's collection is emptied and released
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());
    EXPECT_FALSE(c.Checks);
    EXPECT_FALSE(cmps);
    EXPECT_TRUE(delLlamador->isEmpty());
    EXPECT_TRUE(prompts.shown.empty());
}

// A full statement is used as given; a WHERE passed by the caller is wrapped in parentheses and
// placed before the statement's ORDER BY.
TEST_F(ConsultasTest, SentenciaCompletaConYSinWhere)
{
    Lib_ClsCons3& c = Driver();
    bool ordena = false;
    QStringList filas;
    QString caja;
    int posicion = -1;
    lookup::ScopedPresentador p([&](QDialog& d) {
        auto& l = dynamic_cast<Lib_FrmCons3&>(d);
        d.show();
        ordena = l.OrdenarPorLwv;
        filas = FilasDe(l);
        caja = l.CmbSearch[0]->text();
        posicion = l.FilaSeleccionada();
        // Index 1 of the list sorted by code is the unit "2".
        l.Seleccionar(1);
        QTest::keyClick(l.ListView1, Qt::Key_Return);
    });
    const QString sql = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM V_TA_UnidadNegocio ");
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(sql);
    EXPECT_EQ(c.UltimaSentencia(), sql);
    // With no ORDER BY the list sorts itself, so the units show as 1, 2, 3 although they were
    // inserted as 2, 1, 3.
    EXPECT_TRUE(ordena);
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1|Sur"), QStringLiteral("2|Norte"), QStringLiteral("3|Centro")}));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("2"));

    QString where = QStringLiteral("CODIGO <> '   2'");
    c.CampoDevuelto = QStringLiteral("CODIGO");
    // The third argument is the key typed into the first box and the fifth the extra WHERE, which
    // the call rewrites in place.
    c.ConsultaSearch(sql + QStringLiteral("ORDER BY DESCRIPCION"), nullptr, QStringLiteral("1"), nullptr, &where);
    EXPECT_EQ(c.UltimaSentencia(), sql + QStringLiteral(" WHERE  (CODIGO <> '   2') ORDER BY DESCRIPCION"));
    // The caller's string comes back as the clause that went into the statement, with its blanks.
    EXPECT_EQ(where, QStringLiteral(" WHERE  (CODIGO <> '   2') "));
    EXPECT_EQ(caja, QStringLiteral("1"));   // the key goes into the first box and positions the list
    // Filtered and ordered by DESCRIPCION the rows are Centro then Sur, so the key "1" lands on
    // Sur at index 1, and the dialog leaves the order to the statement.
    EXPECT_EQ(posicion, 1);
    EXPECT_FALSE(ordena);
    EXPECT_EQ(filas, (QStringList{QStringLiteral("3|Centro"), QStringLiteral("1|Sur")}));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("1"));
}

TEST_F(ConsultasTest, RutaDeColumnasYLimiteConfigurado)
{
    // The TopConsArt setting replaces the 1000 row limit.
    Cfg(QStringLiteral("TopConsArt"), QStringLiteral("250"));
    Lib_ClsCons3& c = Driver(false);   // no definition file
    lookup::ScopedPresentador p(lookup::Responder(QStringLiteral("   1")));
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    // Without a definition file the statement lists the table's columns, has no with(nolock) and
    // no Dada_De_Baja filter, and is ordered by the returned column.
    EXPECT_EQ(c.UltimaSentencia(),
              QStringLiteral("SELECT TOP 250 Dada_De_Baja,LIMITE_CREDITO,CONTACTO,NUMERO_DOCUMENTO,RAZON_SOCIAL,CODIGOOPCIONAL,CODIGO "
                             "FROM VT_CLIENTES  ORDER BY CODIGO"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("   1"));
}

TEST_F(ConsultasTest, DefinicionDeUnaColumnaPideConfigurar)
{
    Lib_ClsCons3& c = Driver();
    // Registers a definition for V_TA_CAJAS whose only column is IdCaja.
    AgregarMascaraConsulta(c.gRutaMascaraConsultas,
                           MascaraConsulta{QStringLiteral("CAJAS"), QStringLiteral("V_TA_CAJAS"), QStringLiteral("|IdCaja|"), QString()});
    int mostrados = 0;
    lookup::ScopedPresentador p([&](QDialog& d) {
        ++mostrados;
        lookup::Responder(QStringLiteral("previo"))(d);
    });
    c.CampoDevuelto = QStringLiteral("CODIGO");
    // This first lookup only leaves "previo" as the driver's returned value.
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    ASSERT_EQ(mostrados, 1);

    c.CampoDevuelto = QStringLiteral("IdCaja");
    c.Checks = true;
    prompts.answerMsgBox(plat::mb::IdOK);
    // The table name in lower case with a trailing blank still meets the one-column definition;
    // the operator gets the message and no dialog is shown.
    c.ConsultaSearch(QStringLiteral("v_ta_cajas "));
    EXPECT_EQ(mostrados, 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Information);
    // Unlike after a shown dialog, the returned value, the returned column and Checks stay as they
    // were.
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("previo"));
    EXPECT_EQ(c.CampoDevuelto, QStringLiteral("IdCaja"));
    EXPECT_TRUE(c.Checks);

    // with a search column of the caller the one-column definition is accepted
    QString campo = QStringLiteral("IdCaja");
    c.ConsultaSearch(QStringLiteral("V_TA_CAJAS"), nullptr, QString(), &campo);
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(c.UltimaSentencia(), QStringLiteral("SELECT TOP 1000 IdCaja FROM V_TA_CAJAS  with(nolock)  ORDER BY IdCaja"));
}

TEST_F(ConsultasTest, CasillasEmpiezanDesmarcadasYDevuelvenCantidades)
{
    Lib_ClsCons3& c = Driver();
    int marcadasAlMostrar = -1;
    lookup::ScopedPresentador p([&](QDialog& d) {
        auto& l = dynamic_cast<Lib_FrmCons3&>(d);
        d.show();
        marcadasAlMostrar = 0;
        for (int i = 0; i < l.Filas(); ++i)
            marcadasAlMostrar += l.Marcada(i) ? 1 : 0;
        l.Seleccionar(2);
        QTest::keyClick(l.ListView1, Qt::Key_Insert);
        QTest::keyClick(l.ListView1, Qt::Key_Insert);
        l.Marcar(0, true);
        QTest::mouseClick(l.CmdAceptar, Qt::LeftButton);
    });
    c.Checks = true;
    c.UsaCantidades = true;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION, '' AS [**Cantidad**] FROM V_TA_UnidadNegocio ORDER BY CODIGO"),
                     nullptr, QString(), nullptr, nullptr, QString(), false, QStringLiteral("   1,   2"));
    // None of those values checks a row when the dialog opens.
    EXPECT_EQ(marcadasAlMostrar, 0);
    ASSERT_TRUE(c.Valores && c.Cantidades);
    // Unit "3" got two Inserts and so quantity 2; unit "1" was checked by hand and keeps quantity
    // 0.
    EXPECT_EQ(*c.Valores, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(*c.Cantidades, (QList<double>{0, 2}));
    // Checks is reset after the call while UsaCantidades is kept.
    EXPECT_FALSE(c.Checks);
    EXPECT_TRUE(c.UsaCantidades);
}

TEST_F(ConsultasTest, CancelarYArbol)
{
    Lib_ClsCons3& c = Driver();
    // Unlike ScopedPresentador this presenter stays until the next SetPresentador replaces it.
    lookup::SetPresentador([](QDialog& d) {
        d.show();
        QTest::keyClick(dynamic_cast<Lib_FrmCons3&>(d).ListView1, Qt::Key_Escape);
    });
    c.ValorDevuelto = QStringLiteral("viejo");
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    // Escape clears the earlier value instead of keeping it.
    EXPECT_EQ(c.ValorDevuelto.toString(), QString());
    EXPECT_FALSE(c.Valores);

    // a tree lookup leaves the quantities alone
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('1','Ventas'),('11','Mostrador');"));
    c.Cantidades = std::make_shared<QList<double>>(QList<double>{4});
    auto cantidades = c.Cantidades;
    lookup::SetPresentador([](QDialog& d) {
        auto& t = dynamic_cast<Lib_FrmCons3Tree&>(d);
        d.show();
        t.Seleccionar(QStringLiteral("A11"));
        t.CmdAceptar_Click();
    });
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.Checks = true;
    // The seventh argument set to true shows the tree dialog for the statement.
    c.ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"), nullptr, QString(), nullptr,
                     nullptr, QString(), true);
    // The very same list object is still in place, not a copy or a new one.
    EXPECT_EQ(c.Cantidades, cantidades);
    EXPECT_FALSE(c.Checks);
    ASSERT_TRUE(c.Valores);
    EXPECT_TRUE(c.Valores->isEmpty());   // no node checked
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());
}

TEST_F(ConsultasTest, DialogoModalSinPresentador)
{
    Lib_ClsCons3& c = Driver();
    // The modal loop runs as in the program; the operator's Enter arrives from the loop.
    QTimer operador;
    int intentos = 0;
    // Polls every 10 ms for a visible list dialog and gives up after 500 tries, about five
    // seconds, so a dialog that never appears cannot hang the test.
    QObject::connect(&operador, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* l = qobject_cast<Lib_FrmCons3*>(w);
            if (l && l->isVisible()) {
                operador.stop();
                // Index 1 of the units sorted by code is "2".
                l->Seleccionar(1);
                QTest::keyClick(l->ListView1, Qt::Key_Return);
                if (l->isVisible())
                    l->CmdCancelar_Click();   // never leave the loop running
                return;
            }
        }
        if (++intentos > 500)
            operador.stop();
    });
    operador.start(10);
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM V_TA_UnidadNegocio ORDER BY CODIGO"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("2"));
}

TEST_F(ConsultasTest, ArranqueEntregaConexionYDefiniciones)
{
    // Start-up reads the tables and settings prepared here, so they are written before the
    // connection is released and opened again.
    store->createSibling(QStringLiteral("ZB_ESTADISTICAS"));
    store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('UsaConsultaLike','si'),"
                               "('MostrarStockenConsultas','SI'),('Stk_Nivel1','255'),('Stk_Nivel2','');"));
    ReleaseGDB();
    RegistrarConsultas();
    QString cadena;
    // The connection string carries the server and store name of the test store, and the driver
    // must end up with the same string as the global connection.
    InicializarSistema(false,
                       QStringLiteral("@server=%1;@dbname=%2;@usuario=sa;@Password=;@UsuarioLogeado=sa;@Caja=7;brin@")
                           .arg(store->server(), store->name()),
                       cadena, 3);
    ASSERT_TRUE(gDB().gOpenFlag);
    Lib_ClsCons3& c = Lib_ClsCons3::Global();
    EXPECT_EQ(&c, gConsultas());
    EXPECT_TRUE(c.gUsarMascarasConsultas);
    // Start-up gives the driver a definition file that exists on disk.
    EXPECT_TRUE(c.gRutaMascaraConsultas.endsWith(QStringLiteral("consultas.zbw")));
    EXPECT_TRUE(QFileInfo(c.gRutaMascaraConsultas).isFile());
    EXPECT_EQ(c.gConnString, gDB().gConnString);
    // The setting stored as 'si' turns contains searches on.
    EXPECT_TRUE(c.UsaConsultaLike());
    EXPECT_EQ(c.MuestraStock, QStringLiteral("SI"));
    EXPECT_EQ(c.StkNivel1.toString(), QStringLiteral("255"));
    EXPECT_EQ(c.StkNivel2, QVariant(0));
    EXPECT_EQ(c.StkNivel3.toString(), QStringLiteral(" "));

    // the voided-voucher form's lookup of a customer
    lookup::ScopedPresentador p(lookup::ElegirFila(QStringLiteral("1")));
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("   1"));
}

} // namespace
