// The print form driven through its keys: range boxes refused before any SQL or
// print, the detail print once, certificates any number of times, Esc back.
#include "app/ModGlobal.h"
#include "chequebooks/BonosImpresion.h"
#include "chequebooks/FrmPrintChequeras.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/Pintado.h"
#include "tests/support/SoloLectura.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using fixture::Valor;

namespace {

// Fixture shared by the print-form tests: one FrmPrintChequeras over a store that holds books 8
// and 9, plus the names of the reports that reached the printer layer, in order.
class FrmPrintTest : public bonosfx::ConReportes {
protected:
    void SetUp() override
    {
        ConReportes::SetUp();
        // Books 8 (501–510) and 9 (511–520) both start neither void nor printed, so printing the
        // range 8–9 later leaves exactly two books marked and impresos() reads 2.
        store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO, IMPRESO) VALUES "
                                   "(8, '   1', 501, 510, 0, 0), (9, '   1', 511, 520, 0, 0)"));
        bonosfx::Iniciar(*store);
        // One entry per report: its first page.
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) {
            // The observer is called once per page, so keeping only page 1 records each report
            // once, however many pages it has.
            if (p.numero == 1)
                reportes << p.reporte;
        });
        form.show();
    }
    // Fills the from and to boxes, then presses F3 in the to box, which is how these tests start a
    // print, whichever of books or certificates is chosen.
    void imprimir(const QString& d, const QString& h)
    {
        form.txtFields[0]->setText(d);
        form.txtFields[1]->setText(h);
        QTest::keyClick(form.txtFields[1], Qt::Key_F3);
    }
    FrmPrintChequeras form;
    QStringList reportes;
};

} // namespace

TEST_F(FrmPrintTest, RangeBoxesThatAreNoBookNumbersPrintAndMarkNothing)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Impresión de Chequeras"));
    EXPECT_TRUE(form.optChequeras->isChecked());
    // Each pair is refused by the form: SQL text after the number, both empty, a non-number, a
    // reversed range (9 before 8) and an empty to box; each must give exactly one operator
    // warning.
    for (auto [d, h] : {std::pair{"8", "9 OR 1=1"}, {"", ""}, {"abc", "9"}, {"9", "8"}, {"8", ""}}) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        imprimir(QString::fromLatin1(d), QString::fromLatin1(h));
        ASSERT_EQ(prompts.shown.size(), 1u) << d << "-" << h;
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
    }
    // No report reached the printer and no book was marked, so every refusal happened before any
    // print.
    EXPECT_TRUE(reportes.isEmpty());
    EXPECT_EQ(impresos(), 0);
}

// The order of steps matters: certificates are tried before anything is printed, then the detail
// print marks 8 and 9, which both blocks a second detail print over 9 and allows certificates.
TEST_F(FrmPrintTest, DetailOnceThenCertificatesThenEscBack)
{
    // Certificates need printed books: none yet, so none and no file.
    form.optCertificados->setChecked(true);
    prompts.answerMsgBox(plat::mb::IdOK);
    imprimir(QStringLiteral("8"), QStringLiteral("9"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, bonos::msg::SinCertificados);
    EXPECT_TRUE(reportes.isEmpty());
    EXPECT_TRUE(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());

    form.optChequeras->setChecked(true);
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    // The detail print of 8–9 marks both books and gives one report, whose file path is shown in
    // the message.
    imprimir(QStringLiteral("8"), QStringLiteral("9"));
    EXPECT_EQ(impresos(), 2);
    EXPECT_EQ(reportes.size(), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El reporte quedó grabado en ") + gReporte().UltimoArchivo());
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    // Range 9–12 takes in book 9, already marked printed, so the form warns instead of printing
    // and the report count stays at 1.
    imprimir(QStringLiteral("9"), QStringLiteral("12"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("HAY CHEQUERAS CON LA MARCA IMPRESA")));
    EXPECT_EQ(reportes.size(), 1);

    form.optCertificados->setChecked(true);
    for (int vez = 0; vez < 2; ++vez) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        // An empty from box with 8 in the to box still prints one certificate, and its file is
        // named for the range 8-8.
        imprimir(QString(), QStringLiteral("8"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El reporte quedó grabado en ") + gReporte().UltimoArchivo());
        EXPECT_TRUE(QFileInfo(gReporte().UltimoArchivo()).fileName().startsWith(QStringLiteral("V_MV_BONOS_CONSTANCIA_8-8_")));
    }
    EXPECT_EQ(reportes, (QStringList{QStringLiteral("V_MV_BONOS_DETALLES"), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                     QStringLiteral("V_MV_BONOS_CONSTANCIA")}));
    // Certificates, printed twice, left the printed count at 2: they mark nothing.
    EXPECT_EQ(impresos(), 2);
    QTest::keyClick(form.txtFields[0], Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmPrintTest, BoxesTurnCyanWithTheFocus)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
    // Cyan (0, 255, 255) is the colour of the box holding the focus; the other boxes stay white.
    const QColor cian(0, 255, 255), blanco(Qt::white);
    QLineEdit* desde = form.txtFields[0];
    QLineEdit* hasta = form.txtFields[1];
    desde->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), desde);
    EXPECT_EQ(testing_support::ColorPintado(desde), cian);
    EXPECT_EQ(testing_support::ColorPintado(hasta), blanco);
    // Enter moves on: the box left goes back to white.
    QTest::keyClick(desde, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), hasta);
    EXPECT_EQ(testing_support::ColorPintado(desde), blanco);
    EXPECT_EQ(testing_support::ColorPintado(hasta), cian);
}

