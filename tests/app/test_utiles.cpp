// The error report, skins, form style, progress bar and small utilities.
#include "tests/app/AppFixture.h"
#include "app/PictureBox.h"
#include "platform/IniFile.h"
#include "platform/Vb.h"
#include <QFile>
#include <QFileInfo>
#include <QToolBar>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test here uses the prompts, store and temporal members that come from AppFixture, so
// message boxes are scripted and files land in a folder of their own.
class UtilesTest : public AppFixture {};

TEST_F(UtilesTest, ManejoErroresMuestraYAnota)
{
    // Error number 0 counts as no error: ManejoErrores returns 0 and shows no message box at all.
    EXPECT_EQ(ManejoErrores(plat::AppError(0, QStringLiteral("nada"))), 0);
    EXPECT_TRUE(prompts.shown.empty());

    // Answers are consumed in order, one per report: Retry for the first, Ignore for the second;
    // the values 4 and 5 expected below are these answers handed back.
    prompts.answerMsgBox(plat::mb::IdRetry);
    prompts.answerMsgBox(plat::mb::IdIgnore);
    // The third argument is the routine name: it follows the source in the title and follows
    // "Rutina: -" in the log line.
    EXPECT_EQ(ManejoErrores(plat::AppError(3704, QStringLiteral(" cerrado "), QStringLiteral("ADODB")), -1,
                            QStringLiteral("Cfg")),
              4);
    EXPECT_EQ(ManejoErrores(plat::AppError(13, QStringLiteral("tipos"), QStringLiteral("App"))), 5);
    ASSERT_EQ(prompts.shown.size(), 2u);
    // The prompt is the fixed lead text, the number in parentheses and the description, without
    // the trailing space that " cerrado " carried.
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Ha ocurrido el Siguiente Error (3704) cerrado"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ADODB - Cfg Aviso al operador!!! - 2 "));
    // Abort/Retry/Ignore buttons with the critical icon, added together as flags.
    EXPECT_EQ(prompts.shown[0].buttons, plat::mb::AbortRetryIgnore + plat::mb::Critical);
    EXPECT_EQ(prompts.shown[1].title, QStringLiteral("App Aviso al operador!!! - 2 "));

    // one log for every reporter, among the program's own files
    const QString archivo = ArchivoLogManejoErrores();
    // The log file is ZBERR.LOG in the store's program folder.
    EXPECT_EQ(archivo, store->folder() + QStringLiteral("/ZBERR.LOG"));
    QFile log(archivo);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Log lines end in CRLF; SkipEmptyParts drops the empty piece after the last terminator,
    // leaving exactly one entry per report.
    const QStringList lineas = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    // Each entry opens with a 19-character timestamp in MM-dd-yyyy HH:mm:ss, which the comparisons
    // below skip with mid(19).
    EXPECT_TRUE(QDateTime::fromString(lineas[0].left(19), QStringLiteral("MM-dd-yyyy HH:mm:ss")).isValid());
    // The operator's answer is logged in Spanish words: Retry as "Reintentar", Ignore as
    // "Ignorar".
    EXPECT_EQ(lineas[0].mid(19), QString::fromUtf8(" Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3704) cerrado "
                                                   "Respondió : Reintentar"));
    // With no routine name the log still writes "Rutina:" followed by two spaces.
    EXPECT_EQ(lineas[1].mid(19), QString::fromUtf8(" Rutina:  Mensaje Ha ocurrido el Siguiente Error (13) tipos "
                                                   "Respondió : Ignorar"));
    // the log is this user's own
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(archivo).constData(), &st), 0);
    // Mask 0077 covers every group and other permission bit, so none of them may be set on the
    // log.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(UtilesTest, ManejoErroresOcultaLasClavesYComparteElLog)
{
    // The connection is opened first so gDB() is the object whose password is set here and whose
    // own reporter is called below.
    Conectar();
    // Keys of one, two and seven characters: with "k" the text "password = k; clave k." must read
    // "password = ****; clave ****.", and the braced "PWD={x;y}" value is masked whole, its inner
    // semicolon included.
    for (const char* clave : {"k", "ab", "s3cr3t0"}) {
        SCOPED_TRACE(clave);
        // Cleared each round so the size check counts only this round's report.
        prompts.shown.clear();
        gDB().gUserPassWord = QString::fromUtf8(clave);
        const QString descripcion = QStringLiteral("Login failed; PWD={x;y}; password = %1; clave %1.").arg(gDB().gUserPassWord);
        prompts.answerMsgBox(plat::mb::IdAbort);
        ManejoErrores(plat::AppError(18456, descripcion, QStringLiteral("ODBC")));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Ha ocurrido el Siguiente Error (18456) Login failed; "
                                                           "PWD=****; password = ****; clave ****."));
    }
    // the connection object's report and the utility library's go to the same file
    prompts.answerMsgBox(plat::mb::IdAbort);
    // One Abort answer for each of the next two reports, the connection object's and the utility
    // library's.
    prompts.answerMsgBox(plat::mb::IdAbort);
    gDB().TratamientoErrores(plat::AppError(7, QStringLiteral("del objeto de conexion")));
    gUtil().TratarError(plat::AppError(8, QStringLiteral("de la biblioteca")));
    QFile log(ArchivoLogManejoErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    // Five CRLF-ended entries: three from the loop plus the two reports just made.
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 5);
    EXPECT_TRUE(texto.contains(QStringLiteral("del objeto de conexion")));
    EXPECT_TRUE(texto.contains(QStringLiteral("de la biblioteca")));
    // The longest key never reaches the log in clear text.
    EXPECT_FALSE(texto.contains(QStringLiteral("s3cr3t0")));
    // Nothing lands in the temporary folder; the shared log exists only in the store folder.
    EXPECT_FALSE(QFileInfo::exists(temporal.path() + QStringLiteral("/ZBERR.LOG")));
}

