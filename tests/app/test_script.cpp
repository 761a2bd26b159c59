// The SQL script builder and the transactional runner on a real store.
#include "tests/app/AppFixture.h"
#include "platform/AppFiles.h"

namespace {

TEST(ArmarSQL, TextosExactos)
{
    std::vector<CampoValor> campos;
    // Each `ArmarSQL` call appends its statement and then one empty entry. Starting from a single
    // empty entry, statements land at indexes 1, 3 and 5, and the size ends at 7.
    QStringList script{QString()};
    // `gCamposSQL` is the global pair list that `AgregarCampo` fills. Clearing it starts the test
    // from no pairs.
    gCamposSQL.clear();
    QString nombre = QStringLiteral("O'Higgins");
    AgregarCampo(QStringLiteral("[NOMBRE]"), nombre, QStringLiteral("'"), true);
    EXPECT_EQ(nombre, QStringLiteral("OHiggins"));   // the caller's variable too
    // "@" writes the value without quotes, and the decimal comma becomes a point: "1234,5" gives
    // 1234.5. On the next line, "nUlL" in any case is written as a bare Null.
    AgregarCampo(QStringLiteral("IMPORTE"), QStringLiteral("1234,5"), QStringLiteral("@"), false);
    AgregarCampo(QStringLiteral("OBS"), QStringLiteral("nUlL"), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("FECHA"), QStringLiteral("31/12/2024"), QStringLiteral("'"), false);
    ArmarSQL(gCamposSQL, script, QStringLiteral("T"), false, QString(), true);
    EXPECT_EQ(script.value(1),
              QStringLiteral("INSERT INTO T ([NOMBRE],IMPORTE,OBS,FECHA) VALUES ('OHiggins',1234.5,Null,'31/12/2024')"));
    EXPECT_EQ(gCamposSQL.size(), 4u);   // kept

    QString where = QStringLiteral("ID = 1");
    ArmarSQL(gCamposSQL, script, QStringLiteral("T"), true, where, false);
    EXPECT_EQ(where, QStringLiteral(" WHERE ID = 1"));
    EXPECT_EQ(script.value(3), QStringLiteral("UPDATE T SET [NOMBRE] = 'OHiggins',IMPORTE = 1234.5,OBS = Null,FECHA = "
                                              "'31/12/2024'  WHERE ID = 1"));
    ASSERT_EQ(gCamposSQL.size(), 1u);   // emptied to one blank pair
    EXPECT_TRUE(gCamposSQL[0].Campo.isEmpty());

    AgregarCampo(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("@"), true);
    ArmarSQL(gCamposSQL, script, QStringLiteral("T"), true, QStringLiteral("where B = 2"), false);
    EXPECT_EQ(script.value(5), QStringLiteral("UPDATE T SET A = 1 where B = 2"));
    EXPECT_EQ(script.size(), 7);
    for (int i : {0, 2, 4, 6})
        EXPECT_TRUE(script[i].isEmpty()) << i;

    // The INSERT's text is sized ahead: no pairs, the blank pair left by a build, one pair.
    QStringList otro;
    std::vector<CampoValor> ninguno;
    // With no pairs, both parenthesised lists are empty.
    ArmarSQL(ninguno, otro, QStringLiteral("T"), false, QString(), false);
    EXPECT_EQ(otro.value(0), QStringLiteral("INSERT INTO T () VALUES ()"));
    AgregarCampo(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("'"), false);   // after the blank pair
    ArmarSQL(gCamposSQL, otro, QStringLiteral("T"), false, QString(), false);
    // The blank pair left by the earlier build shows up as a leading comma in both the column list
    // and the value list.
    EXPECT_EQ(otro.value(2), QStringLiteral("INSERT INTO T (,B) VALUES (,'x')"));
    AgregarCampo(QStringLiteral("C"), QStringLiteral("7"), QStringLiteral("@"), true);
    ArmarSQL(gCamposSQL, otro, QStringLiteral("T"), false, QString(), false);
    EXPECT_EQ(otro.value(4), QStringLiteral("INSERT INTO T (C) VALUES (7)"));
}

class ScriptTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The CHECK on N lets a negative value fail. The seeded row with ID 1 lets a second ID 1
        // fail as a duplicate. T_HIJO's deferred foreign key is checked only at commit.
        store->exec(QStringLiteral("CREATE TABLE T_PRUEBA (ID INT PRIMARY KEY, NOMBRE VARCHAR(20), N INT CHECK (N >= 0));"
                                   "CREATE TABLE T_PADRE (ID INT PRIMARY KEY);"
                                   "CREATE TABLE T_HIJO (ID INT PRIMARY KEY, PADRE INT REFERENCES T_PADRE(ID) "
                                   "DEFERRABLE INITIALLY DEFERRED);"
                                   "INSERT INTO T_PRUEBA VALUES (1, 'uno', 1);"));
        Conectar();
    }
    // Two inserts; `id2`/`n2` shape the second one.
    QStringList Script(int id2, int n2)
    {
        QStringList s{QString()};
        // The first insert is always ID 10 with N 1. The arguments shape only the second insert,
        // which can collide with row 1 or break the CHECK.
        for (auto [id, n] : {std::pair{10, 1}, std::pair{id2, n2}}) {
            AgregarCampo(QStringLiteral("ID"), QString::number(id), QStringLiteral("@"), true);
            AgregarCampo(QStringLiteral("NOMBRE"), QStringLiteral("x"), QStringLiteral("'"), false);
            AgregarCampo(QStringLiteral("N"), QString::number(n), QStringLiteral("@"), false);
            ArmarSQL(gCamposSQL, s, QStringLiteral("T_PRUEBA"), false, QString(), false);
        }
        return s;
    }
    struct Resultado {
        bool hayError = false;
        long nroError = -1;
        QString textoScript, textoError;
    };
    Resultado Correr(const QStringList& s, bool toleraDuplicado, bool toleraRestriccion, bool mostrar = true)
    {
        Resultado r;
        // The output values are written straight into the `Resultado` fields by reference.
        GActualizarDatoScript(s, r.hayError, r.nroError, toleraDuplicado, toleraRestriccion, r.textoScript, r.textoError,
                              mostrar);
        return r;
    }
};

