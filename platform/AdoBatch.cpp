// Running statements and batches on a connection: the batch split into statements,
// the SQL Server text rewritten for the embedded store, transaction words counted
// from the tokenizer's reading of each statement, and the errors collected.
#include "platform/AdoWrittenColumns.h"
#include "platform/AdoInternal.h"
#include "platform/AdoTypes.h"
#include "platform/SqlBatch.h"

namespace ado {

using detail::Result;
using K = plat::bridge::Statement::Kind;
namespace err = plat::err;

bool Connection::Impl::runOne(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
{
    const bool ok = lite.isOpen() ? lite.run(sql, binds, out, error) : odbc->run(sql, binds, out, error);
    if (!ok && detail::IsLostConnection(error))
        markLost();
    else if (ok && tranCount > 0 && lite.isOpen() && !lite.inTransaction())
        tranCount = 0;
    return ok;
}

void Connection::Impl::release()
{
    lite.close();
    odbc.reset();
    translate = false;
    tranCount = 0;
}

void Connection::Impl::markLost()
{
    release();
    link = Link::Lost;
}

bool Connection::Impl::driverTransaction(K kind, ErrorInfo& error)
{
    if (kind == K::Begin) {
        if (tranCount++ > 0 || odbc->begin(error))
            return true;
        tranCount = 0;
        return false;
    }
    if (kind == K::Commit)
        return --tranCount > 0 || odbc->commit(error);
    tranCount = 0;
    return odbc->rollback(error);
}

// Transaction words on a store that cannot nest them: only the outermost count.
bool Connection::Impl::transaction(K kind, Result& out, ErrorInfo& error)
{
    if (kind != K::Begin && tranCount == 0) {
        error.Source = detail::kProviderSource;
        error.Number = err::ProviderSyntax;
        error.SQLState = QStringLiteral("25000");
        if (kind == K::Commit) {
            error.NativeError = 3902;
            error.Description = QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        } else {
            error.NativeError = 3903;
            error.Description = QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        }
        return false;
    }
    if (!lite.isOpen() && odbc->flavor() == detail::OdbcFlavor::Oracle)
        return driverTransaction(kind, error);
    // The store locks the whole file, not rows: a transaction that read before it wrote
    // would fail at once when another station writes, where SQL Server makes it wait.
    // The outermost BEGIN takes the write lock at once, waiting as any statement waits.
    if (kind == K::Begin) {
        if (tranCount++ > 0)
            return true;
        if (runOne(lite.isOpen() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {}, out, error))
            return true;
        // The lock was not granted (another station kept it past the wait): nothing began.
        tranCount = 0;
        return false;
    }
    if (kind == K::Commit) {
        if (--tranCount > 0)
            return true;
        if (runOne(QStringLiteral("COMMIT"), {}, out, error))
            return true;
        // a commit the store refused (a deferred constraint) leaves the transaction open
        if (lite.inTransaction())
            tranCount = 1;
        return false;
    }
    tranCount = 0;
    return runOne(QStringLiteral("ROLLBACK"), {}, out, error);
}

// Runs one translated statement (or instruction); false with `error` set on failure.
bool Connection::Impl::runStatement(const plat::bridge::Statement& s, Result& out, ErrorInfo& error)
{
    switch (s.kind) {
    case K::Nothing:
        return true;
    case K::Begin:
    case K::Commit:
    case K::Rollback:
        return transaction(s.kind, out, error);
    case K::IfExists: {
        Result probe;
        if (!runOne(s.sql, {}, probe, error))
            return false;
        const bool exists = !probe.rows.empty();
        if (exists != s.negate && s.then)
            return runStatement(*s.then, out, error);
        return true;
    }
    case K::Sql:
    default:
        if (!s.tooLong.isEmpty()) {
            error = detail::Truncation();
            return false;
        }
        return runOne(s.sql, {}, out, error);
    }
}

// Runs a batch: every statement in order, collecting each failure's error.
Result Connection::Impl::runBatch(const QString& text, std::vector<ErrorInfo>& errors,
                                  const std::vector<plat::sql::Tok>* read)
{
    Result last;
    long affected = -1;
    // The rewriter takes on the tokens the splitter read.
    std::vector<plat::sql::BatchPiece> pieces;
    if (translate)
        pieces = plat::bridge::SplitBatchPieces(text, read);
    else
        for (const QString& one : plat::bridge::SplitBatch(text))
            pieces.push_back({one, {}});
    for (plat::sql::BatchPiece& batchPiece : pieces) {
        const QString& piece = batchPiece.text;
        Result r;
        ErrorInfo e;
        plat::bridge::Statement st;
        if (translate) {
            try {
                // A piece the splitter did not read is read here once, for the rewrite
                // and for what a SELECT says of its columns.
                if (batchPiece.toks.empty())
                    plat::sql::tokenize(piece, batchPiece.toks, true);
                st = plat::bridge::Translate(batchPiece, hints, &columnLists);
            } catch (const AppError& ae) {
                errors.push_back({ae.Number(), ae.Description(), detail::kProviderSource, QStringLiteral("42000"), 102});
                continue;
            }
            if (lite.isOpen() && st.kind == K::Sql && !batchPiece.toks.empty()
                && batchPiece.toks.front().kw == plat::sql::Kw::Select)
                r.written = detail::ReadWrittenColumns(piece, batchPiece.toks);
        } else {
            // The server reads its own text; the tokenizer tells its transaction words.
            std::vector<plat::sql::Tok> toks;
            plat::sql::tokenize(piece, toks, false);
            plat::sql::StatementShape shape;
            try {
                shape = plat::sql::classify(toks);
            } catch (const AppError&) {
                shape.kind = plat::sql::StatementShape::Sql;   // the server reports its own syntax error
            }
            switch (shape.kind) {
            case plat::sql::StatementShape::Begin: st.kind = K::Begin; break;
            case plat::sql::StatementShape::Commit: st.kind = K::Commit; break;
            case plat::sql::StatementShape::Rollback: st.kind = K::Rollback; break;
            default: st.kind = K::Sql; break;
            }
        }
        bool ok;
        if (translate) {
            ok = runStatement(st, r, e);
        } else if (st.kind == K::Begin || st.kind == K::Commit || st.kind == K::Rollback) {
            // The server runs its own transaction words; the depth is kept to know
            // whether a transaction is open.
            if (odbc->flavor() == detail::OdbcFlavor::Oracle) {
                ok = transaction(st.kind, r, e);
            } else {
                ok = runOne(piece, {}, r, e);
                if (ok)
                    tranCount = st.kind == K::Begin ? tranCount + 1 : st.kind == K::Commit ? std::max(tranCount - 1, 0) : 0;
            }
        } else {
            ok = runOne(piece, {}, r, e);
        }
        if (!ok) {
            errors.push_back(e);
            if (link == Link::Lost)
                break;   // nothing more reaches the database
            // A transaction that could not begin: the rest of the batch would run
            // statement by statement, each its own commit, so it is not run.
            if (st.kind == K::Begin && tranCount == 0)
                break;
            if (lite.isOpen() && tranCount > 0 && !lite.inTransaction()) {
                // The store ended the transaction itself: running the rest of the
                // batch would commit it piecemeal, so the batch stops here.
                tranCount = 0;
                errors.push_back({err::ProviderFailure,
                                  QStringLiteral("La base de datos terminó la transacción por su cuenta: el resto del lote no se ejecutó."),
                                  detail::kProviderSource, QStringLiteral("40001"), 3998});
                break;
            }
            continue;
        }
        if (r.affected >= 0)
            affected = (affected < 0 ? 0 : affected) + r.affected;
        if (r.hasRows)
            last = std::move(r);
    }
    last.affected = affected;
    return last;
}

bool Connection::Impl::boundTooLong(const QString& table, const QStringList& columns, const QVariantList& values) const
{
    const auto lengths = hints.textLengths.constFind(table.toLower());
    if (lengths == hints.textLengths.cend())
        return false;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const auto len = lengths->constFind(columns[i].toLower());
        if (len != lengths->cend() && values[i].typeId() == QMetaType::QString && values[i].toString().size() > len.value())
            return true;
    }
    return false;
}

// What the rewriter needs to know of the store's tables: date columns, the decimals
// of money and decimal columns, the declared lengths of text columns. Stores made from
// one schema (the program's store and its statistics database) give the same answer,
// so the last schema read is kept with its answer and not read again.
void Connection::Impl::loadSchemaHints()
{
    struct Leido {
        QString esquema;
        plat::bridge::SchemaHints hints;
        QHash<QString, QHash<QString, QString>> declared;
    };
    thread_local Leido ultimo;
    hints.dateColumns.clear();
    hints.textScale.clear();
    hints.textLengths.clear();
    columnLists.clear();
    declared.clear();
    ErrorInfo e;
    QString texto;   // the embedded store's schema as written in it
    if (lite.isOpen()) {
        Result esquema;
        if (!runOne(QStringLiteral("SELECT group_concat(type || char(9) || name || char(9) || ifnull(sql, ''), char(10)) "
                                   "FROM (SELECT type, name, sql FROM sqlite_master ORDER BY rowid)"),
                    {}, esquema, e))
            return;
        texto = esquema.rows.empty() ? QString() : esquema.rows.front().value(0).toString();
    }
    if (!texto.isEmpty() && ultimo.esquema == texto) {
        hints = ultimo.hints;
        declared = ultimo.declared;
        return;
    }
    // One column of a table or view, as its declaration reads.
    auto anotar = [&](const QString& table, bool isTable, const QString& name, const QString& decl) {
        const QString tabla = table.toLower();
        const QString columna = name.toLower();
        declared[tabla].insert(columna, decl);
        const detail::TypeInfo t = detail::FromDeclared(decl);
        if (t.isDate)
            hints.dateColumns.insert(columna);
        if (t.type == adCurrency)
            hints.textScale.insert(columna, 2);
        else if (t.type == adNumeric)
            hints.textScale.insert(columna, t.scale);
        const bool textual = t.type == adVarChar || t.type == adChar || t.type == adVarWChar || t.type == adWChar;
        if (isTable && textual && t.definedSize > 0 && t.definedSize < 1073741823)
            hints.textLengths[tabla].insert(columna, int(t.definedSize));
    };
    // Every column in one statement; a view that cannot be read fails it, and then the
    // tables are read one by one, that view left out.
    Result todas;
    if (runOne(QStringLiteral("SELECT m.name, m.type, p.name, p.type FROM sqlite_master AS m "
                              "JOIN pragma_table_info(m.name) AS p WHERE m.type IN ('table','view') "
                              "AND m.name NOT LIKE 'sqlite%' ORDER BY m.rowid, p.cid"),
               {}, todas, e)) {
        for (const auto& row : todas.rows)
            anotar(row[0].toString(), row[1].toString() == QLatin1String("table"), row[2].toString(), row[3].toString());
    } else {
        Result tables;
        if (!runOne(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                   "AND name NOT LIKE 'sqlite%'"),
                    {}, tables, e))
            return;
        for (const auto& row : tables.rows) {
            const QString table = row[0].toString();
            const bool isTable = row[1].toString() == QLatin1String("table");
            Result cols;
            if (!runOne(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}, cols, e))
                continue;
            for (const auto& c : cols.rows)
                anotar(table, isTable, c[0].toString(), c[1].toString());
        }
    }
    if (!texto.isEmpty())
        ultimo = {texto, hints, declared};
}

