// The tree dialog on a real store: both builders, restricted families, check
// propagation, positioning, F5 searches and acceptance.
#include "tests/lookup/LookupFixture.h"
#include "tests/support/Teclado.h"
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs the tree lookup dialog against a live store: each test fills tables, opens a
// Lib_FrmCons3Tree through Abrir, then inspects nodes by key and drives acceptance, search boxes
// and F5. A node key is "A" followed by the row's code, and the root's key is "A" alone. Abrir
// sets SQL, CampoDevuelto and CheckBoxes before show() and pumps events, so the tree is expected
// to be built when it returns. Padres turns parent links into "code>parent" strings so a whole
// hierarchy is compared in one assertion.
class ArbolTest : public LookupFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; Conectar then connects with its default argument, and
        // the restricted-families test reconnects with Conectar(false).
        LookupFixture::SetUp();
        Conectar();
    }

    // The properties are assigned before show(), and processEvents lets the show-time work run
    // before any assertion. Each dialog is owned by the returned pointer, so several can live in
    // one test.
    std::unique_ptr<Lib_FrmCons3Tree> Abrir(const QString& sql, const QString& campo = QStringLiteral("CODIGO"),
                                            bool casillas = false)
    {
        auto t = std::make_unique<Lib_FrmCons3Tree>();
        t->SQL = sql;
        t->CampoDevuelto = campo;
        t->CheckBoxes = casillas;
        t->show();
        QApplication::processEvents();
        return t;
    }

    // "code>parent" for every node but the root, in node order.
    static QStringList Padres(const Lib_FrmCons3Tree& t, const QStringList& codigos)
    {
        QStringList out;
        for (const QString& c : codigos)
            out << c + QLatin1Char('>') + t.PadreDe(QStringLiteral("A") + c).mid(1);
        return out;
    }

    void Familias(const QStringList& codigos)
    {
        // The code is put into both columns through arg(), so a node for "01" reads "01 - Familia
        // 01".
        for (const QString& c : codigos)
            store->exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('%1','Familia %1');").arg(c));
    }

    // Ordered by CODIGO because the general builder hangs a code only under a shorter code read
    // before it; the DESC query in ConstructorGeneralYClaveRepetida shows the difference.
    const QString ccosto = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO");
};

TEST_F(ArbolTest, FamiliasColgadasDelCodigoMasCortoAnterior)
{
    Familias({QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("02"), QStringLiteral("0201")});
    auto t = Abrir(QStringLiteral("select * from v_ta_familias"), QStringLiteral("IDFAMILIA"));
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Consulta..."));
    // Five families plus the root give 6 nodes; the root is labelled with the window title and
    // every other node with "code - description".
    EXPECT_EQ(t->CantidadNodos(), 6);
    EXPECT_EQ(t->Nodo(QStringLiteral("A"))->text(0), QStringLiteral("Consulta..."));
    EXPECT_EQ(t->Nodo(QStringLiteral("A0101"))->text(0), QStringLiteral("0101 - Familia 0101"));
    EXPECT_EQ(Padres(*t, {QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("02"),
                          QStringLiteral("0201")}),
              (QStringList{QStringLiteral("01>"), QStringLiteral("0101>01"), QStringLiteral("0102>01"), QStringLiteral("02>"),
                           QStringLiteral("0201>02")}));

    // accepting a family returns its code as the table holds it
    t->Seleccionar(QStringLiteral("A0102"));
    // Clicking Aceptar hides the dialog and leaves the selected key's code, without the "A", in
    // ValorDevuelto.
    QTest::mouseClick(t->CmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->ValorDevuelto.toString(), QStringLiteral("0102"));
}

TEST_F(ArbolTest, FamiliaConCodigosDeLargoDistintoYNuevaBusqueda)
{
    Familias({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("30")});
    auto t = Abrir(QStringLiteral("SELECT IdFamilia FROM V_TA_FAMILIAS"));
    // The first build hangs "30" under "2", the previous shorter code, even though "30" does not
    // start with "2".
    EXPECT_EQ(t->PadreDe(QStringLiteral("A30")), QStringLiteral("A2"));
    // "&Nueva Busqueda" arranges the same families by key prefix
    QTest::mouseClick(t->CmdNueva, Qt::LeftButton);
    // After Nueva Busqueda "30" has no prefix among the codes and moves to the root; the node
    // count stays at the root plus three.
    EXPECT_EQ(t->PadreDe(QStringLiteral("A30")), QStringLiteral("A"));
    EXPECT_EQ(t->CantidadNodos(), 4);
}

