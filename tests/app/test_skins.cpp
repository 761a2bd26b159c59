// Every skin leaves the entry boxes' colours to the forms: the focus colours a form puts
// on a box are what is painted, and a disabled box looks disabled.
#include "app/ModGlobal.h"
#include "platform/ui/ColoresCaja.h"
#include "tests/support/Pintado.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::ColorPintado;

TEST(Skins, BoxesShowTheFormsColoursAndTheDisabledLook)
{
    for (int estilo = 0; estilo <= 4; ++estilo) {
        SCOPED_TRACE(ArchivoSkin(estilo).toStdString());
        QFile hoja(ArchivoSkin(estilo));
        ASSERT_TRUE(hoja.open(QIODevice::ReadOnly));
        QWidget forma;
        forma.setStyleSheet(QString::fromUtf8(hoja.readAll()));
        auto* capa = new QVBoxLayout(&forma);
        QLineEdit* cajas[3];
        for (QLineEdit*& c : cajas) {
            c = new QLineEdit(QStringLiteral("ab"), &forma);
            capa->addWidget(c);
        }
        forma.show();
        QApplication::processEvents();
        plat::ColoresCaja(cajas[0], QColor(0, 255, 255), Qt::black);
        plat::ColoresCaja(cajas[1], QColor(0, 255, 255), Qt::black);
        plat::ColoresCaja(cajas[1], Qt::white, Qt::black);   // the focus moved on
        cajas[2]->setEnabled(false);
        QApplication::processEvents();
        EXPECT_EQ(ColorPintado(cajas[0]), QColor(0, 255, 255));
        EXPECT_EQ(ColorPintado(cajas[1]), QColor(Qt::white));
        EXPECT_NE(ColorPintado(cajas[2]), QColor(Qt::white));
        // A box that had the colours and is then disabled looks disabled too.
        cajas[1]->setEnabled(false);
        QApplication::processEvents();
        EXPECT_EQ(ColorPintado(cajas[1]), ColorPintado(cajas[2]));
    }
}
