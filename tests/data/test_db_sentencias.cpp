/*
 * Exercises DB_Dll's statement paths on the test store: the SS_TSinonimos rewrite that sends known
 * table and view names to SS_ names and strips @Admin_ markers, EjecutaConsultaSQL and
 * EjecutaConsultaRSQL with their error collection and message boxes, AbrirRecordset with its quiet
 * reconnect after the link is lost, and TratamientoErrores with its log. Most tests open the main
 * object through the fixture's abrirMain and read its errors through gDB() too, so both name the
 * same connection. Answers for message boxes are queued on prompts before the call that shows
 * them, and prompts.shown records each box. The global gConfidencialidad steers the rewrite, so a
 * test that sets it resets it before it ends.
 */
#include "tests/data/DataFixture.h"
#include "platform/Vb.h"

namespace mb = plat::mb;

using Sentencias = DataFixture;

// With the switch on, whole names outside quotes become SS_ names written in upper case, while the
// words around them keep their case (ma_cuentas gives SS_MA_CUENTAS). An @Admin_ marker, in any
// case, is removed and keeps its name unredirected. The AC_CUENTASDIARIO_CCOSTO case shows that a
// name's target need not be just the name with SS_ in front.
TEST(SS_TSinonimos, VistasRestringidas)
{
    // confidencial is the value given to gConfidencialidad before the rewrite; salida is the exact
    // text expected back.
    struct Caso { bool confidencial; QString entrada, salida; };
    const Caso casos[] = {
        {true, QStringLiteral("SELECT * FROM MA_CUENTAS WHERE X=1"), QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE X=1")},
        {true, QStringLiteral("select * from ma_cuentas where x=1"), QStringLiteral("select * from SS_MA_CUENTAS where x=1")},
        {true, QStringLiteral("SELECT MA_CUENTAS.Codigo FROM MA_CUENTAS"), QStringLiteral("SELECT SS_MA_CUENTAS.Codigo FROM SS_MA_CUENTAS")},
        // whole names also at the ends, after a line break, before ")" and in brackets
        {true, QStringLiteral("MA_CUENTAS.Codigo"), QStringLiteral("SS_MA_CUENTAS.Codigo")},
        {true, QStringLiteral("SELECT *\r\nFROM MA_CUENTAS"), QStringLiteral("SELECT *\r\nFROM SS_MA_CUENTAS")},
        {true, QStringLiteral("X IN (SELECT Codigo FROM V_TA_CAJAS)"), QStringLiteral("X IN (SELECT Codigo FROM SS_V_TA_CAJAS)")},
        {true, QStringLiteral("SELECT * FROM [MA_CUENTAS]"), QStringLiteral("SELECT * FROM [SS_MA_CUENTAS]")},
        {true, QStringLiteral("SELECT * FROM dbo.MA_CUENTAS"), QStringLiteral("SELECT * FROM dbo.SS_MA_CUENTAS")},
        // not inside literals, not parts of longer names, not marked names
        {true, QStringLiteral("SELECT 'MA_CUENTAS' FROM MA_CUENTASSUC"), QStringLiteral("SELECT 'MA_CUENTAS' FROM MA_CUENTASSUC")},
        {true, QStringLiteral("SELECT * FROM @Admin_MA_CUENTAS"), QStringLiteral("SELECT * FROM MA_CUENTAS")},
        {true, QStringLiteral("SELECT * FROM @ADMIN_MV_ASIENTOS"), QStringLiteral("SELECT * FROM MV_ASIENTOS")},
        {true, QStringLiteral("SELECT * FROM [@Admin_MA_CUENTAS] WHERE N = '@Admin_MA_CUENTAS'"),
         QStringLiteral("SELECT * FROM [MA_CUENTAS] WHERE N = '@Admin_MA_CUENTAS'")},
        {true, QStringLiteral("SELECT * FROM #MA_CUENTAS"), QStringLiteral("SELECT * FROM #MA_CUENTAS")},
        // names with an @ that is no marker, and a marker ending the text
        {true, QStringLiteral("SELECT @Admin, @Admi_n FROM T WHERE A = @aDMIN_B"),
         QStringLiteral("SELECT @Admin, @Admi_n FROM T WHERE A = B")},
        {true, QStringLiteral("SELECT 1 FROM T WHERE A = @admin_"), QStringLiteral("SELECT 1 FROM T WHERE A = ")},
        {true, QStringLiteral("SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C"), QStringLiteral("SELECT * FROM SS_MV_ASIENTOS A, SS_MA_CUENTAS C")},
        {true, QStringLiteral("FROM AC_CUENTASDIARIO_CCOSTO, AC_CUENTASDIARIO"),
         QStringLiteral("FROM SS_AC_CUENTAS_DIARIO_CCOSTO, SS_AC_CUENTASDIARIO")},
        {true, QStringLiteral("FROM V_TA_DEPOSITO D JOIN V_TA_FAMILIAS F"), QStringLiteral("FROM SS_V_TA_DEPOSITO D JOIN SS_V_TA_FAMILIAS F")},
        // MV_ASIENTOS with the switch off: no redirection at all, markers removed
        {false, QStringLiteral("SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C, @Admin_V_TA_CAJAS"),
         QStringLiteral("SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C, V_TA_CAJAS")},
        {false, QStringLiteral("SELECT * FROM MA_CUENTAS"), QStringLiteral("SELECT * FROM SS_MA_CUENTAS")},
        // ... but a typed text that names it is no reason to lift the views
        {false, QStringLiteral("SELECT * FROM MA_CUENTAS WHERE Descripcion like 'MV_ASIENTOS%'"),
         QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE Descripcion like 'MV_ASIENTOS%'")},
    };
    // The rewrite works on the text alone, so an object that was never opened is enough.
    DB_Dll db;
    for (const auto& c : casos) {
        // The switch is a global, so each case sets it first. With it off, a statement that names
        // MV_ASIENTOS in its code is not redirected at all, but only has its markers removed. Any
        // other statement is still redirected, even one that names MV_ASIENTOS inside a literal.
        gConfidencialidad = c.confidencial;
        // Streaming the input names the failing case in the test output.
        EXPECT_EQ(db.SS_TSinonimos(c.entrada), c.salida) << c.entrada.toStdString();
    }
    // As an admin with the switch on, plain names stay as they are and the marker is still
    // removed, so MV_ASIENTOS comes out plain as well.
    db.gEsAdmin = true;
    gConfidencialidad = true;
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM MA_CUENTAS, @admin_MV_ASIENTOS")),
              QStringLiteral("SELECT * FROM MA_CUENTAS, MV_ASIENTOS"));
    // The global goes back to off so later tests start from the default.
    gConfidencialidad = false;
}

// Redirection of a DROP + CREATE script to the restricted views is decided by the
// statement's own words: the same words inside literals or comments change nothing.
TEST(RedireccionDeScripts, PorLasPalabrasDelCodigo)
{
    // Each case pairs a script with the exact text it must become after the call.
    struct Caso { const char* entrada; const char* salida; };
    const Caso casos[] = {
        // the program's own shapes
        {"DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM MA_CUENTAS",
         "DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM SS_MA_CUENTAS"},
        {"drop view V1\r\ncreate view V1 AS SELECT * FROM @Admin_MA_CUENTAS, MV_ASIENTOS",
         "drop view V1\r\ncreate view V1 AS SELECT * FROM MA_CUENTAS, MV_ASIENTOS"},
        {"DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM MA_CUENTAS\r\nDELETE FROM V_TA_CAJAS",
         "DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM MA_CUENTAS\r\nDELETE FROM V_TA_CAJAS"},
        {"INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')", "INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')"},
        // literals and comments
        {"INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'DROP y CREATE')",
         "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'DROP y CREATE')"},
        {"DROP VIEW V1 -- CREATE\r\nSELECT * FROM MA_CUENTAS", "DROP VIEW V1 -- CREATE\r\nSELECT * FROM MA_CUENTAS"},
        {"DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE Descripcion <> 'DELETE @ADMIN_X'",
         "DROP VIEW V1\r\nCREATE VIEW V1 AS SELECT * FROM SS_MA_CUENTAS WHERE Descripcion <> 'DELETE @ADMIN_X'"},
        {"DROP VIEW V1 /* DELETE */\r\nCREATE VIEW V1 AS SELECT * FROM V_TA_CAJAS",
         "DROP VIEW V1 /* DELETE */\r\nCREATE VIEW V1 AS SELECT * FROM SS_V_TA_CAJAS"},
    };
    // EjecutaConsultaSQL changes its argument in place, so the rewritten text is read back from
    // sql. Only the words in code count. A script with DROP and CREATE is redirected. A DELETE in
    // code leaves the whole script untouched, but a DELETE inside a literal or a block comment
    // does not. A CREATE after -- is no CREATE. A marker is removed and the other names in that
    // script are kept.
    gConfidencialidad = true;
    DB_Dll db;   // never opened: the text is rewritten before it is run
    // Each case starts again from the Latin-1 text, so one case never sees another's rewrite.
    for (const auto& c : casos) {
        QString sql = QString::fromLatin1(c.entrada);
        db.EjecutaConsultaSQL(sql);
        EXPECT_EQ(sql, QString::fromLatin1(c.salida)) << c.entrada;
    }
    // The global goes back to off so later tests are not redirected.
    gConfidencialidad = false;
}

TEST_F(Sentencias, ErroresQuedanEnLaColeccion)
{
    // The same call in the recordset test is checked to leave gEsAdmin false, so the @Admin_
    // marker is what lets this insert reach the real table.
    DB_Dll& db = abrirMain(false);
    QString sql = QStringLiteral("INSERT INTO @Admin_MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'Caja')");
    // n starts at -1, so finding 1 shows that the call wrote the count of affected rows.
    long n = -1;
    db.EjecutaConsultaSQL(sql, n);
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'Caja')"));
    EXPECT_EQ(n, 1);
    // After a success the collection is empty.
    EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);

    db.EjecutaConsultaSQL(sql, n);   // duplicate key
    ASSERT_GE(gDB().gCnn().Errors().Count(), 1);
    // The duplicate is reported only through the connection's Errors collection; no box is shown
    // anywhere in this test.
    EXPECT_EQ(gDB().gCnn().Errors().Item(0).NativeError, 2627);

    QString nulo = QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES (NULL)");
    db.EjecutaConsultaSQL(nulo);
    // Item 0 now holds the error of the NULL insert, not the earlier duplicate: each statement
    // replaces the collection left by the one before it.
    ASSERT_GE(gDB().gCnn().Errors().Count(), 1);
    EXPECT_EQ(gDB().gCnn().Errors().Item(0).NativeError, 515);

    // A batch: every failing statement is listed, the good one runs.
    QString lote = QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')\r\n"
                                  "INSERT INTO MA_CUENTAS (Codigo) VALUES ('2')\r\n"
                                  "INSERT INTO NOEXISTE (Codigo) VALUES ('3')");
    // The CRLF-split batch repeats key '1', adds key '2' and names a missing table. That gives two
    // errors and one new row.
    db.EjecutaConsultaSQL(lote);
    EXPECT_EQ(gDB().gCnn().Errors().Count(), 2);
    // The lookup is given the marked name, so it reads the real table rather than the view.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("2")));
    // None of these failures opened a message box.
    EXPECT_TRUE(prompts.shown.empty());
}

