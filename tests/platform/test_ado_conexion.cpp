// The connection object's links and transactions: a store that fails under the connection,
// ODBC failures, the transaction count, messages held while a transaction is open, and the
// values the connection text carries.
#include "platform/Ado.h"
#include "platform/AdoOdbc.h"
#include "platform/AdoTransaccion.h"
#include "platform/Prompter.h"
#include "tests/support/AdoFixture.h"
#include "tests/support/DiscoQueFalla.h"
#include "tests/support/OtraEstacion.h"
#include "tests/support/TestStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using testing_support::DiscoQueFalla;
using testing_support::EsperaObservada;
using testing_support::OtraEstacion;
using testing_support::TestStore;

namespace {

TEST(AdoLink, AStoreThatFailsUnderTheConnectionIsALostConnection)
{
    TestStore store{QStringLiteral("PERDIDA"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, TEXTO VARCHAR(40));"));
    Connection cn;
    EXPECT_EQ(cn.link(), Connection::Link::NeverOpened);
    testing_support::AbrirTablasPropias(cn, store);
    ASSERT_EQ(cn.link(), Connection::Link::Open);
    try {
        cn.Execute(QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T VALUES (1, 'uno')"));
    } catch (const AppError&) {
        for (const auto& e : cn.Errors())
            ADD_FAILURE() << qPrintable(e.Description) << " " << e.NativeError;
    }
    EXPECT_TRUE(cn.InTransaction());

    {
        DiscoQueFalla disco;
        EXPECT_THROW(cn.Execute(QStringLiteral("COMMIT TRANSACTION")), AppError);
    }
    ASSERT_GE(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].SQLState, QStringLiteral("08S01"));
    EXPECT_EQ(cn.Errors()[0].Number, plat::err::ProviderFailure);
    EXPECT_EQ(cn.link(), Connection::Link::Lost);
    EXPECT_EQ(cn.State(), adStateClosed);
    EXPECT_FALSE(cn.InTransaction());

    // every later statement says the link is lost, until the program closes or reopens
    try {
        cn.Execute(QStringLiteral("SELECT 1"));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), plat::err::ProviderFailure);
        EXPECT_EQ(cn.Errors()[0].SQLState, QStringLiteral("08S01"));
    }
    EXPECT_NO_THROW(cn.Close());
    EXPECT_EQ(cn.link(), Connection::Link::Closed);
    try {
        cn.Execute(QStringLiteral("SELECT 1"));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), plat::err::ConnectionInvalid);
        EXPECT_EQ(cn.Errors()[0].SQLState, QStringLiteral("08003"));
    }
    cn.Open(cn.ConnectionString());
    EXPECT_EQ(cn.link(), Connection::Link::Open);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM T"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 0);   // the broken transaction left nothing
}

