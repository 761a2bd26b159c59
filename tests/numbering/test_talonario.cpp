// Validation of a typed voucher number and the statements that advance its book.
#include "NumeracionFixture.h"
#include "tests/support/Globales.h"
#include "tests/support/OtraEstacion.h"
#include <QRegularExpression>

namespace {

// The expected texts are compared whole, so their spelling, case and the leading blank of
// kLetraInvalida must match what the validator writes; kLetraInvalida names the only letters
// accepted.
const QString kVerifique = QStringLiteral("Verifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
const QString kSinConfigurar = QStringLiteral("Debe configurar la numeracióN de Comprobantes");
const QString kLetraInvalida = QStringLiteral(" La letra Informada no es Valida, la misma debe ser A,B,C,E,R,X,M");

// Every test starts with the fixture's database open; actual() then presets the pair of globals
// that the numbering code reads and writes as the current book, so each case must set them before
// it calls.
struct TalonarioTest : NumeracionFixture {
    void SetUp() override
    {
        NumeracionFixture::SetUp();
        abrir();
    }
    // Stores the type as the code under test keeps it, padded as in "  FC", together with the book
    // number; the type half matters because a book chosen for another type is not taken (see the
    // "current book of another type" case).
    static void actual(const char* tc4, short talonario)
    {
        ast::TalonarioActualTC = QString::fromLatin1(tc4);
        ast::TalonarioActual = talonario;
    }
};

TEST_F(TalonarioTest, TypedNumberIsCheckedAgainstTheBranchBooks)
{
    // Book 1 spans 100 to 200 with 120 issued and expires on 2024-06-01; its other fields keep the
    // Libro defaults, which the cases below reach with type FC, branch 0001 and letter A. Field
    // values are SQL literals, hence the quotes inside vence and the bare NULL further down.
    Libro l1;
    l1.desde = QStringLiteral("100");
    l1.hasta = QStringLiteral("200");
    l1.ultimo = QStringLiteral("120");
    l1.vence = QStringLiteral("'2024-06-01 00:00:00'");
    // Book 2 copies book 1 and takes the next range, 201 to 300, with no expiry, so a number picks
    // its book by range: 250 lands here.
    Libro l2 = l1;
    l2.talonario = 2;
    l2.desde = QStringLiteral("201");
    l2.hasta = QStringLiteral("300");
    l2.vence = QStringLiteral("NULL");
    // Book 3 differs in its letter X and range 1 to 50; the "empty letter is X" case reaches it
    // with branch "1", which still matches the book's branch.
    Libro lx = l2;
    lx.talonario = 3;
    lx.letra = QStringLiteral("X");
    lx.desde = QStringLiteral("1");
    lx.hasta = QStringLiteral("50");
    // An external type: the EX case accepts even number 0 and sets no current book.
    Libro externo;
    externo.codigo = QStringLiteral("'  EX'");
    externo.externo = QStringLiteral("1");
    // A range of 0 to 0 is free numbering: the LB case accepts 987654 and leaves book 1 as
    // current.
    Libro libre;
    libre.codigo = QStringLiteral("'  LB'");
    libre.desde = libre.hasta = QStringLiteral("0");
    for (const Libro& l : {l1, l2, lx, externo, libre})
        libro(l);

    // tcPrevio and talonarioPrevio preset the current book; letra is passed by reference, so
    // letraDespues is what the call leaves in it, and talonarioDespues is the global afterwards.
    struct Caso {
        const char* nombre;
        const char* tcPrevio;
        short talonarioPrevio;
        QString tc, sucursal, numero, letra, fecha;
        bool esperado;
        QString mensaje;
        QString letraDespues;
        short talonarioDespues;
    };
    // Range messages start with vb::CR and carry the limit of the book that was current: in "below
    // every range" the number 50 is checked against book 1's NRO DESDE of 100.
    const QString desde50 = vb::CR + QStringLiteral("El Número de comprobante (50) no respeta el parametro NRO DESDE del "
                                                    "comprobante (100) , Nro de Control: 1");
    const QString hasta350 = vb::CR + QStringLiteral("El Número de comprobante (350) no respeta el parametro NRO HASTA "
                                                     "del comprobante (200) , Nro de Control: 1");
    // Unlike the range messages, the expiry message has no leading vb::CR.
    const QString vencido = QStringLiteral("El rango de numeracion del comprobante FC Control nro: 1 se encuenta "
                                           "vencida...! Debe dar de alta un nuevo talonario para el comprobante FC");
    // In these cases every rejection by range, expiry or a zero number ends with this closing;
    // number 0 gets it with no text before it.
    const QString cierre = vb::CR + vb::CR + kVerifique;
    // Worked cases: 150 lies in 100..200 so book 1 is chosen; 02/06/2024 read day-first is June 2,
    // a day past the 2024-06-01 expiry, while June 1 itself still passes; branch 0009 has no book;
    // a rejected letter comes back unchanged and leaves the current book at 0.
    const Caso casos[] = {
        {"inside book 1", "", 0, "FC", "0001", "00000150", "A", "", true, "", "A", 1},
        {"inside book 2", "", 0, "FC", "0001", "00000250", "A", "", true, "", "A", 2},
        {"no book of the branch", "", 0, "FC", "0009", "00000150", "A", "", false, kSinConfigurar, "A", 0},
        {"number 0", "  FC", 1, "FC", "0001", "0", "A", "", false, cierre, "A", 1},
        {"below every range", "  FC", 1, "FC", "0001", "50", "A", "", false, desde50 + cierre, "A", 1},
        {"above every range", "  FC", 1, "FC", "0001", "00000350", "A", "", false, hasta350 + cierre, "A", 1},
        {"expired, dates read day-first", "", 0, "FC", "0001", "150", "A", "02/06/2024", false, vencido + cierre, "A",
         1},
        {"on the expiry day", "", 0, "FC", "0001", "150", "A", "01/06/2024", true, "", "A", 1},
        {"empty letter is X", "", 0, "FC", "1", "10", "", "", true, "", "X", 3},
        {"letter Z", "", 0, "FC", "0001", "150", "Z", "", false, kLetraInvalida, "Z", 0},
        {"letters A,B", "", 0, "FC", "0001", "150", "A,B", "", false, kLetraInvalida, "A,B", 0},
        {"a lone comma", "", 0, "FC", "0001", "150", ",", "", false, kLetraInvalida, ",", 0},
        {"external type", "", 0, "EX", "0001", "0", "A", "", true, "", "A", 0},
        {"free-numbering book", "  LB", 1, "LB", "0001", "987654", "A", "", true, "", "A", 1},
        // The book chosen for another type is never taken for this one.
        {"current book of another type", "  NC", 1, "FC", "0001", "50", "A", "", false, kSinConfigurar, "A", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case restarts from its own current book, since the previous call may have changed
        // the globals.
        actual(c.tcPrevio, c.talonarioPrevio);
        // A copy, because the call may rewrite the letter, as an empty letter becomes X.
        QString letra = c.letra;
        // Seeded with a non-empty text so the check proves each call overwrites the message, with
        // an empty one on success.
        QString mensaje = QStringLiteral("anterior");
        EXPECT_EQ(ast::ValidaNumeracionComprobante(c.tc, c.sucursal, c.numero, letra, mensaje, c.fecha), c.esperado);
        EXPECT_EQ(mensaje, c.mensaje);
        EXPECT_EQ(letra, c.letraDespues);
        // The call itself records the book it accepted the number in, or 0 when it found none.
        EXPECT_EQ(ast::TalonarioActual, c.talonarioDespues);
    }
    // No case opens a dialog: validation reports only through the message argument.
    EXPECT_TRUE(prompts.shown.empty());
}

// Adds one book with 120 issued that expires in 2030, so expiry never interferes; avance() wraps
// ConsultaComprobante and returns the script it leaves.
struct AvanceTest : TalonarioTest {
    void SetUp() override
    {
        TalonarioTest::SetUp();
        Libro l;
        l.ultimo = QStringLiteral("120");
        l.vence = QStringLiteral("'2030-01-31 00:00:00'");
        libro(l);
    }
    // Defaults describe an FC number on branch 0001, letter A, system Contable, with the
    // statements returned rather than run (actualizar true); sql starts as the caller's script and
    // comes back extended or as it was.
    QString avance(QString numero, QString sucursal = QStringLiteral("0001"), bool actualizar = true,
                   QString sql = {}, bool forzar = false, bool noActualizar = false, QString tc = QStringLiteral("FC"),
                   QString letra = QStringLiteral("A"), QString sistema = QStringLiteral("Contable"))
    {
        const QString tcAntes = tc;
        ast::ConsultaComprobante(tc, sistema, sucursal, numero, letra, actualizar, sql, forzar, noActualizar);
        // The type goes in by reference; even when the call works through another type's
        // numbering, the caller's type must come back as given.
        EXPECT_EQ(tc, tcAntes);
        return sql;
    }
    // Reads the stored last number as text from the given table, by default the one these tests
    // advance.
    QString ultimo(const QString& tabla = QStringLiteral("V_TA_CPTE"))
    {
        return vb::NZ(valor(QStringLiteral("SELECT A_ULTIMO_NRO FROM %1").arg(tabla)));
    }
};

// The number is spliced exactly as passed, leading zeros included, and the row is picked by the
// padded code and book 1.
const QString kUpdate125 = QStringLiteral(" UPDATE V_TA_CPTE SET A_ULTIMO_NRO = 00000125 WHERE CODIGO = '  FC' AND TALONARIO=1");
// The control row holds the number just before the issued one: 00000125 gives 00000124, kept at
// eight digits and framed by CRLF on both sides.
const QString kControl124 =
    QStringLiteral("\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES ('  FC','0001','00000124','A')\r\n");

TEST_F(AvanceTest, AdvanceStatementsForTheCallersTransaction)
{
    // sistemaLibro and ultimoLibro are SQL literals written into every book row; sqlPrevio is the
    // script the caller already holds.
    struct Caso {
        const char* nombre;
        const char* sistemaLibro;   // the book's Sistema
        const char* ultimoLibro;
        QString numero, sucursal, sqlPrevio;
        bool forzar, noActualizar;
        QString esperado;
    };
    // Worked rules: 125 against a last number of 120 or Null advances; 126 or 125 already stored
    // leaves the script alone; a Sistema of Contable in any case adds the control row even when
    // the update is refused or not asked, and forzar adds it without that system; branch "1"
    // matches 0001 but 0002 gives nothing; "125.0" is written as 125, " 126" keeps its blank, and
    // a text that is no number adds nothing.
    const Caso casos[] = {
        {"number past the next one", "NULL", "120", "00000125", "0001", "", false, false, kUpdate125},
        {"the book never moves back", "NULL", "126", "00000125", "0001", "previo", false, false, "previo"},
        {"an issued number does not advance it", "NULL", "125", "00000125", "0001", "previo", false, false, "previo"},
        {"a Null next number", "NULL", "NULL", "00000125", "0001", "", false, false, kUpdate125},
        {"another branch", "'Contable'", "120", "00000125", "0002", "previo", false, false, "previo"},
        {"accounting book adds the control row", "'contable'", "120", "00000125", "1", "", false, false,
         kUpdate125 + kControl124},
        {"control row after a refused update", "'Contable'", "130", "00000125", "0001", "previo", false, false,
         "previo" + kControl124},
        {"no update asked", "'Contable'", "120", "00000125", "0001", "previo", false, true, "previo" + kControl124},
        {"forced control row", "NULL", "120", "00000125", "0001", "", true, false, kUpdate125 + kControl124},
        {"number led by a blank", "NULL", "120", " 126", "0001", "", false, false,
         " UPDATE V_TA_CPTE SET A_ULTIMO_NRO =  126 WHERE CODIGO = '  FC' AND TALONARIO=1"},
        {"a number written with decimals", "NULL", "120", "125.0", "0001", "", false, false,
         " UPDATE V_TA_CPTE SET A_ULTIMO_NRO = 125 WHERE CODIGO = '  FC' AND TALONARIO=1"},
        {"a text that is not a number", "NULL", "120", "130;DROP TABLE V_TA_CPTE", "0001", "previo", false, false,
         "previo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The statement has no WHERE, so every book row is reset each case, whatever the previous
        // case wrote.
        exec(QStringLiteral("UPDATE V_TA_CPTE SET Sistema = %1, A_ULTIMO_NRO = %2;")
                 .arg(QString::fromLatin1(c.sistemaLibro), QString::fromLatin1(c.ultimoLibro)));
        actual("  FC", 1);   // as the proposal left it
        EXPECT_EQ(avance(c.numero, c.sucursal, true, c.sqlPrevio, c.forzar, c.noActualizar), c.esperado);
        // Building the statements never changes the current book.
        EXPECT_EQ(ast::TalonarioActual, 1);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AvanceTest, ReturnedTextRunsInsideTheCallersTransaction)
{
    // Contable makes the script carry the control row as well as the update.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET Sistema = 'Contable';"));
    const QString sql = avance(QStringLiteral("00000125"));
    ASSERT_EQ(sql, kUpdate125 + kControl124);
    // Running the returned text inside an open transaction shows both statements join it: after
    // the rollback the last number is back to 120 and the control table is empty.
    gDB().EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    gDB().EjecutaConsultaSQL(sql);
    EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);
    EXPECT_EQ(ultimo(), QStringLiteral("125"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO FROM V_MV_CTROL_CPTE WHERE TC = '  FC' AND SUCURSAL = '0001' AND LETRA = 'A'"))
                  .toString(),
              QStringLiteral("00000124"));
    gDB().EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(ultimo(), QStringLiteral("120"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")).toInt(), 0);
}

TEST_F(AvanceTest, SharedNumberingAdvancesTheMappedTypesBook)
{
    // NUM_FCE set to FC makes FCE use FC's numbering: the statements name '  FC' and its book 1,
    // and forzar adds the control row.
    cfg(QStringLiteral("NUM_FCE"), QStringLiteral("FC"));
    EXPECT_EQ(avance(QStringLiteral("00000125"), QStringLiteral("0001"), true, {}, true, false, QStringLiteral("FCE")),
              kUpdate125 + kControl124);
}

TEST_F(AvanceTest, BookChosenForAnotherTypeIsNeverAdvanced)
{
    // NC's only book ends at 10 with 5 issued, so 500 falls in none of its books.
    Libro nc;
    nc.codigo = QStringLiteral("'  NC'");
    nc.hasta = QStringLiteral("10");
    nc.ultimo = QStringLiteral("5");
    libro(nc);
    // FC's book 1 is current; NC's number 500 lies in no NC book.
    actual("  FC", 1);
    // With statements asked for nothing is returned, and with a direct update (actualizar false)
    // nothing is written; the NC row keeps 5 either way.
    EXPECT_EQ(avance(QStringLiteral("00000500"), QStringLiteral("0001"), true, {}, false, false, QStringLiteral("NC")),
              QString());
    EXPECT_EQ(avance(QStringLiteral("00000500"), QStringLiteral("0001"), false, {}, false, false, QStringLiteral("NC")),
              QString());
    EXPECT_EQ(vb::NZ(valor(QStringLiteral("SELECT A_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = '  NC'"))), QStringLiteral("5"));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AvanceTest, DirectUpdateOfTheBookRow)
{
    // No current book is set, so the direct update must find the book by the number alone.
    actual("", 0);
    // With actualizar false the row itself is written, last number and modification stamp
    // together.
    avance(QStringLiteral("00000125"), QStringLiteral("0001"), false);
    EXPECT_EQ(ultimo(), QStringLiteral("125"));
    const QString cuando = vb::NZ(valor(QStringLiteral("SELECT fechahora_modificacion FROM V_TA_CPTE")));
    // The stamp is three two-digit parts joined by slashes, a blank, then hours and minutes, with
    // no seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(cuando).hasMatch())
        << cuando.toStdString();
    // A number already issued leaves the row as it is.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET fechahora_modificacion = NULL;"));
    // 110 is below the stored 125, so the row is left alone.
    avance(QStringLiteral("00000110"), QStringLiteral("0001"), false);
    EXPECT_EQ(ultimo(), QStringLiteral("125"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT fechahora_modificacion FROM V_TA_CPTE")).isNull());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AvanceTest, BookKeptOnlyInTheSystemsTableIsAdvancedThere)
{
    // A book kept only in TA_Comprobantes, with system Contable; the update then targets that
    // table, filters by SISTEMA and spells the book filter "TALONARIO =1".
    Libro rc;
    rc.tabla = QStringLiteral("TA_Comprobantes");
    rc.codigo = QStringLiteral("'  RC'");
    rc.sistema = QStringLiteral("'Contable'");
    rc.ultimo = QStringLiteral("120");
    libro(rc);
    actual("  RC", 1);
    const QString sql = avance(QStringLiteral("00000125"), QStringLiteral("0001"), true, {}, false, false,
                               QStringLiteral("RC"));
    EXPECT_EQ(sql, QStringLiteral(" UPDATE TA_Comprobantes SET A_ULTIMO_NRO = 00000125 WHERE CODIGO = '  RC' AND SISTEMA = "
                                  "'Contable' AND TALONARIO =1\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) "
                                  "VALUES ('  RC','0001','00000124','A')\r\n"));
    // Rolling back restores 120, so the text returned for this table also stays inside the
    // caller's transaction.
    gDB().EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    gDB().EjecutaConsultaSQL(sql);
    EXPECT_EQ(ultimo(QStringLiteral("TA_Comprobantes")), QStringLiteral("125"));
    gDB().EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(ultimo(QStringLiteral("TA_Comprobantes")), QStringLiteral("120"));

    // Without the text, the row itself moves on.
    actual("  RC", 1);
    // After the rollback the row holds 120 again, so 130 advances it directly.
    avance(QStringLiteral("00000130"), QStringLiteral("0001"), false, {}, false, false, QStringLiteral("RC"));
    EXPECT_EQ(ultimo(QStringLiteral("TA_Comprobantes")), QStringLiteral("130"));
}

TEST_F(AvanceTest, NoConfiguredBookAndExternalBooks)
{
    // ZZ has no book at all: the call shows one critical message titled ATENCION, answered with
    // OK, and leaves the caller's script untouched.
    actual("  ZZ", 1);
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_EQ(avance(QStringLiteral("00000125"), QStringLiteral("0001"), true, QStringLiteral("previo"), false, false,
                     QStringLiteral("ZZ")),
              QStringLiteral("previo"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt,
              QStringLiteral("Error en grabación del Comprobante, no se ha encontrado el comprobante configurado"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ATENCION"));
    EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Critical);

    // An external EX book on branch 9: for EX the call comes back with an empty script instead of
    // the "previo" it was given.
    Libro ex;
    ex.codigo = QStringLiteral("'  EX'");
    ex.talonario = 5;
    ex.externo = QStringLiteral("1");
    ex.suc = QStringLiteral("9");
    libro(ex);
    actual("  EX", 1);
    EXPECT_EQ(avance(QStringLiteral("00000125"), QStringLiteral("0001"), true, QStringLiteral("previo"), false, false,
                     QStringLiteral("EX")),
              QString());
}

// A read the advance depends on that fails (the type's shared numbering, whether the type
// is numbered outside) is a failure of the advance: no statement for the caller's script.
TEST_F(AvanceTest, AFailedReadIsNoAdvance)
{
    // Each pass fails one read, matched by a fragment of its SQL: NUM_FC for the shared numbering
    // and LTRIM(RTRIM(CODIGO)) for the external check.
    for (const char* lectura : {"NUM_FC", "LTRIM(RTRIM(CODIGO))"}) {
        SCOPED_TRACE(lectura);
        int fallidas = 0;
        // The observer sees each statement sent; the matching one is counted and made to fail.
        testing_support::SentenciasObservadas observadas([&](const QString& sql) {
            if (sql.contains(QLatin1String(lectura), Qt::CaseInsensitive)) {
                ++fallidas;
                testing_support::SentenciasObservadas::Fallar();
            }
        });
        prompts.shown.clear();
        prompts.msgAnswers.clear();
        // Two Ignore answers are queued for the dialogs the failing read may raise.
        prompts.answerMsgBoxes(plat::mb::IdIgnore, 2);
        actual("  FC", 1);
        QString tc = QStringLiteral("FC"), letra = QStringLiteral("A"), sql = QStringLiteral("previo");
        // Starts at Propuesto so the check proves the call sets Fallo.
        ast::EstadoNumeracion estado = ast::EstadoNumeracion::Propuesto;
        ast::ConsultaComprobante(tc, QStringLiteral("Contable"), QStringLiteral("0001"), QStringLiteral("00000125"), letra,
                                 true, sql, false, false, &estado);
        // Exactly one matching statement ran: the failed read is not retried.
        EXPECT_EQ(fallidas, 1);
        EXPECT_EQ(estado, ast::EstadoNumeracion::Fallo);
        EXPECT_EQ(sql, QStringLiteral("previo"));
        EXPECT_EQ(tc, QStringLiteral("FC"));
        // ConsultaComprobante files no report of its own; the failure was told once by the reader.
        EXPECT_EQ(informes(QStringLiteral("ConsultaComprobante")), 0) << "told once, by the reader";
    }
    // Neither pass wrote the book.
    EXPECT_EQ(ultimo(), QStringLiteral("120"));
}

TEST_F(AvanceTest, OnlyKnownLettersNameTheColumns)
{
    // Letters outside the accepted set, including text shaped like a column assignment, add no
    // statement: one report each, the queued Abort answering its dialog, and the script returned
    // unchanged.
    for (const char* letra : {"Z", "A,B", "A_ULTIMO_NRO = 1 --"}) {
        SCOPED_TRACE(letra);
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdAbort);
        EXPECT_EQ(avance(QStringLiteral("00000125"), QStringLiteral("0001"), true, QStringLiteral("previo"), false,
                         false, QStringLiteral("FC"), QString::fromLatin1(letra)),
                  QStringLiteral("previo"));
        EXPECT_EQ(informes(QStringLiteral("ConsultaComprobante")), 1);
    }
    EXPECT_EQ(ultimo(), QStringLiteral("120"));
}

// The tests' one reset leaves the chosen book and the shared date as a program starts.
TEST(ReinicioNumeracion, LibroYFechaVuelvenAlInicio)
{
    // The globals are set to non-default values so the reset has something to undo; afterwards the
    // book is 0 and both texts are empty.
    ast::TalonarioActual = 3;
    ast::TalonarioActualTC = QStringLiteral("  FC");
    ast::gFechaSeleccionada = QStringLiteral("01/02/2024");
    testing_support::ReiniciarGlobales();
    EXPECT_EQ(ast::TalonarioActual, 0);
    EXPECT_TRUE(ast::TalonarioActualTC.isEmpty());
    EXPECT_TRUE(ast::gFechaSeleccionada.isEmpty());
}

} // namespace
