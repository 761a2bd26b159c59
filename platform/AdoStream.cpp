// Reading a forward-only, read-only recordset on the embedded store row by row:
// the statement stays prepared and each MoveNext steps it, so memory does not
// grow with the number of rows.
#include "platform/AdoInternal.h"
#include "platform/SqlBatch.h"
#include "platform/SqlTokenizer.h"
#include <sqlite3.h>

namespace ado::detail {

RowStream::RowStream(plat::sqlite::Statement st, std::vector<TypeInfo> types, std::shared_ptr<bool> alive)
    : st_(std::move(st)), types_(std::move(types)), alive_(std::move(alive))
{
}

bool RowStream::step(ErrorInfo& error)
{
    error = {};
    if (!st_)
        return false;
    if (!alive_ || !*alive_) {
        finish();
        error = {plat::err::ConnectionInvalid, ClosedText(), kRecordsetSource, QStringLiteral("08003"), 0};
        return false;
    }
    sqlite3_stmt* st = st_.get();
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(st);
        error = LiteError(rc, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
    finish();   // the read ends here: nothing of it holds the store any longer
    return false;
}

bool RowStream::next(QVariantList& row, ErrorInfo& error)
{
    if (!step(error))
        return false;
    row = LiteStore::row(st_.get(), types_);
    return true;
}

bool RowStream::skip(long n, ErrorInfo& error)
{
    error = {};
    for (; n > 0; --n)
        if (!step(error))
            return false;
    return true;
}

bool LiteStore::stream(const QString& sql, Result& head, std::unique_ptr<RowStream>& rows, ErrorInfo& error)
{
    rows.reset();
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    plat::sqlite::Statement st;
    while (tail < end) {
        plat::sqlite::Statement one;
        if (!prepareNext(tail, end, one, error))
            return false;
        if (!one)
            continue;   // blank or comment
        if (st)
            return true;   // more than one statement: read at once
        st = std::move(one);
    }
    if (!st || sqlite3_column_count(st.get()) == 0 || !sqlite3_stmt_readonly(st.get()))
        return true;
    std::vector<TypeInfo> types;
    describe(st.get(), head.written, head.columns, types);
    head.hasRows = true;
    ColumnKinds kinds(head.columns);
    if (kinds.needed()) {
        // Expression columns take their kind from the values: one pass over them
        // (nothing kept), then the statement starts again for the rows themselves.
        for (int rc = sqlite3_step(st.get());; rc = sqlite3_step(st.get())) {
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                error = lastError(rc);
                return false;
            }
            kinds.see(row(st.get(), types));
        }
        sqlite3_reset(st.get());
        kinds.apply(head.columns);
    }
    rows = std::make_unique<RowStream>(std::move(st), std::move(types), alive_);
    return true;
}

} // namespace ado::detail

namespace ado {

bool Connection::Impl::openStream(Recordset& rs, const QString& source)
{
    const QStringList pieces = plat::bridge::SplitBatch(source);
    if (pieces.size() != 1 || !lite.isOpen())
        return false;
    const QString& piece = pieces.front();
    detail::Result head;
    QString sql = piece;
    if (translate) {
        plat::bridge::Statement st;
        try {
            st = plat::bridge::Translate(piece, hints);
        } catch (const AppError&) {
            return false;   // read at once, where the error is reported as for any statement
        }
        if (st.kind != plat::bridge::Statement::Kind::Sql || !st.tooLong.isEmpty())
            return false;
        const plat::sql::Token first = plat::sql::scan(piece);
        if (first.keyword == plat::sql::Kw::Select || first.kind == plat::sql::TokenKind::Comment)
            head.written = detail::ReadWrittenColumns(piece);
        sql = st.sql;
    }
    std::unique_ptr<detail::RowStream> rows;
    ErrorInfo e;
    if (!lite.stream(sql, head, rows, e)) {
        if (detail::IsLostConnection(e))
            markLost();
        owner->errors_.Add(e);
        detail::RaiseFirst(e);
    }
    if (!rows)
        return false;
    rs.LoadStream(source, owner, std::move(head.columns), std::move(rows));
    return true;
}

} // namespace ado
