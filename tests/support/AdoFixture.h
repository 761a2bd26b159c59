#pragma once
// The data layer on an embedded store that holds only a test's own tables (none of the
// program's): the store, made from the test's SQLite text, and a connection open on it.
#include "platform/Ado.h"
#include "tests/support/TestStore.h"
#include <gtest/gtest.h>

namespace testing_support {

// Opens cn on the store as a store of the test's own tables.
inline void AbrirTablasPropias(ado::Connection& cn, const TestStore& store)
{
    cn.setStoreTables({});
    cn.Open(store.connectionString());
}

class AdoFixture : public ::testing::Test {
protected:
    // tablas: the SQLite text run on the empty store before each test.
    explicit AdoFixture(const char* tablas) : tablas_(tablas) {}
    void SetUp() override
    {
        store.exec(QString::fromUtf8(tablas_));
        AbrirTablasPropias(cn, store);
    }

    TestStore store{QStringLiteral("PRUEBA"), TestStore::Empty};
    ado::Connection cn;

private:
    const char* tablas_;
};

} // namespace testing_support
