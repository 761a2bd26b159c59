#pragma once
// The state a test can leave behind in the process (connection objects, run values,
// global objects, seams, prompter, program folder, module values), put back to a
// program's start. Every fixture calls it before and after its test.
#include <QString>

namespace testing_support {

class TestStore;

// Calls the reset of every room: each keeps its own beside its values. The rooms this
// library links are called directly; a room above them joins through a SalaReiniciable
// in a support file that its test programs compile in.
void ReiniciarGlobales();

// Registers the reset of a room above the library's floors (made at static start-up).
struct SalaReiniciable {
    explicit SalaReiniciable(void (*reiniciar)());
};

// Opens gDB on the test store as the user, no password; gOpenFlag tells whether it opened.
void AbrirGDB(const TestStore& store, const QString& usuario = QStringLiteral("sa"));

} // namespace testing_support