TEST(AdoLink, OdbcFailuresMapToTheirNumbers)
{
    using detail::OdbcError;
    using detail::OdbcFlavor;
    const long perdida = plat::err::ProviderFailure;
    struct Case {
        const char* state;
        long native;
        OdbcFlavor flavor;
        long number;
        const char* sqlState;
    } cases[] = {
        {"08S01", 0, OdbcFlavor::SqlServer, perdida, "08S01"},          // communication link failure
        {"08001", 17, OdbcFlavor::SqlServer, perdida, "08S01"},         // server not reachable
        {"08003", 0, OdbcFlavor::Oracle, perdida, "08S01"},             // connection not open
        {"HYT01", 0, OdbcFlavor::SqlServer, perdida, "08S01"},          // link time-out
        {"HY000", 10054, OdbcFlavor::SqlServer, perdida, "08S01"},      // connection reset by peer
        {"HY000", 20047, OdbcFlavor::SqlServer, perdida, "08S01"},      // FreeTDS: connection dead
        {"HY000", 3113, OdbcFlavor::Oracle, perdida, "08S01"},          // ORA-03113 end of channel
        {"HY000", 28, OdbcFlavor::Oracle, perdida, "08S01"},            // ORA-00028 session killed
        {"23000", 2627, OdbcFlavor::SqlServer, plat::err::ProviderIntegrity, "23000"},
        {"23000", 547, OdbcFlavor::SqlServer, plat::err::ProviderIntegrity, "23000"},
        {"22001", 8152, OdbcFlavor::SqlServer, plat::err::ProviderTruncation, "22001"},
        {"42S02", 208, OdbcFlavor::SqlServer, plat::err::ProviderNoTable, "42S02"},
        {"42000", 102, OdbcFlavor::SqlServer, plat::err::ProviderSyntax, "42000"},
        {"HY000", 3113, OdbcFlavor::SqlServer, plat::err::ProviderSyntax, "HY000"},   // a server number, not ORA
        {"23000", 1, OdbcFlavor::Oracle, plat::err::ProviderSyntax, "23000"},
        {"HY000", 19, OdbcFlavor::Sqlite, plat::err::ProviderIntegrity, "23000"},
        {"HY000", 10, OdbcFlavor::Sqlite, perdida, "08S01"},            // SQLITE_IOERR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.native));
        const ErrorInfo e = OdbcError(QString::fromLatin1(c.state), c.native, QStringLiteral("texto UNIQUE"), c.flavor);
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.SQLState, QString::fromLatin1(c.sqlState));
        EXPECT_FALSE(IsBusy(e));
    }

    // A wait for another station that ran out is told in the operator's words.
    struct Ocupado {
        const char* state;
        long native;
        OdbcFlavor flavor;
        bool busy;
    } ocupados[] = {
        {"HYT00", 0, OdbcFlavor::SqlServer, true},    // query time-out
        {"HY000", 1222, OdbcFlavor::SqlServer, true}, // lock request time-out
        {"HY000", 54, OdbcFlavor::Oracle, true},      // ORA-00054 resource busy
        {"HY000", 30006, OdbcFlavor::Oracle, true},   // ORA-30006 resource busy, wait timed out
        {"HY000", 5, OdbcFlavor::Sqlite, true},       // SQLITE_BUSY
        {"HY000", 1222, OdbcFlavor::Oracle, false},
        {"HY000", 54, OdbcFlavor::SqlServer, false},
    };
    for (const auto& c : ocupados) {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.native));
        const ErrorInfo e = OdbcError(QString::fromLatin1(c.state), c.native, QStringLiteral("database is locked"), c.flavor);
        EXPECT_EQ(IsBusy(e), c.busy);
        EXPECT_EQ(e.Description == BusyText(), c.busy);
    }
}