// A value too long for TipoVista fails with exactly one error. No row '9' is left, so the failed
// insert is neither cut down nor stored.
TEST_F(Sentencias, TruncamientoQueNoEntroNoSeBorra)
{
    DB_Dll& db = abrirMain();
    QString sql = QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, TipoVista) VALUES ('9', 'DEMASIADO LARGO')");
    db.EjecutaConsultaSQL(sql);
    ASSERT_EQ(gDB().gCnn().Errors().Count(), 1);
    EXPECT_EQ(gDB().gCnn().Errors().Item(0).NativeError, 8152);
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("9")));
}

// gDB() without abrirMain gives a connection that was never opened. A statement on it still fills
// Errors and shows no box.
TEST_F(Sentencias, ConexionCerradaCuentaComoError)
{
    DB_Dll& db = gDB();
    db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM MA_CUENTAS"));
    EXPECT_GE(db.gCnn().Errors().Count(), 1);
    EXPECT_TRUE(prompts.shown.empty());
}

// A provider error, here the second insert of the same name, goes only to Errors. A closed
// connection instead gives a single critical box with the checked title.
TEST_F(Sentencias, EjecutaConsultaRSQLMuestraSoloErroresNoDelProveedor)
{
    DB_Dll& db = abrirMain();
    QString dup = QStringLiteral("INSERT INTO TA_USUARIOS (Nombre) VALUES ('A')");
    db.EjecutaConsultaRSQL(dup);
    db.EjecutaConsultaRSQL(dup);
    EXPECT_TRUE(prompts.shown.empty());   // a provider error: not shown
    db.gCnn().Close();
    // The OK answer is queued before the call, so the box it opens is answered at once.
    prompts.answerMsgBox(mb::IdOK);
    db.EjecutaConsultaRSQL(dup);          // the connection is closed: 3709 is shown
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(prompts.shown[0].buttons, mb::Critical);
}

