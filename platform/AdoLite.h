#pragma once
// The embedded store's back end: its own SQLite connection, opened on an existing
// file only, with the program's collation and functions registered on it, a
// write-ahead log and synchronous FULL.
#include "platform/AdoResult.h"
#include "platform/AdoTypes.h"
#include "platform/SqliteHandle.h"
#include <QString>
#include <QStringList>

namespace ado::detail {

// What SQLite's result codes mean in SQL Server's numbers, in one place. `extended`
// is the extended code when known (0 when only the primary one is). I/O failures
// and a file that can no longer be opened are a lost connection (08S01).
ErrorInfo LiteError(int rc, int extended, const QString& message);

// An error that means the link to the database is gone, on either back end.
bool IsLostConnection(const ErrorInfo& e);

class LiteStore {
public:
    // Opens <file> as it is: a missing file, a missing folder, a folder in its
    // place, a file that is not a database or is damaged, and a read-only store
    // each fail with one error naming the path and the cause. Nothing is created.
    bool open(const QString& file, int timeoutSeconds, ErrorInfo& error);
    void close();
    bool isOpen() const { return bool(db_); }
    sqlite3* handle() const { return db_.get(); }

    // Runs the statement(s) of `sql`; the rows of the last one that has columns.
    bool run(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error);
    bool inTransaction() const;
    void setBusyTimeout(int seconds);

private:
    ErrorInfo lastError(int rc) const;
    static QVariant value(sqlite3_stmt* st, int c, const TypeInfo& t);
    void reindexOnce();

    plat::sqlite::Handle db_;
};

} // namespace ado::detail
