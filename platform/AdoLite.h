#pragma once
// The embedded store's back end: its own SQLite connection, opened on an existing
// file only, with the program's collation and functions registered on it, a
// write-ahead log and synchronous FULL.
#include "platform/AdoResult.h"
#include "platform/AdoTypes.h"
#include "platform/SqliteHandle.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ado::detail {

// What SQLite's result codes mean in SQL Server's numbers, in one place. `extended`
// is the extended code when known (0 when only the primary one is). I/O failures
// and a file that can no longer be opened are a lost connection (08S01).
ErrorInfo LiteError(int rc, int extended, const QString& message);

// An error that means the link to the database is gone, on either back end.
bool IsLostConnection(const ErrorInfo& e);

class RowStream;

class LiteStore {
public:
    ~LiteStore() { close(); }

    // Opens <file> as it is: a missing file, a missing folder, a folder in its
    // place, a file that is not a database or is damaged, a database lacking any of
    // the tables `ours` (any database when empty, none when not given; an entry
    // "TABLE.COLUMN" asks for that column too), as SQLite sees them once the log or
    // journal beside the file is applied, and a read-only store each fail with one
    // error naming the path and the cause. Such a file and what lies beside it are
    // left as they were: nothing is written to them or created beside them.
    bool open(const QString& file, int timeoutSeconds, const std::optional<QStringList>& ours, ErrorInfo& error);
    void close();
    bool isOpen() const { return bool(db_); }
    sqlite3* handle() const { return db_.get(); }

    // Runs the statement(s) of `sql`; the rows of the last one that has columns.
    bool run(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error);
    // Prepares `sql` for reading row by row: `head` gets its columns, `rows` the
    // prepared statement. `rows` stays empty (nothing run) when `sql` is not one
    // read-only statement with columns: the caller then runs it with run().
    bool stream(const QString& sql, Result& head, std::unique_ptr<RowStream>& rows, ErrorInfo& error);
    bool inTransaction() const;
    void setBusyTimeout(int seconds);

private:
    friend class RowStream;
    ErrorInfo lastError(int rc) const;
    static QVariant value(sqlite3_stmt* st, int c, const TypeInfo& t);
    static QVariantList row(sqlite3_stmt* st, const std::vector<TypeInfo>& types);
    // The next statement of the text from `tail` (null for blanks and comments).
    bool prepareNext(const char*& tail, const char* end, plat::sqlite::Statement& st, ErrorInfo& error) const;
    static void describe(sqlite3_stmt* st, const WrittenColumns& written, std::vector<Field>& cols,
                         std::vector<TypeInfo>& types);
    QString reindexOnce();

    plat::sqlite::Handle db_;
    // Shared with the row streams of this handle: false once it is closed.
    std::shared_ptr<bool> alive_;
};

// The rows of one prepared read, stepped as they are asked for. The statement is
// finalized at its last row, on finish(), or when the stream goes.
class RowStream {
public:
    RowStream(plat::sqlite::Statement st, std::vector<TypeInfo> types, std::shared_ptr<bool> alive);
    // The next row into `row`: false at the end, or on an error (then error.Number != 0).
    bool next(QVariantList& row, ErrorInfo& error);
    // Passes over up to n rows without reading them; false at the end or on an error.
    bool skip(long n, ErrorInfo& error);
    void finish() { st_.reset(); }

private:
    // One step: true on a row, false at the end or on an error (the read then ends).
    bool step(ErrorInfo& error);

    plat::sqlite::Statement st_;
    std::vector<TypeInfo> types_;
    std::shared_ptr<bool> alive_;
};

// Columns without a declared type (expressions) take their kind from the values:
// the first value that is not text decides; text columns are as wide as the widest.
class ColumnKinds {
public:
    explicit ColumnKinds(const std::vector<Field>& cols);
    bool needed() const;
    void see(const QVariantList& row);
    void apply(std::vector<Field>& cols) const;

private:
    std::vector<bool> open_;
    std::vector<int> type_;
    std::vector<long> size_;
};

} // namespace ado::detail
