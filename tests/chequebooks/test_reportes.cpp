// The report printer and the print-once rule: selection formulas read into queries
// of parsed terms, EAN-13 symbols to the standard, the rendered pages read back, and the
// claim that marks books printed only when the report was produced.
#include "app/ModGlobal.h"
#include "chequebooks/BonosGrabacion.h"
#include "chequebooks/BonosImpresion.h"
#include "chequebooks/BonosReportes.h"
#include "data/DataGlobals.h"
#include "platform/ui/Ean13.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/support/SpoolerDePrueba.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using fixture::Valor;

// Each pair ties a book number to its 13-digit code: the number is zero-padded to 12 digits and
// the standard check digit is appended. Worked for 501: the digits 000000000501 are weighted
// 1,3,1,3… from the left, so 5×3 + 0×1 + 1×3 = 18, and (10 − 18 mod 10) mod 10 = 2 gives
// 0000000005012.
TEST(Ean13, CheckDigitsAndModulesFollowTheStandard)
{
    const std::pair<long long, const char*> tabla[] = {
        {1, "0000000000017"}, {10, "0000000000109"}, {12, "0000000000123"}, {501, "0000000005012"},
        {510, "0000000005104"}, {999999, "0000009999992"}, {123456789012, "1234567890128"}};
    // Every code built by CodigoEan13 must also pass Valido, so the generator and the checker
    // agree on the same check-digit rule.
    for (const auto& [n, codigo] : tabla) {
        EXPECT_EQ(bonos::CodigoEan13(n), QString::fromLatin1(codigo));
        EXPECT_TRUE(plat::ean13::Valido(QString::fromLatin1(codigo)));
    }
    // Same digits as 501's code but with check digit 3 instead of 2, so the check must fail; the
    // next line fails on length, 12 digits instead of 13.
    EXPECT_FALSE(plat::ean13::Valido(QStringLiteral("0000000005013")));
    EXPECT_FALSE(plat::ean13::Valido(QStringLiteral("000000000501")));
    // Modulos gives an empty vector for a code whose check digit is wrong, so an invalid number
    // never draws bars.
    EXPECT_TRUE(plat::ean13::Modulos(QStringLiteral("0000000005013")).empty());

    // Turns the module vector into a 0/1 string so that whole symbol stretches can be compared at
    // fixed offsets.
    auto texto = [](const QString& c) {
        QString s;
        for (bool b : plat::ean13::Modulos(c))
            s += b ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // 4006381333931: first digit 4 gives the left parity L G L L G G.
    const QString m = texto(QStringLiteral("4006381333931"));
    // The 95 modules are 3 start guard, 6 left digits of 7, a 5-module centre guard at offset 45,
    // 6 right digits of 7 from offset 50, and 3 end guard: 3+42+5+42+3.
    ASSERT_EQ(m.size(), 95);
    EXPECT_EQ(m.left(3), QStringLiteral("101"));
    EXPECT_EQ(m.mid(3, 7), QStringLiteral("0001101"));    // 0 in L
    EXPECT_EQ(m.mid(10, 7), QStringLiteral("0100111"));   // 0 in G
    EXPECT_EQ(m.mid(17, 7), QStringLiteral("0101111"));   // 6 in L
    EXPECT_EQ(m.mid(45, 5), QStringLiteral("01010"));
    // The right half holds digits 333931 and always uses the R set; offset 85 is 50 + 5×7, the
    // last right digit.
    EXPECT_EQ(m.mid(50, 7), QStringLiteral("1000010"));   // 3 in R
    EXPECT_EQ(m.mid(85, 7), QStringLiteral("1100110"));   // 1 in R
    EXPECT_EQ(m.right(3), QStringLiteral("101"));
}

// Each case pairs a report selection formula with the WHERE text it must become and the number of
// bound values, or with nullptr when LeerSeleccion must refuse it with an empty optional.
TEST(SeleccionReporte, FormulasBecomeQueriesOfParsedTermsOrAreRefused)
{
    struct Caso {
        const char* formula;
        const char* where;   // nullptr: refused
        int valores;
    };
    // Field names are matched without regard to case, extra spaces are dropped, "true" is read as
    // 1, and each comparison binds one value. Refused cases cover OR, a second statement after a
    // semicolon, a table other than V_MV_BONOS, and a column of that table that is not accepted.
    // An empty formula gives an empty WHERE with no values.
    const Caso casos[] = {
        {"{V_MV_BONOS.idbono} =12", "IDBONO = 12", 1},
        {" {V_MV_BONOS.IDBONO} >=5 AND  {V_MV_BONOS.IDBONO} <=9", "IDBONO >= 5 AND IDBONO <= 9", 2},
        {"{V_MV_BONOS.impreso} = true  AND {V_MV_BONOS.IDBONO} <=9", "IMPRESO = 1 AND IDBONO <= 9", 2},
        {"{V_MV_BONOS.impreso} = true ", "IMPRESO = 1", 1},
        {"", "", 0},
        {"{V_MV_BONOS.IDBONO} <=9 OR 1=1", nullptr, 0},
        {"{V_MV_BONOS.IDBONO} <=9; DELETE FROM V_MV_BONOS", nullptr, 0},
        {"{TA_USUARIOS.NOMBRE} = 1", nullptr, 0},
        {"{V_MV_BONOS.CUENTA} = 1", nullptr, 0},
    };
    for (const Caso& c : casos) {
        const auto s = bonos::LeerSeleccion(QString::fromLatin1(c.formula));
        // has_value must match exactly: a refused formula yields no query at all, and an accepted
        // one yields both the text and its values.
        ASSERT_EQ(s.has_value(), c.where != nullptr) << c.formula;
        if (s) {
            EXPECT_EQ(s->where, QString::fromLatin1(c.where));
            EXPECT_EQ(s->valores.size(), c.valores);
        }
    }
    // Formula lines take the form Name = 'value'. The key comes back in upper case and only the
    // outer quotes are stripped, so the inner apostrophe and the trailing space survive. A line
    // with no '=' is dropped, hence a size of 2.
    const auto f = bonos::LeerFormulas({QStringLiteral("NombreEmpresa = 'D'ANGELO SA'"),
                                        QStringLiteral("Direccion = 'SAN MARTIN 100 '"), QStringLiteral("sin formula")});
    EXPECT_EQ(f.value(QStringLiteral("NOMBREEMPRESA")), QStringLiteral("D'ANGELO SA"));
    EXPECT_EQ(f.value(QStringLiteral("DIRECCION")), QStringLiteral("SAN MARTIN 100 "));
    EXPECT_EQ(f.size(), 2);
}

namespace {

// Starts each test with two stored books that are in force and unprinted, and records every
// rendered page through the report printer's observer. This lets a test read the barcodes and
// texts of a report without opening the PDF.
class ImpresionTest : public bonosfx::ConReportes {
protected:
    void SetUp() override
    {
        ConReportes::SetUp();
        bonosfx::Iniciar(*store);
        // The observer runs once per rendered page, so paginas keeps the pages in render order
        // until a test clears it.
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) { paginas.push_back(p); });
        // Books 8 (501-510) and 9 (511-520), both in force and not printed.
        for (int id : {8, 9}) {
            bonos::LibroNuevo l;
            l.idBono = QString::number(id);
            l.cuenta = QStringLiteral("2150001");
            l.descripcionCuenta = QStringLiteral("CLIENTE");
            // 501 + (id − 8) × 10 gives 501 for book 8 and 511 for book 9. With a total of 1000 at
            // 100 each, every book holds ten vouchers.
            l.desde = QString::number(501 + (id - 8) * 10);
            l.unitario = QStringLiteral("100");
            l.total = QStringLiteral("1000");
            l.fechaCarga = QStringLiteral("15/03/2024");
            l.dias = QStringLiteral("30");
            // GrabarLibro must succeed for both books, otherwise every test below would start from
            // the wrong store.
            ASSERT_TRUE(bonos::GrabarLibro(l));
        }
    }
    // Joins the barcode strings of all captured pages in order, so the first and last entries are
    // the first and last vouchers rendered.
    QStringList codigos() const
    {
        QStringList c;
        for (const auto& p : paginas)
            c << p.codigos;
        return c;
    }

    std::vector<ImpresorReportes::Pagina> paginas;
};

} // namespace

