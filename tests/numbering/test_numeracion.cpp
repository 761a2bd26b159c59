// Voucher book choice, the proposed number and the used-number control.
#include "NumeracionFixture.h"
#include "tests/support/OtraEstacion.h"

using ast::EstadoNumeracion;

namespace {

// Message expected whenever every FC book is used up.
const QString kAgotadoFC = QStringLiteral(
    "Todos los talonarios del comprobante FC se encuentran utilizados, debe dar de alta un nuevo talonario para el "
    "comprobante FC");

// Every numbering test starts with gDB() open as an administrator.
struct NumeracionTest : NumeracionFixture {
    void SetUp() override
    {
        NumeracionFixture::SetUp();
        abrir();
    }
};

// Collects what one proposal call returned. estado starts as Fallo so that a call which never
// writes it cannot pass as a proposal.
struct Propuesta {
    QString tc, sucursal, numero, letra;
    bool modifica = false;
    EstadoNumeracion estado = EstadoNumeracion::Fallo;
};

// numero is preset to "?" so a test can tell whether the routine wrote it. tc, sucursal and letra
// are taken by value and read back after the call, because the routine rewrites them: an empty
// branch becomes "0002", and letter B can come back as C.
Propuesta proponer(QString tc, QString sucursal, QString letra, const QString& unegocio = {},
                   bool controla = false)
{
    Propuesta p;
    p.numero = QStringLiteral("?");
    p.estado = ast::Obtener_Nro_Comprobante(tc, sucursal, p.numero, letra, p.modifica, controla, QString(), unegocio);
    p.tc = tc;
    p.sucursal = sucursal;
    p.letra = letra;
    return p;
}

TEST_F(NumeracionTest, BookWalkChoosesTheFirstUsableBook)
{
    struct Caso {
        const char* nombre;
        std::vector<Libro> libros;
        QString tc, sucursal, letra, unegocio;
        QString espSucursal, espNumero, espLetra;
        EstadoNumeracion espEstado;
        short espTalonario;
        bool mensaje;
    };
    // Builds a letter-A book from its number, branch, last number and top number. Those values go
    // into the SQL as literals.
    auto L = [](int talonario, QString suc, QString ultimo, QString hasta = QStringLiteral("1000")) {
        Libro l;
        l.talonario = talonario;
        l.suc = suc;
        l.ultimo = ultimo;
        l.hasta = hasta;
        return l;
    };
    // Unit codes are stored right-aligned in four characters, as in '   2'. A NULL unit marks a
    // book for every unit.
    Libro otraUnidad = L(1, QStringLiteral("7"), QStringLiteral("70"));
    otraUnidad.unegocio = QStringLiteral("'   2'");
    Libro deLaUnidad = L(2, QStringLiteral("8"), QStringLiteral("80"));
    deLaUnidad.unegocio = QStringLiteral("'   1'");
    Libro todas = L(3, QStringLiteral("9"), QStringLiteral("90"));
    Libro soloB = L(1, QStringLiteral("1"), QStringLiteral("5"));
    soloB.letras = QStringLiteral("'A'");
    Libro conB = L(2, QStringLiteral("2"), QStringLiteral("6"));
    conB.letras = QStringLiteral("'AB'");
    conB.letra = QStringLiteral("B");
    Libro letrasXY = L(1, QStringLiteral("3"), QStringLiteral("7"));
    letrasXY.letras = QStringLiteral("'CA'");
    letrasXY.letra = QStringLiteral("C");
    Libro otTipo = letrasXY;
    otTipo.codigo = QStringLiteral("'  OT'");
    otTipo.letra = QStringLiteral("B");
    Libro ncLibro = L(1, QStringLiteral("1"), QStringLiteral("10"));
    ncLibro.codigo = QStringLiteral("'  NC'");
    // A book whose range is 0 to 0 is a free-numbering book. The walk counts it as used up.
    Libro libre = L(1, QStringLiteral("2"), QStringLiteral("0"));
    libre.desde = libre.hasta = QStringLiteral("0");

    // Branch is padded to four digits and the number to eight. The stored last number is proposed
    // as is, so 124 gives 00000124, and 0 gives 00000001. A last number equal to or past the top
    // (1000 of 1000, 1500 of 1000) is used up, while 999 is still usable. With no book at all, the
    // letter becomes X and branch and number come back as "1".
    const Caso casos[] = {
        {"no book at all", {}, "FC", "", "A", "", "1", "1", "X", EstadoNumeracion::SinTalonario, 0, false},
        {"next number 0 and branch 2", {L(1, "2", "0")}, "FC", "", "A", "", "0002", "00000001", "A",
         EstadoNumeracion::Propuesto, 1, false},
        {"next number 124", {L(4, "2", "124")}, "FC", "", "A", "", "0002", "00000124", "A", EstadoNumeracion::Propuesto,
         4, false},
        {"a used-up book is passed over", {L(1, "1", "1000"), L(2, "3", "999")}, "FC", "", "A", "", "0003", "00000999",
         "A", EstadoNumeracion::Propuesto, 2, false},
        {"only used-up books", {L(1, "1", "1000"), L(2, "1", "1500")}, "FC", "", "A", "", "", "?", "A",
         EstadoNumeracion::Agotado, 0, true},
        {"a free-numbering book counts as used up here", {libre}, "FC", "", "A", "", "", "?", "A",
         EstadoNumeracion::Agotado, 0, true},
        {"a book of another branch is passed over", {L(1, "1", "10"), L(2, "3", "30")}, "FC", "0003", "A", "", "0003",
         "00000030", "A", EstadoNumeracion::Propuesto, 2, false},
        {"only books of other branches", {L(1, "1", "10")}, "FC", "0003", "A", "", "0003", "?", "A",
         EstadoNumeracion::SinTalonario, 0, false},
        {"the branch test is for FC, OT and PR only", {ncLibro}, "NC", "0003", "A", "", "0001", "00000010", "A",
         EstadoNumeracion::Propuesto, 1, false},
        {"the unit's own book or a book for every unit", {otraUnidad, deLaUnidad, todas}, "FC", "", "A", "1", "0008",
         "00000080", "A", EstadoNumeracion::Propuesto, 2, false},
        {"a unit without books falls back to every book", {otraUnidad}, "FC", "", "A", "5", "0007", "00000070", "A",
         EstadoNumeracion::Propuesto, 1, false},
        {"letter *B keeps the books serving B", {soloB, conB}, "FC", "", "*B", "", "0002", "00000006", "B",
         EstadoNumeracion::Propuesto, 2, false},
        {"FC takes the book's first letter", {letrasXY}, "FC", "", "B", "", "0003", "00000007", "C",
         EstadoNumeracion::Propuesto, 1, false},
        {"OT keeps its letter", {otTipo}, "OT", "", "B", "", "0003", "00000007", "B", EstadoNumeracion::Propuesto, 1,
         false},
    };
    // Each case starts from an empty table and clears TalonarioActual and TalonarioActualTC. The
    // routine writes these globals, and a value left by the previous case would hide a case in
    // which no book was chosen (expected 0).
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        exec(QStringLiteral("DELETE FROM V_TA_CPTE;"));
        for (const Libro& l : c.libros)
            libro(l);
        prompts.shown.clear();
        ast::TalonarioActual = 0;
        ast::TalonarioActualTC.clear();
        // The OK answer is queued only when the used-up message is expected. Any other case must
        // show nothing.
        if (c.mensaje)
            prompts.answerMsgBox(plat::mb::IdOK);
        Propuesta p = proponer(c.tc, c.sucursal, c.letra, c.unegocio);
        EXPECT_EQ(p.estado, c.espEstado);
        EXPECT_EQ(p.sucursal, c.espSucursal);
        EXPECT_EQ(p.numero, c.espNumero);
        EXPECT_EQ(p.letra, c.espLetra);
        EXPECT_EQ(p.tc, c.tc);
        EXPECT_EQ(ast::TalonarioActual, c.espTalonario);
        if (c.mensaje) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].prompt, kAgotadoFC);
            EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Dorvamex"));
            EXPECT_EQ(prompts.shown[0].buttons, plat::mb::OKOnly);
        } else {
            EXPECT_TRUE(prompts.shown.empty());
        }
    }
}