TEST_F(ScriptTest, ConfirmaElLote)
{
    const Resultado r = Correr(Script(11, 2), false, false);
    EXPECT_FALSE(r.hayError);
    EXPECT_EQ(r.nroError, 0);
    // On success the error number is 0. The returned text is the batch that was sent: "BEGIN
    // TRANSACTION " followed by the two statements, each ending in "\r".
    EXPECT_EQ(r.textoScript, QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO T_PRUEBA (ID,NOMBRE,N) VALUES (10,'x',1)"
                                            "\rINSERT INTO T_PRUEBA (ID,NOMBRE,N) VALUES (11,'x',2)\r"));
    EXPECT_EQ(Filas(QStringLiteral("T_PRUEBA")), 3);
    EXPECT_EQ(Filas(QStringLiteral("AUX_ERR")), 0);
    EXPECT_TRUE(prompts.shown.empty());
    // the connection is out of the transaction: a later statement commits on its own
    gDB().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T_PRUEBA (ID, N) VALUES (50, 0)"));
    EXPECT_EQ(Filas(QStringLiteral("T_PRUEBA")), 4);
}

TEST_F(ScriptTest, UnGuionVacioNoEnviaNada)
{
    Resultado r;
    r.textoScript = QStringLiteral("antes");
    // A list of only empty or blank entries sends nothing and leaves every output as it was. That
    // is why the error number keeps its initial -1 and the text keeps "antes".
    GActualizarDatoScript(QStringList{QString(), QStringLiteral("  ")}, r.hayError, r.nroError, false, false, r.textoScript,
                          r.textoError, true);
    EXPECT_FALSE(r.hayError);
    EXPECT_EQ(r.nroError, -1);
    EXPECT_EQ(r.textoScript, QStringLiteral("antes"));
}