TEST_F(ImpresionTest, ABookIsPrintedOnceAndTheReportShowsEveryVoucher)
{
    // Queues the OK answer for the one notice this print shows.
    prompts.answerMsgBox(plat::mb::IdOK);
    ASSERT_TRUE(bonos::ImprimirDetalle(8, 8, QStringLiteral("{V_MV_BONOS.idbono} =8")));
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 8")).toInt(), 1);
    EXPECT_EQ(impresos(), 1);
    const QStringList c = codigos();
    // Ten codes are vouchers 501 to 510 of book 8: 501 gives …5012 and 510 gives …5104, as in the
    // EAN-13 table above.
    ASSERT_EQ(c.size(), 10);
    EXPECT_EQ(c.front(), QStringLiteral("0000000005012"));
    EXPECT_EQ(c.back(), QStringLiteral("0000000005104"));
    EXPECT_TRUE(paginas.front().textos.contains(QStringLiteral("Chequera Nro 00000008")));
    // Amounts use a dot for thousands and a comma for decimals, so 1000 prints as 1.000,00.
    EXPECT_TRUE(paginas.front().textos.contains(
        QStringLiteral("Números: 501 a 510   Cantidad: 10   Unitario: $ 100,00   Total: $ 1.000,00")));
    EXPECT_TRUE(paginas.front().textos.contains(QStringLiteral("Valor: $ 100,00")));
    EXPECT_EQ(paginas.front().reporte, QStringLiteral("V_MV_BONOS_DETALLES"));
    QFile pdf(gReporte().UltimoArchivo());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    // The file name starts with the report name followed by the from-to book range, 8-8, and then
    // a further suffix.
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("V_MV_BONOS_DETALLES_8-8_")));
    // The operator is told where the file is.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El reporte quedó grabado en ") + gReporte().UltimoArchivo());
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));

    paginas.clear();
    prompts.shown.clear();
    // Two answers are queued, but only one notice appears: the refusal stops the print before the
    // file-location notice.
    prompts.answerMsgBoxes(plat::mb::IdOK, 2);
    // Book 8 now carries the printed mark, so a second print is refused with the warning and no
    // page is rendered.
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 8, QStringLiteral("{V_MV_BONOS.idbono} =8")));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("HAY CHEQUERAS CON LA MARCA IMPRESA")));
    EXPECT_TRUE(paginas.empty());
    // A range holding the printed book is refused whole: book 9 stays unprinted.
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 12, QStringLiteral(" {V_MV_BONOS.IDBONO} >=8 AND  {V_MV_BONOS.IDBONO} <=12")));
    EXPECT_EQ(impresos(), 1);
}

