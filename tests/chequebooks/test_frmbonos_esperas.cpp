// The cheque-book forms while another station holds the store: storing, voiding, the
// print's claim and its give-back, the column choice and the start-up each wait once,
// under the wait cursor, and show nothing while they wait.
#include "app/ModGlobal.h"
#include "chequebooks/BonosImpresion.h"
#include "chequebooks/FrmBONOSGrid.h"
#include "chequebooks/FrmPrintChequeras.h"
#include "chequebooks/frmV_MV_BONOS.h"
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "platform/AdoTransaccion.h"
#include "tests/chequebooks/FormsFixture.h"
#include "tests/support/OtraEstacion.h"
#include "tests/support/SpoolerDePrueba.h"
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using bonosfx::FormsTest;
using fixture::Filas;
using fixture::Valor;

// waits under the wait cursor, and no message is shown under it. The command goes through
// once the station lets go; kept past the time-out, the store is told once, in Spanish.
TEST_F(FormsTest, StoringAndVoidingWaitForAnotherStationUnderTheWaitCursor)
{
    struct Caso {
        const char* nombre;
        bool anular;
        bool suelta;   // the other station lets go at the first pause
        const char* resultado;
    };
    const Caso casos[] = {
        {"store, kept", false, false, "SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"},
        {"store, let go", false, true, "SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"},
        {"void, kept", true, false, "SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 7"},
        {"void, let go", true, true, "SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 7"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        testing_support::OtraEstacion otra(store->file());
        std::vector<int> cursores;   // the cursor at each pause of the wait
        testing_support::EsperaObservada espera(
            [&] {
                cursores.push_back(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
                if (c.suelta)
                    otra.Soltar();
            },
            testing_support::EsperaObservada::Pausa::Omitida);
        frmV_MV_BONOS f;
        f.Form_Load(bonosfx::LineaComando(*store));
        Activar(f);
        if (c.anular) {
            Entrar(f, "IDBONO", QStringLiteral("7"));
        } else {
            Entrar(f, "IDBONO", QStringLiteral("8"));
            f.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("2110001"));
            f.Campo(QStringLiteral("DESDE"))->setText(QStringLiteral("501"));
            f.Campo(QStringLiteral("UNITARIO"))->setText(QStringLiteral("100"));
            f.Campo(QStringLiteral("TOTAL"))->setText(QStringLiteral("1000"));
            f.Campo(QStringLiteral("Fechacarga"))->setText(QStringLiteral("15/03/2024"));
        }
        QLineEdit* foco = c.anular ? f.txtFields[0] : f.Campo(QStringLiteral("diasvencimiento"));
        foco->setFocus();
        ASSERT_EQ(otra.Tomar(), SQLITE_OK);
        prompts.shown.clear();
        std::vector<bool> bajoElCursor;
        prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) { bajoElCursor.push_back(QApplication::overrideCursor()); };
        if (c.anular)
            prompts.answerMsgBox(plat::mb::IdYes);
        if (!c.suelta)
            prompts.answerMsgBox(plat::mb::IdOK);
        QTest::keyClick(foco, c.anular ? Qt::Key_F10 : Qt::Key_F2);
        prompts.onShow = nullptr;
        otra.Soltar();

        ASSERT_FALSE(cursores.empty());
        EXPECT_EQ(cursores, std::vector<int>(cursores.size(), int(Qt::WaitCursor)));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(bajoElCursor, std::vector<bool>(prompts.shown.size(), false));
        EXPECT_EQ(prompts.shown.empty() ? QString() : prompts.shown.back().prompt,
                  c.suelta ? (c.anular ? QStringLiteral("Confirma la baja de este registro?") : QString()) : ado::BusyText());
        EXPECT_EQ(cuenta(c.resultado), c.suelta ? 1 : 0);
        f.hide();
    }
}