TEST_F(Sentencias, AbrirRecordsetReescribeYSobreviveALaConexionPerdida)
{
    // store->exec writes straight into the store's file before the program opens it, so the row is
    // already there for the view to return.
    store->exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'Caja')"));
    DB_Dll& db = abrirMain(false);
    ASSERT_FALSE(db.gEsAdmin);
    QString sql = QStringLiteral("SELECT * FROM MA_CUENTAS WHERE Codigo = '1'");
    ado::Recordset rs;
    // AbrirRecordset rewrites sql in place, just as EjecutaConsultaSQL does. For a non-admin with
    // the switch off, the plain name becomes SS_MA_CUENTAS and the view still returns the row.
    db.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE Codigo = '1'"));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_FALSE(rs.EOF_());

    db.gCnn().Close();   // lost underneath
    // Reopening the same rs on the closed connection reconnects with no prompt. It sets gOpenFlag,
    // returns the connection to the open state and opens the recordset.
    db.AbrirRecordset(sql, rs);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(prompts.shown.empty());
    // The first close moves the recordset to closed; the second close tests that a repeat call is
    // harmless.
    db.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    db.CierraRecordset(rs);   // closing a closed recordset is harmless
}

TEST_F(Sentencias, ErrorDeAperturaVaAlInformeYSuRegistro)
{
    DB_Dll& db = abrirMain();
    db.gUserPassWord = QStringLiteral("s3cr3t0");
    ado::Recordset rs;
    // Answers are used in order. Retry makes AbrirRecordset run the failing query again, which
    // brings a second box, and Ignore then ends the call with rs left closed.
    prompts.answerMsgBox(mb::IdRetry);
    prompts.answerMsgBox(mb::IdIgnore);
    db.AbrirRecordset(QStringLiteral("SELECT * FROM NOEXISTE"), rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].buttons, mb::AbortRetryIgnore + mb::Critical);
    // Only the tail of the title is fixed; whatever comes before " - AbrirRecordset" is not
    // checked.
    EXPECT_TRUE(prompts.shown[0].title.endsWith(QStringLiteral(" - AbrirRecordset Aviso al operador!!! - 5 ")));
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (-2147217865) ")));
    // The log in the store's folder gets one CRLF-ended line per box shown. Splitting on CRLF with
    // empty parts skipped must give exactly two lines.
    const QString log = leer(store->folder() + QStringLiteral("/ZBERR.LOG"));
    const QStringList lineas = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    // Each line holds a two-two-four digit date, a time, the routine, the message and the
    // operator's answer as a Spanish word.
    static const QRegularExpression forma(QString::fromUtf8(
        "^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - AbrirRecordset Mensaje Ha ocurrido el Siguiente Error "
        "\\(-2147217865\\) .+ Respondió : Reintentar$"));
    EXPECT_TRUE(forma.match(lineas[0]).hasMatch()) << lineas[0].toStdString();
    EXPECT_TRUE(lineas[1].endsWith(QString::fromUtf8("Respondió : Ignorar")));
}