TEST_F(ImpresionTest, AFailedPrintNeverMarksTheBook)
{
    // The report folder is pointed at a path that does not exist, so writing the PDF fails after
    // the print has started.
    const QString carpeta = salida.path() + QStringLiteral("/no/existe");
    qputenv("DORVAMEX_CARPETAREPORTES", carpeta.toUtf8());
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 8, QStringLiteral("{V_MV_BONOS.idbono} =8")));
    EXPECT_EQ(impresos(), 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The notice joins SinReporte, the path that failed, the reason and NadaMarcado, with CRLF
    // line breaks.
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(bonos::msg::SinReporte + QStringLiteral("\r\nNo se pudo escribir el archivo ")
                                                   + carpeta + QStringLiteral("/V_MV_BONOS_DETALLES_8-8_")));
    EXPECT_TRUE(prompts.shown[0].prompt.endsWith(QStringLiteral(": la carpeta no existe\r\n") + bonos::msg::NadaMarcado));
    // Once the folder is there, the next print prints and marks.
    ASSERT_TRUE(QDir().mkpath(carpeta));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_TRUE(bonos::ImprimirDetalle(8, 8, QStringLiteral("{V_MV_BONOS.idbono} =8")));
    EXPECT_EQ(impresos(), 1);
}

TEST_F(ImpresionTest, AMarkingTheStoreRefusesPrintsNothing)
{
    // The trigger aborts any update of IMPRESO, so the claim on the books fails.
    store->exec(QStringLiteral("CREATE TRIGGER no_marcar BEFORE UPDATE OF IMPRESO ON V_MV_BONOS "
                               "BEGIN SELECT RAISE(ABORT, 'marca rechazada'); END;"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 9, QStringLiteral(" {V_MV_BONOS.IDBONO} >=8 AND  {V_MV_BONOS.IDBONO} <=9")));
    EXPECT_EQ(impresos(), 0);
    // No PDF exists after the failure, so no report is left behind when the books could not be
    // marked.
    EXPECT_TRUE(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The store's own error text reaches the operator, followed by NadaMarcado.
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("marca rechazada")));
    EXPECT_TRUE(prompts.shown[0].prompt.endsWith(bonos::msg::NadaMarcado));
    // The transaction was ended: the store takes writes again.
    EXPECT_NO_THROW(store->exec(QStringLiteral("BEGIN IMMEDIATE; DROP TRIGGER no_marcar; COMMIT;")));
}

