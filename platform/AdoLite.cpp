#include "platform/AdoLite.h"
#include "platform/AppError.h"
#include "platform/SqlBridge.h"
#include "platform/SqlDates.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <sqlite3.h>

namespace ado::detail {

namespace err = plat::err;

namespace {

const QString kSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

bool textHas(const QString& lower, const char* what) { return lower.contains(QLatin1String(what)); }

// A store the operator made read-only: as root the file stays writable, so the
// permission bits tell as well.
bool writable(const QFileInfo& info)
{
    const auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

ErrorInfo openError(const QString& file, const QString& cause, const QString& state = QStringLiteral("42000"))
{
    return {err::ProviderFailure,
            QStringLiteral("No se puede abrir la base de datos \"%1\": %2.").arg(QDir::toNativeSeparators(file), cause),
            kSource, state, 4060};
}

quint32 bigEndian(const QByteArray& b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}

// The mark a store carries in its header once this program has opened it (reindexOnce).
constexpr quint32 kMarca = 0x44525631;   // "DRV1"

// The file's own header: "" when it reads as a store, else the cause. `wal` tells
// whether the file keeps a write-ahead log, `marca` what its header holds for the mark.
QString headerCause(const QString& file, qint64 size, bool& wal, quint32& marca)
{
    if (size == 0)
        return QStringLiteral("el archivo está vacío, no es una base de datos");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("el archivo no se puede leer");
    const QByteArray h = f.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("el archivo no es una base de datos");
    wal = h[18] == 2 || h[19] == 2;
    marca = bigEndian(h, 60);
    quint32 pageSize = quint32(quint8(h[16])) << 8 | quint8(h[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("el encabezado del archivo está dañado");
    // The page count in the header is valid when its change counter matches; a file
    // shorter than that count was cut.
    const quint32 pages = bigEndian(h, 28);
    if (pages > 0 && bigEndian(h, 92) == bigEndian(h, 24) && size < qint64(pages) * pageSize)
        return QStringLiteral("el archivo está dañado (incompleto)");
    return {};
}

// What a failed read of a store's schema says of the file, "" when it read.
QString readCause(int rc, const QString& message)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_OK        ? QString()
           : primary == SQLITE_NOTADB  ? QStringLiteral("el archivo no es una base de datos")
           : primary == SQLITE_CORRUPT ? QStringLiteral("el archivo está dañado")
                                       : message;
}

// The names of the file's tables, read through `uri`; SQLite's extended result code.
int tablesAt(const QByteArray& uri, QStringList& tables, QString& message)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const plat::sqlite::Handle db(raw);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    const plat::sqlite::Statement statement(st);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc == SQLITE_DONE)
            return SQLITE_OK;
    }
    message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
    return raw ? sqlite3_extended_errcode(raw) : rc;
}

// The names of the file's tables, read without writing to the file or beside it: a
// store that keeps a log is read as it stands on disk unless its log files are already
// there (then they belong to the stations using it); one left with a half-written
// change (a journal to roll back) is read as it stands too. "" or the cause.
QString readTables(const QString& file, bool wal, QStringList& tables)
{
    const bool logThere = QFileInfo::exists(file + QStringLiteral("-wal")) && QFileInfo::exists(file + QStringLiteral("-shm"));
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    const QByteArray asOnDisk = uri + QByteArrayLiteral("?mode=ro&immutable=1");
    QString message;
    int rc = tablesAt(wal && !logThere ? asOnDisk : uri + QByteArrayLiteral("?mode=ro"), tables, message);
    if (rc == SQLITE_READONLY_ROLLBACK) {
        tables.clear();
        rc = tablesAt(asOnDisk, tables, message);
    }
    return readCause(rc, message);
}

// "" when the tables make the file one of ours (any of `ours`, or `ours` empty), else
// the cause. Without `ours` no file is known to be ours.
QString foreignCause(const QStringList& tables, const std::optional<QStringList>& ours)
{
    if (!ours)
        return QStringLiteral("no se sabe si es una base de datos de este sistema");
    if (ours->isEmpty())
        return {};
    for (const QString& t : tables)
        if (ours->contains(t, Qt::CaseInsensitive))
            return {};
    return tables.isEmpty() ? QStringLiteral("la base de datos está vacía (no tiene tablas)")
                            : QStringLiteral("el archivo no es una base de datos de este sistema (no tiene ninguna de sus tablas)");
}

} // namespace

