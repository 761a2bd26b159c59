/*
 * Runs SQL through Qt's QODBC driver and turns the driver's failures into SQL Server-style
 * ErrorInfo values. OdbcLink keeps only a connection name, and every method looks that connection
 * up by name, so open() must succeed before run(), the transaction calls, tables(), record() or
 * keyOf() are used, and close() drops it. Each error passes through error() and then OdbcError();
 * the SQLSTATE is read from the driver's own diagnostic record when one is there. keyOf() chains
 * catalog calls through catalogo(): it finds the one matching base table, then reads its primary
 * key, unique indexes and the column's nullability.
 */
#include "platform/AdoOdbc.h"
#include "platform/AdoLite.h"
#include "platform/AdoTypes.h"
#include "platform/AppError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <sql.h>
#include <sqlext.h>

#include <QHash>
#include <optional>

namespace ado::detail {

namespace err = plat::err;

namespace {

// The Source of every ErrorInfo that OdbcError builds, whatever the flavor.
const QString kSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

// The drivers' own numbers for a link that broke or could not be reached.
bool linkError(long native, OdbcFlavor flavor)
{
    // Oracle uses its own list, and every other flavor uses the second list. OdbcError never asks
    // about SQLite here, because its native numbers are SQLite result codes.
    if (flavor == OdbcFlavor::Oracle) {
        // ORA-00028 session killed, 01012 not logged on, 02396 idle time, 03113/03114/03135
        // the channel closed, 12170/12537/12541/12543/12560/12571 the network adapter.
        static const long ora[] = {28, 1012, 2396, 3113, 3114, 3135, 12170, 12537, 12541, 12543, 12560, 12571};
        return std::find(std::begin(ora), std::end(ora), native) != std::end(ora);
    }
    // Windows socket and pipe errors SQL Server's drivers pass on, and FreeTDS's
    // "read from / write to the server failed", "unexpected EOF", "connection dead".
    static const long mssql[] = {2, 53, 64, 121, 232, 233, 10053, 10054, 10060, 10061,
                                 20002, 20004, 20006, 20009, 20017, 20047};
    return std::find(std::begin(mssql), std::end(mssql), native) != std::end(mssql);
}

// The driver's own handle behind one of Qt's: Qt 6 gives it as a void*, Qt 5 named it
// SQLHANDLE. Null when the variant holds no handle.
SQLHANDLE odbcHandle(const QVariant& handle)
{
    // The variant stores the handle value itself, so data() points at the handle, which is then
    // read through.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return nullptr;
    return *static_cast<SQLHANDLE const*>(handle.data());
}

// The SQLSTATE of the handle's first diagnostic record, read from the driver itself:
// Qt's error keeps only the native number and the text.
QString diagnosticState(const QVariant& handle, SQLSMALLINT type)
{
    SQLHANDLE h = odbcHandle(handle);
    if (!h)
        return {};
    // Five characters plus a terminator. No message buffer is passed, so only the state of record
    // 1 is read.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(type, h, 1, state, &native, nullptr, 0, &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return {};
    // Always exactly five characters.
    return QString::fromLatin1(reinterpret_cast<const char*>(state), 5);
}

} // namespace

ErrorInfo OdbcError(const QString& sqlState, long native, const QString& text, OdbcFlavor flavor)
{
    // Upper-cased, so a lower-case "08s01" or "hyt01" is still seen as a lost link.
    const QString state = sqlState.toUpper();
    // A lost link is checked first and wins over every later mapping. For example, state "08001"
    // or a listed native number both give ProviderFailure with 08S01.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("HYT01")
        || (flavor != OdbcFlavor::Sqlite && linkError(native, flavor)))
        return {err::ProviderFailure, text, kSource, QStringLiteral("08S01"), native};
    // Natives from 1 to 99 are passed to LiteError as primary codes with no extended code. Its
    // generic HY000 gives way to the driver's own state when one was read.
    if (flavor == OdbcFlavor::Sqlite && native > 0 && native < 100) {
        ErrorInfo e = LiteError(int(native), 0, text);
        if (e.SQLState == QLatin1String("HY000") && !state.isEmpty())
            e.SQLState = state;
        return e;
    }
    // The default is ProviderSyntax, carrying the driver's state and native number unchanged.
    ErrorInfo e{err::ProviderSyntax, text, kSource, state, native};
    // A wait for another station's locks that ran out: the driver's time-out (HYT00),
    // SQL Server's lock time-out 1222, Oracle's "resource busy" 54 and 30006.
    const bool ocupado = state == QLatin1String("HYT00")
        || (flavor == OdbcFlavor::SqlServer && native == 1222)
        || (flavor == OdbcFlavor::Oracle && (native == 54 || native == 30006));
    // All three busy forms end up alike: state HYT00 and the shared busy text, whatever the driver
    // said.
    if (ocupado) {
        e.SQLState = QStringLiteral("HYT00");
        e.Description = BusyText();
        return e;
    }
    // Only SQL Server natives refine Number. The state and the text stay as built above.
    if (flavor == OdbcFlavor::SqlServer) {
        switch (native) {
        case 2627: case 2601: case 547: case 515: e.Number = err::ProviderIntegrity; break;
        case 8152: e.Number = err::ProviderTruncation; break;
        case 208: e.Number = err::ProviderNoTable; break;
        default: break;
        }
    }
    return e;
}