TEST_F(ImpresionTest, VoidedBooksAreLeftOutOfARangeAndItsMarking)
{
    // Book 9 is voided before a range covering books 7 to 9 is printed.
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = 1 WHERE IDBONO = 9"));
    prompts.answerMsgBoxes(plat::mb::IdOK, 3);
    ASSERT_TRUE(bonos::ImprimirDetalle(7, 9, QStringLiteral(" {V_MV_BONOS.IDBONO} >=7 AND  {V_MV_BONOS.IDBONO} <=9")));
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 9")).toInt(), 0);
    // Two books are marked: book 7, stored by the fixture, and book 8; voided book 9 stays at 0.
    EXPECT_EQ(impresos(), 2);
    // All ten codes come from book 8. Book 7 contributes no voucher rows, and book 9 is left out
    // because it is voided.
    EXPECT_EQ(codigos().size(), 10);   // book 7 has no voucher rows; book 9 is voided
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The AnuladasFuera notice comes before the file location, in a single message.
    EXPECT_EQ(prompts.shown[0].prompt, bonos::msg::AnuladasFuera + QStringLiteral("\r\nEl reporte quedó grabado en ")
                                           + gReporte().UltimoArchivo());

    prompts.shown.clear();
    // Naming only a voided book, or a book that is not stored, is refused outright with that
    // book's own message.
    EXPECT_FALSE(bonos::ImprimirDetalle(9, 9, QStringLiteral("{V_MV_BONOS.idbono} =9")));
    EXPECT_EQ(prompts.shown.at(0).prompt, QStringLiteral("La chequera está anulada."));
    EXPECT_FALSE(bonos::ImprimirDetalle(40, 40, QStringLiteral("{V_MV_BONOS.idbono} =40")));
    EXPECT_EQ(prompts.shown.at(1).prompt, QStringLiteral("La chequera ingresada no está grabada."));
    // the book's own refusals, under the title they have wherever a book is refused
    for (const auto& m : prompts.shown)
        EXPECT_EQ(m.title, QStringLiteral("Aviso al operador..."));
}

TEST_F(ImpresionTest, CertificatesShowTheCompanyAndAmountsAndWriteNothing)
{
    // Book 8 becomes the only printed book, with amounts that need thousands separators and a half
    // cent.
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1, UNITARIO = 1234.5, TOTAL = 1234567.5 WHERE IDBONO = 8"));
    ReporteEscrito escrito;
    // The certificate formula selects printed books. The trailing null QString in the formula list
    // is accepted alongside the named ones.
    ASSERT_TRUE(gReporte().EscribirReporte(gDB().gCnn(), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                           QStringLiteral("{V_MV_BONOS.impreso} = true "),
                                           {QStringLiteral("NombreEmpresa = 'EMPRESA DEMO SA'"),
                                            QStringLiteral("Direccion = 'SAN MARTIN 100 '"),
                                            QStringLiteral("Localidad = 'ROSARIO'"), QString()},
                                           escrito));
    // escrito.libros lists the books the report covered; here only book 8 matches IMPRESO = true.
    EXPECT_EQ(escrito.libros, std::vector<qlonglong>{8});
    EXPECT_TRUE(QFile::exists(escrito.archivo));
    ASSERT_EQ(paginas.size(), 1u);
    for (const char* t : {"EMPRESA DEMO SA", "SAN MARTIN 100", "ROSARIO"})
        EXPECT_TRUE(paginas[0].textos.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(paginas[0].textos.join(QLatin1Char('|')).contains(
        QStringLiteral("de $ 1.234,50 cada uno, por un total de $ 1.234.567,50")));
    // The count of marked books stays at 1, so writing a certificate changes no IMPRESO value.
    EXPECT_EQ(impresos(), 1);

    // No book picked: nothing is written.
    paginas.clear();
    // Book 9 is not printed, so no row matches. The call still returns true, but escrito.archivo
    // is empty and no page is rendered.
    ASSERT_TRUE(gReporte().EscribirReporte(gDB().gCnn(), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                           QStringLiteral("{V_MV_BONOS.impreso} = true  AND {V_MV_BONOS.IDBONO} >=9"), {},
                                           escrito));
    EXPECT_TRUE(escrito.archivo.isEmpty());
    EXPECT_TRUE(paginas.empty());
    QString error;
    // A formula that LeerSeleccion refuses makes EscribirReporte return false and fill the
    // optional error text.
    EXPECT_FALSE(gReporte().EscribirReporte(gDB().gCnn(), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                            QStringLiteral("{V_MV_BONOS.IDBONO} <=9 OR 1=1"), {}, escrito, &error));
    EXPECT_FALSE(error.isEmpty());
    // Of the three calls only the first wrote a file, so exactly one PDF is in the folder.
    EXPECT_EQ(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
}

TEST_F(ImpresionTest, StoredAmountsPrintWholeToTheCent)
{
    // Whatever a store holds, the cents are the amount's own: no overflow, no "inf".
    struct Caso {
        const char *unitario, *total, *texto;
    };
    // Each case stores raw amounts and expects the certificate text. Huge values are written in
    // full digits, 0.005 rounds up to 0,01, −0.001 shows as 0,00 without a sign, and a value
    // beyond double range is shown as an invalid amount instead of inf or nan.
    const Caso casos[] = {
        {"1e17", "1e19", "de $ 100.000.000.000.000.000,00 cada uno, por un total de $ 10.000.000.000.000.000.000,00"},
        {"922337203685477", "0.005", "de $ 922.337.203.685.477,00 cada uno, por un total de $ 0,01"},
        {"-0.001", "-1234.5", "de $ 0,00 cada uno, por un total de $ -1.234,50"},
        {"9e999", "-9e999", "de $ (importe inválido) cada uno, por un total de $ (importe inválido)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        // The amounts go into the SQL text unquoted, so the store keeps them as numbers of
        // whatever size the literal gives.
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1, UNITARIO = %1, TOTAL = %2 WHERE IDBONO = 8")
                        .arg(QLatin1String(c.unitario), QLatin1String(c.total)));
        paginas.clear();
        ReporteEscrito escrito;
        ASSERT_TRUE(gReporte().EscribirReporte(gDB().gCnn(), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                               QStringLiteral("{V_MV_BONOS.IDBONO} =8"), {}, escrito));
        ASSERT_EQ(paginas.size(), 1u);
        const QString texto = paginas[0].textos.join(QLatin1Char('|'));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.texto))) << texto.toStdString();
        // This guards against any formatting path that leaks inf or nan text, whatever the case.
        EXPECT_FALSE(texto.contains(QStringLiteral("inf"), Qt::CaseInsensitive) || texto.contains(QStringLiteral("nan")));
    }
}