RecordsetPtr Connection::Execute(const QString& commandText, long* recordsAffected, long)
{
    return execute(commandText, nullptr, recordsAffected);
}

RecordsetPtr Connection::Execute(const QString& commandText, const std::vector<plat::sql::Tok>& read,
                                 long* recordsAffected)
{
    return execute(commandText, &read, recordsAffected);
}

RecordsetPtr Connection::execute(const QString& commandText, const std::vector<plat::sql::Tok>* read,
                                 long* recordsAffected)
{
    errors_.Clear();
    requireOpen();
    std::vector<ErrorInfo> errs;
    Result r = d->runBatch(commandText, errs, read);
    for (const auto& e : errs)
        errors_.Add(e);
    if (recordsAffected)
        *recordsAffected = r.affected;
    if (!errs.empty())
        detail::RaiseFirst(errs.front());
    auto rs = std::make_shared<Recordset>();
    if (r.hasRows)
        rs->Load(commandText, this, std::move(r.columns), std::move(r.rows), adOpenForwardOnly, adLockReadOnly);
    return rs;
}

void Connection::openInto(Recordset& rs, const QString& source, int cursorType, int lockType)
{
    errors_.Clear();
    requireOpen();
    if (rs.CursorLocation() == adUseServer && cursorType == adOpenForwardOnly && lockType == adLockReadOnly
        && d->openStream(rs, source))
        return;
    std::vector<ErrorInfo> errs;
    Result r = d->runBatch(source, errs);
    for (const auto& e : errs)
        errors_.Add(e);
    if (!errs.empty())
        detail::RaiseFirst(errs.front());
    rs.Load(source, this, std::move(r.columns), std::move(r.rows), cursorType, lockType);
}

} // namespace ado
