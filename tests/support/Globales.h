#pragma once
// The process-wide state a test can leave behind (connection objects, run values,
// seams, prompter, program folder), put back to a program's start. Every fixture
// calls it before and after its test.
#include <QString>

namespace testing_support {

class TestStore;

void ReiniciarGlobales();

// Opens gDB on the test store as the user, no password; gOpenFlag tells whether it opened.
void AbrirGDB(const TestStore& store, const QString& usuario = QStringLiteral("sa"));

} // namespace testing_support