TEST_F(UtilesTest, ElLogNoSigueUnEnlacePlantado)
{
    const QString archivo = ArchivoLogManejoErrores();
    const QString victima = store->folder() + QStringLiteral("/victima.txt");
    // Any existing log is removed first, because QFile::link fails when its link path already
    // exists.
    QFile::remove(archivo);
    // A symbolic link now holds the log's name and points at a file that does not exist.
    ASSERT_TRUE(QFile::link(victima, archivo));
    prompts.answerMsgBox(plat::mb::IdAbort);
    ManejoErrores(plat::AppError(5, QStringLiteral("x")));
    // The target was never created, so the report did not write through the link.
    EXPECT_FALSE(QFileInfo::exists(victima));
}

TEST_F(UtilesTest, SkinSegunElIni)
{
    const QString ini = store->folder() + QStringLiteral("/Menuvix.ini");
    // The section is the current user's name in upper case followed by "Styles".
    const QString seccion = vb::UCase(gSistema().UsuarioActual()) + QStringLiteral("Styles");
    // Each case gives the value written to key Styles, the expected gEstiloSkin and the resource
    // sheet; blank or unreadable text gives 0, "2.5" gives 2 while "2.6" gives 3.
    struct {
        const char* valor;   // nullptr: no key
        int estilo;
        const char* archivo;
    } casos[] = {
        {nullptr, 1, ":/skins/Vista.qss"}, {"2", 2, ":/skins/WinXP.Luna.qss"}, {"2.6", 3, ":/skins/WinXP.Royale.qss"},
        {"2.5", 2, ":/skins/WinXP.Luna.qss"}, {"4", 4, ":/skins/iTunes.qss"}, {"", 0, ":/skins/Office2007.qss"},
        {"abc", 0, ":/skins/Office2007.qss"},
    };
    QWidget forma;
    // Cases run in order and writes persist, so the no-key case must stay first, before any value
    // has been written.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "(sin clave)");
        if (c.valor) {
            ASSERT_TRUE(plat::IniFile::Write(ini, seccion, QStringLiteral("Styles"), QString::fromUtf8(c.valor)));
        }
        AplicarSkin(&forma);
        EXPECT_EQ(gEstiloSkin, c.estilo);
        EXPECT_EQ(ArchivoSkin(gEstiloSkin), QString::fromUtf8(c.archivo));
        QFile hoja(QString::fromUtf8(c.archivo));
        ASSERT_TRUE(hoja.open(QIODevice::ReadOnly));
        // The form's style sheet is the whole text of the resource file for that style.
        EXPECT_EQ(forma.styleSheet(), QString::fromUtf8(hoja.readAll()));
    }
    // A null form throws plat::AppError rather than being ignored.
    EXPECT_THROW(AplicarSkin(nullptr), plat::AppError);
}

TEST_F(UtilesTest, ElSkinSeLeeDelIniQueEscribeElArranque)
{
    // start-up names the shared file "Menuvix.INI", the skin reader "Menuvix.ini": one file
    const QString seccion = vb::UCase(gSistema().UsuarioActual()) + QStringLiteral("Styles");
    ASSERT_TRUE(plat::IniFile::Write(store->folder() + QStringLiteral("/Menuvix.INI"), seccion, QStringLiteral("Styles"),
                                     QStringLiteral("4")));
    QWidget forma;
    AplicarSkin(&forma);
    // Had the reader opened a different file it would find no key and give 1, as in the no-key
    // case of SkinSegunElIni.
    EXPECT_EQ(gEstiloSkin, 4);
}

// A toolbar control with the flat-style property.
class BarraConEstilo : public QToolBar {
    Q_OBJECT
    Q_PROPERTY(double StyleBar MEMBER estilo)
public:
    // Starts at -1 so that reading 1.0 after styling shows the value arrived through the StyleBar
    // property.
    double estilo = -1;
};