// A report that cannot be written, whatever the state of the reports folder, is one
// message with its cause in Spanish, and no book is marked printed.
TEST_F(FrmPrintTest, AReportThatCannotBeWrittenIsOneMessageWithItsCause)
{
    testing_support::CarpetaTemporal datos;
    // The user's own reports folder, under the application's data location, is used when the
    // CarpetaReportes setting is empty.
    const QString propia =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Reportes"));
    const QString archivo = salida.filePath(QStringLiteral("archivo"));
    // A plain file at this path makes any folder path through it have a part that is not a folder.
    QFile(archivo).open(QIODevice::WriteOnly);
    const QString soloLectura = salida.filePath(QStringLiteral("solo-lectura"));
    ASSERT_TRUE(QDir().mkdir(soloLectura));
    QTemporaryDir otra;
    const struct Caso {
        const char* nombre;
        QString carpeta;   // setting CarpetaReportes; empty: the user's own folder
        // Returns false when this machine cannot set up the case; the loop then reports it on
        // stderr and skips it.
        std::function<bool()> preparar;
        QString causa;
    } casos[] = {
        {"missing", salida.filePath(QStringLiteral("no/existe")), [] { return true; }, QStringLiteral(": la carpeta no existe")},
        {"a file", archivo, [] { return true; }, QStringLiteral(": una parte de la ruta no es una carpeta")},
        {"read-only", soloLectura, [] { return true; }, QStringLiteral(": no hay permiso para escribir allí")},
        {"a link", QString(),
         [&] { return QDir().mkpath(QFileInfo(propia).path()) && QFile::link(otra.path(), propia); },
         QStringLiteral("La carpeta %1 no es una carpeta propia del usuario.").arg(propia)},
        {"another user's", QString(),
         [&] {
             // Only root can give the folder to user 65534. The link left by the "a link" case is
             // removed first, so this case must stay after it.
             return ::geteuid() == 0 && QFile::remove(propia) && QDir().mkpath(propia)
                 && ::chown(QFile::encodeName(propia).constData(), 65534, 65534) == 0;
         },
         QStringLiteral("La carpeta %1 no es una carpeta propia del usuario.").arg(propia)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.carpeta.isEmpty())
            qunsetenv("DORVAMEX_CARPETAREPORTES");
        else
            qputenv("DORVAMEX_CARPETAREPORTES", c.carpeta.toUtf8());
        // When the folder cannot be made read-only (for example when running as root), hecho() is
        // false and the read-only case is skipped.
        testing_support::SoloLectura bloqueo(soloLectura);
        if (!c.preparar() || (c.carpeta == soloLectura && !bloqueo.hecho())) {
            std::cerr << "(the folder cannot be made " << c.nombre << " here)\n";
            continue;
        }
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        imprimir(QStringLiteral("8"), QStringLiteral("8"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        const QString& texto = prompts.shown[0].prompt;
        // The message is laid out as the no-report text, a CRLF, the cause, a CRLF and the
        // nothing-marked text.
        EXPECT_TRUE(texto.startsWith(bonos::msg::SinReporte + QStringLiteral("\r\n"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(c.causa)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n") + bonos::msg::NadaMarcado)) << texto.toStdString();
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
        EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Exclamation);
        EXPECT_EQ(impresos(), 0);
        EXPECT_TRUE(reportes.isEmpty());
    }
    // No case wrote into the read-only folder or into the folder the link pointed to.
    EXPECT_TRUE(QDir(soloLectura).isEmpty());
    EXPECT_TRUE(QDir(otra.path()).isEmpty());

    // Certificates the same way (they mark nothing either way).
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1 WHERE IDBONO = 8"));
    qputenv("DORVAMEX_CARPETAREPORTES", salida.filePath(QStringLiteral("no/existe")).toUtf8());
    form.optCertificados->setChecked(true);
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    imprimir(QStringLiteral("8"), QStringLiteral("8"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The certificate message states the file it could not write and ends with the cause, with no
    // nothing-marked line after it.
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(bonos::msg::SinReporte + QStringLiteral("\r\nNo se pudo escribir el archivo ")));
    EXPECT_TRUE(prompts.shown[0].prompt.endsWith(QStringLiteral(": la carpeta no existe")));
    EXPECT_TRUE(reportes.isEmpty());
}
