#pragma once
// The cheque-book forms on a store with reports: the program folder, the end-of-program
// handler and the report observer set up for each test, and the typing helpers the form
// tests share.
#include "chequebooks/FrmBONOSGrid.h"
#include "chequebooks/frmV_MV_BONOS.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "platform/ui/ImpresorReportes.h"
#include "tests/chequebooks/BonosFixture.h"
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace bonosfx {

class FormsTest : public bonosfx::ConReportes {
protected:
    void SetUp() override
    {
        ConReportes::SetUp();
        plat::AppFiles::SetProgramFolder(store->folder());
        plat::SetEndProgramHandler([this](int) { ++finales; });
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) {
            if (p.numero == 1)
                reportes << p.reporte;
            codigos << p.codigos;
        });
    }
    void TearDown() override
    {
        FrmBONOSGrid::SetAbridor({});
        plat::SetEndProgramHandler({});
        ConReportes::TearDown();
    }
    static void Activar(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    }
    // Types a value into the box and accepts it with Enter.
    static void Entrar(frmV_MV_BONOS& f, const char* campo, const QString& valor)
    {
        QLineEdit* c = f.Campo(QString::fromLatin1(campo));
        c->setFocus();
        c->setText(valor);
        QTest::keyClick(c, Qt::Key_Return);
    }
    static QString Caja(frmV_MV_BONOS& f, const char* campo) { return f.Campo(QString::fromLatin1(campo))->text(); }
    int cuenta(const char* sql) const { return fixture::Valor(*store, QString::fromUtf8(sql)).toInt(); }
    QStringList titulos() const
    {
        QStringList t;
        for (const auto& s : prompts.shown)
            t << s.title;
        return t;
    }

    QStringList reportes, codigos;
    int finales = 0;
};

} // namespace bonosfx
