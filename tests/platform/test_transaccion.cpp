// The transaction scope on a real store: what a failed BEGIN, a failed statement and a
// refused commit leave, how scopes of one connection nest, and that a scope whose link
// went never ends a transaction it did not begin.
#include "platform/AdoTransaccion.h"
#include "tests/support/TestStore.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using testing_support::TestStore;
using Estado = Transaccion::Estado;

namespace {

class TransaccionTest : public ::testing::Test {
protected:
    TransaccionTest()
    {
        store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY);"
                                  "CREATE TABLE P (ID INT PRIMARY KEY);"
                                  "CREATE TABLE H (ID INT PRIMARY KEY, P INT REFERENCES P(ID) DEFERRABLE INITIALLY DEFERRED);"));
        cn.setStoreTables({});
        cn.Open(store.connectionString());
        cn.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    int filas(const char* tabla)
    {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)), &cn);
        return rs.Fields(0).Value.toInt();
    }
    TestStore store{QStringLiteral("ALCANCE"), TestStore::Empty};
    Connection cn;
};

} // namespace

TEST_F(TransaccionTest, CommitsOnlyWhenToldAndTheFirstErrorDecides)
{
    {
        Transaccion t(cn);
        ASSERT_TRUE(t.Activa());
        EXPECT_TRUE(cn.InTransaction());
        EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
    }
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(filas("T"), 0) << "a scope left without its commit rolls back";

    {
        Transaccion t(cn);
        EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
        EXPECT_TRUE(t.Confirmar());
        EXPECT_TRUE(t.resultado().ok());
    }
    EXPECT_EQ(filas("T"), 1);

    // A duplicate key: nothing after it runs, the commit refuses and rolls back.
    Transaccion t(cn);
    EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (2)")));
    EXPECT_FALSE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
    EXPECT_FALSE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (3)")));
    EXPECT_EQ(t.resultado().estado, Estado::Fallida);
    EXPECT_EQ(t.resultado().nativo(), 2627);
    EXPECT_TRUE(t.resultado().Lineas().startsWith(QStringLiteral("2627 : "))) << t.resultado().Lineas().toStdString();
    EXPECT_FALSE(t.Confirmar());
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(filas("T"), 1);

    // A commit the store refuses (a deferred key) is rolled back and told.
    Transaccion u(cn);
    EXPECT_TRUE(u.Ejecutar(QStringLiteral("INSERT INTO H VALUES (1, 99)")));
    EXPECT_FALSE(u.Confirmar());
    EXPECT_EQ(u.resultado().nativo(), 547);
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(filas("H"), 0);
}

TEST_F(TransaccionTest, ABeginThatFindsTheStoreHeldRunsNothingAndRollsNothingBack)
{
    cn.setCommandTimeout(1);
    sqlite3* otra = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store.file()).constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE; INSERT INTO T VALUES (7)", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Transaccion t(cn);
        EXPECT_FALSE(t.Activa());
        EXPECT_EQ(t.resultado().estado, Estado::Ocupada);
        EXPECT_EQ(t.resultado().motivo, BusyText());
        EXPECT_EQ(t.resultado().Lineas(), BusyText()) << "the busy text alone, no native number";
        EXPECT_FALSE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (8)")));
        EXPECT_EQ(cn.Errors().Count(), 0) << "nothing was sent for it";
        EXPECT_FALSE(t.Confirmar());
    }
    // The other station's transaction is its own, untouched.
    EXPECT_EQ(sqlite3_get_autocommit(otra), 0);
    ASSERT_EQ(sqlite3_exec(otra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(otra);
    EXPECT_EQ(filas("T"), 1);
}

TEST_F(TransaccionTest, AnInnerScopeJoinsAndItsRollbackEndsTheWholeTransaction)
{
    // Committed inside, the work is the outermost's to commit.
    {
        Transaccion exterior(cn);
        EXPECT_TRUE(exterior.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
        {
            Transaccion interior(cn);
            EXPECT_FALSE(interior.Exterior());
            EXPECT_TRUE(interior.Ejecutar(QStringLiteral("INSERT INTO T VALUES (2)")));
            EXPECT_TRUE(interior.Confirmar());
        }
        EXPECT_TRUE(cn.InTransaction());
        EXPECT_TRUE(exterior.Activa());
    }
    EXPECT_EQ(filas("T"), 0) << "the outermost ended without its commit";

    // An inner failure rolls everything back at once; the outer finds it ended.
    {
        Transaccion exterior(cn);
        EXPECT_TRUE(exterior.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
        {
            Transaccion interior(cn);
            EXPECT_FALSE(interior.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
        }
        EXPECT_FALSE(cn.InTransaction());
        EXPECT_FALSE(exterior.Activa());
        EXPECT_FALSE(exterior.Ejecutar(QStringLiteral("INSERT INTO T VALUES (5)")));
        EXPECT_EQ(exterior.resultado().nativo(), 2627);
        {
            Transaccion tarde(cn);   // a scope opened in an ended transaction begins nothing
            EXPECT_FALSE(tarde.Activa());
        }
        EXPECT_FALSE(exterior.Confirmar());
    }
    EXPECT_EQ(filas("T"), 0);

    // Another connection is another transaction.
    Connection otra;
    otra.setStoreTables({});
    otra.Open(store.connectionString());
    Transaccion a(cn);
    EXPECT_TRUE(a.Exterior());
    otra.setCommandTimeout(1);
    Transaccion b(otra);
    EXPECT_EQ(b.resultado().estado, Estado::Ocupada) << "its own BEGIN, which waits for the first";
}

TEST_F(TransaccionTest, AScopeWhoseLinkWentEndsNothingOnTheNextOne)
{
    Transaccion t(cn);
    EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (1)")));
    cn.Close();
    cn.Open(store.connectionString());
    // The old transaction went with its link: nothing runs in its name on the new one.
    EXPECT_FALSE(t.Ejecutar(QStringLiteral("INSERT INTO T VALUES (2)")));
    EXPECT_EQ(t.resultado().motivo, Transaccion::TextoCancelada());
    cn.Execute(QStringLiteral("BEGIN TRANSACTION"));
    cn.Execute(QStringLiteral("INSERT INTO T VALUES (3)"));
    t.Deshacer();
    EXPECT_TRUE(cn.InTransaction()) << "the new link's transaction is not the scope's to end";
    cn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(filas("T"), 1);
}
