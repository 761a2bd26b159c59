#pragma once
// A test of the program on a real store: the process-wide state back at a program's
// start before and after it, the store PRUEBA made from the schema in a temporary folder
// that is also the program's folder, every box scripted, each program end recorded, and
// a temporary folder (TMPDIR) of the test's own that goes with it.
#include "platform/Prompter.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/TestStore.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace testing_support {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of the first row of a query on a store file ("" for no row,
    // "<null>" for Null), read straight from the file.
    static QString Valor(const QString& archivo, const QString& sql);
    QString Valor(const QString& sql) const { return Valor(store->file(), sql); }

    CarpetaTemporal temporal;   // first made, last gone: the store lives inside it
    std::unique_ptr<TestStore> store;
    plat::ScriptedPrompter prompts;
    std::vector<int> salidas;   // codes handed to EndProgram
};

} // namespace testing_support
