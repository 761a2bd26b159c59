// The connection object's edges: stores that cannot be opened, what they are judged by, and
// how they are waited for.
#include "platform/Ado.h"
#include "tests/support/AdoFixture.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/DiscoQueFalla.h"
#include "tests/support/OtraEstacion.h"
#include "tests/support/SoloLectura.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sqlite3.h>

using namespace ado;
using testing_support::DiscoQueFalla;
using testing_support::EsperaObservada;
using testing_support::FileState;
using testing_support::OtraEstacion;
using testing_support::TestStore;

namespace {

struct OpenCase {
    const char* name;
    std::function<void(const TestStore&)> spoil;   // what is done to the store before opening
    const char* cause;
};

void writeBytes(const QString& file, const QByteArray& bytes, qint64 at = 0, bool truncate = false)
{
    QFile f(file);
    ASSERT_TRUE(f.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
    f.seek(at);
    f.write(bytes);
}

TEST(AdoStoreOpen, EachStoreThatCannotBeOpenedSaysWhereAndWhyOnce)
{
    const OpenCase cases[] = {
        {"random bytes", [](const TestStore& s) { writeBytes(s.file(), QByteArray(8192, '\x5a'), 0, true); },
         "no es una base de datos"},
        {"damaged header",
         [](const TestStore& s) { writeBytes(s.file(), QByteArray("\x00\x03", 2), 16); },
         "encabezado del archivo está dañado"},
        {"damaged after the program opened and marked it",
         [](const TestStore& s) {
             {
                 Connection cn;
                 cn.setStoreTables(TestStore::schemaTables());
                 cn.Open(s.connectionString());
             }
             writeBytes(s.file(), QByteArray(8, '\xff'), 100);   // the schema's first page, past the file header
         },
         "dañado"},
        {"cut in half",
         [](const TestStore& s) {
             QFile f(s.file());
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         "dañado"},
        {"zero length", [](const TestStore& s) { writeBytes(s.file(), {}, 0, true); }, "vacío"},
        {"missing file", [](const TestStore& s) { ASSERT_TRUE(QFile::remove(s.file())); }, "el archivo no existe"},
        {"folder in place", [](const TestStore& s) {
             ASSERT_TRUE(QFile::remove(s.file()));
             ASSERT_TRUE(QDir().mkpath(s.file()));
         },
         "en su lugar hay una carpeta"},
        {"read-only file", [](const TestStore& s) { QFile::setPermissions(s.file(), QFile::ReadOwner | QFile::ReadUser); },
         "solo lectura"},
        {"read-only folder",
         [](const TestStore& s) {
             QFile::setPermissions(s.folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
         },
         "solo lectura"},
        {"another program's database", [](const TestStore& s) { s.makeForeign(); },
         "no es una base de datos de este sistema"},
        {"another program's database with a log",
         [](const TestStore& s) {
             ASSERT_TRUE(QFile::remove(s.file()));
             s.exec(QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE other(x);"));
         },
         "no es una base de datos de este sistema"},
        {"a database without tables",
         [](const TestStore& s) {
             ASSERT_TRUE(QFile::remove(s.file()));
             s.exec(QStringLiteral("CREATE TABLE x(y); DROP TABLE x;"));
         },
         "vacía"},
        // names other programs of the suite use too
        {"only TA_MENU",
         [](const TestStore& s) {
             ASSERT_TRUE(QFile::remove(s.file()));
             s.exec(QStringLiteral("CREATE TABLE TA_MENU (Clave VARCHAR(10), Proceso VARCHAR(50), Nombre VARCHAR(50));"));
         },
         "no es una base de datos de este sistema (le faltan "},
        {"only AUX_ERR",
         [](const TestStore& s) {
             ASSERT_TRUE(QFile::remove(s.file()));
             s.exec(QStringLiteral("CREATE TABLE AUX_ERR (x);"));
         },
         "no es una base de datos de este sistema (le faltan "},
        {"another program's database carrying the program's mark",
         [](const TestStore& s) {
             s.makeForeign();
             s.exec(QStringLiteral("PRAGMA user_version = 1146246705;"));
         },
         "no es una base de datos de este sistema"},
        {"the program's store, marked, that lost two tables",
         [](const TestStore& s) {
             {
                 Connection cn;
                 cn.setStoreTables(TestStore::schemaTables());
                 cn.Open(s.connectionString());
             }
             s.exec(QStringLiteral("DROP TABLE V_MV_BONOS_DETALLE; DROP TABLE V_MV_BONOS; PRAGMA wal_checkpoint(TRUNCATE);"));
         },
         "le faltan 2 de sus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestStore store{QStringLiteral("DAÑADA"), TestStore::Schema};
        c.spoil(store);
        const FileState before = FileState::of(store.file());
        Connection cn;
        cn.setStoreTables(TestStore::schemaTables());
        try {
            cn.Open(store.connectionString());
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description().contains(QDir::toNativeSeparators(store.file()))) << qPrintable(e.Description());
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.cause))) << qPrintable(e.Description());
            EXPECT_EQ(e.Number(), plat::err::ProviderFailure);
        }
        EXPECT_EQ(cn.Errors().Count(), 1);
        EXPECT_EQ(cn.State(), adStateClosed);
        EXPECT_EQ(cn.link(), Connection::Link::NeverOpened);
        // left as it was: not a byte written, no log or journal beside it
        EXPECT_TRUE(FileState::of(store.file()) == before) << qPrintable(FileState::of(store.file()).folder.join(' '));
        QFile::setPermissions(store.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(store.file(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // a typo in the folder names the folder, and creates nothing
    TestStore store{QStringLiteral("BIEN"), TestStore::Schema};
    Connection cn;
    cn.setStoreTables(TestStore::schemaTables());
    const QString otra = store.folder() + QStringLiteral("/no-esta");
    try {
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=file:%1;Database =BIEN;UId=sa;Pwd=;").arg(otra));
        ADD_FAILURE() << "opened";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("la carpeta"))) << qPrintable(e.Description());
        EXPECT_TRUE(e.Description().contains(otra + QStringLiteral("/BIEN.sqlite"))) << qPrintable(e.Description());
    }
    EXPECT_FALSE(QFileInfo::exists(otra));
}

// SQLite writes beside the file too: a log, its index or a journal lying there that may
// not be written (another user's) leaves the store unwritable. It is refused at the open
// with the message of a read-only file, and nothing is written.
TEST(AdoStoreOpen, AStoreWhoseLogIndexOrJournalCannotBeWrittenIsRefusedAsReadOnly)
{
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        SCOPED_TRACE(qPrintable(suffix));
        TestStore store{QStringLiteral("VECINOS"), TestStore::Schema};
        // A station using a store the program has opened before keeps its log, with a change
        // in it, and the log's index beside it; an empty journal is what a commit in the old
        // journal mode may leave beside a store made with the sqlite3 tool.
        std::optional<OtraEstacion> otra;
        if (suffix == QLatin1String("-journal")) {
            ASSERT_TRUE(QFile(store.file() + suffix).open(QIODevice::WriteOnly));
        } else {
            {
                Connection programa;
                programa.setStoreTables(TestStore::schemaTables());
                programa.Open(store.connectionString());
            }
            otra.emplace(store.file());
            ASSERT_EQ(otra->Ejecutar(QStringLiteral("CREATE TABLE relleno(x)")), SQLITE_OK);
        }
        ASSERT_TRUE(QFileInfo::exists(store.file() + suffix));
        const testing_support::SoloLectura bloqueo(store.file() + suffix);
        if (!bloqueo.hecho()) {
            std::cerr << "(skipped: this file system cannot make " << qPrintable(suffix) << " refuse writes to root)\n";
            continue;
        }
        const FileState before = FileState::of(store.file());
        Connection cn;
        cn.setStoreTables(TestStore::schemaTables());
        try {
            cn.Open(store.connectionString());
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Description(), QStringLiteral("No se puede abrir la base de datos \"%1\": es de solo lectura.")
                                           .arg(QDir::toNativeSeparators(store.file())));
        }
        EXPECT_EQ(cn.Errors().Count(), 1);
        EXPECT_EQ(cn.State(), adStateClosed);
        EXPECT_TRUE(FileState::of(store.file()) == before);
    }
}

// A store another station holds is waited for once, as a statement waits, over the whole
// open: a station in the middle of a commit on a store without a log keeps even readers
// out, one reading or writing keeps out the switch to the log the program runs with, and
// one holding the write lock keeps out the rebuild of the indexes with the program's
// collation that a store the program never opened gets before anything runs on it. Let
// go within the wait, the store opens with its log, rebuilt and marked; kept past it, the
// open says so in Spanish, naming the file, and writes nothing: no run goes on without the
// log or with indexes that disagree with the collation.
TEST(AdoStoreOpen, AStoreAnotherStationKeepsIsWaitedForOnceAsAStatementWaits)
{
    // One wait of the time-out, as this machine's store pauses through it (pauses not slept).
    int pausasDeUna = 0;
    {
        TestStore referencia{QStringLiteral("REFERENCIA"), TestStore::Schema};
        Connection una;
        una.setStoreTables(TestStore::schemaTables());
        una.setCommandTimeout(1);
        una.Open(referencia.connectionString());
        OtraEstacion otra(referencia.file());
        ASSERT_EQ(otra.Tomar(), SQLITE_OK);
        EsperaObservada espera({}, EsperaObservada::Pausa::Omitida);
        EXPECT_ANY_THROW(una.Execute(QStringLiteral("DELETE FROM AUX_ERR")));
        pausasDeUna = espera.pausas();
    }
    ASSERT_GT(pausasDeUna, 0);
    enum class Tiene { Lectura, Escritura, Exclusiva };
    const struct {
        const char* name;
        const char* journal;
        Tiene tiene;
        bool abiertaAntes;   // opened and marked by the program once, then put back without a log
    } cases[] = {
        {"mid-commit, no log", "DELETE", Tiene::Exclusiva, false},
        {"write lock, no log", "DELETE", Tiene::Escritura, false},
        {"write lock, log", "WAL", Tiene::Escritura, false},
        {"a read, no log", "DELETE", Tiene::Lectura, false},
        {"a read, no log, opened before", "DELETE", Tiene::Lectura, true},
        {"write lock, no log, opened before", "DELETE", Tiene::Escritura, true},
    };
    for (const auto& c : cases) {
        for (const bool letsGo : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (letsGo ? ", lets go" : ", kept"));
            TestStore store{QStringLiteral("OCUPADA"), TestStore::Schema};
            if (c.abiertaAntes) {
                Connection programa;
                programa.setStoreTables(TestStore::schemaTables());
                programa.Open(store.connectionString());
            }
            store.exec(QStringLiteral("PRAGMA journal_mode = %1;").arg(QLatin1String(c.journal)));
            OtraEstacion otra(store.file());
            ASSERT_EQ(c.tiene == Tiene::Lectura ? otra.Ejecutar(QStringLiteral("BEGIN; SELECT COUNT(*) FROM TA_USUARIOS;"))
                                                : otra.Tomar(c.tiene == Tiene::Exclusiva),
                      SQLITE_OK);
            const FileState before = FileState::of(store.file());
            EsperaObservada espera(
                [&] {
                    if (letsGo)
                        otra.Soltar();
                },
                EsperaObservada::Pausa::Omitida);
            Connection cn;
            cn.setStoreTables(TestStore::schemaTables());
            cn.setCommandTimeout(1);
            if (letsGo) {
                ASSERT_NO_THROW(cn.Open(store.connectionString()));
                EXPECT_GT(espera.pausas(), 0);
                Recordset rs;
                rs.Open(QStringLiteral("PRAGMA user_version"), &cn);
                EXPECT_EQ(rs.Fields(0).Value.toLongLong(), 1146246705);
                Recordset modo;
                modo.Open(QStringLiteral("PRAGMA journal_mode"), &cn);
                EXPECT_EQ(modo.Fields(0).Value.toString(), QStringLiteral("wal"));
                continue;
            }
            try {
                cn.Open(store.connectionString());
                ADD_FAILURE() << "opened";
            } catch (const AppError& e) {
                EXPECT_EQ(e.Description(), QStringLiteral("No se puede abrir la base de datos \"%1\": otra estación la está "
                                                          "usando; vuelva a intentarlo en unos momentos.")
                                               .arg(QDir::toNativeSeparators(store.file())));
            }
            EXPECT_EQ(espera.pausas(), pausasDeUna);
            EXPECT_EQ(cn.State(), adStateClosed);
            EXPECT_TRUE(FileState::of(store.file()) == before);
        }
    }
}

// A store that cannot be switched to its log for a cause of its own (here a disk that
// refuses writes) is not used without it: the open says why in Spanish and leaves the
// file as it was, also when the program marked it before.
TEST(AdoStoreOpen, AStoreThatCannotTakeItsLogIsRefusedWithTheCause)
{
    TestStore store{QStringLiteral("SINREGISTRO"), TestStore::Schema};
    {
        Connection programa;
        programa.setStoreTables(TestStore::schemaTables());
        programa.Open(store.connectionString());
    }
    store.exec(QStringLiteral("PRAGMA journal_mode = DELETE;"));
    const FileState before = FileState::of(store.file());
    Connection cn;
    cn.setStoreTables(TestStore::schemaTables());
    QString descripcion;
    {
        const DiscoQueFalla disco;
        try {
            cn.Open(store.connectionString());
        } catch (const AppError& e) {
            descripcion = e.Description();
        }
    }
    EXPECT_EQ(descripcion, QStringLiteral("No se puede abrir la base de datos \"%1\": el disco no pudo leerse o "
                                          "escribirse.")
                               .arg(QDir::toNativeSeparators(store.file())));
    EXPECT_EQ(cn.State(), adStateClosed);
    EXPECT_TRUE(FileState::of(store.file()) == before);
}

// A connection told no tables knows no file to be ours: it opens not even the
// program's store, and leaves it as it was.
TEST(AdoStoreOpen, AConnectionToldNoTablesOpensNoStore)
{
    TestStore store{QStringLiteral("PROGRAMA"), TestStore::Schema};
    // once as a store the program has opened (and marked), once as one it has not
    for (const bool marcada : {false, true}) {
        SCOPED_TRACE(marcada ? "marked" : "unmarked");
        if (marcada) {
            Connection programa;
            programa.setStoreTables(TestStore::schemaTables());
            programa.Open(store.connectionString());
        }
        const FileState before = FileState::of(store.file());
        Connection cn;
        try {
            cn.Open(store.connectionString());
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description().contains(QStringLiteral("no se sabe si es una base de datos de este sistema")))
                << qPrintable(e.Description());
        }
        EXPECT_EQ(cn.link(), Connection::Link::NeverOpened);
        EXPECT_TRUE(FileState::of(store.file()) == before);
    }
    Connection cn;
    // an empty list takes any database file
    cn.setStoreTables({});
    EXPECT_NO_THROW(cn.Open(store.connectionString()));
}