TEST(AdoTransactions, AStoreHeldByAnotherStationIsToldInSpanishAndNothingOfTheBatchRuns)
{
    TestStore store{QStringLiteral("OCUPADA"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, TEXTO VARCHAR(40)); INSERT INTO T VALUES (1, 'uno');"));
    Connection cn;
    cn.setStoreTables({});
    cn.Open(store.connectionString());
    cn.setCommandTimeout(1);
    OtraEstacion otra(store.file());
    ASSERT_EQ(otra.Tomar(), SQLITE_OK);
    EXPECT_FALSE(AnyTransactionOpen());   // the other station is not a connection of this process

    {
        EsperaObservada espera({}, EsperaObservada::Pausa::Omitida);
        EXPECT_THROW(cn.Execute(QStringLiteral("BEGIN TRANSACTION\r\nDELETE FROM T\r\nCOMMIT TRANSACTION")), AppError);
    }
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_TRUE(IsBusy(cn.Errors()[0]));
    EXPECT_EQ(cn.Errors()[0].Description, BusyText());
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_FALSE(AnyTransactionOpen());

    // Once the other station lets go, the DELETE that was never run has left the row,
    // and the connection begins again normally.
    ASSERT_EQ(otra.Soltar(), SQLITE_OK);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM T"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 1);
    cn.Execute(QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_TRUE(cn.InTransaction());
    EXPECT_TRUE(AnyTransactionOpen());
    cn.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_FALSE(AnyTransactionOpen());
}

TEST(AdoTransactions, OnlyTransactionStatementsMoveTheCount)
{
    TestStore store{QStringLiteral("TRANS"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, TEXTO VARCHAR(40));"));
    struct Via {
        const char* name;
        const char* driver;   // empty: the embedded store
    } vias[] = {{"embedded", ""}, {"odbc", "SQLite3"}};
    for (const auto& via : vias) {
        SCOPED_TRACE(via.name);
        Connection cn;
        cn.setStoreTables({});   // a store of the test's own table
        if (*via.driver) {
            qputenv("DORVAMEX_SQLSERVERODBCDRIVER", via.driver);
            cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =TRANS;UId=sa;Pwd=x;").arg(store.folder()));
            qunsetenv("DORVAMEX_SQLSERVERODBCDRIVER");
        } else {
            cn.Open(store.connectionString());
        }
        cn.Execute(QStringLiteral("DELETE FROM T"));
        EXPECT_FALSE(cn.InTransaction());
        cn.Execute(QStringLiteral("BEGIN TRANSACTION"));
        EXPECT_TRUE(cn.InTransaction());
        cn.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'pendiente de COMMIT')"));
        cn.Execute(QStringLiteral("INSERT INTO T VALUES (2, 'ROLLBACK TRANSACTION')\r\n"
                                  "UPDATE T SET TEXTO = 'BEGIN TRAN; COMMIT' WHERE ID = 1 -- COMMIT"));
        EXPECT_TRUE(cn.InTransaction());
        cn.Execute(QStringLiteral("/* fin */ ROLLBACK TRANSACTION"));
        EXPECT_FALSE(cn.InTransaction());
        Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM T"), &cn);
        EXPECT_EQ(rs.Fields(0).Value.toInt(), 0);
    }
}

namespace {
// A store of one table, a connection on it and a scripted prompter in use.
class AdoHeldMessages : public ::testing::Test {
protected:
    AdoHeldMessages()
    {
        store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY);"));
        cn.setStoreTables({});
        cn.Open(store.connectionString());
    }
    TestStore store{QStringLiteral("AVISOS"), TestStore::Empty};
    Connection cn;
    plat::ScriptedPrompter prompts;
    plat::ScopedPrompter usar{&prompts};
};
namespace mb = plat::mb;
} // namespace

TEST_F(AdoHeldMessages, AMessageAskedForWhileATransactionIsOpenIsShownAfterItEnds)
{
    Transaccion t(cn);
    // Held, and answered the way that leaves: no retry, no "yes" nobody gave.
    EXPECT_EQ(plat::MsgBox(QStringLiteral("fallo"), mb::AbortRetryIgnore + mb::Critical, QStringLiteral("uno")), mb::IdAbort);
    EXPECT_EQ(plat::MsgBox(QStringLiteral("¿sigue?"), mb::YesNo + mb::Question, QStringLiteral("dos")), mb::IdNo);
    plat::ShowHeldMessages();
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(plat::HeldMessages(), 2);

    // The rollback that ends the transaction shows them, in order, with only their OK,
    // before any later message.
    prompts.answerMsgBoxes(mb::IdOK, 3);
    t.Deshacer();
    EXPECT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(plat::HeldMessages(), 0);
    plat::MsgBox(QStringLiteral("después"), mb::OKOnly, QStringLiteral("tres"));
    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("uno"));
    EXPECT_EQ(prompts.shown[0].buttons, mb::OKOnly + mb::Critical);
    EXPECT_EQ(prompts.shown[1].title, QStringLiteral("dos"));
    EXPECT_EQ(prompts.shown[1].buttons, mb::OKOnly + mb::Question);
    EXPECT_EQ(prompts.shown[2].title, QStringLiteral("tres"));
    EXPECT_EQ(plat::HeldMessages(), 0);
}

TEST_F(AdoHeldMessages, AMessageHeldUnderATransactionIsShownWhenTheConnectionClosesOnIt)
{
    Transaccion t(cn);
    cn.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    plat::MsgBox(QStringLiteral("fallo"), mb::AbortRetryIgnore + mb::Critical, QStringLiteral("uno"));
    // Closing rolls the transaction back: the program may end right after, with no
    // statement or message of its own to bring the held one up.
    prompts.answerMsgBox(mb::IdOK);
    cn.Close();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("uno"));
    EXPECT_EQ(plat::HeldMessages(), 0);
    cn.Open(store.connectionString());
    Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM T"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 0);
}