namespace {

// The installation prints on paper: the print dialog is asked through the prompter, and
// "printing to a file" stands for the printer.
class PapelTest : public ImpresionTest {
protected:
    void SetUp() override
    {
        ImpresionTest::SetUp();
        // This setting sends reports to the printer, so every print first asks the prompter for a
        // destination.
        qputenv("DORVAMEX_REPORTESAIMPRESORA", "SI");
    }
    void TearDown() override
    {
        qunsetenv("DORVAMEX_REPORTESAIMPRESORA");
        ImpresionTest::TearDown();
    }
    // Builds a destination named "PDF" that writes to a file in the papeles folder, so the output
    // "printed on paper" can be read back.
    plat::DestinoImpresion papel(const QString& archivo)
    {
        return {QStringLiteral("PDF"), papeles.filePath(archivo), 1};
    }
    // Counts only the PDFs in the report folder, not those in papeles.
    int pdfs() const { return int(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).size()); }
    // Returns an empty array when the file cannot be opened.
    static QByteArray Leer(const QString& archivo)
    {
        QFile f(archivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A separate folder for printer output, so it never mixes with the report folder that pdfs()
    // counts.
    QTemporaryDir papeles;
};

// The selection formula for books 8 and 9, shared by the paper tests.
const QString kRango89 = QStringLiteral(" {V_MV_BONOS.IDBONO} >=8 AND  {V_MV_BONOS.IDBONO} <=9");

} // namespace

TEST_F(PapelTest, TheDialogComesFirstACancelMarksNothingAndTheFileGoesOutAfterTheClaim)
{
    // nullopt answers the print dialog as a cancel.
    prompts.answerPrintDialog(std::nullopt);
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 9, kRango89));
    ASSERT_EQ(prompts.shown.size(), 2u);
    // The dialog is the first prompt and carries the report name. A cancel there happens before
    // any page is rendered, any book is marked or any PDF is written.
    EXPECT_EQ(prompts.shown[0].kind, QStringLiteral("print"));
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("V_MV_BONOS_DETALLES"));
    EXPECT_EQ(prompts.shown[1].prompt, bonos::msg::Cancelada + QStringLiteral("\r\n") + bonos::msg::NadaMarcado);
    EXPECT_TRUE(paginas.empty());
    EXPECT_EQ(impresos(), 0);
    EXPECT_EQ(pdfs(), 0);

    prompts.shown.clear();
    prompts.answerPrintDialog(papel(QStringLiteral("papel.pdf")));
    prompts.answerMsgBox(plat::mb::IdOK);
    ASSERT_TRUE(bonos::ImprimirDetalle(8, 9, kRango89));
    EXPECT_EQ(impresos(), 2);
    const QString archivo = gReporte().UltimoArchivo();
    // The printed file matches the saved report byte for byte, so what reaches the printer is the
    // PDF that was written.
    EXPECT_EQ(Leer(papeles.filePath(QStringLiteral("papel.pdf"))), Leer(archivo));
    ASSERT_EQ(prompts.shown.size(), 2u);
    // Both destinations are named, in an Information box.
    EXPECT_EQ(prompts.shown[1].prompt, QStringLiteral("El reporte se imprimió en %1.\r\nEl reporte quedó grabado en %2")
                                           .arg(papeles.filePath(QStringLiteral("papel.pdf")), archivo));
    EXPECT_EQ(prompts.shown[1].buttons, plat::mb::Information);
}