ErrorInfo LiteError(int rc, int extended, const QString& message)
{
    ErrorInfo e;
    e.Source = kSource;
    e.Description = message;
    const QString lower = message.toLower();
    int ext = extended ? extended : rc;
    if (ext == SQLITE_CONSTRAINT) {
        // only the primary code is known (e.g. through ODBC): tell the kind from the text
        if (textHas(lower, "unique") || textHas(lower, "primary key"))
            ext = SQLITE_CONSTRAINT_UNIQUE;
        else if (textHas(lower, "not null"))
            ext = SQLITE_CONSTRAINT_NOTNULL;
        else if (textHas(lower, "foreign key"))
            ext = SQLITE_CONSTRAINT_FOREIGNKEY;
        else if (textHas(lower, "check"))
            ext = SQLITE_CONSTRAINT_CHECK;
    }
    const int primary = ext & 0xff;
    if (textHas(lower, "would be truncated")) {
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
    } else if (lower.startsWith(QLatin1String("no such column")) || textHas(lower, "has no column named")) {
        e.NativeError = 207;
        e.SQLState = QStringLiteral("42S22");
        e.Number = err::ProviderSyntax;
        e.Description = QStringLiteral("Invalid column name (%1).").arg(message);
    } else if (lower.startsWith(QLatin1String("no such table")) || lower.startsWith(QLatin1String("no such view"))) {
        e.NativeError = 208;
        e.SQLState = QStringLiteral("42S02");
        e.Number = err::ProviderNoTable;
        e.Description = QStringLiteral("Invalid object name (%1).").arg(message);
    } else if (textHas(lower, "syntax error") || textHas(lower, "incomplete input")) {
        e.NativeError = 102;
        e.SQLState = QStringLiteral("42000");
        e.Number = err::ProviderSyntax;
        e.Description = QStringLiteral("Incorrect syntax (%1).").arg(message);
    } else if (primary == SQLITE_BUSY) {
        // Another station kept the store past the wait: the operator may try again.
        e.NativeError = rc;
        e.SQLState = QStringLiteral("HYT00");
        e.Number = err::ProviderSyntax;
        e.Description = BusyText();
    } else if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
        // The file went away under the connection (an unmounted share, a failing disk).
        e.NativeError = rc;
        e.SQLState = QStringLiteral("08S01");
        e.Number = err::ProviderFailure;
    } else {
        e.NativeError = rc;
        e.SQLState = QStringLiteral("HY000");
        e.Number = err::ProviderSyntax;
    }
    return e;
}

bool IsLostConnection(const ErrorInfo& e) { return e.SQLState == QLatin1String("08S01"); }

ColumnKinds::ColumnKinds(const std::vector<Field>& cols)
    : open_(cols.size()), type_(cols.size(), adVarChar), size_(cols.size(), 1)
{
    for (size_t c = 0; c < cols.size(); ++c)
        open_[c] = cols[c].Type == 0;
}

bool ColumnKinds::needed() const { return std::find(open_.begin(), open_.end(), true) != open_.end(); }

void ColumnKinds::see(const QVariantList& row)
{
    for (size_t c = 0; c < open_.size(); ++c) {
        const QVariant& v = row[int(c)];
        if (!open_[c] || v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int: type_[c] = adInteger; size_[c] = 4; open_[c] = false; break;
        case QMetaType::LongLong: type_[c] = adBigInt; size_[c] = 8; open_[c] = false; break;
        case QMetaType::Double: type_[c] = adDouble; size_[c] = 8; open_[c] = false; break;
        default: size_[c] = std::max<long>(size_[c], v.toString().size()); break;
        }
    }
}

void ColumnKinds::apply(std::vector<Field>& cols) const
{
    for (size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].Type != 0)
            continue;
        cols[c].Type = type_[c];
        cols[c].DefinedSize = size_[c];
    }
}