TEST(AdoConnectionText, AValueWithASemicolonOrABraceReadsBackWhole)
{
    const char* passwords[] = {"ab;cd", "{abc", "a}b;c", "{x}}y", ";", "llano", " con blancos "};
    for (const char* p : passwords) {
        const QString password = QString::fromUtf8(p);
        SCOPED_TRACE(p);
        const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =Ventas;UId=ana;Pwd=")
            + ConnectionTextValue(password) + QStringLiteral(";");
        const auto v = ConnectionValues::parse(text);
        EXPECT_EQ(v.password, password);
        EXPECT_EQ(v.server, QStringLiteral("srv"));
        EXPECT_EQ(v.database, QStringLiteral("Ventas"));
    }
    // braces that hide a later key keep it out; the first value of a key still holds
    const auto w = ConnectionValues::parse(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =Ventas;UId=ana;Pwd={x;Server=otro};Server=otro2;"));
    EXPECT_EQ(w.password, QStringLiteral("x;Server=otro"));
    EXPECT_EQ(w.server, QStringLiteral("srv"));

    // the embedded store opens with such a password on the first connect and again
    TestStore store{QStringLiteral("CLAVE"), TestStore::Schema};
    Connection cn;
    cn.setStoreTables(TestStore::schemaTables());
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =CLAVE;UId=sa;Pwd=%2;")
                .arg(store.server(), ConnectionTextValue(QStringLiteral("ab;Database=OTRA"))));
    EXPECT_EQ(cn.databaseFile(), store.file());
}

// A "file:" server is the embedded store whatever the provider says and whatever its
// folder holds; any other server holding a "#" is Oracle.
TEST(AdoConnectionText, AFileServerIsAlwaysTheEmbeddedStore)
{
    const struct {
        const char* server;
        bool embedded, oracle;
    } servers[] = {{"file:/datos/a#b", true, false}, {"FILE:/datos", true, false}, {"#ORA1", false, true},
                   {" #ORA1", false, true},         {"OR#A1", false, true},      {"srv\\INST", false, false}};
    for (const auto& s : servers) {
        SCOPED_TRACE(s.server);
        EXPECT_EQ(EmbeddedServer(QString::fromUtf8(s.server)), s.embedded);
        EXPECT_EQ(OracleServer(QString::fromUtf8(s.server)), s.oracle);
    }
    TestStore store{QStringLiteral("ORA"), TestStore::Schema};
    Connection cn;
    cn.setStoreTables(TestStore::schemaTables());
    cn.Open(QStringLiteral("Provider=OraOLEDB.Oracle.1;Server=%1;Database =ORA;UId=sa;Pwd=;").arg(store.server()));
    EXPECT_EQ(cn.backend(), Backend::Sqlite);
    EXPECT_EQ(cn.databaseFile(), store.file());
}

// A data call never puts up a box: what was held under the transaction it ended is shown
// once it has returned with its errors recorded, not from inside it.
TEST_F(AdoHeldMessages, NoDataCallShowsAHeldMessage)
{
    Transaccion t(cn);
    plat::MsgBox(QStringLiteral("fallo"), mb::OKOnly + mb::Critical, QStringLiteral("uno"));
    int erroresAlMostrar = -1;
    prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) { erroresAlMostrar = cn.Errors().Count(); };
    prompts.answerMsgBox(mb::IdOK);
    // The batch ends the transaction, then fails.
    EXPECT_THROW(cn.Execute(QStringLiteral("ROLLBACK TRANSACTION\r\nINSERT INTO T VALUES (1)\r\nINSERT INTO T VALUES (1)")),
                 AppError);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(cn.Errors().Count(), 1);
    plat::ShowHeldMessages();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(erroresAlMostrar, 1);
    prompts.onShow = nullptr;
}

} // namespace