// A store is ours when it holds every one of the tables the connection is told, in any
// letter case, whatever else it holds, as the stations using it see it: tables still
// only in the log of a station that has the store open count too.
TEST(AdoStoreOpen, AStoreIsOursByAllOfItsTables)
{
    TestStore store{QStringLiteral("PARCIAL"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE ta_configuracion (CLAVE VARCHAR(50)); CREATE TABLE other(x);"));
    for (const bool todas : {false, true}) {
        SCOPED_TRACE(todas ? "all held" : "one lacking");
        const FileState before = FileState::of(store.file());
        Connection cn;
        cn.setStoreTables(todas ? QStringList{QStringLiteral("TA_CONFIGURACION")}
                                : QStringList{QStringLiteral("TA_CONFIGURACION"), QStringLiteral("V_MV_BONOS")});
        if (todas) {
            EXPECT_NO_THROW(cn.Open(store.connectionString()));
        } else {
            EXPECT_THROW(cn.Open(store.connectionString()), AppError);
            EXPECT_TRUE(FileState::of(store.file()) == before);
        }
    }
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "ours" : "foreign");
        TestStore held{QStringLiteral("ABIERTA"), TestStore::Empty};
        sqlite3* station = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(held.file()).constData(), &station), SQLITE_OK);
        const QByteArray sql = QByteArray("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE ")
            + (ours ? "V_MV_BONOS" : "other") + " (x);";
        ASSERT_EQ(sqlite3_exec(station, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const FileState before = FileState::of(held.file());
        ASSERT_TRUE(before.folder.contains(QStringLiteral("ABIERTA.sqlite-wal")));
        Connection cn;
        cn.setStoreTables({QStringLiteral("V_MV_BONOS")});
        if (ours) {
            EXPECT_NO_THROW(cn.Open(held.connectionString()));
        } else {
            EXPECT_THROW(cn.Open(held.connectionString()), AppError);
            EXPECT_TRUE(FileState::of(held.file()) == before);
        }
        sqlite3_close(station);
    }
    // A file left by a program that stopped in the middle of a change (its journal still
    // beside it): ours is opened and the change undone, another program's left as it is.
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "ours, cut short" : "foreign, cut short");
        TestStore origin{QStringLiteral("ORIGEN"), TestStore::Empty};
        origin.exec(QStringLiteral("CREATE TABLE %1 (x); INSERT INTO %1 VALUES (1);")
                        .arg(ours ? QStringLiteral("V_MV_CPTE") : QStringLiteral("other")));
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(origin.file()).constData(), &writer), SQLITE_OK);
        const QByteArray change = QByteArray("PRAGMA cache_size=1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                             "SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO ")
            + (ours ? "V_MV_CPTE" : "other") + " SELECT randomblob(400) FROM n;";
        ASSERT_EQ(sqlite3_exec(writer, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // the files as a stop at this moment leaves them
        const QString cut = origin.folder() + QStringLiteral("/CORTADA.sqlite");
        ASSERT_TRUE(QFile::copy(origin.file(), cut));
        ASSERT_TRUE(QFile::copy(origin.file() + QStringLiteral("-journal"), cut + QStringLiteral("-journal")));
        sqlite3_close(writer);
        const FileState before = FileState::of(cut);
        Connection cn;
        cn.setStoreTables({QStringLiteral("V_MV_CPTE")});
        const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =CORTADA;UId=sa;Pwd=;").arg(origin.server());
        if (ours) {
            ASSERT_NO_THROW(cn.Open(text));
            EXPECT_EQ(cn.Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE"))->Fields(0).Value.toInt(), 1);
        } else {
            EXPECT_THROW(cn.Open(text), AppError);
            EXPECT_TRUE(FileState::of(cut) == before);
        }
    }
}

// Another station's own connection to a file, closed when it goes.
using Station = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Station openStation(const QString& file, const QString& sql)
{
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    Station station(raw, &sqlite3_close);
    char* message = nullptr;
    if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << message;
    sqlite3_free(message);
    return station;
}

// The program's tables (SQLite's own sqlite_sequence left aside).
QStringList programTables()
{
    QStringList tables = TestStore::schemaTables();
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
    return tables;
}

// A statement on each of the program's tables: %1 its name, %2 a name of the same length
// the program does not know.
QString onEveryTable(const QString& statement)
{
    QString sql;
    for (const QString& t : programTables())
        sql += QString(statement).replace(QLatin1String("%2"), t.left(t.size() - 1) + QLatin1Char('9')).replace(QLatin1String("%1"), t);
    return sql;
}

// Every name in a folder with the bytes it holds; the stations' shared index (-shm) by its
// name only, since any reader may mark its place there.
QMap<QString, QByteArray> folderBytes(const QString& folder)
{
    QMap<QString, QByteArray> state;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile f(QDir(folder).filePath(name));
        state[name] = name.endsWith(QLatin1String("-shm")) || !f.open(QIODevice::ReadOnly) ? QByteArray() : f.readAll();
    }
    return state;
}

// A copy of a file as a stop at this moment leaves it, with what lies beside it.
void copyWith(const QString& from, const QString& to, const QStringList& suffixes)
{
    for (const QString& suffix : QStringList{QString()} + suffixes)
        ASSERT_TRUE(QFile::copy(from + suffix, to + suffix)) << qPrintable(from + suffix);
}

// The tables a file shows to a reader that ignores whatever lies beside it.
QStringList tablesOnDisk(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2((QUrl::fromLocalFile(file).toEncoded() + "?immutable=1").constData(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* st = nullptr;
    QStringList names;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

// A store is judged by the tables SQLite sees once it has applied the log or the journal
// that lies beside the file, as the program's own open then does; a refused file and what
// lies beside it stay as they were, and the private copy read for it goes too.
TEST(AdoStoreOpen, AStoreIsJudgedByTheTablesSqliteSeesOnceWhatLiesBesideItIsApplied)
{
    const QString wal = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    // Tables of another program with the same names but one letter, long enough for the
    // schema to run past its first page, which a writer keeps in memory to its end.
    const QString foreign = onEveryTable(QStringLiteral("CREATE TABLE %2 (x VARCHAR(9) DEFAULT '") + QString(400, QLatin1Char('x'))
                                         + QStringLiteral("');"));
    // A change cut short after its pages reached the file: its journal still beside it.
    const QString rollback = QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE relleno(x);");
    const QString spill = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                         "INSERT INTO relleno SELECT randomblob(400) FROM n;");
    const struct {
        const char* name;
        TestStore::Contents contents;   // of the store before the change
        QString change;                 // made by a station on it, kept open while the files are taken
        QString settings;               // of that station
        QStringList beside;             // what is taken with the file
        bool sameFolder;                // the station still has the store open where it is opened
        bool ours;
        bool logHeader = false;         // the file's header says it keeps a log (a switch to one cut short)
    } cases[] = {
        {"plain file of the program", TestStore::Schema, {}, {}, {}, false, true},
        {"plain file of another program", TestStore::Empty, QStringLiteral("CREATE TABLE other(x);"), {}, {}, false, false},
        {"log without its index, the program's tables dropped in it", TestStore::Schema,
         onEveryTable(QStringLiteral("DROP TABLE %1;")) + QStringLiteral("CREATE TABLE other(x);"), wal, {QStringLiteral("-wal")}, false, false},
        {"log without its index, the program's tables only in it", TestStore::Empty, TestStore::schemaSql(), wal,
         {QStringLiteral("-wal")}, false, true},
        {"journal of a change cut short that gave another program's tables the program's names", TestStore::Empty,
         QStringLiteral("PRAGMA cache_size=1; BEGIN;") + onEveryTable(QStringLiteral("ALTER TABLE %2 RENAME TO %1;")) + spill,
         rollback + foreign, {QStringLiteral("-journal")}, false, false},
        {"journal of a change cut short beside a header that says the file keeps a log", TestStore::Empty,
         QStringLiteral("PRAGMA cache_size=1; BEGIN;") + onEveryTable(QStringLiteral("ALTER TABLE %2 RENAME TO %1;")) + spill,
         rollback + foreign, {QStringLiteral("-journal")}, false, false, true},
        {"journal of a change cut short that gave the program's tables other names", TestStore::Schema,
         QStringLiteral("PRAGMA cache_size=1; BEGIN;") + onEveryTable(QStringLiteral("ALTER TABLE %1 RENAME TO %2;")) + spill,
         rollback, {QStringLiteral("-journal")}, false, true},
        {"log and index of a station using the store, the program's tables dropped in the log", TestStore::Schema,
         onEveryTable(QStringLiteral("DROP TABLE %1;")) + QStringLiteral("CREATE TABLE other(x);"), wal, {}, true, false},
        {"log and index of a station using the store, the program's tables only in the log", TestStore::Empty,
         TestStore::schemaSql(), wal, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestStore origin{QStringLiteral("ORIGEN"), c.contents};
        TestStore target{QStringLiteral("X"), TestStore::Empty};
        const testing_support::CarpetaTemporal tmp;
        ASSERT_TRUE(QFile::remove(target.file()));
        Station station = openStation(origin.file(), c.settings + c.change);
        const QString file = c.sameFolder ? origin.file() : target.file();
        if (!c.sameFolder) {
            copyWith(origin.file(), target.file(), c.beside);
            station.reset();
        }
        if (c.logHeader)
            writeBytes(file, QByteArray("\x02\x02", 2), 18);
        if (c.beside.contains(QStringLiteral("-journal"))) {   // the change shows on disk
            const QStringList onDisk = tablesOnDisk(file);
            ASSERT_TRUE(onDisk.contains(QStringLiteral("relleno")));
            ASSERT_EQ(onDisk.contains(QStringLiteral("TA_CONFIGURACION")), !c.ours);
        }
        const QString folder = QFileInfo(file).path();
        const auto before = folderBytes(folder);
        Connection cn;
        cn.setStoreTables(programTables());
        const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=file:%1;Database =%2;UId=sa;Pwd=;")
                                 .arg(folder, QFileInfo(file).completeBaseName());
        QString cause;
        try {
            cn.Open(text);
        } catch (const AppError& e) {
            cause = e.Description();
        }
        EXPECT_EQ(cn.State() == adStateOpen, c.ours) << qPrintable(cause);
        if (c.ours) {
            EXPECT_NO_THROW(cn.Execute(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")));
        } else {
            EXPECT_TRUE(cause.contains(QStringLiteral("de sus %1 tablas").arg(programTables().size())))
                << qPrintable(cause);
            EXPECT_EQ(folderBytes(folder), before);
        }
        EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// The cause names the first tables the file lacks, in the order the connection was told
// them, and how many it lacks.
TEST(AdoStoreOpen, TheCauseNamesTheFirstMissingTablesAndHowMany)
{
    TestStore store{QStringLiteral("FALTAN"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE A (x); CREATE TABLE b (x);"));
    const struct {
        QStringList tablas;
        const char* causa;
    } casos[] = {
        {{"A", "B", "C"}, "le falta 1 de sus 3 tablas: C)."},
        {{"A", "C", "D", "B", "E"}, "le faltan 3 de sus 5 tablas: C, D, E)."},
        {{"C", "D", "E", "F", "A", "G"}, "le faltan 5 de sus 6 tablas: C, D, E y 2 más)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.causa);
        Connection cn;
        cn.setStoreTables(c.tablas);
        try {
            cn.Open(store.connectionString());
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Description(), QStringLiteral("No se puede abrir la base de datos \"%1\": el archivo no es una base "
                                                      "de datos de este sistema (%2")
                                           .arg(QDir::toNativeSeparators(store.file()), QString::fromUtf8(c.causa)));
        }
    }
}

// Names of tables and of the columns a connection asks for compare as SQLite compares
// them: ASCII letters without regard to case, any other character as it stands.
TEST(AdoStoreOpen, TablesAndColumnsAreNamedAsSqliteNamesThem)
{
    TestStore store{QStringLiteral("NOMBRES"), TestStore::Empty};
    store.exec(QString::fromUtf8("CREATE TABLE ta_configuracion (clave, Valor, \u212AILOS); CREATE TABLE V_MV_STOC\u212A (x);"));
    const struct {
        QStringList tablas;
        const char* causa;   // nullptr: opens
    } casos[] = {
        {{"TA_CONFIGURACION", "V_MV_STOCK"}, "le falta 1 de sus 2 tablas: V_MV_STOCK)."},
        {{"TA_CONFIGURACION.CLAVE", "TA_CONFIGURACION.VALOR"}, nullptr},
        {{"TA_CONFIGURACION.CLAVE", "TA_CONFIGURACION.VALOR", "TA_CONFIGURACION.ValorAux", "TA_CONFIGURACION.KILOS"},
         "le faltan 2 de sus 4 columnas: TA_CONFIGURACION.ValorAux, TA_CONFIGURACION.KILOS)."},
        {{"TA_CONFIGURACION", "OTRA.CLAVE"}, "le falta 1 de sus 2 tablas: OTRA)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tablas.join(' ').toStdString());
        const FileState before = FileState::of(store.file());
        Connection cn;
        cn.setStoreTables(c.tablas);
        try {
            cn.Open(store.connectionString());
            EXPECT_EQ(c.causa, nullptr) << "opened";
        } catch (const AppError& e) {
            ASSERT_NE(c.causa, nullptr) << qPrintable(e.Description());
            EXPECT_TRUE(e.Description().endsWith(QString::fromUtf8(c.causa))) << qPrintable(e.Description());
            EXPECT_TRUE(FileState::of(store.file()) == before);
        }
    }
}

// What a store's schema tells the rewriter is read once per schema: a store of the same
// schema reads the same, one of another schema its own, in any order of opening.
TEST(AdoStoreOpen, EachStoreIsReadWithItsOwnSchema)
{
    TestStore fecha{QStringLiteral("FECHA"), TestStore::Empty};
    fecha.exec(QStringLiteral("CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR DATETIME);"));
    TestStore igual{QStringLiteral("IGUAL"), TestStore::Empty};
    igual.exec(QStringLiteral("CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR DATETIME);"));
    TestStore texto{QStringLiteral("TEXTO"), TestStore::Empty};
    texto.exec(QStringLiteral("CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(12));"));
    const struct {
        const TestStore& store;
        const char* tipo;
    } abiertas[] = {{fecha, "DATETIME"}, {igual, "DATETIME"}, {texto, "VARCHAR(12)"}, {fecha, "DATETIME"}};
    for (const auto& a : abiertas) {
        SCOPED_TRACE(qPrintable(a.store.name()));
        Connection cn;
        cn.setStoreTables({});
        ASSERT_NO_THROW(cn.Open(a.store.connectionString()));
        EXPECT_EQ(cn.declaredType(QStringLiteral("ta_configuracion"), QStringLiteral("valor")), QString::fromLatin1(a.tipo));
    }
}

TEST(AdoStoreOpen, TheStoreRunsWithAWriteAheadLogAndFullSync)
{
    TestStore store{QStringLiteral("WAL"), TestStore::Schema};
    Connection cn;
    cn.setStoreTables(TestStore::schemaTables());
    cn.Open(store.connectionString());
    Recordset rs;
    rs.Open(QStringLiteral("PRAGMA synchronous"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 2);
    rs.Close();
    rs.Open(QStringLiteral("PRAGMA journal_mode"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("wal"));
}

} // namespace