ErrorInfo LiteStore::lastError(int rc) const
{
    return LiteError(rc, db_ ? sqlite3_extended_errcode(db_.get()) : rc,
                     db_ ? QString::fromUtf8(sqlite3_errmsg(db_.get())) : QString::fromUtf8(sqlite3_errstr(rc)));
}

bool LiteStore::open(const QString& file, int timeoutSeconds, const std::optional<QStringList>& ours, ErrorInfo& error)
{
    close();
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) {
        error = openError(file, QStringLiteral("la carpeta \"%1\" no existe").arg(QDir::toNativeSeparators(folder.filePath())));
        return false;
    }
    if (info.isDir()) {
        error = openError(file, QStringLiteral("en su lugar hay una carpeta"));
        return false;
    }
    if (!info.exists()) {
        error = openError(file, QStringLiteral("el archivo no existe"));
        return false;
    }
    bool wal = false;
    quint32 marca = 0;
    if (const QString cause = headerCause(file, info.size(), wal, marca); !cause.isEmpty()) {
        error = openError(file, cause);
        return false;
    }
    // Reading the schema finds what the header alone cannot (a damaged file), and whose
    // the file is: nothing is written to a file, its journal mode included, before that.
    // A file that carries this program's mark was found ours when it was marked; its
    // schema is then read once, by the connection below, before anything else. A
    // connection told no tables takes no file as ours, marked or not.
    const bool marcada = marca == kMarca && ours.has_value();
    if (!marcada) {
        QStringList tables;
        QString cause = readTables(file, wal, tables);
        if (cause.isEmpty())
            cause = foreignCause(tables, ours);
        if (!cause.isEmpty()) {
            error = openError(file, cause);
            return false;
        }
    }
    // The write-ahead log lives beside the file: a store is written only where both
    // the file and its folder may be.
    if (!writable(info) || !writable(folder)) {
        error = openError(file, QStringLiteral("es de solo lectura"));
        return false;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_ = plat::sqlite::Handle(raw);
    if (rc != SQLITE_OK) {
        error = openError(file, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        close();
        return false;
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    setBusyTimeout(timeoutSeconds);
    if (marcada) {
        const int leido = sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (const QString cause = readCause(leido == SQLITE_OK ? leido : sqlite3_extended_errcode(db_.get()),
                                            QString::fromUtf8(sqlite3_errmsg(db_.get())));
            !cause.isEmpty()) {
            error = openError(file, cause);
            close();
            return false;
        }
    }
    if (!plat::bridge::RegisterFunctions(db_.get())) {
        error = openError(file, QStringLiteral("no se pudo preparar el almacén"));
        close();
        return false;
    }
    // Every committed row survives a power cut; the log keeps a commit to one sync.
    // The switch to the log is kept in the file; a store another station holds in
    // the old journal mode goes on in that mode until it is free.
    sqlite3_exec(db_.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    reindexOnce();
    alive_ = std::make_shared<bool>(true);
    return true;
}

void LiteStore::close()
{
    if (alive_)
        *alive_ = false;   // streams still open give "closed" and only finalize
    alive_.reset();
    if (db_ && !sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    db_.reset();
}

bool LiteStore::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_.get()); }

void LiteStore::setBusyTimeout(int seconds)
{
    if (db_)
        sqlite3_busy_timeout(db_.get(), seconds <= 0 ? 600000 : seconds * 1000);
}

// Indexes built by another program (the sqlite3 shell) follow SQLite's own NOCASE;
// they are rebuilt once with ours, and the file is marked so it happens only once.
void LiteStore::reindexOnce()
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        return;
    const plat::sqlite::Statement st(raw);
    if (sqlite3_step(raw) != SQLITE_ROW || quint32(sqlite3_column_int(raw, 0)) == kMarca)
        return;
    if (sqlite3_exec(db_.get(), "REINDEX NOCASE", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_exec(db_.get(), QByteArray("PRAGMA user_version = " + QByteArray::number(kMarca)).constData(), nullptr, nullptr,
                     nullptr);
}

bool LiteStore::run(const QString& sql, const QVariantList& binds, Result& out, ErrorInfo& error)
{
    sqlite3* db = db_.get();
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    while (tail < end) {
        plat::sqlite::Statement st;
        if (!prepareNext(tail, end, st, error))
            return false;
        sqlite3_stmt* raw = st.get();
        if (!raw)
            continue;   // blank or comment
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant& b = binds[i];
            if (b.isNull())
                sqlite3_bind_null(raw, i + 1);
            else if (b.typeId() == QMetaType::Bool)
                sqlite3_bind_int(raw, i + 1, b.toBool() ? 1 : 0);
            else if (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(raw, i + 1, b.toLongLong());
            else if (b.typeId() == QMetaType::Double)
                sqlite3_bind_double(raw, i + 1, b.toDouble());
            else {
                const QByteArray s = IsoText(b).toUtf8();
                sqlite3_bind_text(raw, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        const int ncol = sqlite3_column_count(raw);
        std::vector<Field> cols;
        std::vector<TypeInfo> types;
        describe(raw, out.written, cols, types);
        std::vector<QVariantList> rows;
        for (;;) {
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                error = lastError(rc);
                return false;
            }
            rows.push_back(row(raw, types));
        }
        if (ncol > 0) {
            ColumnKinds kinds(cols);
            for (const auto& row : rows)
                kinds.see(row);
            kinds.apply(cols);
            out.hasRows = true;
            out.columns = std::move(cols);
            out.rows = std::move(rows);
        }
        if (!sqlite3_stmt_readonly(raw))
            out.affected = long(sqlite3_changes(db));
    }
    return true;
}

bool LiteStore::prepareNext(const char*& tail, const char* end, plat::sqlite::Statement& st, ErrorInfo& error) const
{
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), tail, int(end - tail), &raw, &next);
    st.reset(raw);
    if (rc != SQLITE_OK) {
        error = lastError(rc);
        return false;
    }
    tail = next;
    return true;
}

QVariantList LiteStore::row(sqlite3_stmt* st, const std::vector<TypeInfo>& types)
{
    QVariantList r;
    r.reserve(int(types.size()));
    for (size_t c = 0; c < types.size(); ++c)
        r << value(st, int(c), types[c]);
    return r;
}

void LiteStore::describe(sqlite3_stmt* st, const WrittenColumns& written, std::vector<Field>& cols,
                         std::vector<TypeInfo>& types)
{
    const int ncol = sqlite3_column_count(st);
    cols.reserve(size_t(ncol));
    types.reserve(size_t(ncol));
    for (int c = 0; c < ncol; ++c) {
        Field f;
        f.Name = QString::fromUtf8(sqlite3_column_name(st, c));
        const char* decl = sqlite3_column_decltype(st, c);
        const WrittenColumn* w = written.at(c, ncol);
        const TypeInfo t = decl ? FromDeclared(QString::fromUtf8(decl)) : w ? w->type : TypeInfo{0};
        if (w && f.Name.compare(w->name, Qt::CaseInsensitive) == 0)
            f.Name = w->name;
        f.Type = t.type;
        f.DefinedSize = t.definedSize;
        f.Precision = t.precision;
        f.NumericScale = t.scale;
        if (const char* tn = sqlite3_column_table_name(st, c))
            f.BaseTable = QString::fromUtf8(tn);
        if (const char* cn = sqlite3_column_origin_name(st, c))
            f.BaseColumn = QString::fromUtf8(cn);
        cols.push_back(std::move(f));
        types.push_back(t);
    }
}

QVariant LiteStore::value(sqlite3_stmt* st, int c, const TypeInfo& t)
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
            // The store's own form read by hand: the format parser builds several local
            // date-times per value, each a time-zone lookup.
            QDateTime dt;
            if (s.size() >= 10 && s[4] == QLatin1Char('-')) {
                const plat::sql::DateParts p = plat::sql::readIsoDate(s);
                if (p.valid)
                    dt = QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
            }
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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

} // namespace ado::detail
