// The guard at the top of the programs' event loop: what escapes a handler or the
// startup form's load ends the run in order, with one Spanish message.
#include "tests/app/AppFixture.h"
#include "app/Aplicacion.h"
#include "platform/StepRunner.h"
#include "tests/support/OtraEstacion.h"
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <new>
#include <sqlite3.h>
#include <stdexcept>

namespace {

class GuardaTest : public AppFixture {
protected:
    QString Log() const
    {
        QFile log(ArchivoLogManejoErrores());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};

TEST_F(GuardaTest, AnEscapingExceptionEndsTheRunWithOneSpanishMessage)
{
    const struct {
        const char* nombre;
        std::function<void()> lanzar;
        const char* causa;
        const char* detalle;   // in the error log
    } casos[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "no hay memoria suficiente", "std::bad_alloc"},
        {"the program's error", [] { throw plat::AppError(5, QStringLiteral("Llamada no válida")); }, "error 5",
         "Llamada no válida"},
        {"any other", [] { throw std::runtime_error("vector::at"); }, "falla interna del programa", "vector::at"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ReiniciarGuardaExcepciones();
        prompts.shown.clear();
        salidas.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(SinExcepcionesEscapadas(c.lanzar));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ATENCIÓN"));
        EXPECT_EQ(prompts.shown[0].prompt,
                  QStringLiteral("Se produjo un error inesperado (%1).\r\nEl programa se cerrará. El detalle quedó en el "
                                 "registro de errores.")
                      .arg(QString::fromUtf8(c.causa)));
        EXPECT_EQ(salidas, std::vector<int>{1});
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.detalle))) << qPrintable(Log());
        // what escapes while the run is ending is not told again
        EXPECT_FALSE(SinExcepcionesEscapadas(c.lanzar));
        EXPECT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(salidas, (std::vector<int>{1, 1}));
    }
    // leaving a procedure is no error
    prompts.shown.clear();
    salidas.clear();
    EXPECT_TRUE(SinExcepcionesEscapadas([] { throw plat::LeaveProcedure{}; }));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(salidas.empty());
}

// An exception that escapes in the middle of a store: the transaction is given up before
// the message, so another station writes while the operator reads it.
TEST_F(GuardaTest, AnOpenTransactionIsGivenUpBeforeTheMessage)
{
    Conectar();
    gDB().gCnn().Execute(
        QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('Mitad', '1')"));
    ASSERT_TRUE(gDB().gCnn().InTransaction());
    int escritoPorOtra = -1;
    testing_support::OtraEstacion otra(store->file());
    prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) {
        escritoPorOtra = otra.Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('Otra', '2')"));
    };
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(SinExcepcionesEscapadas([] { throw std::bad_alloc(); }));
    EXPECT_EQ(escritoPorOtra, SQLITE_OK);
    EXPECT_EQ(Filas(QStringLiteral("TA_CONFIGURACION WHERE CLAVE = 'Mitad'")), 0);
    EXPECT_EQ(Filas(QStringLiteral("TA_CONFIGURACION WHERE CLAVE = 'Otra'")), 1);
}

// The operator's key reaches a form whose handler fails, in a run as the programs run it:
// the event loop delivers the key, the guard at its top turns what escaped into one
// message, and the run ends with code 1.
TEST_F(GuardaTest, AnExceptionFromAnEventHandlerEndsTheRunningProgramWithOneMessage)
{
    ASSERT_NE(dynamic_cast<Aplicacion*>(QCoreApplication::instance()), nullptr) << "run under the programs' own application";
    class Formulario : public QWidget {
    protected:
        void keyPressEvent(QKeyEvent*) override { throw std::bad_alloc(); }
    };
    Formulario formulario;
    prompts.answerMsgBox(plat::mb::IdOK);
    const int codigo = EjecutarPrograma(formulario, [&] {
        QCoreApplication::postEvent(&formulario, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    });
    plat::SetEndProgramHandler([this](int c) { salidas.push_back(c); });
    EXPECT_EQ(codigo, 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ATENCIÓN"));
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("Se produjo un error inesperado (no hay memoria suficiente)")))
        << prompts.shown[0].prompt.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("std::bad_alloc"))) << qPrintable(Log());
}

TEST_F(GuardaTest, AStartupFormWhoseLoadFailsEndsTheProgramWithoutShowingIt)
{
    QWidget formulario;
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_EQ(EjecutarPrograma(formulario, [] { throw std::bad_alloc(); }), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("no hay memoria suficiente")));
    EXPECT_FALSE(formulario.isVisible());
}

// A message held under the transaction an escape interrupts is shown once the guard has
// closed the connection on it, before the guard's own message, and also when the run
// was already told (no message of the guard's to bring it up).
TEST_F(GuardaTest, WhatWasHeldIsShownOnceTheGuardHasClosedTheConnection)
{
    for (const bool yaAvisado : {false, true}) {
        SCOPED_TRACE(yaAvisado);
        Conectar();
        prompts.shown.clear();
        ado::Transaccion t(gDB());
        ASSERT_TRUE(t.Activa());
        plat::MsgBox(QStringLiteral("retenido"), plat::mb::OKOnly + plat::mb::Critical, QStringLiteral("uno"));
        ASSERT_TRUE(prompts.shown.empty());
        prompts.answerMsgBoxes(plat::mb::IdOK, yaAvisado ? 1 : 2);
        EXPECT_FALSE(SinExcepcionesEscapadas([] { throw std::bad_alloc(); }));
        ASSERT_EQ(prompts.shown.size(), yaAvisado ? 1u : 2u);
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("uno"));
        EXPECT_EQ(plat::HeldMessages(), 0);
        EXPECT_FALSE(gDB().gCnn().InTransaction());
    }
}

} // namespace