TEST_F(PapelTest, AFailedRenderOrHandOver)
{
    // The report cannot be written: nothing is marked and nothing reaches the printer.
    qputenv("DORVAMEX_CARPETAREPORTES", (salida.path() + QStringLiteral("/no/existe")).toUtf8());
    // A destination is queued, but the report write fails first, so the printer file is never
    // created.
    prompts.answerPrintDialog(papel(QStringLiteral("papel.pdf")));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 9, kRango89));
    EXPECT_EQ(impresos(), 0);
    EXPECT_FALSE(QFile::exists(papeles.filePath(QStringLiteral("papel.pdf"))));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_TRUE(prompts.shown.back().prompt.startsWith(bonos::msg::SinReporte + QStringLiteral("\r\n")));
    EXPECT_TRUE(prompts.shown.back().prompt.endsWith(QStringLiteral(": la carpeta no existe\r\n") + bonos::msg::NadaMarcado));

    // Written but certainly not handed over: the claim is given back, and the operator is
    // sent to the PDF.
    qputenv("DORVAMEX_CARPETAREPORTES", salida.path().toUtf8());
    prompts.shown.clear();
    // The printer file goes to a folder that does not exist, so the hand-over fails after the PDF
    // is written.
    prompts.answerPrintDialog(papel(QStringLiteral("no/existe/papel.pdf")));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 9, kRango89));
    EXPECT_EQ(impresos(), 0);
    ASSERT_EQ(prompts.shown.size(), 2u);
    // SinEnvio with the reason, then NadaMarcado, then the saved PDF's location, in an Exclamation
    // box. One PDF stays in the report folder.
    EXPECT_EQ(prompts.shown[1].prompt,
              bonos::msg::SinEnvio
                  + QStringLiteral("No se pudo escribir el archivo %1: la carpeta no existe\r\n")
                        .arg(papeles.filePath(QStringLiteral("no/existe/papel.pdf")))
                  + bonos::msg::NadaMarcado + QStringLiteral("\r\n") + bonos::msg::Grabado + gReporte().UltimoArchivo());
    EXPECT_EQ(prompts.shown[1].buttons, plat::mb::Exclamation);
    EXPECT_EQ(pdfs(), 1);
}