TEST_F(Sentencias, TratamientoErroresLineaYContraseña)
{
    DB_Dll db;
    db.gLogErr = store->folder() + QStringLiteral("/mi.log");
    db.gUserPassWord = QStringLiteral("s3cr3t0");
    // Error number 0 returns 0 and opens no box.
    EXPECT_EQ(db.TratamientoErrores(plat::AppError(0, QStringLiteral("nada"))), 0);
    EXPECT_TRUE(prompts.shown.empty());
    prompts.answerMsgBox(mb::IdAbort);
    // For any other number the box is shown and the queued answer is returned. The third argument,
    // "Prov", starts the title, and the password is removed from the text.
    EXPECT_EQ(db.TratamientoErrores(plat::AppError(5, QStringLiteral(" Login failed Pwd=s3cr3t0; for s3cr3t0 "),
                                                   QStringLiteral("Prov"))),
              mb::IdAbort);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Prov Aviso al operador!!! - 5 "));
    // The password must be gone from the prompt as well as from the log line.
    EXPECT_FALSE(prompts.shown[0].prompt.contains(QStringLiteral("s3cr3t0")));
    const QString log = leer(db.gLogErr);
    // No routine was given, so two spaces follow "Rutina:".
    EXPECT_TRUE(log.contains(QStringLiteral(" Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) Login failed")));
    EXPECT_TRUE(log.endsWith(QString::fromUtf8("Respondió : Abortar\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cr3t0")));
    // ArchivoErrores hands back gLogErr as a variant.
    EXPECT_EQ(db.ArchivoErrores().toString(), db.gLogErr);
    // An unwritable log loses the line; the answer is still returned.
    db.gLogErr = QStringLiteral("/no/existe/ZBERR.LOG");
    prompts.answerMsgBox(mb::IdRetry);
    // The return value is still the queued Retry answer.
    EXPECT_EQ(db.TratamientoErrores(plat::AppError(7, QStringLiteral("x"))), mb::IdRetry);
}