TEST_F(ArbolTest, FamiliasRestringidasParaQuienNoEsAdministrador)
{
    Familias({QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("02")});
    // The restricted view is redefined to exclude family 01, so the restricted build cannot see
    // it.
    store->exec(QStringLiteral("DROP VIEW SS_V_TA_FAMILIAS;"
                               "CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS WHERE IdFamilia <> '01';"));
    Conectar(false);
    auto t = Abrir(QStringLiteral("select * from v_ta_familias"), QStringLiteral("IDFAMILIA"));
    // After Conectar(false) the dialog has rewritten its query to the SS_ view, and no prompt is
    // raised on the way.
    EXPECT_TRUE(t->SQL.contains(QStringLiteral("SS_V_TA_FAMILIAS")));
    EXPECT_FALSE(t->Nodo(QStringLiteral("A01")));
    // the parents come from the same restricted families: 0101 hangs from the root
    EXPECT_EQ(t->PadreDe(QStringLiteral("A0101")), QStringLiteral("A"));
    // The root plus 0101, 0102 and 02 gives 4 nodes; 0101 and 0102 both fall to the root because
    // 01 is absent.
    EXPECT_EQ(t->CantidadNodos(), 4);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ArbolTest, ConstructorGeneralYClaveRepetida)
{
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('1','Ventas'),('10','Mostrador'),"
                               "('101','Caja'),('2','Compras'),('20A','Importadas'),('3',NULL);"));
    auto t = Abrir(ccosto);
    EXPECT_EQ(Padres(*t, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("101"), QStringLiteral("2"),
                          QStringLiteral("20A")}),
              (QStringList{QStringLiteral("1>"), QStringLiteral("10>1"), QStringLiteral("101>10"), QStringLiteral("2>"),
                           QStringLiteral("20A>2")}));
    // A NULL description still produces the "code - " label with nothing after the dash.
    EXPECT_EQ(t->Nodo(QStringLiteral("A3"))->text(0), QStringLiteral("3 - "));

    // out of code order a code hangs under a shorter prefix
    auto d = Abrir(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO DESC"));
    // In descending order 101 and 10 are read before 1, so neither finds an earlier shorter code
    // and both go to the root.
    EXPECT_EQ(d->PadreDe(QStringLiteral("A101")), QStringLiteral("A"));
    EXPECT_EQ(d->PadreDe(QStringLiteral("A10")), QStringLiteral("A"));

    // a repeated code is reported; the tree stays as far as it was built
    prompts.answerMsgBox(plat::mb::IdAbort);
    auto r = Abrir(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO WHERE CODIGO < '2' UNION ALL "
                                  "SELECT '1', 'Otra' UNION ALL SELECT '9', 'Nueve'"));
    // Rows arrive as 1, 10, 101, then a second 1 and finally 9; the second 1 raises exactly one
    // prompt, and that prompt's text must contain "35602".
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("35602")));
    // Building stops at the duplicate: the root plus 1, 10 and 101 make 4 nodes, and 9 is never
    // added.
    EXPECT_EQ(r->CantidadNodos(), 4);
    EXPECT_FALSE(r->Nodo(QStringLiteral("A9")));

    // an empty result: the root alone
    auto v = Abrir(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO WHERE 1 = 0"));
    EXPECT_EQ(v->CantidadNodos(), 1);
}

TEST_F(ArbolTest, LaMarcaBajaATodoElSubarbol)
{
    QString filas;
    QString codigo;
    // Each pass appends the next digit, giving codes 1, 12, 123 up to 123456789, a chain nine
    // levels deep under the root, plus a separate "2".
    for (int i = 1; i <= 9; ++i) {
        codigo += QString::number(i);
        filas += QStringLiteral("('%1','Nivel %2'),").arg(codigo).arg(i);
    }
    filas += QStringLiteral("('2','Otra')");
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ") + filas + QLatin1Char(';'));
    auto t = Abrir(ccosto, QStringLiteral("CODIGO"), true);
    // Checking A12 propagates down through every descendant but never up to A1 or across to A2.
    t->Marcar(QStringLiteral("A12"), true);
    EXPECT_TRUE(t->Marcado(QStringLiteral("A123456789")));   // nine levels down
    EXPECT_TRUE(t->Marcado(QStringLiteral("A12")));
    EXPECT_FALSE(t->Marcado(QStringLiteral("A1")));
    EXPECT_FALSE(t->Marcado(QStringLiteral("A2")));
    // Unchecking A1234 clears it and everything below it, while A12 and A123 above it stay
    // checked.
    t->Marcar(QStringLiteral("A1234"), false);
    EXPECT_FALSE(t->Marcado(QStringLiteral("A123456789")));
    EXPECT_TRUE(t->Marcado(QStringLiteral("A123")));

    QTest::mouseClick(t->CmdAceptar, Qt::LeftButton);
    // Acceptance collects the codes of the checked nodes in node order, here only 12 and 123.
    EXPECT_EQ(*t->Valores, (QStringList{QStringLiteral("12"), QStringLiteral("123")}));
}