TEST_F(UtilesTest, EstiloDelFormulario)
{
    // The flat-toolbar setting whose value is expected back in StyleBar.
    gFlatToolbars = 1;
    QWidget forma;
    auto* barra = new BarraConEstilo;
    barra->setParent(&forma);
    barra->setObjectName(QStringLiteral("UtilMarq1"));
    // A plain QToolBar with no StyleBar property: styling must not create a dynamic property of
    // that name on it.
    auto* sinPropiedad = new QToolBar(&forma);
    sinPropiedad->setObjectName(QStringLiteral("TBarRep1"));
    AplicarEstiloFormulario(&forma);
    // Styling also sets the window icon, and IconoPrograma itself returns a non-null icon.
    EXPECT_FALSE(forma.windowIcon().isNull());
    EXPECT_FALSE(IconoPrograma().isNull());
    EXPECT_EQ(barra->estilo, 1.0);
    EXPECT_FALSE(sinPropiedad->property("StyleBar").isValid());
    // Unlike AplicarSkin, a null form returns without throwing.
    AplicarEstiloFormulario(nullptr);   // ignored
}

TEST_F(UtilesTest, BarraDeProgreso)
{
    // Caption, space, rounded percent and "%"; a zero percent shows no number, 45.6 rounds to 46,
    // and 2.5 rounds up to 3 with the empty caption leaving only the leading space.
    EXPECT_EQ(TextoBarraProgreso(0, QStringLiteral("Grabando")), QStringLiteral("Grabando %"));
    EXPECT_EQ(TextoBarraProgreso(45.6, QStringLiteral("Grabando")), QStringLiteral("Grabando 46%"));
    EXPECT_EQ(TextoBarraProgreso(2.5, QString()), QStringLiteral(" 3%"));
    EXPECT_EQ(TextoBarraProgreso(100, QStringLiteral("x")), QStringLiteral("x 100%"));

    PictureBox pic;
    pic.resize(200, 20);
    // In this colour order 0xFF0000 is pure blue, so bar pixels compare equal to QColor(0, 0,
    // 255).
    const long azul = 0xFF0000;   // Windows colour: blue in the high byte
    // Draws the bar with no caption and counts the blue pixels in the top row of the picture's
    // image.
    auto filaDeBarra = [&](double porcentaje) {
        BarraProgreso(&pic, porcentaje, azul, QString());
        const QImage& img = pic.Imagen();
        int azules = 0;
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, 0)) == QColor(0, 0, 255))
                ++azules;
        return azules;
    };
    EXPECT_EQ(filaDeBarra(0), 0);
    // 45.6% of 200 pixels is 91.2, so about 91 blue pixels, one either way allowed.
    EXPECT_NEAR(filaDeBarra(45.6), 91, 1);
    EXPECT_EQ(filaDeBarra(100), 200);
    EXPECT_TRUE(pic.AutoRedraw);

    // the caption inverts under the bar: its pixels are no longer the plain text colour
    BarraProgreso(&pic, 100, azul, QStringLiteral("MMMMMMMM"));
    const QImage& img = pic.Imagen();
    bool negro = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            negro = negro || QColor(img.pixel(x, y)) == QColor(Qt::black);
    EXPECT_FALSE(negro);
    EXPECT_THROW(BarraProgreso(nullptr, 1, 0, QString()), plat::AppError);
}

// The table shows 12-, 8- and 13-digit codes getting a digit and the 7- and 11-digit ones getting
// empty text.
TEST(DigitoVerificador, Tabla)
{
    struct {
        const char* codigo;
        const char* digito;
    } casos[] = {
        {"400638133393", "1"}, {"000000000000", "0"}, {"9638507", ""},   {"12345678", "4"},
        {"2000000000000", "4"}, {"40063813339", ""},  {"501234567890", "0"}, {"73513537", "4"},
        {"12345A789012", "6"},   // a non-digit counts 0
    };
    for (const auto& c : casos)
        EXPECT_EQ(DigitoVerificador(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.digito)) << c.codigo;
}

TEST_F(UtilesTest, ExisteArchivo)
{
    const QString archivo = store->folder() + QStringLiteral("/a b.txt");
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(ExisteArchivo(archivo));
    // A name wrapped in double quotes is still found, spaces included.
    EXPECT_TRUE(ExisteArchivo(QLatin1Char('"') + archivo + QLatin1Char('"')));
    // A folder exists but is not a file, so it gives false.
    EXPECT_FALSE(ExisteArchivo(store->folder()));
    EXPECT_FALSE(ExisteArchivo(store->folder() + QStringLiteral("/no.txt")));
    EXPECT_FALSE(ExisteArchivo(QString()));
    const QString fifo = store->folder() + QStringLiteral("/tubo");
    // A named pipe exists on disk but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ExisteArchivo(fifo));   // and does not block
    // Root reads any file regardless of permissions, so the unreadable-file case runs only for
    // other users.
    if (::geteuid() != 0) {
        // Only owner write remains: a file that cannot be read is reported as not existing.
        ASSERT_TRUE(f.setPermissions(QFileDevice::WriteOwner));
        EXPECT_FALSE(ExisteArchivo(archivo));
    }
}

} // namespace

#include "test_utiles.moc"