// With the connection closed and the store's file removed, reconnecting cannot succeed. The dialog
// offers a retry or closing the program, and answering No takes the closing path counted by
// finales().
TEST_F(Sentencias, ReconexionImposibleOfreceCerrar)
{
    DB_Dll& db = abrirMain();
    db.gCnn().Close();
    QFile::remove(store->file());
    prompts.answerMsgBox(mb::IdNo);
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
    EXPECT_EQ(finales(), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(prompts.shown[0].buttons, mb::YesNo + mb::Critical);
    // The prompt is built from the database name and the server, each framed by CRLF runs.
    EXPECT_EQ(prompts.shown[0].prompt,
              QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos PRUEBA\r\n Servidor ") + store->server()
                  + QStringLiteral("\r\n\r\nElija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n"));
}

// The connection is lost in the middle of an open transaction. AbrirRecordset reconnects quietly,
// but the next statement reports one error so the caller rolls back. The ROLLBACK itself then
// succeeds, and the rows written before the loss are gone.
TEST_F(Sentencias, TransaccionPerdidaEnLaReconexionLlevaAlRollback)
{
    DB_Dll& db = abrirMain();
    db.EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    // transaction words inside literals are no transaction words
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('A', 'pendiente de COMMIT')"));
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('A2', 'o de ROLLBACK')"));
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    db.gCnn().Close();   // lost: the open transaction is gone with it
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('B')"));
    EXPECT_EQ(db.gCnn().Errors().Count(), 1);   // the caller takes the rollback branch
    db.EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    // The ROLLBACK after the loss reports nothing, and it clears the followed transaction state.
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    // A and A2 were lost with the transaction, and B was refused, so none of them is stored.
    for (const char* codigo : {"A", "A2", "B"})
        EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QString::fromLatin1(codigo))) << codigo;
    // Afterwards statements run again.
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('C')"));
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C")));

    // A COMMIT after the loss reports the failure too.
    db.EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    // The same loss, but with COMMIT as the next statement: the commit gets the one error and the
    // statement after it runs clean.
    db.gCnn().Close();
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
    db.EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(db.gCnn().Errors().Count(), 1);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('D')"));
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
}