OdbcLink::OdbcLink(QString connectionName, OdbcFlavor flavor) : name_(std::move(connectionName)), flavor_(flavor) {}

OdbcLink::~OdbcLink() { close(); }

ErrorInfo OdbcLink::error(const QSqlError& qe, const QString& state) const
{
    // databaseText is preferred, and Qt's combined text is used when the driver gave none.
    const QString text = qe.databaseText().isEmpty() ? qe.text() : qe.databaseText();
    static const QRegularExpression firstNumber(QStringLiteral("-?\\d+"));
    // The first signed integer in Qt's native code, for example "1222" gives 1222. It is 0 when
    // there is no number.
    const auto m = firstNumber.match(qe.nativeErrorCode());
    const long native = m.hasMatch() ? m.captured(0).toLong() : 0;
    // a SQLSTATE in the text holds a digit ("QODBC" is not one)
    static const QRegularExpression stateCode(QStringLiteral("\\b((?=[A-Z]*\\d)[0-9A-Z]{5})\\b"));
    const auto s = stateCode.match(qe.driverText() + QLatin1Char(' ') + qe.databaseText());
    return OdbcError(!state.isEmpty() ? state : s.hasMatch() ? s.captured(1) : QString(), native, text, flavor_);
}

bool OdbcLink::open(const QString& odbcText, ErrorInfo& error)
{
    bool ok;
    QSqlError qe;
    QString state;
    {
        // The copy lives only inside these braces, so it is gone before removeDatabase() below,
        // which Qt expects to find no copies still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        db.setDatabaseName(odbcText);
        ok = db.open();
        if (!ok) {
            qe = db.lastError();
            // Read from the connection handle while the driver still holds it.
            state = diagnosticState(db.driver()->handle(), SQL_HANDLE_DBC);
        }
    }
    if (!ok) {
        error = this->error(qe, state);
        // A failed open is always ProviderFailure. A missing state or 08S01 becomes 08001, so a
        // link that was never made does not read as one that was lost.
        error.Number = err::ProviderFailure;
        if (error.SQLState.isEmpty() || error.SQLState == QLatin1String("08S01"))
            error.SQLState = QStringLiteral("08001");
        // Dropped, so the name is free and close() finds nothing to do.
        QSqlDatabase::removeDatabase(name_);
    }
    return ok;
}

