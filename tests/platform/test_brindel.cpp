/*
 * Tests the brindel helpers and Moneda through their observable results. Covered: code padding,
 * number parsing that accepts either decimal separator, exact money amounts held as 64-bit
 * ten-thousandths, text and list helpers, reversible encoding, ini lookup, the error-log line,
 * error handling, date and file dialogs, and ManejoCampos binding line edits by their DataField
 * property. Tests that touch files point AppFiles' program folder at a temporary directory and
 * reset it to empty at the end, so later tests do not read it. Prompts come from a
 * ScriptedPrompter installed for the scope by ScopedPrompter, and each answer is queued before the
 * call that shows it.
 */
#include "platform/Ado.h"
#include "platform/AppFiles.h"
#include "platform/Moneda.h"
#include "platform/Prompter.h"
#include "platform/brindel/Brindel2.h"
#include "platform/brindel/ui/ManejoCampos.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestStore.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

using brindel::Utilidades;

TEST(Utilidades, FormatearCodigo)
{
    Utilidades u;
    struct Caso { QVariant entrada; int ancho; QString salida; };
    // The text is trimmed, then right-aligned with leading spaces to the width. When the trimmed
    // text is wider than the width, the input comes back as given, spaces included. A null string
    // or null variant gives width spaces, and an int is padded the same way (7 at width 2 gives "
    // 7").
    const Caso casos[] = {
        {QStringLiteral("1"), 4, QStringLiteral("   1")},
        {QStringLiteral("  1"), 4, QStringLiteral("   1")},
        {QStringLiteral("1  "), 4, QStringLiteral("   1")},
        {QStringLiteral("1234"), 4, QStringLiteral("1234")},
        {QStringLiteral("12345"), 4, QStringLiteral("12345")},          // longer: unchanged
        {QStringLiteral(" Juan Perez "), 4, QStringLiteral(" Juan Perez ")},
        {QString(), 4, QStringLiteral("    ")},
        {QVariant(), 4, QStringLiteral("    ")},
        {7, 2, QStringLiteral(" 7")},
        {QStringLiteral("FC"), 4, QStringLiteral("  FC")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(u.FormatearCodigo(c.entrada, c.ancho), c.salida) << c.entrada.toString().toStdString();
}

TEST(Utilidades, ValoresNumericos)
{
    Utilidades u;
    struct Caso { QVariant texto; double moneda; long entero; double doble; };
    // '.' and ',' are both read as the decimal mark. When both appear, the last one is the decimal
    // mark, so "1.234,56" and "1,234.56" both give 1234.56. Trailing junk makes all three helpers
    // return 0. ValorEntero rounds half to even (1.5 and 2.5 both give 2) and gives 0 past the
    // Long range. ValorMoneda keeps four decimals, so 0.123456 gives 0.1235.
    const Caso casos[] = {
        {QStringLiteral("1.5"), 1.5, 2, 1.5},
        {QStringLiteral("1,5"), 1.5, 2, 1.5},
        {QStringLiteral("2.5"), 2.5, 2, 2.5},              // half to even
        {QStringLiteral(" 12 "), 12, 12, 12},
        {QStringLiteral("1.234,56"), 1234.56, 1235, 1234.56},
        {QStringLiteral("1,234.56"), 1234.56, 1235, 1234.56},
        {QStringLiteral("-3"), -3, -3, -3},
        {QStringLiteral("abc"), 0, 0, 0},
        {QStringLiteral("12abc"), 0, 0, 0},
        {QStringLiteral(""), 0, 0, 0},
        {QVariant(), 0, 0, 0},
        {QStringLiteral("0.123456"), 0.1235, 0, 0.123456},
        {QStringLiteral("99999999999"), 99999999999.0, 0, 99999999999.0},   // too large for a Long
        {3.25, 3.25, 3, 3.25},
    };
    for (const auto& c : casos) {
        const std::string n = c.texto.toString().toStdString();
        EXPECT_DOUBLE_EQ(u.ValorMoneda(c.texto), c.moneda) << n;
        EXPECT_EQ(u.ValorEntero(c.texto), c.entero) << n;
        EXPECT_DOUBLE_EQ(u.ValorDoble(c.texto), c.doble) << n;
    }
}

// Amounts of the money type read exactly: the separators of ValorMoneda, four decimals
// half to even, and everything past 922.337.203.685.477,58 either way refused.
TEST(Moneda, LeeImportesExactosDentroDelTipo)
{
    using plat::Moneda;
    using L = Moneda::Lectura;
    // diezmilesimos is the amount times 10000. The top amount 922337203685477.58 is
    // 9223372036854775800. The case .5801 would be 9223372036854775801, still under the qint64
    // maximum, yet it is refused, so the bound is that amount rather than the integer limit.
    struct Caso { const char* texto; L lectura; qint64 diezmilesimos; const char* plano; };
    const Caso casos[] = {
        {"922337203685477.58", L::Importe, Q_INT64_C(9223372036854775800), "922337203685477.58"},
        {"$ 922.337.203.685.477,58", L::Importe, Q_INT64_C(9223372036854775800), "922337203685477.58"},
        {"-922337203685477.58", L::Importe, -Q_INT64_C(9223372036854775800), "-922337203685477.58"},
        {"922337203685477.5801", L::Excedido, 0, ""},
        {"922337203685477.59", L::Excedido, 0, ""},
        {"-922337203685477.59", L::Excedido, 0, ""},
        {"1e17", L::Excedido, 0, ""},
        {"1e305", L::Excedido, 0, ""},
        {"1e999999999999", L::Excedido, 0, ""},
        {"99999999999999999999999", L::Excedido, 0, ""},
        {"900000000000000.01", L::Importe, Q_INT64_C(9000000000000000100), "900000000000000.01"},
        {"1.234,5", L::Importe, 12345000, "1234.5"},
        {"1E+2", L::Importe, 1000000, "100"},
        {"0.00015", L::Importe, 2, "0.0002"},          // half to even
        {"0.00025", L::Importe, 2, "0.0002"},
        {"0.000250001", L::Importe, 3, "0.0003"},
        {"1e-9", L::Importe, 0, "0"},
        {"1e-999999999999", L::Importe, 0, "0"},
        {"abc", L::NoNumero, 0, ""},
        {"12abc", L::NoNumero, 0, ""},
        {"inf", L::NoNumero, 0, ""},
        {"", L::NoNumero, 0, ""},
    };
    // After a refused read, the amount reads 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        Moneda m;
        EXPECT_EQ(Moneda::Leer(QString::fromLatin1(c.texto), &m), c.lectura);
        EXPECT_EQ(m.Diezmilesimos(), c.diezmilesimos);
        // Texto drops trailing zeros and uses '.' as the decimal mark: "1.234,5" gives 12345000
        // and "1234.5"; "1E+2" gives "100".
        if (c.lectura == L::Importe) {
            EXPECT_EQ(m.Texto(), QString::fromLatin1(c.plano));
        }
    }
    // Stored amounts come back as doubles: their exact value, or nothing past the type.
    EXPECT_EQ(Moneda::DeDoble(4500.25)->Diezmilesimos(), 45002500);
    // 900000000000000 times 10000 is 9e18, which fits. 1e15 would be 1e19, which is past qint64,
    // so it yields no value, as do infinity and NaN.
    EXPECT_EQ(Moneda::DeDoble(900000000000000.0)->Diezmilesimos(), Q_INT64_C(9000000000000000000));
    EXPECT_FALSE(Moneda::DeDoble(1e15).has_value());
    EXPECT_FALSE(Moneda::DeDoble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(Moneda::DeDoble(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(Utilidades, TextosYListas)
{
    Utilidades u;
    // Words are split on any whitespace, tabs and CR LF included. Text made only of spaces has no
    // words.
    EXPECT_EQ(u.ContarPalabras(QStringLiteral("  SELECT\t*\r\nFROM   T ")), 4);
    EXPECT_EQ(u.ContarPalabras(QStringLiteral("LEN")), 1);
    EXPECT_EQ(u.ContarPalabras(QStringLiteral("   ")), 0);
    EXPECT_EQ(u.LimitarLargo(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(u.LimitarLargo(QStringLiteral("ab"), 3), QStringLiteral("ab"));
    // A negative length gives an empty string.
    EXPECT_EQ(u.LimitarLargo(QStringLiteral("ab"), -1), QString());
    EXPECT_EQ(u.QuitarCaracteres(QStringLiteral("a-b.c/d"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral("/")),
              QStringLiteral("abcd"));
    EXPECT_EQ(u.Reemplazar(QStringLiteral("1,5,x"), QStringLiteral(","), QStringLiteral(".")), QStringLiteral("1.5.x"));
    // The search ignores case: both 'X' and 'x' are replaced.
    EXPECT_EQ(u.Reemplazar(QStringLiteral("aXbx"), QStringLiteral("x"), QStringLiteral("-")), QStringLiteral("a-b-"));
    EXPECT_EQ(u.ValorNoNulo(QVariant()), QString());
    EXPECT_EQ(u.RutaConBarra(QStringLiteral("/opt/x")), QStringLiteral("/opt/x/"));
    EXPECT_EQ(u.RutaConBarra(QStringLiteral("/opt/x/")), QStringLiteral("/opt/x/"));
    // Texts in the list are compared ignoring case. Lists may mix texts and numbers, and the
    // number 3 matches 3.
    EXPECT_TRUE(u.EstaEnLista(QStringLiteral("fc"), QStringList{QStringLiteral("NC"), QStringLiteral("FC")}));
    EXPECT_FALSE(u.EstaEnLista(QStringLiteral("ND"), QVariantList{QStringLiteral("NC"), 3}));
    EXPECT_TRUE(u.EstaEnLista(3, QVariantList{QStringLiteral("NC"), 3}));
}

TEST(Utilidades, EncriptarEsReversibleYSinSeparadores)
{
    Utilidades u;
    QString ascii;
    for (int c = 32; c < 127; ++c)
        ascii += QChar(c);
    // The cases are empty text, a plain word, all printable ASCII, accented letters and text
    // holding commas, quotes and CR LF.
    const QString casos[] = {QString(), QStringLiteral("ventas"), ascii, QString::fromUtf8("contraseña ÁÉÍÓÚ ü"),
                             QStringLiteral("a,b\"c\r\nd")};
    for (const QString& t : casos) {
        const QString e = u.Encriptar(t);
        // Encoded text must hold no comma, quote, CR or LF, and must read back exactly.
        EXPECT_FALSE(e.contains(QLatin1Char(',')) || e.contains(QLatin1Char('"')) || e.contains(QLatin1Char('\r'))
                     || e.contains(QLatin1Char('\n')));
        if (!t.isEmpty()) {
            EXPECT_NE(e, t);
        }
        EXPECT_EQ(u.Desencriptar(e), t);
    }
    // A text that is no encoding of ours comes back as it stands.
    EXPECT_EQ(u.Desencriptar(QStringLiteral("ventas")), QStringLiteral("ventas"));
    // Text that Encriptar did not produce decodes to itself.
    EXPECT_EQ(u.Desencriptar(QStringLiteral("ZBXYZ")), QStringLiteral("ZBXYZ"));
}

TEST(ArchivoIni, LeerIni)
{
    QTemporaryDir dir;
    plat::AppFiles::SetProgramFolder(dir.path());
    QFile f(dir.filePath(QStringLiteral("Menuvix.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Values carry surrounding spaces and a '|', and the file uses CR LF line ends.
    f.write("[PC1|JUAN BaseDeDatos]\r\nServidor = srv01 \r\n[Styles]\r\nskin=azul|claro\r\n");
    f.close();
    brindel::ArchivoIni ini;
    // The file is found in the program folder. Section and key match ignoring case, and the value
    // comes back trimmed.
    EXPECT_EQ(ini.LeerIni(QStringLiteral("Menuvix.INI"), QStringLiteral("pc1|juan basededatos"), QStringLiteral("SERVIDOR"),
                          QStringLiteral("x")),
              QStringLiteral("srv01"));
    // A missing file, section or key each return the default. A '|' inside a value is kept.
    EXPECT_EQ(ini.LeerIni(QStringLiteral("menuvix.ini_no"), QStringLiteral("Styles"), QStringLiteral("skin"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.LeerIni(QStringLiteral("Menuvix.INI"), QStringLiteral("Styles"), QStringLiteral("skin"), QStringLiteral("d")),
              QStringLiteral("azul|claro"));
    EXPECT_EQ(ini.LeerIni(QStringLiteral("Menuvix.INI"), QStringLiteral("Otra"), QStringLiteral("skin"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.LeerIni(QStringLiteral("Menuvix.INI"), QStringLiteral("Styles"), QStringLiteral("nada"), QStringLiteral("d")),
              QStringLiteral("d"));
    plat::AppFiles::SetProgramFolder(QString());
}

TEST(Utilidades, LineaDelRegistroDeErrores)
{
    const QDateTime t(QDate(2024, 5, 31), QTime(14, 3, 59));
    // The date is written month-day-year with a 24-hour time, and the message is trimmed. The
    // answer code becomes the word after "Respondió :": 4 gives "Reintentar", 6 gives "Sí".
    EXPECT_EQ(brindel::LineaLogError(t, QStringLiteral(" - AbrirRecordset"), QStringLiteral(" Ha ocurrido (3709) x "), 4),
              QString::fromUtf8("05-31-2024 14:03:59 Rutina: - AbrirRecordset Mensaje Ha ocurrido (3709) x Respondió : Reintentar"));
    // With an empty routine, the spaces on either side of it are kept, which leaves two spaces
    // before "Mensaje".
    EXPECT_EQ(brindel::LineaLogError(t, QString(), QStringLiteral("m"), 6),
              QString::fromUtf8("05-31-2024 14:03:59 Rutina:  Mensaje m Respondió : Sí"));
    EXPECT_EQ(brindel::PalabraRespuesta(1), QString());
}

TEST(Utilidades, TratarErrorMuestraRegistraYDevuelve)
{
    QTemporaryDir dir;
    plat::AppFiles::SetProgramFolder(dir.path());
    plat::ScriptedPrompter p;
    plat::ScopedPrompter alcance(&p);
    Utilidades u;
    // The answer is queued before TratarError shows its box. That answer is what TratarError
    // returns and what the log records.
    p.answerMsgBox(plat::mb::IdIgnore);
    EXPECT_EQ(u.TratarError(plat::AppError(3709, QStringLiteral(" conexion cerrada "), QStringLiteral("ADO")), -1,
                            QStringLiteral("Grabar")),
              plat::mb::IdIgnore);
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].buttons, plat::mb::AbortRetryIgnore + plat::mb::Critical);
    // The prompt puts the number in parentheses after a fixed lead, followed by the trimmed
    // description.
    EXPECT_EQ(p.shown[0].prompt, QStringLiteral("Ha ocurrido el Siguiente Error (3709) conexion cerrada"));
    QFile log(dir.filePath(QStringLiteral("ZBERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linea = QString::fromUtf8(log.readAll());
    // The line is appended to ZBERR.LOG in the program folder, ends in CR LF and shows the routine
    // as "- Grabar".
    EXPECT_TRUE(linea.endsWith(QString::fromUtf8(" Rutina: - Grabar Mensaje Ha ocurrido el Siguiente Error (3709) "
                                                 "conexion cerrada Respondió : Ignorar\r\n")))
        << linea.toStdString();
    // Number 0: nothing shown, nothing written.
    EXPECT_EQ(u.TratarError(plat::AppError(0, QStringLiteral("x"))), 0);
    EXPECT_EQ(p.shown.size(), 1u);
    plat::AppFiles::SetProgramFolder(QString());
}

TEST(Utilidades, SeleccionarFechaYDialogoArchivo)
{
    plat::ScriptedPrompter p;
    plat::ScopedPrompter alcance(&p);
    Utilidades u;
    QString fecha = QStringLiteral("05/03/2024");
    p.answerDate(QDate(2024, 12, 1));
    // Once accepted, the chosen date is written back into the text as day/month/year.
    EXPECT_TRUE(u.SeleccionarFecha(fecha));
    EXPECT_EQ(fecha, QStringLiteral("01/12/2024"));
    p.answerDate(std::nullopt);
    // A cancelled choice returns false and leaves the text as it was.
    EXPECT_FALSE(u.SeleccionarFecha(fecha));   // cancelled
    EXPECT_EQ(fecha, QStringLiteral("01/12/2024"));

    brindel::DialogoArchivo d;
    p.answerFile(QStringLiteral("/tmp/a.mdb"));
    d.MostrarAbrir();
    EXPECT_FALSE(d.FueCancelado);
    EXPECT_EQ(d.NombreArchivo, QStringLiteral("/tmp/a.mdb"));
    p.answerFile(std::nullopt);
    d.MostrarAbrir();
    // Cancelling sets FueCancelado and clears the previous file name.
    EXPECT_TRUE(d.FueCancelado);
    EXPECT_EQ(d.NombreArchivo, QString());
}

TEST(ManejoCampos, CajasPorDataField)
{
    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* b = new QLineEdit(&form);
    a->setProperty("DataField", QStringLiteral("Codigo"));
    b->setProperty("DataField", QStringLiteral("Descripcion"));
    b->setProperty("Mayusculas", true);
    a->setProperty("Numerico", true);
    brindel::CajasTexto cajas{a, b};
    brindel::ManejoCampos m;
    // A box is found by its DataField property, ignoring case; -1 when no box has that name.
    EXPECT_EQ(m.IndiceCampo(QStringLiteral("DESCRIPCION"), cajas), 1);
    EXPECT_EQ(m.IndiceCampo(QStringLiteral("otro"), cajas), -1);
    // Enter is accepted both as the character 13 and as Qt's Return key code.
    EXPECT_TRUE(m.TeclaValida(13));
    EXPECT_TRUE(m.TeclaValida(Qt::Key_Return));
    EXPECT_FALSE(m.TeclaValida('A'));

    int k = 'x';
    // FiltrarTecla changes the key in place: a Mayusculas box turns it to upper case.
    m.FiltrarTecla(b, k);
    EXPECT_EQ(k, 'X');
    k = 'x';
    m.FiltrarTecla(a, k);
    // A Numerico box sets a non-digit key to 0 and lets digits and backspace (8) through.
    EXPECT_EQ(k, 0);
    k = '7';
    m.FiltrarTecla(a, k);
    EXPECT_EQ(k, '7');
    k = 8;
    m.FiltrarTecla(a, k);
    EXPECT_EQ(k, 8);

}

TEST(ManejoCampos, VolcarYLimpiar)
{
    const testing_support::TestStore store{QStringLiteral("T"), testing_support::TestStore::Schema};
    ado::Connection cn;
    // The store's tables are given to the connection before Open.
    cn.setStoreTables(testing_support::TestStore::schemaTables());
    cn.Open(store.connectionString());
    cn.Execute(QStringLiteral("CREATE TABLE ART (Codigo VARCHAR(6), Descripcion VARCHAR(30))"));
    cn.Execute(QStringLiteral("INSERT INTO ART VALUES ('  1', NULL)"));
    ado::Recordset rs;
    // The recordset is on the single row inserted above, whose Descripcion is NULL.
    rs.Open(QStringLiteral("SELECT * FROM ART"), &cn);

    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* b = new QLineEdit(&form);
    a->setProperty("DataField", QStringLiteral("CODIGO"));
    b->setProperty("DataField", QStringLiteral("descripcion"));
    b->setText(QStringLiteral("viejo"));
    brindel::ManejoCampos m;
    // Each box takes the current row's column named by its DataField, ignoring case. A NULL clears
    // the box's old text.
    m.VolcarRegistro({a, b}, rs);
    EXPECT_EQ(a->text(), QStringLiteral("  1"));
    EXPECT_EQ(b->text(), QString());

    m.PrepararCampos({a, b}, QStringLiteral("ART"), cn.ConnectionString());
    // Each box's maximum length comes from the declared VARCHAR size of its column in ART.
    EXPECT_EQ(a->maxLength(), 6);
    EXPECT_EQ(b->maxLength(), 30);
    a->setText(QStringLiteral("x"));
    // Clearing is done from the form, and it reaches the boxes inside it.
    m.LimpiarCampos(&form);
    EXPECT_TRUE(a->text().isEmpty());
}