// Modificanumeracion 0 turns modifica off. The last output receives the book's top number (200
// gives 00000200), and TalonarioActualTC keeps the code four characters wide.
TEST_F(NumeracionTest, MayModifyAndLastNumberComeFromTheBook)
{
    Libro l;
    l.modifica = QStringLiteral("0");
    l.ultimo = QStringLiteral("15");
    l.hasta = QStringLiteral("200");
    libro(l);
    QString suc, num, letra = QStringLiteral("A"), ultimo;
    bool modifica = true;
    EXPECT_EQ(ast::Obtener_Nro_Comprobante_Contable(QStringLiteral("FC"), suc, num, letra, modifica, {}, {}, ultimo),
              EstadoNumeracion::Propuesto);
    EXPECT_FALSE(modifica);
    EXPECT_EQ(ultimo, QStringLiteral("00000200"));
    EXPECT_EQ(ast::TalonarioActualTC, QStringLiteral("  FC"));

    // A NULL Modificanumeracion counts as "may modify", so modifica comes back true.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET Modificanumeracion = NULL;"));
    EXPECT_EQ(ast::Obtener_Nro_Comprobante_Contable(QStringLiteral("FC"), suc, num, letra, modifica, {}, {}, ultimo),
              EstadoNumeracion::Propuesto);
    EXPECT_TRUE(modifica);
}

