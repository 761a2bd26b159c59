#pragma once
// Test programs run under the offscreen Qt platform with a real application object
// (QApplication, or the programs' own), so forms can be shown and driven with QTest. A box
// that a test did not script fails that test (the program then gets the answer that
// leaves, never a retry).
#include "platform/MensajesRetenidos.h"
#include "platform/Prompter.h"
#include "tests/support/CarpetaTemporal.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace testing_support {

template <class Aplicacion>
int CorrerPruebas(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run's temporary files, Qt's runtime folder and the user's data folder among them,
    // go with this folder: nothing lands in the real home.
    CarpetaTemporal temporal;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", temporal.path().toLocal8Bit());
    Aplicacion app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    // As the programs do: no box while a transaction is open.
    plat::RetenerMensajesEnTransacciones();
    plat::ScriptedPrompter::SetUnscriptedHandler([](const plat::ScriptedPrompter::Shown& s) {
        ADD_FAILURE() << "unscripted " << s.kind.toStdString() << " (buttons " << s.buttons << "): \""
                      << s.title.toStdString() << "\" " << s.prompt.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace testing_support
