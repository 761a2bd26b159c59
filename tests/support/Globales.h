#pragma once
// The process-wide state a test can leave behind (connection objects, run values,
// seams, prompter, program folder), put back to a program's start. Every fixture
// calls it before and after its test.
namespace testing_support {

void ReiniciarGlobales();

} // namespace testing_support