void OdbcLink::close()
{
    // Does nothing when the connection was never opened or was already closed, as it is on the
    // second call from the destructor.
    if (!QSqlDatabase::contains(name_))
        return;
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

bool OdbcLink::run(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
{
    // database(name, false) does not reopen a closed link.
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setForwardOnly(true);
    bool ok;
    // Without binds the text runs directly. Otherwise the binds are placed positionally in list
    // order. A failed prepare skips exec, and the error comes from lastError.
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ok = ok && q.exec();
    }
    if (!ok) {
        error = this->error(q.lastError(), diagnosticState(q.result()->handle(), SQL_HANDLE_STMT));
        return false;
    }
    // Not a select: only affected is set, and hasRows and the rows are left as they were.
    if (!q.isSelect()) {
        out.affected = q.numRowsAffected();
        return true;
    }
    const QSqlRecord rec = q.record();
    std::vector<Field> cols;
    std::vector<TypeInfo> types;
    for (int c = 0; c < rec.count(); ++c) {
        const QSqlField qf = rec.field(c);
        Field f;
        f.Name = qf.name();
        // The ODBC type comes first. The declaredType callback, when set, overrides it for a table
        // and column it knows.
        TypeInfo t = FromOdbc(qf.typeID(), qf.length(), qf.precision());
        if (declaredType) {
            const QString decl = declaredType(qf.tableName(), qf.name());
            if (!decl.isEmpty())
                t = FromDeclared(decl);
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
            // Bit columns become bool. Date columns that arrive as text in this exact layout
            // become QDateTime, and text that does not parse stays as it came.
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
    // Checked after the loop because next() also returns false when a read fails partway.
    if (q.lastError().isValid()) {
        // the link can break while the rows are read
        error = this->error(q.lastError(), diagnosticState(q.result()->handle(), SQL_HANDLE_STMT));
        return false;
    }
    // out is touched only on success, so a failed read leaves the caller's Result as it was.
    out.hasRows = true;
    out.columns = std::move(cols);
    out.rows = std::move(rows);
    return true;
}

// begin(), commit() and rollback() share this: on failure the error comes from the connection's
// last error and the connection handle's diagnostic state.
bool OdbcLink::finish(bool ok, ErrorInfo& error)
{
    if (!ok) {
        const QSqlDatabase db = QSqlDatabase::database(name_, false);
        error = this->error(db.lastError(), diagnosticState(db.driver()->handle(), SQL_HANDLE_DBC));
    }
    return ok;
}

bool OdbcLink::begin(ErrorInfo& error) { return finish(QSqlDatabase::database(name_, false).transaction(), error); }
bool OdbcLink::commit(ErrorInfo& error) { return finish(QSqlDatabase::database(name_, false).commit(), error); }
bool OdbcLink::rollback(ErrorInfo& error) { return finish(QSqlDatabase::database(name_, false).rollback(), error); }

QStringList OdbcLink::tables(bool views) const
{
    return QSqlDatabase::database(name_, false).tables(views ? QSql::Views : QSql::Tables);
}

QSqlRecord OdbcLink::record(const QString& table) const { return QSqlDatabase::database(name_, false).record(table); }

namespace {

// Null-terminated, so a size of 1 means the text was empty. Two-byte SQLWCHAR takes the UTF-16
// units as they are, and four-byte SQLWCHAR takes UCS-4.
std::vector<SQLWCHAR> ancho(const QString& s)
{
    std::vector<SQLWCHAR> out;
    if constexpr (sizeof(SQLWCHAR) == 2) {
        for (QChar c : s)
            out.push_back(SQLWCHAR(c.unicode()));
    } else {
        for (char32_t c : s.toUcs4())
            out.push_back(SQLWCHAR(c));
    }
    out.push_back(0);
    return out;
}

// bytes is a byte count, so it is divided by the character size to give the unit count.
QString deAncho(const SQLWCHAR* s, SQLLEN bytes)
{
    const qsizetype n = qsizetype(bytes / SQLLEN(sizeof(SQLWCHAR)));
    if constexpr (sizeof(SQLWCHAR) == 2)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n);
    else
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(s), n);
}

// The rows of one catalog call, the columns asked as text (NULL as empty); none when
// the call failed.
std::optional<std::vector<QStringList>> catalogo(SQLHANDLE dbc, const std::function<SQLRETURN(SQLHSTMT)>& llamada,
                                                 std::initializer_list<SQLUSMALLINT> columnas)
{
    // Returns nullopt when the statement or the call fails, and an empty list when the call
    // succeeds with no rows. The statement is freed on every path after it was allocated.
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st)))
        return std::nullopt;
    std::optional<std::vector<QStringList>> out;
    if (SQL_SUCCEEDED(llamada(st))) {
        out.emplace();
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            QStringList fila;
            for (SQLUSMALLINT c : columnas) {
                SQLWCHAR texto[256] = {};
                SQLLEN largo = 0;
                // NULL and an unknown length (largo not positive) give empty text.
                const SQLRETURN r = SQLGetData(st, c, SQL_C_WCHAR, texto, sizeof texto, &largo);
                // Longer values are cut and the terminator left out. With two-byte SQLWCHAR the
                // buffer is 512 bytes, so a reported 600 bytes reads 510 bytes, which is 255
                // characters.
                const SQLLEN leido = std::min<SQLLEN>(largo, sizeof texto - sizeof(SQLWCHAR));
                fila << (SQL_SUCCEEDED(r) && largo > 0 ? deAncho(texto, leido) : QString());
            }
            out->push_back(fila);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
}

} // namespace

