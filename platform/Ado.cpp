#include "platform/Ado.h"
#include "platform/AdoTypes.h"
#include "platform/Settings.h"
#include "platform/SqlBridge.h"
#include "platform/Vb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <sqlite3.h>

namespace ado {

using detail::TypeInfo;
namespace err = plat::err;

namespace {

const QString kProviderSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
const QString kConnectionSource = QStringLiteral("ADODB.Connection");
const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void raise(long number, const QString& description, const QString& source)
{
    throw AppError(number, description, source);
}

QString closedText()
{
    return QStringLiteral("No se puede usar la conexión para realizar esta operación. Está cerrada o no es "
                          "válida en este contexto.");
}

// A statement's rows as read.
struct Result {
    bool hasRows = false;
    std::vector<Field> columns;
    std::vector<QVariantList> rows;
    long affected = -1;
};

QString isoText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return v.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------
// ErrorList, ConnectionValues

const ErrorInfo& ErrorList::Item(int index) const
{
    if (index < 0 || index >= Count())
        raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección."), kConnectionSource);
    return items_[size_t(index)];
}

ConnectionValues ConnectionValues::parse(const QString& text)
{
    ConnectionValues v;
    QStringList rest;
    QSet<const QString*> filled;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        if (part.trimmed().isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            rest << part;
            continue;
        }
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1);
        // The first value of a key holds: a ";" inside a password cannot bring in a
        // later key that replaces the server or the database.
        auto take = [&](QString& slot, const QString& text) {
            if (!filled.contains(&slot)) {
                slot = text;
                filled.insert(&slot);
            }
        };
        if (key == QLatin1String("provider"))
            take(v.provider, value.trimmed());
        else if (key == QLatin1String("server") || key == QLatin1String("address") || key == QLatin1String("addr"))
            take(v.server, value.trimmed());
        else if (key == QLatin1String("database") || key == QLatin1String("initial catalog"))
            take(v.database, value.trimmed());
        else if (key == QLatin1String("uid") || key == QLatin1String("user id") || key == QLatin1String("user"))
            take(v.user, value.trimmed());
        else if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            take(v.password, value);
        else if (key == QLatin1String("data source"))
            take(v.dataSource, value.trimmed());
        else
            rest << part;
    }
    v.rest = rest.join(QLatin1Char(';'));
    if (v.server.isEmpty() && !v.dataSource.isEmpty() && !v.provider.contains(QLatin1String("ora"), Qt::CaseInsensitive))
        v.server = v.dataSource;
    return v;
}

