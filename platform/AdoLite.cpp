#include "platform/AdoLite.h"
#include "platform/AppError.h"
#include "platform/SqlBridge.h"
#include "platform/SqlDates.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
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

// SQLite writes the log, its index and the rollback journal beside the file: one of
// them that is there and may not be written (another user's) leaves the store unwritable.
bool companionsWritable(const QString& file)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QFileInfo companion(file + QLatin1String(suffix));
        if (companion.exists() && !writable(companion))
            return false;
    }
    return true;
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
// whether the file keeps a write-ahead log.
QString headerCause(const QString& file, qint64 size, bool& wal)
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

// A time-out of 0 waits as long as a statement ever may (ten minutes).
int waitMs(int seconds) { return seconds <= 0 ? 600000 : seconds * 1000; }
void waitWhileBusy(sqlite3* db, int seconds) { sqlite3_busy_timeout(db, waitMs(seconds)); }

// The one wait of a whole open: every step of it that finds the store held pauses out of
// the same time-out, as one statement's wait pauses (SQLite's own steps), so an open never
// waits longer than a statement would.
class OpenWait {
public:
    explicit OpenWait(int seconds) : limitMs_(waitMs(seconds)) {}
    // Lets the connection's busy steps pause out of this wait.
    void install(sqlite3* db) { sqlite3_busy_handler(db, &OpenWait::busy, this); }
    // One more pause; false when the time-out is spent.
    bool pause()
    {
        static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        constexpr int kLast = int(std::size(kDelays)) - 1;
        const int delay = std::min(kDelays[std::min(pauses_, kLast)], limitMs_ - sleptMs_);
        if (delay <= 0)
            return false;
        sqlite3_sleep(delay);
        sleptMs_ += delay;
        ++pauses_;
        return true;
    }

private:
    static int busy(void* self, int) { return static_cast<OpenWait*>(self)->pause() ? 1 : 0; }
    int limitMs_;
    int sleptMs_ = 0;
    int pauses_ = 0;
};

// What a failed read of a store's schema, or its rebuild, says of the file, "" when it
// read.
QString readCause(int rc, const QString& message)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_OK         ? QString()
           : primary == SQLITE_BUSY     ? QStringLiteral("otra estación la está usando; vuelva a intentarlo en unos momentos")
           : primary == SQLITE_NOTADB   ? QStringLiteral("el archivo no es una base de datos")
           : primary == SQLITE_CORRUPT  ? QStringLiteral("el archivo está dañado")
           : primary == SQLITE_READONLY ? QStringLiteral("es de solo lectura")
           : primary == SQLITE_FULL     ? QStringLiteral("no queda espacio en el disco")
           : primary == SQLITE_IOERR    ? QStringLiteral("el disco no pudo leerse o escribirse")
                                        : message;
}