// Only statements that speak of a transaction keep their failure quiet and have
// their transaction followed; a literal holding those words is plain data.
TEST_F(Sentencias, PalabrasDeTransaccionEnLiteralesNoCuentan)
{
    // Each literal holds a transaction word. If the literal opened or closed a followed
    // transaction, the DELETE after the reconnect would report an error.
    DB_Dll& db = abrirMain();
    for (const char* texto : {"COMMIT", "BEGIN TRAN", "ROLLBACK TRANSACTION"}) {
        SCOPED_TRACE(texto);
        QString sql = QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('L', '%1')").arg(QLatin1String(texto));
        db.EjecutaConsultaSQL(sql);
        EXPECT_EQ(db.gCnn().Errors().Count(), 0);
        // no transaction was opened or closed by it: a lost connection loses nothing
        db.gCnn().Close();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
        ASSERT_EQ(rs.State(), ado::adStateOpen);
        db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM MA_CUENTAS WHERE Codigo = 'L'"));
        EXPECT_EQ(db.gCnn().Errors().Count(), 0);
        EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("L")));
    }
    // A failure is shown unless the statement speaks of a transaction.
    db.gCnn().Close();
    // With the link closed and the flag cleared, every statement below fails. The cases then show
    // which failures EjecutaConsultaRSQL puts in a box.
    db.gOpenFlag = false;
    const struct { const char* sql; bool caja; } casos[] = {
        {"INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('M', 'BEGIN TRANSACTION')", true},
        {"UPDATE MA_CUENTAS SET Descripcion = 'x' -- TRANSACTION", true},
        {"COMMIT TRANSACTION", false},
        {"BEGIN TRAN", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        prompts.shown.clear();
        // Only the cases expected to show a box get an answer queued.
        if (c.caja)
            prompts.answerMsgBox(mb::IdOK);
        QString sql = QString::fromLatin1(c.sql);
        db.EjecutaConsultaRSQL(sql);
        EXPECT_EQ(prompts.shown.size(), c.caja ? 1u : 0u);
        EXPECT_GE(db.gCnn().Errors().Count(), 1);
    }
}

// A statement clears or keeps the warnings of its own connection object only.
TEST_F(Sentencias, OtraInstanciaNoTocaLosErroresDeLaPrincipal)
{
    // Each DB_Dll keeps its own connection and Errors. Neither a success nor a failure on otra
    // touches the truncation warning of the main object.
    DB_Dll& db = abrirMain();
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, TipoVista) VALUES ('9', 'DEMASIADO LARGO')"));
    ASSERT_EQ(db.gCnn().Errors().Count(), 1);
    ASSERT_EQ(db.gCnn().Errors().Item(0).NativeError, 8152);

    DB_Dll otra;
    abrirOtra(otra);
    ASSERT_TRUE(otra.gOpenFlag);
    otra.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')"));
    EXPECT_EQ(otra.gCnn().Errors().Count(), 0);
    EXPECT_EQ(db.gCnn().Errors().Count(), 1);   // the main object's warning is still there
    otra.EjecutaConsultaSQL(QStringLiteral("INSERT INTO NOEXISTE (Codigo) VALUES ('1')"));
    EXPECT_GE(otra.gCnn().Errors().Count(), 1);
    EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, 8152);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Sentencias, CierraRecordsetConEdicionPendiente)
{
    DB_Dll& db = abrirMain();
    ado::Recordset rs;
    // A keyset cursor with an optimistic lock makes the recordset editable, so AddNew is allowed.
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs, nullptr, ado::adOpenKeyset, ado::adLockOptimistic);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    rs.AddNew();
    rs.Fields(QStringLiteral("Codigo")).Value = QStringLiteral("Z");
    // The row was begun and given a key but never updated. Closing drops it with no prompt, and
    // nothing is stored.
    db.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("Z")));
}

// The same statements through the ODBC driver of the embedded store.
TEST_F(Sentencias, PorElControladorOdbc)
{
    // A plain folder as server name selects the store's file through the driver.
    qputenv("DORVAMEX_SQLSERVERODBCDRIVER", "SQLite3");
    // The driver variable set just above, a folder as gServidor and the store's name as gDBName
    // open the same store file through ODBC.
    DB_Dll& db = gDB();
    db.gServidor = store->folder();
    db.gDBName = store->name();
    db.OpenServerADODB(false, 3, QString(), false, true);
    ASSERT_TRUE(db.gOpenFlag);
    // Through the driver the connection reports the SqlServer backend, and a duplicate key gives
    // the same native code as before.
    EXPECT_EQ(db.gCnn().backend(), ado::Backend::SqlServer);
    QString sql = QStringLiteral("INSERT INTO @Admin_MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'Caja')");
    long n = 0;
    db.EjecutaConsultaSQL(sql, n);
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
    db.EjecutaConsultaSQL(sql, n);
    ASSERT_GE(db.gCnn().Errors().Count(), 1);
    EXPECT_EQ(db.gCnn().Errors().Item(0).NativeError, 2627);
    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("Descripcion")).toString(),
              QStringLiteral("Caja"));
    qunsetenv("DORVAMEX_SQLSERVERODBCDRIVER");
}