// Both books serve FC/A. The first expires 1 June 2024 and the second at year end. The walk skips
// a book only when the given date is later than its expiry.
TEST_F(NumeracionTest, ExpiredBooksArePassedOverReadingDatesDayFirst)
{
    Libro vencido;
    vencido.vence = QStringLiteral("'2024-06-01 00:00:00'");
    vencido.ultimo = QStringLiteral("11");
    Libro vigente = vencido;
    vigente.talonario = 2;
    vigente.vence = QStringLiteral("'2024-12-31 00:00:00'");
    vigente.ultimo = QStringLiteral("22");
    libro(vencido);
    libro(vigente);
    struct {
        const char* fecha;
        const char* numero;
    } casos[] = {{"", "00000011"}, {"01/06/2024", "00000011"}, {"05/01/2024", "00000011"}, {"02/06/2024", "00000022"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fecha);
        QString suc, num, letra = QStringLiteral("A"), ultimo;
        bool modifica = false;
        ast::Obtener_Nro_Comprobante_Contable(QStringLiteral("FC"), suc, num, letra, modifica,
                                              QString::fromLatin1(c.fecha), {}, ultimo);
        EXPECT_EQ(num, QString::fromLatin1(c.numero));
    }
}

TEST_F(NumeracionTest, SharedNumberingUsesTheMappedTypesBooks)
{
    Libro l;
    l.ultimo = QStringLiteral("44");
    libro(l);
    // The mapping value is trimmed, so " FC " makes FCE draw from the FC books, while the proposal
    // still reports tc FCE.
    cfg(QStringLiteral("NUM_FCE"), QStringLiteral(" FC "));
    Propuesta p = proponer(QStringLiteral("FCE"), {}, QStringLiteral("A"));
    EXPECT_EQ(p.estado, EstadoNumeracion::Propuesto);
    EXPECT_EQ(p.numero, QStringLiteral("00000044"));
    EXPECT_EQ(p.tc, QStringLiteral("FCE"));
    EXPECT_EQ(ast::ObtieneTCNumeracion(QStringLiteral("FCE")), QStringLiteral("FC"));
    // A type with no NUM_ mapping comes back unchanged, its spaces included.
    EXPECT_EQ(ast::ObtieneTCNumeracion(QStringLiteral(" NC ")), QStringLiteral(" NC "));
}

TEST_F(NumeracionTest, UserDefaultBranchAndLetterForCounterVouchers)
{
    // User sa defaults to branch 0002 and letter B. FC takes them when branch and letter are given
    // empty.
    exec(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, sucot, letot) VALUES ('sa', '0002', 'B');"));
    Libro suc1;
    suc1.letras = QStringLiteral("'AB'");
    suc1.letra = QStringLiteral("B");
    suc1.ultimo = QStringLiteral("10");
    Libro suc2 = suc1;
    suc2.talonario = 2;
    suc2.ultimo = QStringLiteral("20");
    suc2.suc = QStringLiteral("2");
    suc2.letra = QStringLiteral("A");
    libro(suc1);
    libro(suc2);
    // libro() fills the columns of one letter only. This gives book 2 a B range (branch 2, last
    // 20) and book 1 an A branch with no A range.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET B_SUC_DEFAULT = 2, B_NRO_HASTA = 1000, B_ULTIMO_NRO = 20 WHERE TALONARIO = 2;"
                        "UPDATE V_TA_CPTE SET A_SUC_DEFAULT = 1 WHERE TALONARIO = 1;"));
    Propuesta p = proponer(QStringLiteral("FC"), {}, {});
    EXPECT_EQ(p.estado, EstadoNumeracion::Propuesto);
    EXPECT_EQ(p.sucursal, QStringLiteral("0002"));
    EXPECT_EQ(p.letra, QStringLiteral("B"));
    EXPECT_EQ(p.numero, QStringLiteral("00000020"));

    // A type outside the counter types ignores the user's defaults.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET CODIGO = '  PR';"));
    // For PR, both the user's branch and letter are ignored.
    p = proponer(QStringLiteral("PR"), {}, {});
    // X is not served: the book's first letter; book 1 has no range for A.
    EXPECT_EQ(p.letra, QStringLiteral("A"));
    EXPECT_EQ(p.numero, QStringLiteral("00000020"));
}