// Names as SQLite compares them: ASCII letters without regard to case, every other
// character as it stands (a KELVIN SIGN is no K to SQLite).
QString sqlFolded(const QString& name)
{
    QString r = name;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

// What a file holds as SQLite reads it: its tables, and the columns of the ones asked for
// (both by their folded names).
struct Schema {
    QStringList tables;
    QHash<QString, QSet<QString>> columns;
};

// Runs `sql` (with `bound` as its one value, when given) and adds the first column of each
// row to `out`; SQLite's result code.
int readNames(sqlite3* db, const char* sql, const QString& bound, const std::function<void(const QString&)>& out)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const plat::sqlite::Statement st(raw);
    if (rc != SQLITE_OK)
        return rc;
    const QByteArray value = bound.toUtf8();
    if (!bound.isNull())
        sqlite3_bind_text(raw, 1, value.constData(), int(value.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        out(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The file's tables, and the columns of those `columnsOf` names, read through `uri`
// opened with `flags`; SQLite's extended result code.
int schemaAt(const QByteArray& uri, int flags, OpenWait& wait, const QSet<QString>& columnsOf, Schema& schema,
             QString& message)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &raw, flags | SQLITE_OPEN_URI, nullptr);
    const plat::sqlite::Handle db(raw);
    if (rc == SQLITE_OK) {
        // A station in the middle of a commit keeps readers out for a moment: wait as a statement would.
        wait.install(raw);
        rc = readNames(raw, "SELECT name FROM sqlite_master WHERE type = 'table'", QString(),
                       [&](const QString& name) { schema.tables << name; });
    }
    for (int i = 0; rc == SQLITE_OK && i < schema.tables.size(); ++i) {
        const QString table = sqlFolded(schema.tables[i]);
        if (!columnsOf.contains(table))
            continue;
        QSet<QString>& columns = schema.columns[table];
        rc = readNames(raw, "SELECT name FROM pragma_table_info(?1)", schema.tables[i],
                       [&](const QString& name) { columns.insert(sqlFolded(name)); });
    }
    if (rc == SQLITE_OK)
        return rc;
    message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
    return raw ? sqlite3_extended_errcode(raw) : rc;
}

// Reads the schema from a copy of the file and of the journal and log beside it, made in a
// private folder (0700) and removed after, where SQLite applies them as the program's own
// open would. Journal and log go first: one a station applies and removes meanwhile is
// then already in the file copied after it.
QString readCopy(const QString& file, const QSet<QString>& columnsOf, Schema& schema)
{
    const QTemporaryDir folder;
    const QString failed = QStringLiteral("no se pudo leer una copia del archivo con los cambios que tiene a su lado");
    if (!folder.isValid())
        return failed;
    const QString copy = QDir(folder.path()).filePath(QFileInfo(file).fileName());
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QString()}) {
        if (!QFile::copy(file + suffix, copy + suffix)) {
            if (suffix.isEmpty() || QFileInfo::exists(file + suffix))
                return failed;
            continue;
        }
        // SQLite writes the copy as it applies the journal or the log
        QFile::setPermissions(copy + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
    schema = {};
    QString message;
    OpenWait own(1);   // the private copy is held by no station
    return readCause(schemaAt(QUrl::fromLocalFile(copy).toEncoded(), SQLITE_OPEN_READWRITE, own, columnsOf, schema, message),
                     message);
}

// A journal a change cut short may have left: SQLite rolls it back on the next open that
// may write. An empty one, or one whose header was zeroed, holds nothing to roll back.
bool journalLeft(const QString& file)
{
    QFile journal(file + QStringLiteral("-journal"));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.getChar(&first) && first != 0;
}

// The file's schema as SQLite sees it once it has applied what lies beside the file, read
// without writing to the file or beside it. A log with the index of the stations using the
// store is read through, read-only. A log without that index, or a journal a change cut
// short left, is applied to a private copy: reading it in place would make the index beside
// the file or ignore the change the program's own open applies. A store keeping a log with
// none beside it is read as it stands on disk: a read-only open would make the log there.
QString readSchema(const QString& file, bool wal, OpenWait& wait, const QSet<QString>& columnsOf, Schema& schema)
{
    const bool log = QFileInfo::exists(file + QStringLiteral("-wal"));
    const bool index = QFileInfo::exists(file + QStringLiteral("-shm"));
    if (log && !index)
        return readCopy(file, columnsOf, schema);
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    QString message;
    int rc = SQLITE_OK;
    if (wal && !log) {
        if (journalLeft(file))
            return readCopy(file, columnsOf, schema);
        rc = schemaAt(uri + QByteArrayLiteral("?mode=ro&immutable=1"), SQLITE_OPEN_READONLY, wait, columnsOf, schema,
                      message);
    } else {
        rc = schemaAt(uri + QByteArrayLiteral("?mode=ro"), SQLITE_OPEN_READONLY, wait, columnsOf, schema, message);
        if (rc == SQLITE_READONLY_ROLLBACK)
            return readCopy(file, columnsOf, schema);
    }
    return readCause(rc, message);
}

// The store runs with its write-ahead log, and the switch is kept in the file. A store
// without it (one made by the sqlite3 shell) is switched once no other station uses it,
// within the open's one wait; one that cannot be switched is not used without the log,
// whatever the cause, and nothing is written to it. "" when the store keeps its log.
QString switchToLog(sqlite3* db, OpenWait& wait)
{
    for (;;) {
        QString mode;
        const int rc = readNames(db, "PRAGMA journal_mode=WAL", QString(), [&mode](const QString& m) { mode = m; });
        if (rc == SQLITE_OK)
            return mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0
                ? QString()
                : QStringLiteral("no admite el registro de escritura anticipada (-wal) con que trabaja el sistema");
        // A station writing keeps the switch out at once, without SQLite's own wait.
        if ((rc & 0xff) != SQLITE_BUSY || !wait.pause())
            return readCause(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

// An entry "TABLE.COLUMN" of the tables a connection is told names a column the program
// uses in that table; the table counts among the tables.
QString tableOf(const QString& entry) { return entry.left(entry.indexOf(QLatin1Char('.'))); }
bool namesColumn(const QString& entry) { return entry.contains(QLatin1Char('.')); }

QSet<QString> columnsAskedOf(const std::optional<QStringList>& ours)
{
    QSet<QString> tables;
    if (ours)
        for (const QString& entry : *ours)
            if (namesColumn(entry))
                tables.insert(sqlFolded(tableOf(entry)));
    return tables;
}

// "le faltan 2 de sus 5 tablas: A, B", the first three named.
QString lacking(const QStringList& missing, qsizetype of, const QString& what)
{
    constexpr int kNamed = 3;
    QString names = missing.mid(0, kNamed).join(QStringLiteral(", "));
    if (missing.size() > kNamed)
        names += QStringLiteral(" y %1 más").arg(missing.size() - kNamed);
    return QStringLiteral("el archivo no es una base de datos de este sistema (%1 %2 de sus %3 %4: %5)")
        .arg(missing.size() == 1 ? QStringLiteral("le falta") : QStringLiteral("le faltan"))
        .arg(missing.size())
        .arg(of)
        .arg(what, names);
}

// "" when the file holds every table of `ours` and every column it names (any database when
// `ours` is empty), else the cause, naming the first tables (or columns) it lacks and how
// many. Without `ours` no file is known to be ours. Names shared by other programs of the
// suite (TA_MENU, AUX_ERR) make no file ours by themselves.
QString foreignCause(const Schema& schema, const std::optional<QStringList>& ours)
{
    if (!ours)
        return QStringLiteral("no se sabe si es una base de datos de este sistema");
    if (ours->isEmpty())
        return {};
    if (schema.tables.isEmpty())
        return QStringLiteral("la base de datos está vacía (no tiene tablas)");
    QSet<QString> held;
    for (const QString& t : schema.tables)
        held.insert(sqlFolded(t));
    QSet<QString> told;
    QStringList tables, missingTables, columns, missingColumns;
    for (const QString& entry : *ours) {
        const QString table = tableOf(entry);
        const QString folded = sqlFolded(table);
        if (!told.contains(folded)) {
            told.insert(folded);
            tables << table;
            if (!held.contains(folded))
                missingTables << table;
        }
        if (namesColumn(entry)) {
            columns << entry;
            if (held.contains(folded) && !schema.columns.value(folded).contains(sqlFolded(entry.mid(table.size() + 1))))
                missingColumns << entry;
        }
    }
    if (!missingTables.isEmpty())
        return lacking(missingTables, tables.size(), QStringLiteral("tablas"));
    if (!missingColumns.isEmpty())
        return lacking(missingColumns, columns.size(), QStringLiteral("columnas"));
    return {};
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
    if (const QString cause = headerCause(file, info.size(), wal); !cause.isEmpty()) {
        error = openError(file, cause);
        return false;
    }
    // Even a read goes through the log and its index: SQLite's read-only ways around an
    // index it may not write are not taken (one of them faults the process).
    if (!companionsWritable(file)) {
        error = openError(file, QStringLiteral("es de solo lectura"));
        return false;
    }
    // Reading the schema, read-only, finds what the header alone cannot (a damaged file),
    // and whose the file is: nothing is written to a file, its journal mode included,
    // before that. The mark in the header spares only the one-time reindex: another
    // program's file may carry the same number, so every open reads the tables.
    OpenWait wait(timeoutSeconds);
    {
        Schema schema;
        QString cause = readSchema(file, wal, wait, columnsAskedOf(ours), schema);
        if (cause.isEmpty())
            cause = foreignCause(schema, ours);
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
    wait.install(db_.get());
    if (!plat::bridge::RegisterFunctions(db_.get())) {
        error = openError(file, QStringLiteral("no se pudo preparar el almacén"));
        close();
        return false;
    }
    // Every committed row survives a power cut; the log keeps a commit to one sync.
    QString cause = switchToLog(db_.get(), wait);
    if (cause.isEmpty()) {
        sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        cause = reindexOnce();
    }
    if (!cause.isEmpty()) {
        error = openError(file, cause);
        close();
        return false;
    }
    setBusyTimeout(timeoutSeconds);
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
        waitWhileBusy(db_.get(), seconds);
}

// Indexes built by another program (the sqlite3 shell) follow SQLite's own NOCASE;
// they are rebuilt once with ours, and the file is marked so it happens only once.
// The rebuild takes the write lock within the open's one wait; a store that cannot be
// rebuilt is not used under our collation. "" when done, else the cause.
QString LiteStore::reindexOnce()
{
    sqlite3* db = db_.get();
    // The read ends before the lock is asked for: a connection still reading is refused
    // the write lock at once, without waiting.
    const auto marked = [db](int& rc) {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr);
        const plat::sqlite::Statement st(raw);
        if (rc != SQLITE_OK)
            return false;
        rc = sqlite3_step(raw);
        const bool mark = rc == SQLITE_ROW && quint32(sqlite3_column_int(raw, 0)) == kMarca;
        rc = rc == SQLITE_ROW ? SQLITE_OK : rc;
        return mark;
    };
    int rc = SQLITE_OK;
    const bool done = marked(rc);
    if (done || rc != SQLITE_OK)
        return readCause(rc, QString::fromUtf8(sqlite3_errmsg(db)));   // "" when marked
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Another station may have rebuilt and marked it while this one waited.
    const bool meanwhile = rc == SQLITE_OK && marked(rc);
    if (rc == SQLITE_OK && !meanwhile)
        rc = sqlite3_exec(db, "REINDEX NOCASE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !meanwhile)
        rc = sqlite3_exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(kMarca)).constData(), nullptr,
                          nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return {};
    const QString cause = readCause(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return cause;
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