namespace {

// Another station that holds the store and lets go at this station's first pause of the
// wait; the cursor at each pause is kept.
class OtraQueSuelta {
public:
    explicit OtraQueSuelta(const QString& archivo)
        : otra_(archivo), espera_([this] {
              cursores.push_back(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
              if (tomado_.exchange(false))
                  otra_.Soltar();
          })
    {
    }
    // Takes the store (from any thread).
    bool Tomar()
    {
        tomado_ = otra_.Tomar() == SQLITE_OK;
        return tomado_;
    }
    bool BajoElCursor() const
    {
        return !cursores.empty() && cursores == std::vector<int>(cursores.size(), int(Qt::WaitCursor));
    }
    std::vector<int> cursores;

private:
    testing_support::OtraEstacion otra_;
    std::atomic<bool> tomado_{false};
    testing_support::EsperaObservada espera_;
};

} // namespace

// The print's claim, its give-back and the column choice's save may each wait for another
// station: they wait under the wait cursor, and go through once it lets go.
TEST_F(FormsTest, TheClaimItsGiveBackAndTheColumnChoiceWaitUnderTheWaitCursor)
{
    const QString libro7 = QStringLiteral("{V_MV_BONOS.idbono} =7");
    {
        SCOPED_TRACE("claim");
        OtraQueSuelta otra(store->file());
        // The run's connection pauses through the observed layer.
        bonosfx::Iniciar(*store);
        gDB().gCnn().setCommandTimeout(60);
        ASSERT_TRUE(otra.Tomar());
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_TRUE(bonos::ImprimirDetalle(7, 7, libro7)) << qPrintable(prompts.shown.back().prompt);
        EXPECT_TRUE(otra.BajoElCursor());
        EXPECT_EQ(cuenta("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 7"), 1);
    }
    {
        SCOPED_TRACE("give-back");
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 0"));
        qputenv("DORVAMEX_REPORTESAIMPRESORA", "SI");
        testing_support::SpoolerDePrueba spooler;
        plat::FijarEsperasImpresora(5000, 20000);
        // Once lp has been called (the books are claimed and the printer is being asked), the
        // other station takes the store and lets lp refuse the job.
        OtraQueSuelta otra(store->file());
        bool tomada = false;
        std::thread estacion([&] {
            if (spooler.esperarLlamada())
                tomada = otra.Tomar();
            spooler.seguir();
        });
        prompts.answerPrintDialog(plat::DestinoImpresion{QStringLiteral("espera"), QString(), 1});
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(bonos::ImprimirDetalle(7, 7, libro7));
        estacion.join();
        qunsetenv("DORVAMEX_REPORTESAIMPRESORA");
        EXPECT_TRUE(tomada);
        EXPECT_TRUE(otra.BajoElCursor());
        EXPECT_EQ(cuenta("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 7"), 0) << "given back";
        EXPECT_TRUE(prompts.shown.back().prompt.contains(bonos::msg::NadaMarcado)) << prompts.shown.back().prompt.toStdString();
    }
    {
        SCOPED_TRACE("column choice");
        auto g = std::make_unique<controls::ZbDbGrid>();
        g->setPageSize(10);
        g->setColumnas(true);
        g->setSQL(QStringLiteral("SELECT IDBONO, Cuenta, DESDE FROM V_MV_BONOS"));
        g->show();
        g->LoadZbDBGrid();
        controls::ZbDbGrid::SetSelectorColumnas([](controls::ZbDbGrid::EleccionColumnas& e) {
            e.gCamposSel = QStringLiteral("[Cuenta], [ID]");
            e.gOrdinalSel = QStringLiteral("1|");
            e.gCamposOrden = QStringLiteral("[Cuenta], [IDBONO], [DESDE], [ID]");
            e.Cancelar = false;
        });
        OtraQueSuelta otra(store->file());
        ASSERT_TRUE(otra.Tomar());
        prompts.shown.clear();
        g->cmdColumnas->click();
        controls::ZbDbGrid::SetSelectorColumnas({});
        EXPECT_TRUE(otra.BajoElCursor());
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(Valor(*store, QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")).toString(), QStringLiteral("[Cuenta]|ID"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// At start-up on a store another station holds, the access log waits once: its busy
// BEGIN writes no error row (which would wait as long again) and is told in the busy
// text alone. The other station would let go at a second wait.
TEST_F(FormsTest, AStartupOnAHeldStoreWaitsOnceAndSaysSoOnce)
{
    store->createSibling(QStringLiteral("ZB_ESTADISTICAS"));
    sqlite3* zb = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite")).constData(), &zb),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(zb, "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', '1')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(zb);
    // One wait of the time-out, as this machine's store pauses through it (pauses not slept).
    testing_support::OtraEstacion otra(store->file());
    int pausasDeUna = 0;
    {
        testing_support::EsperaObservada espera({}, testing_support::EsperaObservada::Pausa::Omitida);
        ado::Connection una;
        una.setStoreTables({});
        una.Open(store->connectionString());
        una.setCommandTimeout(1);
        ASSERT_EQ(otra.Tomar(), SQLITE_OK);
        ado::Transaccion t(una);
        ASSERT_EQ(t.resultado().estado, ado::Transaccion::Estado::Ocupada);
        pausasDeUna = espera.pausas();
    }
    ASSERT_GT(pausasDeUna, 0);

    // The other station would let go at a second wait.
    int pausas = 0;
    {
        testing_support::EsperaObservada espera(
            [&] {
                if (++pausas > pausasDeUna && otra.Tiene())
                    otra.Soltar();
            },
            testing_support::EsperaObservada::Pausa::Omitida);
        prompts.answerMsgBox(plat::mb::IdOK);
        FrmBONOSGrid f;
        f.Form_Load(bonosfx::LineaComando(*store));
    }
    EXPECT_EQ(pausas, pausasDeUna);
    ASSERT_EQ(prompts.shown.size(), 1u) << qPrintable(titulos().join(QLatin1Char('|')));
    EXPECT_EQ(prompts.shown[0].prompt, ado::BusyText());
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM CONTROL_ACCESO"), 0);
}
