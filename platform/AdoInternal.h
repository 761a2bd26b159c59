#pragma once
// The connection object's own parts, shared by its files and seen by nothing else:
// a statement's rows as read, the texts of its errors, and the state behind a
// Connection (which back end it drives, its transaction depth, the rewriter's hints).
#include "platform/Ado.h"
#include "platform/AdoLite.h"
#include "platform/AdoOdbc.h"
#include "platform/SqlBridge.h"
#include <QHash>
#include <memory>

namespace ado::detail {

extern const QString kProviderSource;
extern const QString kConnectionSource;
extern const QString kRecordsetSource;

[[noreturn]] void Raise(long number, const QString& description, const QString& source);
[[noreturn]] void RaiseFirst(const ErrorInfo& e);
QString ClosedText();
QString ObjectOpenText();
QString ObjectClosedText();

// SQL Server refuses a text longer than its column; the store would keep it whole.
ErrorInfo Truncation();

} // namespace ado::detail

namespace ado {

struct Connection::Impl {
    Connection* owner = nullptr;
    Link link = Link::NeverOpened;
    bool translate = false;       // statements go through the SQLite bridge
    detail::LiteStore lite;       // the embedded store, when that is what is open
    std::unique_ptr<detail::OdbcLink> odbc;   // a server through ODBC
    plat::bridge::SchemaHints hints;
    plat::bridge::ColumnListMemo columnLists;   // emptied whenever hints change
    QHash<QString, QHash<QString, QString>> declared;   // table -> column -> declared type (lower-case keys)
    int tranCount = 0;
    unsigned long long openSerial = 0;   // which open of the process this link is

    bool open() const { return link == Link::Open; }
    // Runs one statement (with optional bound values) on whichever back end is open.
    bool runOne(const QString& sql, const QVariantList& binds, detail::Result& out, ErrorInfo& error);
    bool transaction(plat::bridge::Statement::Kind kind, detail::Result& out, ErrorInfo& error);
    bool runStatement(const plat::bridge::Statement& s, detail::Result& out, ErrorInfo& error);
    detail::Result runBatch(const QString& text, std::vector<ErrorInfo>& errors,
                            const std::vector<plat::sql::Tok>* read = nullptr);
    // Opens `rs` reading row by row on the embedded store; false (nothing run) when
    // `source` is not one plain read, which is then read at once. Throws its error.
    bool openStream(Recordset& rs, const QString& source);
    bool driverTransaction(plat::bridge::Statement::Kind kind, ErrorInfo& error);
    bool boundTooLong(const QString& table, const QStringList& columns, const QVariantList& values) const;
    void loadSchemaHints();
    // The link broke: the handle goes, the transaction with it.
    void markLost();
    void release();
};

} // namespace ado