TEST_F(ArbolTest, PosicionarPorTextoYBuscarConF5)
{
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('01','Acero'),('02','Madera'),"
                               "('0201','Pino'),('03','Acero inoxidable');"));
    auto t = Abrir(ccosto);
    QLineEdit* caja = t->CmbSearch[0];
    EXPECT_EQ(caja->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
    // Typing positions the selection: "02" matches a code, "pin" finds Pino despite the case, and
    // text that matches nothing, or an empty box, leaves the root selected.
    caja->setText(QStringLiteral("02"));
    EXPECT_EQ(t->ClaveDe(t->NodoSeleccionado()), QStringLiteral("A02"));
    caja->setText(QStringLiteral("pin"));
    EXPECT_EQ(t->ClaveDe(t->NodoSeleccionado()), QStringLiteral("A0201"));
    caja->setText(QStringLiteral("con"));
    EXPECT_EQ(t->ClaveDe(t->NodoSeleccionado()), QStringLiteral("A"));
    caja->setText(QString());
    EXPECT_EQ(t->ClaveDe(t->NodoSeleccionado()), QStringLiteral("A"));

    caja->setText(QStringLiteral("acero"));
    QTest::keyClick(caja, Qt::Key_F5);
    // F5 puts a contains condition on Descripcion before the ORDER BY tail; Acero and Acero
    // inoxidable match, so the root plus two nodes remain, and the box is cleared.
    EXPECT_EQ(t->SQL, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO  where Descripcion like '%acero%' ORDER BY CODIGO"));
    EXPECT_EQ(t->CantidadNodos(), 3);
    EXPECT_TRUE(caja->text().isEmpty());
    caja->setText(QStringLiteral("inox'"));
    QTest::keyClick(caja, Qt::Key_F5);
    // A second F5 joins its condition with " and" and doubles the apostrophe; no description holds
    // "inox'", so only the root is left.
    EXPECT_TRUE(t->SQL.endsWith(QStringLiteral(" and Descripcion like '%inox''%' ORDER BY CODIGO")));
    EXPECT_EQ(t->CantidadNodos(), 1);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ArbolTest, UnNulEnLaCajaDeBusquedaSeDescarta)
{
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('01','Acero'),('02','Madera');"));
    auto t = Abrir(ccosto);
    QLineEdit* caja = t->CmbSearch[0];
    caja->setFocus();
    // A NUL pasted into the middle of the text and a NUL typed as a key both have to be dropped,
    // leaving the box at "acero".
    testing_support::Pegar(caja, testing_support::ConNul(QStringLiteral("acero"), 2));
    testing_support::TeclaConTexto(caja, QString(QChar(0)));
    EXPECT_EQ(caja->text(), QStringLiteral("acero"));
    QTest::keyClick(caja, Qt::Key_F5);
    EXPECT_TRUE(t->SQL.contains(QStringLiteral("like '%acero%'")));
    // Only Acero matches the search, so the tree holds the root plus one node.
    EXPECT_EQ(t->CantidadNodos(), 2);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ArbolTest, AceptacionBuscaEnLasTablas)
{
    store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('5','Centro');"
                               "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('11','Caja'),('5','Otra');"
                               "INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('P1','Uno');"));
    // The mixed query yields codes that live in different tables, so acceptance must resolve each
    // code against the tables rather than only the query.
    const QString mezcla = QStringLiteral("SELECT '11', 'Caja' UNION ALL SELECT '5', 'Centro' UNION ALL SELECT '77', 'Nada' "
                                          "UNION ALL SELECT 'P1', 'Pos'");
    auto t = Abrir(mezcla);
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("A11"), QStringLiteral("11")}, {QStringLiteral("A5"), QStringLiteral("5")}, {QStringLiteral("A77"), QString()}};
    for (const auto& [clave, valor] : casos) {
        // ValorDevuelto is reset to "x" before each case so the check shows acceptance overwrote
        // it, with an empty value when the code is found nowhere, as for 77.
        t->ValorDevuelto = QStringLiteral("x");
        t->Seleccionar(clave);
        t->CmdAceptar_Click();
        EXPECT_EQ(t->ValorDevuelto.toString(), valor) << clave.toStdString();
    }
    // another returned column: no lookup, the value stays
    t->CampoDevuelto = QStringLiteral("OTRO");
    t->ValorDevuelto = QStringLiteral("x");
    t->CmdAceptar_Click();
    EXPECT_EQ(t->ValorDevuelto.toString(), QStringLiteral("x"));

    // positions with check boxes: only the codes found
    auto p = Abrir(mezcla, QStringLiteral("IDPOSICION"), true);
    // Checking the root checks every node, yet only P1, which MA_POSICIONES holds, comes back in
    // Valores.
    p->Marcar(QStringLiteral("A"), true);
    p->CmdAceptar_Click();
    EXPECT_EQ(*p->Valores, QStringList{QStringLiteral("P1")});

    // cancel
    auto c = Abrir(mezcla);
    QTest::mouseClick(c->CmdCancelar, Qt::LeftButton);
    EXPECT_FALSE(c->isVisible());
    // Cancelar hides the dialog with an empty ValorDevuelto and Valores left unset.
    EXPECT_EQ(c->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(c->Valores);
}

} // namespace
