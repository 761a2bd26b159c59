/*
 * Builds SQLite stores in temporary folders by running SQL text read from the project's source
 * tree, each batch on a fresh short-lived connection. It can put a foreign database in a store's
 * place, add sibling stores, and snapshot a file together with its folder listing. Failures throw
 * std::runtime_error. The schema's table list is computed once and cached.
 */
#include "tests/support/TestStore.h"
#include "tests/support/OtraEstacion.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace testing_support {

namespace {
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

void execOn(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file. On failure a handle may still exist, so it is closed
    // before throwing.
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    char* msg = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error. The message it
    // allocates is copied before sqlite3_free releases it.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    std::string error = msg ? msg : "";
    sqlite3_free(msg);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("sqlite: " + error);
}
// A store with no tables is still a database file: a zero-length file is not one.
QString emptyStore() { return QStringLiteral("CREATE TABLE dorv_vacia (x); DROP TABLE dorv_vacia;"); }
} // namespace

TestStore::TestStore(const QString& name, Contents contents) : dir_(std::make_unique<QTemporaryDir>()), name_(name)
{
    if (!dir_->isValid())
        throw std::runtime_error("no temporary folder");
    // Empty gets a create-and-drop so the file is a real database. Schema and SchemaAndDemo both
    // run the schema, and SchemaAndDemo then runs the demo text as a second batch.
    execOn(file(), contents == Empty ? emptyStore() : schemaSql());
    if (contents == SchemaAndDemo)
        execOn(file(), demoSql());
}

TestStore::~TestStore() = default;

QString TestStore::folder() const { return dir_->path(); }
QString TestStore::file() const { return dir_->filePath(name_ + QStringLiteral(".sqlite")); }
// This carries only the folder; the store inside it is chosen by its name.
QString TestStore::server() const { return QStringLiteral("file:") + folder(); }

QString TestStore::connectionString(const QString& user, const QString& password) const
{
    // Multi-argument arg fills %1 to %4 in one pass, so a % inside a user or password is not
    // substituted again. User "sa" with no password gives "Pwd=;".
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=%4;")
        .arg(server(), name_, user, password);
}

void TestStore::exec(const QString& sqliteText) const { execOn(file(), sqliteText); }

// a batch cut short leaves its transaction open: it goes with the station
int TestStore::execSinEsperar(const QString& sqliteText) const { return OtraEstacion(file()).Ejecutar(sqliteText); }

void TestStore::makeForeign() const
{
    // Removal fails when the file is absent, which throws. Otherwise a new file is created holding
    // only the table `other`.
    if (!QFile::remove(file()))
        throw std::runtime_error("cannot replace " + file().toStdString());
    execOn(file(), QStringLiteral("CREATE TABLE other(x); INSERT INTO other VALUES (1);"));
}

FileState FileState::of(const QString& file)
{
    FileState s;
    QFile f(file);
    // A missing or unreadable file reads as empty bytes. The sorted listing, which includes hidden
    // names, still tells a missing file from an empty one.
    if (f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    s.folder = QFileInfo(file).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    return s;
}

void TestStore::createSibling(const QString& name, bool withSchema) const
{
    const QString path = dir_->filePath(name + QStringLiteral(".sqlite"));
    // Without the schema, the sibling is still a valid database with no tables.
    execOn(path, withSchema ? schemaSql() : emptyStore());
}

QString TestStore::sourceDir()
{
    // An empty variable counts as unset, which falls back to the path compiled in.
    const QByteArray env = qgetenv("DORVAMEX_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(DORVAMEX_SOURCE_DIR);
}

QString TestStore::schemaSql() { return readText(sourceDir() + QStringLiteral("/store/schema.sql")); }
QStringList TestStore::schemaTables()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const QStringList tables = [] {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        QStringList names;
        // The schema runs in an in-memory database, so no file is touched. The chain stops at the
        // first failing step, and finalize and close accept null handles.
        if (sqlite3_open(":memory:", &db) == SQLITE_OK
            && sqlite3_exec(db, schemaSql().toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        // An empty list covers both a failure to open, run or prepare and a schema that creates no
        // table.
        if (names.isEmpty())
            throw std::runtime_error("store/schema.sql creates no table");
        return names;
    }();
    return tables;
}

QString TestStore::demoSql() { return readText(sourceDir() + QStringLiteral("/store/demo.sql")); }

} // namespace testing_support
