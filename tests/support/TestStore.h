#pragma once
// A real SQLite store for a test: made from store/schema.sql in a temporary
// folder, with the test's own rows on top.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

// A file's bytes and the names in its folder: equal before and after an attempt
// means the attempt wrote nothing to it and left nothing beside it.
struct FileState {
    QByteArray bytes;
    QStringList folder;
    bool operator==(const FileState&) const = default;
    static FileState of(const QString& file);
};

class TestStore {
public:
    enum Contents { Empty, Schema, SchemaAndDemo };
    // name: the database name (file <name>.sqlite); contents: nothing, store/schema.sql,
    // or the schema and store/demo.sql.
    explicit TestStore(const QString& name = QStringLiteral("PRUEBA"), Contents contents = Schema);
    ~TestStore();

    QString folder() const;                 // the temporary folder
    QString file() const;                   // the .sqlite file
    QString name() const { return name_; }
    QString server() const;                 // "file:<folder>", the server value selecting this store
    // The connection text the program builds for this store.
    QString connectionString(const QString& user = QStringLiteral("sa"),
                             const QString& password = QString()) const;
    // Runs SQLite text directly on the file (fixture rows); throws std::runtime_error.
    void exec(const QString& sqliteText) const;
    // Runs SQLite text as another station would, on a connection of its own that does
    // not wait for a lock held elsewhere: SQLite's result code (SQLITE_BUSY when held).
    int execSinEsperar(const QString& sqliteText) const;
    // Puts another program's database in the store's place: a valid SQLite file
    // with a table of its own and none of ours.
    void makeForeign() const;
    // A second store (e.g. ZB_ESTADISTICAS) in the same folder.
    void createSibling(const QString& name, bool withSchema = true) const;

    static QString sourceDir();             // the project's source folder
    static QString schemaSql();
    // The tables store/schema.sql creates: the ones that make a store the program's.
    static QStringList schemaTables();
    static QString demoSql();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString name_;
};

} // namespace testing_support
