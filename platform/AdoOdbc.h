#pragma once
// The back end for servers (SQL Server, Oracle) through Qt SQL's ODBC driver.
#include "platform/AdoResult.h"
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QSqlError;

namespace ado::detail {

enum class OdbcFlavor { SqlServer, Oracle, Sqlite };

// The error of an ODBC failure in the program's numbers: SQL Server's constraint,
// truncation and object numbers kept; the connection-failure states (SQLSTATE class
// 08, a time-out of the link) and the drivers' own link errors become the lost
// connection (0x80004005, 08S01); the SQLite driver's codes read as the embedded
// store's; anything else 0x80040E14.
ErrorInfo OdbcError(const QString& sqlState, long native, const QString& text, OdbcFlavor flavor);

// The ODBC driver's connection text for a program connection text's values (every
// value braced); for the SQLite driver the file it opens. On a refusal `error` is
// set.
OdbcFlavor OdbcText(const ConnectionValues& v, bool oracle, QString& text, QString& databaseFile, ErrorInfo& error);

class OdbcLink {
public:
    OdbcLink(QString connectionName, OdbcFlavor flavor);
    ~OdbcLink();
    OdbcLink(const OdbcLink&) = delete;
    OdbcLink& operator=(const OdbcLink&) = delete;

    bool open(const QString& odbcText, ErrorInfo& error);
    void close();
    OdbcFlavor flavor() const { return flavor_; }

    // Declared types of the tables' columns, for a driver that reports none (SQLite's).
    std::function<QString(const QString& table, const QString& column)> declaredType;

    bool run(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error);
    // The driver's own transaction calls (Oracle has no statements of SQL Server's form).
    bool begin(ErrorInfo& error);
    bool commit(ErrorInfo& error);
    bool rollback(ErrorInfo& error);

    QStringList tables(bool views) const;
    QSqlRecord record(const QString& table) const;
    // Connection::KeyOf on the server's catalog: the name's parts without their quotes,
    // and whether each was quoted.
    Connection::KeyKind keyOf(const QStringList& parts, const std::vector<bool>& quoted, const QString& column) const;

private:
    ErrorInfo error(const QSqlError& qe, const QString& state) const;
    bool finish(bool ok, ErrorInfo& error);

    QString name_;
    OdbcFlavor flavor_;
};

} // namespace ado::detail