Connection::KeyKind OdbcLink::keyOf(const QStringList& parts, const std::vector<bool>& quoted,
                                    const QString& column) const
{
    using KeyKind = Connection::KeyKind;
    const SQLHANDLE dbc = odbcHandle(QSqlDatabase::database(name_, false).driver()->handle());
    // More than three parts, or no driver handle, gives NotATable without asking the catalog.
    if (parts.isEmpty() || parts.size() > 3 || !dbc)
        return KeyKind::NotATable;
    // Oracle keeps a name written without quotes in capitals.
    QStringList n = parts;
    // quoted needs at least one entry per part.
    for (qsizetype i = 0; i < n.size(); ++i)
        if (flavor_ == OdbcFlavor::Oracle && !quoted[size_t(i)])
            n[i] = n[i].toUpper();
    const qsizetype k = n.size();
    // The name is read from the right: table, then schema, then catalog. For "dbo.T", catalog is
    // empty, schema is "dbo" and table is "T".
    std::vector<SQLWCHAR> cat = ancho(k == 3 ? n[0] : QString()), esq = ancho(k >= 2 ? n[k - 2] : QString()),
                          tab = ancho(n[k - 1]), tipo = ancho(QStringLiteral("TABLE"));
    // Empty parts are passed as a null pointer with length 0, so the catalog or schema is not
    // restricted.
    auto arg = [](std::vector<SQLWCHAR>& v) { return v.size() > 1 ? v.data() : nullptr; };
    auto largo = [](std::vector<SQLWCHAR>& v) { return v.size() > 1 ? SQLSMALLINT(SQL_NTS) : SQLSMALLINT(0); };
    const auto tablas = catalogo(
        dbc,
        [&](SQLHSTMT st) {
            return SQLTablesW(st, arg(cat), largo(cat), arg(esq), largo(esq), tab.data(), SQL_NTS, tipo.data(),
                              SQL_NTS);
        },
        {1, 2, 3});
    // One base table of that name (the name is a pattern there: "_" matches any letter).
    std::vector<QStringList> propias;
    // Exact case-insensitive match of the name, and of the schema when one was given (a row with
    // no schema passes). Zero or several matches, such as the same name in two schemas, give
    // NotATable.
    for (const QStringList& t : tablas.value_or(std::vector<QStringList>{}))
        if (t[2].compare(n[k - 1], Qt::CaseInsensitive) == 0
            && (k < 2 || t[1].isEmpty() || t[1].compare(n[k - 2], Qt::CaseInsensitive) == 0))
            propias.push_back(t);
    if (propias.size() != 1)
        return KeyKind::NotATable;
    // The later calls use the catalog, schema and name as the driver reported them, so they hit
    // that one table.
    cat = ancho(propias[0][0]);
    esq = ancho(propias[0][1]);
    tab = ancho(propias[0][2]);
    const auto primaria = catalogo(
        dbc,
        [&](SQLHSTMT st) {
            return SQLPrimaryKeysW(st, arg(cat), largo(cat), arg(esq), largo(esq), tab.data(), SQL_NTS);
        },
        {4});
    if (!primaria)
        return KeyKind::NotATable;
    // A primary key of this column alone. A composite key falls through to the index check.
    if (primaria->size() == 1 && primaria->front()[0].compare(column, Qt::CaseInsensitive) == 0)
        return KeyKind::Key;
    const auto indices = catalogo(
        dbc,
        [&](SQLHSTMT st) {
            // Unique indexes only, and SQL_QUICK lets the driver skip recomputing statistics.
            return SQLStatisticsW(st, arg(cat), largo(cat), arg(esq), largo(esq), tab.data(), SQL_NTS, SQL_INDEX_UNIQUE,
                                  SQL_QUICK);
        },
        {6, 7, 9, 13});
    if (!indices)
        return KeyKind::NotATable;
    // A unique index of that column alone, over the whole table.
    QHash<QString, std::pair<int, bool>> porIndice;   // its columns, and whether that column is one
    // Columns read: index name, type, column name and filter condition. Each unique index's
    // columns are counted, and the index is marked when one of them is ours with no filter.
    for (const QStringList& i : *indices) {
        if (i[1] == QLatin1String("0") || i[0].isEmpty())
            continue;   // the table's statistics row
        auto& [cuantas, suya] = porIndice[i[0]];
        ++cuantas;
        suya = suya || (i[2].compare(column, Qt::CaseInsensitive) == 0 && i[3].isEmpty());
    }
    // The index must have one column, and that column must be ours.
    const bool unica = std::any_of(porIndice.begin(), porIndice.end(),
                                   [](const std::pair<int, bool>& v) { return v.first == 1 && v.second; });
    if (!unica)
        return KeyKind::NoKey;
    std::vector<SQLWCHAR> col = ancho(column);
    // Nullability decides the final answer: a unique index on a nullable column is NoKey, as is a
    // column the catalog does not list.
    const auto columnas = catalogo(
        dbc,
        [&](SQLHSTMT st) {
            return SQLColumnsW(st, arg(cat), largo(cat), arg(esq), largo(esq), tab.data(), SQL_NTS, col.data(),
                               SQL_NTS);
        },
        {4, 11});
    for (const QStringList& c : columnas.value_or(std::vector<QStringList>{}))
        if (c[0].compare(column, Qt::CaseInsensitive) == 0)
            return c[1] == QString::number(SQL_NO_NULLS) ? KeyKind::Key : KeyKind::NoKey;
    return KeyKind::NoKey;
}

} // namespace ado::detail