TEST_F(NumeracionTest, OnlyKnownLettersEverReachTheStatements)
{
    libro(Libro{});
    // Each of these letters must be rejected before any statement runs. The result is Fallo, the
    // number stays "?", and the call shows one error report titled with
    // Obtener_Nro_Comprobante_Contable.
    for (const char* letra : {"Z", "*Z", "AB", "A,B", ",", "*", "A'"}) {
        SCOPED_TRACE(letra);
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdAbort);
        Propuesta p = proponer(QStringLiteral("FC"), {}, QString::fromLatin1(letra));
        EXPECT_EQ(p.estado, EstadoNumeracion::Fallo);
        EXPECT_EQ(p.numero, QStringLiteral("?"));
        EXPECT_EQ(informes(QStringLiteral("Obtener_Nro_Comprobante_Contable")), 1);
    }
    // Case is ignored.
    EXPECT_EQ(proponer(QStringLiteral("FC"), {}, QStringLiteral("a")).estado, EstadoNumeracion::Propuesto);
    // A book whose letters begin with an unknown one is refused too.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET Letras = 'QA';"));
    // With Letras 'QA' and letter X, the routine falls back to the book's first letter, Q, and
    // refuses it.
    prompts.answerMsgBox(plat::mb::IdAbort);
    EXPECT_EQ(proponer(QStringLiteral("FC"), {}, QStringLiteral("X")).estado, EstadoNumeracion::Fallo);
}

TEST_F(NumeracionTest, TextValuesStayValues)
{
    libro(Libro{});
    // Quotes inside the branch and unit text must be passed as plain values: the call may find no
    // book, but it must not fail.
    Propuesta p = proponer(QStringLiteral("FC"), QStringLiteral("*1' OR '1'='1"), QStringLiteral("A"),
                           QStringLiteral("1' OR '1"));
    EXPECT_NE(p.estado, EstadoNumeracion::Fallo);
    // A type containing an apostrophe simply finds no book, and AbrirRecordset reports no
    // statement error.
    p = proponer(QStringLiteral("F'C"), {}, QStringLiteral("A"));
    EXPECT_EQ(p.estado, EstadoNumeracion::SinTalonario);
    EXPECT_EQ(informes(QStringLiteral("AbrirRecordset")), 0);
}

