// The print form driven through its keys: range boxes refused before any SQL or
// print, the detail print once, certificates any number of times, Esc back.
#include "app/ModGlobal.h"
#include "chequebooks/BonosImpresion.h"
#include "chequebooks/FrmPrintChequeras.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/support/Pintado.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using fixture::Valor;

namespace {

class FrmPrintTest : public bonosfx::ConReportes {
protected:
    void SetUp() override
    {
        ConReportes::SetUp();
        store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO, IMPRESO) VALUES "
                                   "(8, '   1', 501, 510, 0, 0), (9, '   1', 511, 520, 0, 0)"));
        bonosfx::Iniciar(*store);
        // One entry per report: its first page.
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) {
            if (p.numero == 1)
                reportes << p.reporte;
        });
        form.show();
    }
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
    for (auto [d, h] : {std::pair{"8", "9 OR 1=1"}, {"", ""}, {"abc", "9"}, {"9", "8"}, {"8", ""}}) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        imprimir(QString::fromLatin1(d), QString::fromLatin1(h));
        ASSERT_EQ(prompts.shown.size(), 1u) << d << "-" << h;
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
    }
    EXPECT_TRUE(reportes.isEmpty());
    EXPECT_EQ(impresos(), 0);
}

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
    imprimir(QStringLiteral("8"), QStringLiteral("9"));
    EXPECT_EQ(impresos(), 2);
    EXPECT_EQ(reportes.size(), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El reporte quedó grabado en ") + gReporte().UltimoArchivo());
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    imprimir(QStringLiteral("9"), QStringLiteral("12"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("HAY CHEQUERAS CON LA MARCA IMPRESA")));
    EXPECT_EQ(reportes.size(), 1);

    form.optCertificados->setChecked(true);
    for (int vez = 0; vez < 2; ++vez) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        imprimir(QString(), QStringLiteral("8"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El reporte quedó grabado en ") + gReporte().UltimoArchivo());
        EXPECT_TRUE(QFileInfo(gReporte().UltimoArchivo()).fileName().startsWith(QStringLiteral("V_MV_BONOS_CONSTANCIA_8-8_")));
    }
    EXPECT_EQ(reportes, (QStringList{QStringLiteral("V_MV_BONOS_DETALLES"), QStringLiteral("V_MV_BONOS_CONSTANCIA"),
                                     QStringLiteral("V_MV_BONOS_CONSTANCIA")}));
    EXPECT_EQ(impresos(), 2);
    QTest::keyClick(form.txtFields[0], Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmPrintTest, BoxesTurnCyanWithTheFocus)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));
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