QString odbcQuote(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// ---------------------------------------------------------------------------------------
// Connection internals

struct Connection::Impl {
    Connection* owner = nullptr;
    bool open = false;
    bool translate = false;       // statements go through the SQLite bridge
    sqlite3* lite = nullptr;      // set on the embedded store
    plat::bridge::SchemaHints hints;
    QHash<QString, QHash<QString, QString>> declared;   // table -> column -> declared type (lower-case keys)
    int tranCount = 0;

    QSqlDatabase db() const { return QSqlDatabase::database(owner->qtName_, false); }

    ErrorInfo sqliteError(int rc, const QString& message) const
    {
        ErrorInfo e;
        e.Source = kProviderSource;
        e.Description = message;
        const QString lower = message.toLower();
        int ext = lite ? sqlite3_extended_errcode(lite) : rc;
        if ((ext & 0xff) == SQLITE_CONSTRAINT && ext == SQLITE_CONSTRAINT) {
            // only the primary code is known (e.g. through ODBC): tell the kind from the text
            if (lower.contains(QLatin1String("unique")) || lower.contains(QLatin1String("primary key")))
                ext = SQLITE_CONSTRAINT_UNIQUE;
            else if (lower.contains(QLatin1String("not null")))
                ext = SQLITE_CONSTRAINT_NOTNULL;
            else if (lower.contains(QLatin1String("foreign key")))
                ext = SQLITE_CONSTRAINT_FOREIGNKEY;
            else if (lower.contains(QLatin1String("check")))
                ext = SQLITE_CONSTRAINT_CHECK;
        }
        if (lower.contains(QLatin1String("would be truncated"))) {
            e.NativeError = 8152;
            e.SQLState = QStringLiteral("22001");
            e.Number = err::ProviderTruncation;
            e.Description = QStringLiteral("String or binary data would be truncated.");
        } else if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
            e.NativeError = 2627;
            e.SQLState = QStringLiteral("23000");
            e.Number = err::ProviderIntegrity;
            e.Description = QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert duplicate key (%1).").arg(message);
        } else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY || ext == SQLITE_CONSTRAINT_CHECK) {
            e.NativeError = 547;
            e.SQLState = QStringLiteral("23000");
            e.Number = err::ProviderIntegrity;
            e.Description = QStringLiteral("The statement conflicted with a constraint (%1).").arg(message);
        } else if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            e.NativeError = 515;
            e.SQLState = QStringLiteral("23000");
            e.Number = err::ProviderIntegrity;
            e.Description = QStringLiteral("Cannot insert the value NULL into column (%1).").arg(message);
        } else if (lower.startsWith(QLatin1String("no such column")) || lower.contains(QLatin1String("has no column named"))) {
            e.NativeError = 207;
            e.SQLState = QStringLiteral("42S22");
            e.Number = err::ProviderSyntax;
            e.Description = QStringLiteral("Invalid column name (%1).").arg(message);
        } else if (lower.startsWith(QLatin1String("no such table")) || lower.startsWith(QLatin1String("no such view"))) {
            e.NativeError = 208;
            e.SQLState = QStringLiteral("42S02");
            e.Number = err::ProviderNoTable;
            e.Description = QStringLiteral("Invalid object name (%1).").arg(message);
        } else if (lower.contains(QLatin1String("syntax error")) || lower.contains(QLatin1String("incomplete input"))) {
            e.NativeError = 102;
            e.SQLState = QStringLiteral("42000");
            e.Number = err::ProviderSyntax;
            e.Description = QStringLiteral("Incorrect syntax (%1).").arg(message);
        } else {
            e.NativeError = rc;
            e.SQLState = QStringLiteral("HY000");
            e.Number = err::ProviderSyntax;
        }
        return e;
    }

    // SQL Server refuses a text longer than its column; the store would keep it whole.
    static ErrorInfo truncation()
    {
        return {err::ProviderTruncation, QStringLiteral("String or binary data would be truncated."), kProviderSource,
                QStringLiteral("22001"), 8152};
    }

    // A bound text longer than its declared column.
    bool boundTooLong(const QString& table, const QStringList& columns, const QVariantList& values) const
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

    ErrorInfo qtError(const QSqlError& qe) const
    {
        ErrorInfo e;
        e.Source = kProviderSource;
        e.Description = qe.databaseText().isEmpty() ? qe.text() : qe.databaseText();
        static const QRegularExpression firstNumber(QStringLiteral("-?\\d+"));
        const auto m = firstNumber.match(qe.nativeErrorCode());
        e.NativeError = m.hasMatch() ? m.captured(0).toLong() : 0;
        static const QRegularExpression state(QStringLiteral("\\b([0-9A-Z]{2}[0-9A-Z]{3})\\b"));
        const auto s = state.match(qe.driverText() + QLatin1Char(' ') + qe.databaseText());
        if (s.hasMatch())
            e.SQLState = s.captured(1);
        if (translate && e.NativeError > 0 && e.NativeError < 100)
            return sqliteError(int(e.NativeError), e.Description);
        switch (e.NativeError) {
        case 2627: case 2601: case 547: case 515: e.Number = err::ProviderIntegrity; break;
        case 8152: e.Number = err::ProviderTruncation; break;
        case 208: e.Number = err::ProviderNoTable; break;
        default: e.Number = err::ProviderSyntax; break;
        }
        return e;
    }

    // Runs one SQLite statement with optional bound values.
    bool runSqlite(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        const char* end = tail + text.size();
        while (tail < end) {
            sqlite3_stmt* st = nullptr;
            const char* next = nullptr;
            int rc = sqlite3_prepare_v2(lite, tail, int(end - tail), &st, &next);
            if (rc != SQLITE_OK) {
                error = sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(lite)));
                sqlite3_finalize(st);
                return false;
            }
            tail = next;
            if (!st)
                continue;   // blank or comment
            for (int i = 0; i < binds.size(); ++i) {
                const QVariant& b = binds[i];
                if (b.isNull())
                    sqlite3_bind_null(st, i + 1);
                else if (b.typeId() == QMetaType::Bool)
                    sqlite3_bind_int(st, i + 1, b.toBool() ? 1 : 0);
                else if (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(st, i + 1, b.toLongLong());
                else if (b.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, i + 1, b.toDouble());
                else {
                    const QByteArray s = isoText(b).toUtf8();
                    sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                }
            }
            const int ncol = sqlite3_column_count(st);
            std::vector<Field> cols;
            std::vector<TypeInfo> types;
            for (int c = 0; c < ncol; ++c) {
                Field f;
                f.Name = QString::fromUtf8(sqlite3_column_name(st, c));
                const char* decl = sqlite3_column_decltype(st, c);
                const TypeInfo t = decl ? detail::FromDeclared(QString::fromUtf8(decl)) : TypeInfo{0};
                f.Type = t.type;
                f.DefinedSize = t.definedSize;
                f.Precision = t.precision;
                f.NumericScale = t.scale;
                if (const char* tn = sqlite3_column_table_name(st, c))
                    f.BaseTable = QString::fromUtf8(tn);
                if (const char* cn = sqlite3_column_origin_name(st, c))
                    f.BaseColumn = QString::fromUtf8(cn);
                cols.push_back(f);
                types.push_back(t);
            }
            std::vector<QVariantList> rows;
            for (;;) {
                rc = sqlite3_step(st);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_ROW) {
                    error = sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(lite)));
                    sqlite3_finalize(st);
                    return false;
                }
                QVariantList row;
                row.reserve(ncol);
                for (int c = 0; c < ncol; ++c)
                    row << liteValue(st, c, types[size_t(c)]);
                rows.push_back(std::move(row));
            }
            const bool readOnly = sqlite3_stmt_readonly(st);
            sqlite3_finalize(st);
            if (ncol > 0) {
                finishColumns(cols, rows);
                out.hasRows = true;
                out.columns = std::move(cols);
                out.rows = std::move(rows);
            }
            if (!readOnly)
                out.affected = long(sqlite3_changes(lite));
        }
        // a failed statement may have ended the transaction on its own
        if (tranCount > 0 && sqlite3_get_autocommit(lite))
            tranCount = 0;
        return true;
    }

    static QVariant liteValue(sqlite3_stmt* st, int c, const TypeInfo& t)
    {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_column_int64(st, c);
            if (t.isBit)
                return QVariant(v != 0);
            if (t.isNumber && !t.isInteger)
                return QVariant(double(v));
            if (v >= INT_MIN && v <= INT_MAX)
                return QVariant(int(v));
            return QVariant(v);
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, c);
            if (t.isBit)
                return QVariant(v != 0);
            if (t.isInteger && v == double(qlonglong(v)))
                return QVariant(qlonglong(v));
            return QVariant(v);
        }
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
        default: {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c));
            if (t.isDate) {
                QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!dt.isValid())
                    dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                if (!dt.isValid())
                    dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd"));
                if (!dt.isValid())
                    dt = vb::ParseDate(s);
                if (dt.isValid())
                    return QVariant(dt);
            }
            if (t.isNumber || t.isBit) {
                bool ok = false;
                const double d = s.trimmed().toDouble(&ok);
                if (ok)
                    return t.isBit ? QVariant(d != 0) : QVariant(d);
            }
            return QVariant(s);
        }
        }
    }

    // Columns without a declared type (expressions) take their kind from the values.
    static void finishColumns(std::vector<Field>& cols, const std::vector<QVariantList>& rows)
    {
        for (size_t c = 0; c < cols.size(); ++c) {
            if (cols[c].Type != 0)
                continue;
            int type = adVarChar;
            long size = 1;
            for (const auto& row : rows) {
                const QVariant& v = row[int(c)];
                if (v.isNull())
                    continue;
                switch (v.typeId()) {
                case QMetaType::Int: type = adInteger; size = 4; break;
                case QMetaType::LongLong: type = adBigInt; size = 8; break;
                case QMetaType::Double: type = adDouble; size = 8; break;
                default: size = std::max<long>(size, v.toString().size()); break;
                }
                if (type != adVarChar)
                    break;
            }
            cols[c].Type = type;
            cols[c].DefinedSize = size;
        }
    }

    bool runQt(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        bool ok;
        if (binds.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant& b : binds)
                q.addBindValue(b);
            ok = ok && q.exec();
        }
        if (!ok) {
            error = qtError(q.lastError());
            return false;
        }
        if (q.isSelect()) {
            const QSqlRecord rec = q.record();
            std::vector<Field> cols;
            std::vector<TypeInfo> types;
            for (int c = 0; c < rec.count(); ++c) {
                const QSqlField qf = rec.field(c);
                Field f;
                f.Name = qf.name();
                TypeInfo t = detail::FromOdbc(qf.typeID(), qf.length(), qf.precision());
                if (translate) {
                    const QString decl = owner->declaredType(qf.tableName(), qf.name());
                    if (!decl.isEmpty())
                        t = detail::FromDeclared(decl);
                }
                f.Type = t.type;
                f.DefinedSize = t.definedSize;
                f.Precision = t.precision;
                f.NumericScale = t.scale;
                f.BaseTable = qf.tableName();
                cols.push_back(f);
                types.push_back(t);
            }
            std::vector<QVariantList> rows;
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < rec.count(); ++c) {
                    QVariant v = q.value(c);
                    const TypeInfo& t = types[size_t(c)];
                    if (!v.isNull() && t.isBit)
                        v = QVariant(v.toInt() != 0);
                    else if (!v.isNull() && t.isDate && v.typeId() == QMetaType::QString) {
                        const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        if (dt.isValid())
                            v = dt;
                    }
                    row << v;
                }
                rows.push_back(std::move(row));
            }
            out.hasRows = true;
            out.columns = std::move(cols);
            out.rows = std::move(rows);
        } else {
            out.affected = q.numRowsAffected();
        }
        return true;
    }

    bool runOne(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
    {
        return lite ? runSqlite(sql, binds, out, error) : runQt(sql, binds, out, error);
    }

    // Transaction words on a store that cannot nest them: only the outermost count.
    bool transaction(plat::bridge::Statement::Kind kind, Result& out, ErrorInfo& error)
    {
        using K = plat::bridge::Statement::Kind;
        if (kind == K::Begin) {
            if (tranCount++ == 0)
                return runOne(QStringLiteral("BEGIN"), {}, out, error);
            return true;
        }
        if (tranCount == 0) {
            error.Source = kProviderSource;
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
        if (kind == K::Commit) {
            if (--tranCount > 0)
                return true;
            if (runOne(QStringLiteral("COMMIT"), {}, out, error))
                return true;
            // a commit the store refused (a deferred constraint) leaves the transaction open
            if (lite && !sqlite3_get_autocommit(lite))
                tranCount = 1;
            return false;
        }
        tranCount = 0;
        return runOne(QStringLiteral("ROLLBACK"), {}, out, error);
    }

    // Runs one translated statement (or instruction); false with `error` set on failure.
    bool runStatement(const plat::bridge::Statement& s, Result& out, ErrorInfo& error)
    {
        using K = plat::bridge::Statement::Kind;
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
                error = truncation();
                return false;
            }
            return runOne(s.sql, {}, out, error);
        }
    }

    // Runs a batch: every statement in order, collecting each failure's error.
    Result runBatch(const QString& text, std::vector<ErrorInfo>& errors)
    {
        Result last;
        long affected = -1;
        const QStringList pieces = plat::bridge::SplitBatch(text);
        for (const QString& piece : pieces) {
            Result r;
            ErrorInfo e;
            bool ok;
            if (translate) {
                plat::bridge::Statement st;
                try {
                    st = plat::bridge::Translate(piece, hints);
                } catch (const AppError& ae) {
                    e.Number = ae.Number();
                    e.Description = ae.Description();
                    e.Source = kProviderSource;
                    e.SQLState = QStringLiteral("42000");
                    e.NativeError = 102;
                    errors.push_back(e);
                    continue;
                }
                ok = runStatement(st, r, e);
            } else if (owner->backend_ == Backend::Oracle && isTransactionWord(piece)) {
                // Oracle has no transaction statements of this form: use the driver's own calls
                ok = oracleTransaction(piece, e);
            } else {
                ok = runOne(piece, {}, r, e);
            }
            if (!ok) {
                errors.push_back(e);
                if (lite && tranCount > 0 && sqlite3_get_autocommit(lite)) {
                    // The store ended the transaction itself: running the rest of the
                    // batch would commit it piecemeal, so the batch stops here.
                    tranCount = 0;
                    errors.push_back({err::ProviderFailure,
                                      QStringLiteral("The transaction ended in the store; the rest of the batch was not run."),
                                      kProviderSource, QStringLiteral("40001"), 3998});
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

    static bool isTransactionWord(const QString& piece)
    {
        static const QRegularExpression re(
            QStringLiteral("^\\s*(BEGIN\\s+TRAN(SACTION)?|COMMIT(\\s+TRAN(SACTION)?)?|ROLLBACK(\\s+TRAN(SACTION)?)?)(\\s+\\w+)?\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        return re.match(piece).hasMatch();
    }

    bool oracleTransaction(const QString& piece, ErrorInfo& error)
    {
        QSqlDatabase base = db();
        const QString word = piece.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        bool ok = true;
        if (word == QLatin1String("BEGIN")) {
            if (tranCount++ == 0)
                ok = base.transaction();
        } else if (tranCount == 0) {
            error = {err::ProviderSyntax, QStringLiteral("No transaction is active."), kProviderSource,
                     QStringLiteral("25000"), word == QLatin1String("COMMIT") ? 3902 : 3903};
            return false;
        } else if (word == QLatin1String("COMMIT")) {
            if (--tranCount == 0)
                ok = base.commit();
        } else {
            tranCount = 0;
            ok = base.rollback();
        }
        if (!ok)
            error = qtError(base.lastError());
        return ok;
    }

    void loadSchemaHints()
    {
        hints.dateColumns.clear();
        hints.textScale.clear();
        hints.textLengths.clear();
        declared.clear();
        Result tables;
        ErrorInfo e;
        if (!runOne(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                   "AND name NOT LIKE 'sqlite%'"),
                    {}, tables, e))
            return;
        for (const auto& row : tables.rows) {
            const QString table = row[0].toString();
            const bool isTable = row[1].toString() == QLatin1String("table");
            Result cols;
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            if (!runOne(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted), {}, cols, e))
                continue;
            auto& map = declared[table.toLower()];
            for (const auto& c : cols.rows) {
                const QString name = c[1].toString();
                const QString decl = c[2].toString();
                map.insert(name.toLower(), decl);
                const TypeInfo t = detail::FromDeclared(decl);
                if (t.isDate)
                    hints.dateColumns.insert(name.toLower());
                if (t.type == adCurrency)
                    hints.textScale.insert(name.toLower(), 2);
                else if (t.type == adNumeric)
                    hints.textScale.insert(name.toLower(), t.scale);
                const bool textual = t.type == adVarChar || t.type == adChar || t.type == adVarWChar || t.type == adWChar;
                if (isTable && textual && t.definedSize > 0 && t.definedSize < 1073741823)
                    hints.textLengths[table.toLower()].insert(name.toLower(), int(t.definedSize));
            }
        }
        reindexOnce();
    }

    // Indexes built by another program (the sqlite3 shell) follow SQLite's own NOCASE;
    // they are rebuilt once with ours, and the file is marked so it happens only once.
    void reindexOnce()
    {
        if (!lite)
            return;
        constexpr int kMark = 0x44525631;   // "DRV1"
        Result r;
        ErrorInfo e;
        if (!runOne(QStringLiteral("PRAGMA user_version"), {}, r, e) || r.rows.empty() || r.rows[0][0].toInt() == kMark)
            return;
        Result ignored;
        if (runOne(QStringLiteral("REINDEX NOCASE"), {}, ignored, e))
            runOne(QStringLiteral("PRAGMA user_version = %1").arg(kMark), {}, ignored, e);
    }
};

// ---------------------------------------------------------------------------------------
// Connection

namespace {
std::atomic<int> gConnectionSerial{0};
}

Connection::Connection() : d(std::make_unique<Impl>())
{
    d->owner = this;
    qtName_ = QStringLiteral("dorv_conn_%1").arg(++gConnectionSerial);
}

Connection::~Connection()
{
    // A connection still alive at process exit outlives Qt's database registry:
    // the process is ending, so there is nothing left to close.
    if (d->open && QCoreApplication::instance()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

int Connection::State() const { return d->open ? adStateOpen : adStateClosed; }

void Connection::requireOpen() const
{
    if (!d->open) {
        const_cast<Connection*>(this)->errors_.Clear();
        ErrorInfo e{err::ConnectionInvalid, closedText(), kConnectionSource, QStringLiteral("08003"), 0};
        const_cast<Connection*>(this)->errors_.Add(e);
        raise(err::ConnectionInvalid, closedText(), kConnectionSource);
    }
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password, long)
{
    if (d->open)
        raise(err::ObjectOpen, QStringLiteral("No se permite realizar esta operación si el objeto está abierto."),
              kConnectionSource);
    errors_.Clear();
    if (!connectionString.isEmpty())
        connectionString_ = connectionString;
    ConnectionValues v = ConnectionValues::parse(connectionString_);
    if (!user.isEmpty())
        v.user = user;
    if (!password.isEmpty())
        v.password = password;
    if (v.provider.isEmpty())
        v.provider = provider_.isEmpty() ? QStringLiteral("SQLOLEDB") : provider_;
    provider_ = v.provider;

    auto fail = [&](long number, const QString& text, const QString& state, long native) {
        ErrorInfo e{number, text, kProviderSource, state, native};
        errors_.Add(e);
        QSqlDatabase::removeDatabase(qtName_);
        raise(number, text, kProviderSource);
    };

    if (v.provider.contains(QLatin1String("jet"), Qt::CaseInsensitive)
        || v.provider.contains(QLatin1String("microsoft.ace"), Qt::CaseInsensitive)) {
        backend_ = Backend::Jet;
        fail(err::ProviderFailure,
             QStringLiteral("Los archivos de Microsoft Access (proveedor %1) no se pueden abrir en este sistema.").arg(v.provider),
             QStringLiteral("IM002"), 0);
    }

    const bool oracle = v.provider.contains(QLatin1String("ora"), Qt::CaseInsensitive);
    if (!oracle && v.server.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        backend_ = Backend::Sqlite;
        const QString folder = v.server.mid(5);
        databaseFile_ = folder + QLatin1Char('/') + v.database.trimmed() + QStringLiteral(".sqlite");
        if (v.database.trimmed().isEmpty() || !QFileInfo(databaseFile_).isFile())
            fail(err::ProviderFailure,
                 QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(v.database.trimmed()),
                 QStringLiteral("42000"), 4060);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName_);
        db.setDatabaseName(databaseFile_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(commandTimeout_, 1) * 1000));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            fail(err::ProviderFailure, text, QStringLiteral("08001"), 0);
        }
        const QVariant h = db.driver()->handle();
        d->lite = (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) ? *static_cast<sqlite3* const*>(h.data()) : nullptr;
        if (!d->lite || !plat::bridge::RegisterFunctions(d->lite)) {
            db.close();
            db = QSqlDatabase();
            fail(err::ProviderFailure, QStringLiteral("The embedded store could not be prepared."), QStringLiteral("08001"), 0);
        }
        d->translate = true;
    } else {
        backend_ = oracle ? Backend::Oracle : Backend::SqlServer;
        const QString driver = oracle ? plat::Settings::Value(QStringLiteral("OracleOdbcDriver"), QStringLiteral("Oracle"))
                                      : plat::Settings::Value(QStringLiteral("SqlServerOdbcDriver"), QStringLiteral("FreeTDS"));
        const bool liteOdbc = driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
        QString text = QStringLiteral("DRIVER=") + odbcQuote(driver) + QLatin1Char(';');
        if (oracle) {
            text += QStringLiteral("DBQ=") + odbcQuote(v.dataSource.isEmpty() ? v.database : v.dataSource) + QLatin1Char(';');
        } else if (liteOdbc) {
            // Used to exercise the ODBC path on a SQLite file: the server names its folder.
            QString folder = v.server;
            if (folder.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
                folder = folder.mid(5);
            databaseFile_ = folder + QLatin1Char('/') + v.database.trimmed() + QStringLiteral(".sqlite");
            if (!QFileInfo(databaseFile_).isFile())
                fail(err::ProviderFailure, QStringLiteral("Cannot open database \"%1\".").arg(v.database.trimmed()),
                     QStringLiteral("42000"), 4060);
            // this driver takes the file name as it stands, so a name that could add keys is refused
            if (databaseFile_.contains(QLatin1Char(';')) || databaseFile_.contains(QLatin1Char('{')))
                fail(err::ProviderFailure, QStringLiteral("Invalid database file name."), QStringLiteral("08001"), 0);
            text += QStringLiteral("Database=") + databaseFile_ + QLatin1Char(';');
        } else {
            text += QStringLiteral("SERVER=") + odbcQuote(v.server) + QLatin1Char(';');
            if (!v.database.trimmed().isEmpty())
                text += QStringLiteral("DATABASE=") + odbcQuote(v.database.trimmed()) + QLatin1Char(';');
            const QString extra = plat::Settings::Value(QStringLiteral("OdbcExtra"));
            if (!extra.isEmpty())
                text += extra + QLatin1Char(';');
        }
        if (!liteOdbc) {
            text += QStringLiteral("UID=") + odbcQuote(v.user) + QLatin1Char(';');
            text += QStringLiteral("PWD=") + odbcQuote(v.password) + QLatin1Char(';');
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), qtName_);
        db.setDatabaseName(text);
        if (!db.open()) {
            const QSqlError qe = db.lastError();
            db = QSqlDatabase();
            ErrorInfo e = d->qtError(qe);
            e.Number = err::ProviderFailure;
            fail(e.Number, e.Description, e.SQLState.isEmpty() ? QStringLiteral("08001") : e.SQLState, e.NativeError);
        }
        d->translate = liteOdbc;
    }
    d->open = true;
    d->tranCount = 0;
    if (d->translate)
        d->loadSchemaHints();
    if (!defaultDatabase_.isEmpty() && backend_ == Backend::SqlServer)
        setDefaultDatabase(defaultDatabase_);
    if (isolationLevel_ == 256)
        setIsolationLevel(256);
}

void Connection::Close()
{
    if (!d->open)
        raise(err::ObjectClosed, QStringLiteral("No se permite realizar esta operación si el objeto está cerrado."),
              kConnectionSource);
    {
        QSqlDatabase db = d->db();
        if (d->lite && d->tranCount > 0)
            sqlite3_exec(d->lite, "ROLLBACK", nullptr, nullptr, nullptr);
        d->lite = nullptr;
        db.close();
    }
    QSqlDatabase::removeDatabase(qtName_);
    d->open = false;
    d->translate = false;
    d->tranCount = 0;
}

void Connection::setCommandTimeout(int seconds)
{
    commandTimeout_ = seconds;
    if (d->open && d->lite)
        sqlite3_busy_timeout(d->lite, seconds <= 0 ? 600000 : seconds * 1000);
}

void Connection::setIsolationLevel(int level)
{
    isolationLevel_ = level;
    if (d->open && backend_ == Backend::SqlServer && !d->translate && level == 256) {
        Result r;
        ErrorInfo e;
        d->runOne(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"), {}, r, e);
    }
}

void Connection::setDefaultDatabase(const QString& name)
{
    defaultDatabase_ = name;
    if (!d->open || d->translate || backend_ != Backend::SqlServer || name.trimmed().isEmpty())
        return;
    errors_.Clear();
    Result r;
    ErrorInfo e;
    QString n = name.trimmed();
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    if (!d->runOne(QStringLiteral("USE [%1]").arg(n), {}, r, e)) {
        errors_.Add(e);
        raise(e.Number, e.Description, e.Source);
    }
}

RecordsetPtr Connection::Execute(const QString& commandText, long* recordsAffected, long)
{
    errors_.Clear();
    requireOpen();
    std::vector<ErrorInfo> errs;
    Result r = d->runBatch(commandText, errs);
    for (const auto& e : errs)
        errors_.Add(e);
    if (recordsAffected)
        *recordsAffected = r.affected;
    if (!errs.empty())
        raise(errs.front().Number, errs.front().Description, errs.front().Source);
    auto rs = std::make_shared<Recordset>();
    if (r.hasRows)
        rs->Load(commandText, this, std::move(r.columns), std::move(r.rows), adOpenForwardOnly, adLockReadOnly);
    return rs;
}

void Connection::openInto(Recordset& rs, const QString& source, int cursorType, int lockType)
{
    errors_.Clear();
    requireOpen();
    std::vector<ErrorInfo> errs;
    Result r = d->runBatch(source, errs);
    for (const auto& e : errs)
        errors_.Add(e);
    if (!errs.empty())
        raise(errs.front().Number, errs.front().Description, errs.front().Source);
    rs.Load(source, this, std::move(r.columns), std::move(r.rows), cursorType, lockType);
}

QString Connection::declaredType(const QString& table, const QString& column) const
{
    return d->declared.value(table.toLower()).value(column.toLower());
}

RecordsetPtr Connection::OpenSchema(int schema, const QVariantList& criteria)
{
    errors_.Clear();
    requireOpen();
    auto crit = [&](int i) { return i < criteria.size() && !criteria[i].isNull() ? criteria[i].toString() : QString(); };
    const QString wantTable = crit(2);
    const QString catalog = ConnectionValues::parse(connectionString_).database.trimmed();
    const QString schemaName = backend_ == Backend::Sqlite ? QStringLiteral("dbo") : QString();

    auto textField = [](const QString& name) {
        Field f;
        f.Name = name;
        f.Type = adVarWChar;
        f.DefinedSize = 128;
        return f;
    };
    std::vector<Field> cols;
    std::vector<QVariantList> rows;

    QStringList tables, views;
    if (d->lite) {
        Result r;
        ErrorInfo e;
        d->runOne(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite%' ORDER BY name"),
                  {}, r, e);
        for (const auto& row : r.rows)
            (row[1].toString() == QLatin1String("view") ? views : tables) << row[0].toString();
    } else {
        tables = d->db().tables(QSql::Tables);
        views = d->db().tables(QSql::Views);
    }

    if (schema == adSchemaTables) {
        const QString wantType = crit(3);
        cols = {textField(QStringLiteral("TABLE_CATALOG")), textField(QStringLiteral("TABLE_SCHEMA")),
                textField(QStringLiteral("TABLE_NAME")), textField(QStringLiteral("TABLE_TYPE"))};
        auto add = [&](const QStringList& names, const QString& type) {
            for (const QString& n : names) {
                if (!wantTable.isEmpty() && n.compare(wantTable, Qt::CaseInsensitive) != 0)
                    continue;
                if (!wantType.isEmpty() && type.compare(wantType, Qt::CaseInsensitive) != 0)
                    continue;
                rows.push_back({catalog, schemaName, n, type});
            }
        };
        add(tables, QStringLiteral("TABLE"));
        add(views, QStringLiteral("VIEW"));
    } else if (schema == adSchemaColumns) {
        const QString wantColumn = crit(3);
        cols = {textField(QStringLiteral("TABLE_CATALOG")), textField(QStringLiteral("TABLE_SCHEMA")),
                textField(QStringLiteral("TABLE_NAME")), textField(QStringLiteral("COLUMN_NAME"))};
        Field ord;
        ord.Name = QStringLiteral("ORDINAL_POSITION");
        ord.Type = adInteger;
        ord.DefinedSize = 4;
        Field nullable = textField(QStringLiteral("IS_NULLABLE"));
        nullable.Type = adBoolean;
        Field dtype = ord;
        dtype.Name = QStringLiteral("DATA_TYPE");
        Field maxlen = ord;
        maxlen.Name = QStringLiteral("CHARACTER_MAXIMUM_LENGTH");
        cols.push_back(ord);
        cols.push_back(nullable);
        cols.push_back(dtype);
        cols.push_back(maxlen);
        for (const QString& t : tables + views) {
            if (!wantTable.isEmpty() && t.compare(wantTable, Qt::CaseInsensitive) != 0)
                continue;
            if (d->lite) {
                Result r;
                ErrorInfo e;
                QString q = t;
                q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                d->runOne(QStringLiteral("PRAGMA table_info(\"%1\")").arg(q), {}, r, e);
                for (const auto& c : r.rows) {
                    const QString name = c[1].toString();
                    if (!wantColumn.isEmpty() && name.compare(wantColumn, Qt::CaseInsensitive) != 0)
                        continue;
                    const TypeInfo ti = detail::FromDeclared(c[2].toString());
                    const bool text = ti.type == adVarChar || ti.type == adChar || ti.type == adVarWChar || ti.type == adWChar;
                    rows.push_back({catalog, schemaName, t, name, c[0].toInt() + 1, c[3].toInt() == 0, ti.type,
                                    text ? QVariant(qlonglong(ti.definedSize)) : QVariant()});
                }
            } else {
                const QSqlRecord rec = d->db().record(t);
                for (int i = 0; i < rec.count(); ++i) {
                    const QSqlField f = rec.field(i);
                    if (!wantColumn.isEmpty() && f.name().compare(wantColumn, Qt::CaseInsensitive) != 0)
                        continue;
                    const TypeInfo ti = detail::FromOdbc(f.typeID(), f.length(), f.precision());
                    rows.push_back({catalog, schemaName, t, f.name(), i + 1, f.requiredStatus() != QSqlField::Required,
                                    ti.type, f.length() > 0 ? QVariant(f.length()) : QVariant()});
                }
            }
        }
    } else {
        raise(err::ProviderNotSupported, QStringLiteral("El proveedor no admite esta operación."), kConnectionSource);
    }
    auto rs = std::make_shared<Recordset>();
    rs->Load(QStringLiteral("OpenSchema"), this, std::move(cols), std::move(rows), adOpenStatic, adLockReadOnly);
    return rs;
}

// ---------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(const QString& source, Connection* activeConnection, int cursorType, int lockType, long)
{
    if (open_)
        raise(err::ObjectOpen, QStringLiteral("No se permite realizar esta operación si el objeto está abierto."),
              kRecordsetSource);
    if (!activeConnection)
        raise(err::ConnectionInvalid, closedText(), kRecordsetSource);
    activeConnection->openInto(*this, source, cursorType, lockType);
}

void Recordset::Load(const QString& source, Connection* conn, std::vector<Field> columns,
                     std::vector<QVariantList> rows, int cursorType, int lockType)
{
    source_ = source;
    conn_ = conn;
    fields_ = std::move(columns);
    rows_ = std::move(rows);
    cursorType_ = cursorType;
    lockType_ = lockType;
    editMode_ = adEditNone;
    open_ = true;
    pos_ = 0;   // on the first row; an empty set is both BOF and EOF
    syncFields();
}

void Recordset::requireOpen() const
{
    if (!open_)
        raise(err::ObjectClosed, QStringLiteral("No se permite realizar esta operación si el objeto está cerrado."),
              kRecordsetSource);
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (pos_ < 0 || pos_ >= long(rows_.size()))
        raise(3021, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada "
                                   "requiere un registro actual."),
              kRecordsetSource);
}

void Recordset::syncFields()
{
    const bool current = pos_ >= 0 && pos_ < long(rows_.size());
    for (size_t c = 0; c < fields_.size(); ++c)
        fields_[c].Value = current ? rows_[size_t(pos_)][int(c)] : QVariant();
    original_ = current ? rows_[size_t(pos_)] : QVariantList();
}

void Recordset::Close()
{
    requireOpen();
    if (EditMode() != adEditNone)
        raise(err::OperationNotAllowed, QStringLiteral("La operación no está permitida en este contexto."), kRecordsetSource);
    open_ = false;
    rows_.clear();
    fields_.clear();
    original_.clear();
}

bool Recordset::BOF() const
{
    requireOpen();
    return rows_.empty() || pos_ < 0;
}

bool Recordset::EOF_() const
{
    requireOpen();
    return rows_.empty() || pos_ >= long(rows_.size());
}

long Recordset::RecordCount() const { return open_ ? long(rows_.size()) : -1; }

long Recordset::AbsolutePosition() const
{
    requireOpen();
    if (rows_.empty() || pos_ < 0 || pos_ >= long(rows_.size()))
        return -1;
    return pos_ + 1;
}

void Recordset::MoveFirst()
{
    requireOpen();
    pos_ = 0;
    syncFields();
}

void Recordset::MoveLast()
{
    requireOpen();
    pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1;
    syncFields();
}

void Recordset::MoveNext()
{
    if (EOF_())
        requireCurrent();
    ++pos_;
    syncFields();
}

void Recordset::MovePrevious()
{
    if (BOF())
        requireCurrent();
    --pos_;
    syncFields();
}

void Recordset::Move(long rows)
{
    requireOpen();
    pos_ = std::clamp<long>(pos_ + rows, -1, long(rows_.size()));
    syncFields();
}

int Recordset::FieldCount() const
{
    requireOpen();
    return int(fields_.size());
}

Field& Recordset::Fields(int index)
{
    requireOpen();
    if (index < 0 || index >= int(fields_.size()))
        raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre "
                                                "o al ordinal solicitado."),
              kRecordsetSource);
    return fields_[size_t(index)];
}