// A read the proposal depends on that fails is told by its reader and makes the proposal
// a failure, whatever the operator answered: never a number from books the read would
// have ruled out.
TEST_F(NumeracionTest, AFailedReadOfTheUsersDefaultsOrTheSharedNumberingIsNoProposal)
{
    exec(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, sucot, letot) VALUES ('sa', '0002', 'A');"));
    cfg(QStringLiteral("NUM_FC"), QStringLiteral("FC"));
    libro(Libro{});
    struct Caso {
        const char* nombre;
        const char* lectura;   // a piece of the statement that fails
        int respuesta;
    };
    const Caso casos[] = {
        {"user row, aborted", "TA_Usuarios", plat::mb::IdAbort},
        {"user row, gone on", "TA_Usuarios", plat::mb::IdIgnore},
        {"shared numbering, aborted", "NUM_FC", plat::mb::IdAbort},
        {"shared numbering, gone on", "NUM_FC", plat::mb::IdIgnore},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        int fallidas = 0;
        // The observer fails every statement containing the given piece. It stays active until the
        // end of the loop body, so every case gets a fresh one.
        testing_support::SentenciasObservadas observadas([&](const QString& sql) {
            if (sql.contains(QLatin1String(c.lectura), Qt::CaseInsensitive)) {
                ++fallidas;
                testing_support::SentenciasObservadas::Fallar();
            }
        });
        prompts.shown.clear();
        // Old answers are dropped and two new ones queued, so an answer left over from a previous
        // case cannot steer this one.
        prompts.msgAnswers.clear();
        prompts.answerMsgBoxes(c.respuesta, 2);
        const Propuesta p = proponer(QStringLiteral("FC"), {}, {});
        // The failing read is attempted exactly once; the routine does not retry it.
        EXPECT_EQ(fallidas, 1);
        EXPECT_EQ(p.estado, EstadoNumeracion::Fallo);
        EXPECT_FALSE(prompts.shown.empty());
        // informes needs a space right after the routine name, so reports titled
        // Obtener_Nro_Comprobante_Contable are not counted here.
        EXPECT_EQ(informes(QStringLiteral("Obtener_Nro_Comprobante")), 0) << "told once, by the reader";
    }
    // Read, the user's branch (a book of branch 1 only) is not there to be proposed.
    prompts.msgAnswers.clear();
    // Once the reads succeed, the user's branch 0002 is applied. The only book is on branch 1, so
    // no book is found.
    EXPECT_EQ(proponer(QStringLiteral("FC"), {}, {}).estado, EstadoNumeracion::SinTalonario);
}

// asiento stores an entry for VT 2024 with branch 0001 and letter A, along with the voucher type,
// number, month and entry number.
struct UsadoTest : NumeracionTest {
    void asiento(const QString& tc, const QString& numero, int mes = 3, int nroAsiento = 125)
    {
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (Mes_Operativo, TIPO_REG, Periodo, [NUMERO ASIENTO], TC, Sucursal, "
                            "Numero, LETRA) VALUES (%1, 'VT', 2024, %2, '%3', '0001', '%4', 'A');")
                 .arg(mes)
                 .arg(nroAsiento)
                 .arg(tc, numero));
    }
};

TEST_F(UsadoTest, ANumberWithAnEntryMovesPastTheHighestEntry)
{
    Libro l;
    l.ultimo = QStringLiteral("40");
    libro(l);
    asiento(QStringLiteral("  FC"), QStringLiteral("00000040"), 3, 125);
    asiento(QStringLiteral("  FC"), QStringLiteral("00000057"), 3, 126);
    asiento(QStringLiteral("  NC"), QStringLiteral("00000090"), 3, 127);

    QString ref;
    EXPECT_TRUE(ast::ExisteAsientoComprobante(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000040"),
                                              QStringLiteral("A"), ref));
    // The reference is the month in two digits and the entry number in six: month 3, entry 125
    // gives "03 - 000125".
    EXPECT_EQ(ref, QStringLiteral("03 - 000125"));
    ref = QStringLiteral("sin tocar");
    // When no entry is found, ref is left as it was.
    EXPECT_FALSE(ast::ExisteAsientoComprobante(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000041"),
                                               QStringLiteral("A"), ref, {}, false));
    EXPECT_EQ(ref, QStringLiteral("sin tocar"));
    // Passed an account, the lookup no longer finds the entry for 40.
    EXPECT_FALSE(ast::ExisteAsientoComprobante(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000040"),
                                               QStringLiteral("A"), ref, QStringLiteral("1.1.01")));

    Propuesta sin = proponer(QStringLiteral("FC"), {}, QStringLiteral("A"));
    EXPECT_EQ(sin.numero, QStringLiteral("00000040"));
    // With the control on, 40 is already used, so the proposal moves past the highest FC entry,
    // 57, to 58. The NC entry numbered 90 has no effect.
    Propuesta con = proponer(QStringLiteral("FC"), {}, QStringLiteral("A"), {}, true);
    EXPECT_EQ(con.estado, EstadoNumeracion::Propuesto);
    EXPECT_EQ(con.numero, QStringLiteral("00000058"));
}