TEST_F(ScriptTest, ErroresDeshacenElLoteYQuedanEnAuxErr)
{
    struct Caso {
        int id2, n2;
        bool toleraDuplicado, toleraRestriccion;
        long numero;
        bool mensaje;
    } casos[] = {
        {1, 2, false, false, 2627, true},
        {1, 2, true, false, 2627, false},
        {1, 2, false, true, 2627, true},
        {12, -1, false, false, 547, true},
        {12, -1, false, true, 547, false},
    };
    // Every failed batch adds one AUX_ERR row, tolerated or not, so the count grows by one per
    // case.
    int filasAux = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        prompts.shown.clear();
        if (c.mensaje)
            prompts.answerMsgBox(plat::mb::IdOK);
        const Resultado r = Correr(Script(c.id2, c.n2), c.toleraDuplicado, c.toleraRestriccion);
        EXPECT_TRUE(r.hayError);
        EXPECT_EQ(r.nroError, c.numero);
        EXPECT_EQ(Filas(QStringLiteral("T_PRUEBA")), 1);   // the first insert was rolled back too
        EXPECT_EQ(Filas(QStringLiteral("AUX_ERR")), ++filasAux);
        // This selects the newest log row, the one written by this case.
        const QString ultima = QStringLiteral(" FROM AUX_ERR ORDER BY ID DESC LIMIT 1");
        EXPECT_EQ(Valor(QStringLiteral("SELECT Error") + ultima), QString::number(c.numero));
        EXPECT_TRUE(Valor(QStringLiteral("SELECT SQL") + ultima).startsWith(QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT")));
        // Each log row also records the user "sa" and the running program's name.
        EXPECT_EQ(Valor(QStringLiteral("SELECT Usuario") + ultima), QStringLiteral("sa"));
        EXPECT_EQ(Valor(QStringLiteral("SELECT Proceso") + ultima), plat::AppFiles::ExeName());
        if (c.mensaje) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al Operador!"));
            EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Critical);
            EXPECT_TRUE(r.textoError.startsWith(QString::number(c.numero) + QStringLiteral(" : ")));
            EXPECT_TRUE(r.textoError.endsWith(QStringLiteral("\r\n")));
            EXPECT_EQ(r.textoError.count(QStringLiteral("\r\n")), 1);
            // Descripcion stores at most the first 250 characters of the message.
            EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion") + ultima), r.textoError.left(250));
        } else {
            EXPECT_TRUE(prompts.shown.empty());
            EXPECT_FALSE(r.textoError.contains(QStringLiteral(" : ")));   // the bare description
            EXPECT_FALSE(r.textoError.isEmpty());
            EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion") + ultima), QString());
        }
    }
    // nothing left open: a later statement commits on its own
    gDB().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T_PRUEBA (ID, N) VALUES (60, 0)"));
    EXPECT_EQ(Filas(QStringLiteral("T_PRUEBA")), 2);
}

TEST_F(ScriptTest, MensajeOcultoSiNoSePideMostrar)
{
    // With the message turned off, the error is still logged but no prompt appears.
    const Resultado r = Correr(Script(1, 2), false, false, false);
    EXPECT_TRUE(r.hayError);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Filas(QStringLiteral("AUX_ERR")), 1);
}

TEST_F(ScriptTest, UnCommitFallidoEsUnError)
{
    // Foreign keys are on, but the constraint is deferred, so the insert runs and the violation
    // surfaces at COMMIT. It is still reported as 547 and the batch is rolled back.
    gDB().gCnn().Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    QStringList s{QString()};
    AgregarCampo(QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("@"), true);
    AgregarCampo(QStringLiteral("PADRE"), QStringLiteral("99"), QStringLiteral("@"), false);
    ArmarSQL(gCamposSQL, s, QStringLiteral("T_HIJO"), false, QString(), false);
    prompts.answerMsgBox(plat::mb::IdOK);
    const Resultado r = Correr(s, false, false);
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.nroError, 547);
    EXPECT_EQ(Filas(QStringLiteral("T_HIJO")), 0);
    EXPECT_EQ(Filas(QStringLiteral("AUX_ERR")), 1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    // The connection works normally after the failed commit.
    gDB().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T_PRUEBA (ID, N) VALUES (70, 0)"));
    EXPECT_EQ(Filas(QStringLiteral("T_PRUEBA")), 2);
}

} // namespace