TEST_F(PapelTest, ThroughTheSpoolerEachRoadTellsWhetherTheBooksCount)
{
    const QString crlf = QStringLiteral("\r\n");
    struct Caso {
        bool conLp;
        const char* impresora;
        bool escrito;   // a PDF was written
        bool marcadas;  // the books stay marked
        QString mensaje;   // before the name of the PDF, when one was written
    } casos[] = {
        // Refused before anything is written or marked.
        {true, "desconocida", false, false,
         bonos::msg::SinEnvio + QStringLiteral("La impresora desconocida no es conocida por el sistema de impresión.")
             + crlf + bonos::msg::NadaMarcado},
        {false, "Oficina 2", false, false,
         bonos::msg::SinEnvio + QStringLiteral("No se encontró el programa de impresión lp.") + crlf + bonos::msg::NadaMarcado},
        // lp refuses the job: nothing was queued, so the claim is given back.
        {true, "apagada", true, false,
         bonos::msg::SinEnvio
             + QStringLiteral("La impresora apagada rechazó el reporte (lp: printer apagada is not accepting jobs).") + crlf
             + bonos::msg::NadaMarcado + crlf + bonos::msg::Grabado},
        // No answer in time: the job may be on its way, so the books count as printed.
        {true, "colgada", true, true,
         bonos::msg::SinEnvio
             + QStringLiteral("La impresora colgada no respondió a tiempo: no se sabe si recibió el reporte.") + crlf
             + bonos::msg::QuedanImpresas + crlf + bonos::msg::Grabado},
        {true, "Oficina 2", true, true, QStringLiteral("El reporte se envió a la impresora Oficina 2.") + crlf + bonos::msg::Grabado},
    };
    // Each pass resets the marks, deletes the PDFs and clears the prompts, so the checks cover
    // that case alone. The return value is true exactly when the books stay marked.
    for (const Caso& c : casos) {
        // The fake spooler is built with or without the lp program, according to conLp.
        testing_support::SpoolerDePrueba spooler(c.conLp);
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 0"));
        for (const QString& f : QDir(salida.path()).entryList({QStringLiteral("*.pdf")}))
            QFile::remove(salida.filePath(f));
        prompts.shown.clear();
        prompts.answerPrintDialog(plat::DestinoImpresion{QString::fromUtf8(c.impresora), QString(), 1});
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_EQ(bonos::ImprimirDetalle(8, 9, kRango89), c.marcadas) << c.impresora;
        EXPECT_EQ(impresos(), c.marcadas ? 2 : 0) << c.impresora;
        EXPECT_EQ(pdfs(), c.escrito ? 1 : 0) << c.impresora;
        ASSERT_EQ(prompts.shown.size(), 2u) << c.impresora;
        // The PDF's name is appended only when a PDF was written.
        EXPECT_EQ(prompts.shown[1].prompt, c.escrito ? c.mensaje + gReporte().UltimoArchivo() : c.mensaje) << c.impresora;
    }
}

TEST_F(PapelTest, TheClaimGivenBackIsExactlyTheBooksThisPrintMarked)
{
    // While lp runs, another station voids book 9 and stores and prints book 10 inside
    // the range; then lp refuses the job. Only book 8 is given back.
    testing_support::SpoolerDePrueba spooler;
    // Sets the printer waits to 5000 and 20000 for this test.
    plat::FijarEsperasImpresora(5000, 20000);
    // Plays a second station. Once lp has been called, it voids book 9 and stores book 10 already
    // printed, and only then lets the spooler go on.
    std::thread otraEstacion([&] {
        ASSERT_TRUE(spooler.esperarLlamada());
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = 1 WHERE IDBONO = 9; "
                                   "INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO, IMPRESO) "
                                   "VALUES (10, '   1', 521, 530, 0, 1);"));
        spooler.seguir();
    });
    prompts.answerPrintDialog(plat::DestinoImpresion{QStringLiteral("espera"), QString(), 1});
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 10, QStringLiteral(" {V_MV_BONOS.IDBONO} >=8 AND  {V_MV_BONOS.IDBONO} <=10")));
    otraEstacion.join();
    // Only book 8 is given back. Book 9 stays marked even though it was voided meanwhile, and book
    // 10 keeps the mark it was stored with.
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT GROUP_CONCAT(IDBONO || ':' || IMPRESO, ' ') FROM "
                                           "(SELECT IDBONO, IMPRESO FROM V_MV_BONOS WHERE IDBONO >= 8 ORDER BY IDBONO)"))
                  .toString(),
              QStringLiteral("8:0 9:1 10:1"));
    EXPECT_TRUE(prompts.shown.back().prompt.contains(bonos::msg::NadaMarcado));

    // A give-back the store refuses is told, and the books then count as printed. No
    // message comes while this station holds the store: another one writes at once.
    prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) {
        EXPECT_NO_THROW(store->exec(QStringLiteral("BEGIN IMMEDIATE; COMMIT;")));
    };
    // Book 8 is unmarked again, and a trigger now refuses any change of IMPRESO back to 0, so the
    // give-back itself fails.
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 0 WHERE IDBONO = 8; "
                               "CREATE TRIGGER NO_DESMARCAR BEFORE UPDATE OF IMPRESO ON V_MV_BONOS WHEN NEW.IMPRESO = 0 "
                               "BEGIN SELECT RAISE(ABORT, 'desmarcar no'); END;"));
    prompts.shown.clear();
    prompts.answerPrintDialog(plat::DestinoImpresion{QStringLiteral("apagada"), QString(), 1});
    prompts.answerMsgBox(plat::mb::IdOK);
    // The give-back failed, so the books count as printed and the call returns true.
    EXPECT_TRUE(bonos::ImprimirDetalle(8, 8, QStringLiteral("{V_MV_BONOS.idbono} =8")));
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 8")).toInt(), 1);
    ASSERT_EQ(prompts.shown.size(), 2u);
    // The message has four lines: the hand-over failure, SinDesmarcar with the store's error,
    // QuedanImpresas, and the file location.
    const QStringList lineas = prompts.shown[1].prompt.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_TRUE(lineas[1].startsWith(bonos::msg::SinDesmarcar)) << lineas[1].toStdString();
    EXPECT_TRUE(lineas[1].contains(QStringLiteral("desmarcar no"))) << lineas[1].toStdString();
    EXPECT_EQ(lineas[2], bonos::msg::QuedanImpresas);
    EXPECT_EQ(lineas[3], bonos::msg::Grabado + gReporte().UltimoArchivo());
}