TEST_F(UsadoTest, RestrictedUsersAreCheckedAgainstTheBaseTable)
{
    ReleaseGDB();
    gConfidencialidad = true;
    exec(QStringLiteral("DROP VIEW SS_MV_ASIENTOS; CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE 0;"));
    abrir(false);
    Libro l;
    l.ultimo = QStringLiteral("40");
    libro(l);
    asiento(QStringLiteral("  FC"), QStringLiteral("00000040"), 3, 125);
    asiento(QStringLiteral("  FC"), QStringLiteral("00000057"), 3, 126);
    // A restricted user whose view is empty still gets 58, so the used-number check reads
    // MV_ASIENTOS itself.
    EXPECT_EQ(proponer(QStringLiteral("FC"), {}, QStringLiteral("A"), {}, true).numero, QStringLiteral("00000058"));
}

TEST_F(UsadoTest, TypeSpecificUsedNumberTables)
{
    for (const char* tc : {"CBFP", "VJ", "AJP", "OC", "XX", "NC"}) {
        Libro l;
        // Codes are right-aligned to four characters, so VJ is stored as "  VJ" and CBFP as it is.
        l.codigo = QStringLiteral("'%1'").arg(QString::fromLatin1(tc).rightJustified(4, QLatin1Char(' ')));
        l.ultimo = QStringLiteral("40");
        libro(l);
    }
    // CBFP: an entry, and a voucher further on.
    asiento(QStringLiteral("CBFP"), QStringLiteral("00000040"), 3, 200);
    asiento(QStringLiteral("CBFP"), QStringLiteral("00000057"), 3, 201);
    // IdComprobante is branch, number and letter run together, as in 0001 00000046 A. The VJ row
    // on branch 0002 and the CBFP row with letter B do not match and are ignored.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, SUCURSAL, NUMERO, LETRA) VALUES "
                        "('CBFP', '000100000058A', '0001', '00000058', 'A'), ('CBFP', '000100000099B', '0001', '00000099', 'B');"
                        "INSERT INTO MV_VIAJES (TC, IDCOMPROBANTE) VALUES ('VJ', '000100000040A'), ('VJ', '000100000046A'),"
                        " ('VJ', '000200000090A');"
                        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE) VALUES ('AJP', '000100000040A'), ('AJP', '000100000048A');"
                        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA) VALUES "
                        "('OC', '000100000040A', '0001', '00000040', 'A'), ('OC', '000100000063A', '0001', '00000063', 'A'),"
                        " ('OC', '000199999999A', '0001', '99999999', 'A');"
                        "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('  XX', '0001', '00000040', 'A'),"
                        " ('  XX', '0001', '00000039', 'A'), ('  NC', '0001', '00000040', 'A');"));
    struct {
        const char* tc;
        const char* numero;
    } casos[] = {{"CBFP", "00000059"}, {"VJ", "00000047"}, {"AJP", "00000049"}, {"OC", "00000064"},
                 {"XX", "00000040"}, {"NC", "00000040"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tc);
        EXPECT_EQ(proponer(QString::fromLatin1(c.tc), {}, QStringLiteral("A"), {}, true).numero,
                  QString::fromLatin1(c.numero));
    }
    // The free key of a type outside the lists lost its control row at once; NC keeps its own.
    // Control rows carry the 4-wide type, as the book advance writes them.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = '  XX'")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO FROM V_MV_CTROL_CPTE WHERE TC = '  XX'")).toString(),
              QStringLiteral("00000039"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = '  NC'")).toInt(), 1);
    QString ref;
    // For OC, the number 40 exists only in C_MV_CPTE and not among the entries, so the entry
    // lookup reports it unused.
    EXPECT_FALSE(ast::ExisteAsientoComprobante(QStringLiteral("OC"), QStringLiteral("0001"), QStringLiteral("00000040"),
                                               QStringLiteral("A"), ref));
}

TEST_F(UsadoTest, AFailedUsedNumberReadIsReportedAsAFailure)
{
    libro(Libro{});
    // Dropping MV_ASIENTOS makes the used-number read fail.
    exec(QStringLiteral("DROP TABLE MV_ASIENTOS;"));
    prompts.answerMsgBox(plat::mb::IdAbort);
    Propuesta p = proponer(QStringLiteral("FC"), {}, QStringLiteral("A"), {}, true);
    EXPECT_EQ(p.estado, EstadoNumeracion::Fallo);
    // Without the control nothing of MV_ASIENTOS is read.
    EXPECT_EQ(proponer(QStringLiteral("FC"), {}, QStringLiteral("A")).estado, EstadoNumeracion::Propuesto);
}

} // namespace