bool Recordset::HasField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Field& Recordset::Fields(const QString& name)
{
    requireOpen();
    const QString wanted = name.trimmed();
    for (auto& f : fields_)
        if (f.Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return f;
    raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre o al "
                                            "ordinal solicitado (%1).").arg(name),
          kRecordsetSource);
}

void Recordset::AddNew()
{
    requireOpen();
    if (lockType_ == adLockReadOnly)
        raise(err::ProviderNotSupported, QStringLiteral("El conjunto de registros es de solo lectura."), kRecordsetSource);
    editMode_ = adEditAdd;
    for (auto& f : fields_)
        f.Value = QVariant();
}

void Recordset::CancelUpdate()
{
    requireOpen();
    editMode_ = adEditNone;
    syncFields();
}

namespace {
// The single table a "select ... from <table>" reads.
QString sourceTable(const QString& source)
{
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z0-9_.@#$]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(source);
    if (!m.hasMatch())
        return {};
    QString t = m.captured(1);
    if (t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2);
    if (t.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        t = t.mid(4);
    return t;
}

QString quoteName(const QString& n)
{
    QString q = n;
    q.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + q + QLatin1Char(']');
}
} // namespace

void Recordset::Update()
{
    requireOpen();
    const int mode = EditMode();
    if (mode == adEditNone)
        return;
    if (lockType_ == adLockReadOnly)
        raise(err::ProviderNotSupported, QStringLiteral("El conjunto de registros es de solo lectura."), kRecordsetSource);
    const QString table = sourceTable(source_);
    if (table.isEmpty() || !conn_)
        raise(err::ProviderNotSupported, QStringLiteral("No se puede actualizar este conjunto de registros."), kRecordsetSource);

    QStringList names, marks, written;
    QVariantList binds;
    QString sql;
    if (mode == adEditAdd) {
        for (const auto& f : fields_) {
            if (f.Value.isNull())
                continue;
            names << quoteName(f.Name);
            written << f.Name;
            marks << QStringLiteral("?");
            binds << f.Value;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList where;
        QVariantList whereBinds;
        for (size_t c = 0; c < fields_.size(); ++c) {
            if (fields_[c].Value != original_[int(c)] || fields_[c].Value.isNull() != original_[int(c)].isNull()) {
                names << quoteName(fields_[c].Name) + QStringLiteral(" = ?");
                written << fields_[c].Name;
                binds << fields_[c].Value;
            }
            if (original_[int(c)].isNull()) {
                where << quoteName(fields_[c].Name) + QStringLiteral(" IS NULL");
            } else if (fields_[c].Type != adDouble && fields_[c].Type != adSingle) {
                where << quoteName(fields_[c].Name) + QStringLiteral(" = ?");
                whereBinds << original_[int(c)];
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quoteName(table), names.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")));
        binds << whereBinds;
    }
    conn_->errors_.Clear();
    conn_->requireOpen();
    Connection::Impl& d = *conn_->d;
    if (d.translate && d.boundTooLong(table, written, binds)) {
        const ErrorInfo e = Connection::Impl::truncation();
        conn_->errors_.Add(e);
        raise(e.Number, e.Description, e.Source);
    }
    QString text = sql;
    if (d.translate)
        text = plat::bridge::Rewrite(sql, d.hints);
    Result r;
    ErrorInfo e;
    if (!d.runOne(text, binds, r, e)) {
        conn_->errors_.Add(e);
        raise(e.Number, e.Description, e.Source);
    }
    if (mode != adEditAdd && r.affected == 0) {
        ErrorInfo lost{-2147217864, QStringLiteral("No se puede encontrar la fila para actualizar. Algunos valores "
                                                   "pueden haber cambiado desde que se leyó por última vez."),
                       kProviderSource, QStringLiteral("HY000"), 0};
        conn_->errors_.Add(lost);
        raise(lost.Number, lost.Description, lost.Source);
    }
    QVariantList row;
    for (const auto& f : fields_)
        row << f.Value;
    if (mode == adEditAdd) {
        rows_.push_back(row);
        pos_ = long(rows_.size()) - 1;
    } else {
        rows_[size_t(pos_)] = row;
    }
    editMode_ = adEditNone;
    original_ = row;
}

int Recordset::EditMode() const
{
    if (editMode_ == adEditAdd)
        return adEditAdd;
    if (!open_ || pos_ < 0 || pos_ >= long(rows_.size()))
        return adEditNone;
    for (size_t c = 0; c < fields_.size(); ++c) {
        if (fields_[c].Value != original_[int(c)] || fields_[c].Value.isNull() != original_[int(c)].isNull())
            return adEditInProgress;
    }
    return adEditNone;
}

} // namespace ado