TEST_F(PapelTest, AnotherStationStoresWhileTheDialogIsOpenAndClaimsFirst)
{
    // Runs only at the print dialog. The insert of book 20 succeeds at once, so the dialog is open
    // while no transaction of this station is held.
    prompts.onShow = [&](const plat::ScriptedPrompter::Shown& s) {
        if (s.kind != QLatin1String("print"))
            return;
        // No transaction of ours is open: the other station writes at once (no busy wait).
        EXPECT_NO_THROW(store->exec(QStringLiteral(
            "BEGIN IMMEDIATE; INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO, IMPRESO) "
            "VALUES (20, '   1', 900, 909, 0, 0); COMMIT;")));
    };
    // While this station writes the report, the other one prints book 9 first.
    ImpresorReportes::SetObservador([&](const ImpresorReportes::Pagina& p) {
        // The first rendered page triggers a second station that marks book 9 printed while this
        // station is still writing the report.
        paginas.push_back(p);
        if (paginas.size() == 1)
            store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1 WHERE IDBONO = 9"));
    });
    prompts.answerPrintDialog(papel(QStringLiteral("papel.pdf")));
    prompts.answerMsgBox(plat::mb::IdOK);
    // The claim finds book 9 already marked and fails. Rendering had started, yet book 8 stays
    // unmarked, the PDF is removed and the printer file is never written.
    EXPECT_FALSE(bonos::ImprimirDetalle(8, 9, kRango89));
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 20")).toInt(), 1);
    EXPECT_FALSE(paginas.empty());
    // This one prints nothing: book 8 unmarked, no PDF left, nothing handed to the printer.
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 8")).toInt(), 0);
    EXPECT_EQ(pdfs(), 0);
    EXPECT_FALSE(QFile::exists(papeles.filePath(QStringLiteral("papel.pdf"))));
    ASSERT_EQ(prompts.shown.size(), 2u);
    // OtraEstacion, NadaMarcado and VolverAImprimir, one per line.
    EXPECT_EQ(prompts.shown[1].prompt, bonos::msg::OtraEstacion + QStringLiteral("\r\n") + bonos::msg::NadaMarcado
                                           + QStringLiteral("\r\n") + bonos::msg::VolverAImprimir);
}

TEST_F(PapelTest, CertificatesAskFirstToo)
{
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1 WHERE IDBONO = 8"));
    bonos::RangoImpresion r;
    // Only hasta is set; the range goes up to book 9.
    r.hasta = 9;
    prompts.answerPrintDialog(std::nullopt);
    prompts.answerMsgBox(plat::mb::IdOK);
    // Cancelling the dialog gives Cancelada alone and renders no page.
    EXPECT_FALSE(bonos::ImprimirCertificados(r));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("V_MV_BONOS_CONSTANCIA"));
    EXPECT_EQ(prompts.shown[1].prompt, bonos::msg::Cancelada);
    EXPECT_TRUE(paginas.empty());

    prompts.shown.clear();
    prompts.answerPrintDialog(papel(QStringLiteral("constancia.pdf")));
    prompts.answerMsgBox(plat::mb::IdOK);
    // With a paper destination the certificate renders one page for printed book 8. The printer
    // file equals the saved PDF, and the count of marked books is still 1.
    EXPECT_TRUE(bonos::ImprimirCertificados(r));
    EXPECT_EQ(paginas.size(), 1u);
    EXPECT_EQ(Leer(papeles.filePath(QStringLiteral("constancia.pdf"))), Leer(gReporte().UltimoArchivo()));
    EXPECT_EQ(impresos(), 1);
}
