/*
 * Gives the program ADO-style connections over Qt's SQL layer. Open parses the connection text,
 * refuses Access providers, and links either to an embedded SQLite file or through ODBC to SQL
 * Server, Oracle or an ODBC SQLite flavour, marking the SQLite cases for statement translation.
 * Failures are added to the connection's error list and thrown as AppError carrying a number,
 * description and source. A mutex-guarded registry of live connections answers whether any of them
 * holds a transaction, and each opening gets a fresh serial. OpenSchema lists tables or columns
 * into a read-only recordset built in memory.
 */
#include "platform/Ado.h"
#include "platform/AdoTransaccion.h"
#include "platform/AdoInternal.h"
#include "platform/AdoTypes.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace ado {

namespace err = plat::err;

namespace detail {

const QString kProviderSource = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
const QString kConnectionSource = QStringLiteral("ADODB.Connection");
const QString kRecordsetSource = QStringLiteral("ADODB.Recordset");

void Raise(long number, const QString& description, const QString& source)
{
    throw AppError(number, description, source);
}

// Only the first error's number, text and source travel in the exception; its SQLSTATE and native
// code stay in the error list.
void RaiseFirst(const ErrorInfo& e) { Raise(e.Number, e.Description, e.Source); }

QString ClosedText()
{
    return QStringLiteral("No se puede usar la conexión para realizar esta operación. Está cerrada o no es "
                          "válida en este contexto.");
}

QString ObjectOpenText() { return QStringLiteral("No se permite realizar esta operación si el objeto está abierto."); }
QString ObjectClosedText() { return QStringLiteral("No se permite realizar esta operación si el objeto está cerrado."); }

// Returned rather than thrown, so a caller can add it to an error list before raising it.
ErrorInfo Truncation()
{
    return {err::ProviderTruncation, QStringLiteral("String or binary data would be truncated."), kProviderSource,
            QStringLiteral("22001"), 8152};
}

// Milliseconds are written only when present. A plain date gets " 00:00:00" appended, and any
// other value is its own text.
QString IsoText(const QVariant& v)
{
    // A part of a second is kept: a row is found again by the date it was read with.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return v.toString();
}

} // namespace detail

// An index outside 0..Count()-1 raises ItemNotFound instead of reading past the list.
const ErrorInfo& ErrorList::Item(int index) const
{
    if (index < 0 || index >= Count())
        detail::Raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección."), detail::kConnectionSource);
    return items_[size_t(index)];
}

namespace {
// Numbers the Qt connection names, so each Connection object gets its own registry name.
std::atomic<int> gConnectionSerial{0};

// Every live connection, for the question whether any of them holds a transaction.
std::mutex gLiveMutex;
// A function-local static, so the registry exists before the first connection registers, whatever
// the order of static initialisation; access goes through gLiveMutex.
std::vector<const Connection::Impl*>& live()
{
    static std::vector<const Connection::Impl*> conexiones;
    return conexiones;
}

// Bumped on each successful Open, so one Connection that is reopened reports a different
// openSerial each time.
std::atomic<unsigned long long> gOpenSerial{0};

QString lostText()
{
    return QStringLiteral("Error general de red: se perdió la conexión con la base de datos.");
}
} // namespace

Connection::Connection() : d(std::make_unique<Impl>())
{
    d->owner = this;
    // Names run dorv_conn_1, dorv_conn_2 and so on, one per object for its whole life.
    qtName_ = QStringLiteral("dorv_conn_%1").arg(++gConnectionSerial);
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    live().push_back(d.get());
}

Connection::~Connection()
{
    {
        // Removed under the lock before the Impl is released, so AnyTransactionOpen, which takes
        // the same lock, does not inspect a connection being torn down.
        const std::lock_guard<std::mutex> lock(gLiveMutex);
        auto& v = live();
        v.erase(std::remove(v.begin(), v.end(), d.get()), v.end());
    }
    // A connection still alive at process exit outlives Qt's database registry:
    // the process is ending, so the ODBC link is left to the system.
    if (d->odbc && !QCoreApplication::instance())
        (void)d->odbc.release();
    d->release();
}

int Connection::State() const { return d->open() ? adStateOpen : adStateClosed; }

Connection::Link Connection::link() const { return d->link; }

// Uses only the tracked transaction depth, whereas AnyTransactionOpen asks an open SQLite link for
// its own state.
bool Connection::InTransaction() const { return d->open() && d->tranCount > 0; }

bool AnyTransactionOpen()
{
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    // Closed or lost connections do not count, whatever their depth counter holds.
    return std::any_of(live().cbegin(), live().cend(), [](const Connection::Impl* c) {
        if (!c->open())
            return false;
        return c->lite.isOpen() ? c->lite.inTransaction() : c->tranCount > 0;
    });
}

// HYT00 is the ODBC timeout state; this layer treats it as another station holding the database,
// the case BusyText words for the operator.
bool IsBusy(const ErrorInfo& e) { return e.SQLState == QLatin1String("HYT00"); }

QString BusyText()
{
    return QStringLiteral("Otra estación está usando la base de datos. Vuelva a intentarlo en unos momentos.");
}

void Connection::requireOpen() const
{
    if (d->open())
        return;
    // The method is const but records the failure in the error list, hence the cast.
    auto& errors = const_cast<Connection*>(this)->errors_;
    errors.Clear();
    // A lost link raises 08S01 and, since RaiseFirst throws, never reaches the closed-connection
    // error below.
    if (d->link == Link::Lost) {
        const ErrorInfo e{err::ProviderFailure, lostText(), detail::kProviderSource, QStringLiteral("08S01"), 0};
        errors.Add(e);
        detail::RaiseFirst(e);
    }
    const ErrorInfo e{err::ConnectionInvalid, detail::ClosedText(), detail::kConnectionSource, QStringLiteral("08003"), 0};
    errors.Add(e);
    detail::RaiseFirst(e);
}

// Reopening an open connection raises. An empty connection text reuses the last one, and a
// non-empty user or password overrides the parsed one.
void Connection::Open(const QString& connectionString, const QString& user, const QString& password, long)
{
    if (d->open())
        detail::Raise(err::ObjectOpen, detail::ObjectOpenText(), detail::kConnectionSource);
    errors_.Clear();
    d->release();
    if (!connectionString.isEmpty())
        connectionString_ = connectionString;
    ConnectionValues v = ConnectionValues::parse(connectionString_);
    if (!user.isEmpty())
        v.user = user;
    if (!password.isEmpty())
        v.password = password;
    // Without a provider, the one from the previous Open is kept, or SQLOLEDB on the first
    // opening.
    if (v.provider.isEmpty())
        v.provider = provider_.isEmpty() ? QStringLiteral("SQLOLEDB") : provider_;
    provider_ = v.provider;

    // Every failure from here releases whatever was half opened before raising, so the object
    // stays closed.
    auto fail = [&](const ErrorInfo& e) {
        errors_.Add(e);
        d->release();
        detail::RaiseFirst(e);
    };

    if (v.provider.contains(QLatin1String("jet"), Qt::CaseInsensitive)
        || v.provider.contains(QLatin1String("microsoft.ace"), Qt::CaseInsensitive)) {
        backend_ = Backend::Jet;
        fail({err::ProviderFailure,
              QStringLiteral("Los archivos de Microsoft Access (proveedor %1) no se pueden abrir en este sistema.").arg(v.provider),
              detail::kProviderSource, QStringLiteral("IM002"), 0});
    }

    // Any provider whose name contains "ora", in any case, is taken as Oracle.
    const bool oracle = v.provider.contains(QLatin1String("ora"), Qt::CaseInsensitive);
    if (EmbeddedServer(v.server)) {
        backend_ = Backend::Sqlite;
        // The first five characters of the server text are dropped and the rest is used as a
        // folder holding the database's .sqlite file.
        databaseFile_ = v.server.trimmed().mid(5) + QLatin1Char('/') + v.database.trimmed() + QStringLiteral(".sqlite");
        ErrorInfo e;
        if (!d->lite.open(databaseFile_, commandTimeout_, storeTables_, e))
            fail(e);
        d->translate = true;
    } else {
        backend_ = oracle ? Backend::Oracle : Backend::SqlServer;
        QString text;
        ErrorInfo e;
        const detail::OdbcFlavor flavor = detail::OdbcText(v, oracle, text, databaseFile_, e);
        if (!e.Description.isEmpty())
            fail(e);
        d->odbc = std::make_unique<detail::OdbcLink>(qtName_, flavor);
        if (!d->odbc->open(text, e))
            fail(e);
        // Only an ODBC link to SQLite needs translation; it then asks this connection for the
        // column types declared in the schema hints.
        d->translate = flavor == detail::OdbcFlavor::Sqlite;
        if (d->translate)
            d->odbc->declaredType = [this](const QString& t, const QString& c) { return declaredType(t, c); };
    }
    d->link = Link::Open;
    // The depth restarts at zero on each opening, so a depth left from an earlier session does not
    // count.
    d->tranCount = 0;
    d->openSerial = ++gOpenSerial;
    if (d->translate)
        d->loadSchemaHints();
    requireOpen();   // the link may have broken while the schema was read
    // The default database and the read-uncommitted level are stored settings, applied again after
    // every opening so a reopen keeps them.
    if (!defaultDatabase_.isEmpty() && backend_ == Backend::SqlServer)
        setDefaultDatabase(defaultDatabase_);
    if (isolationLevel_ == 256)
        setIsolationLevel(256);
}

unsigned long long Connection::openSerial() const { return d->openSerial; }

// Only an open or lost link may close; a never-opened or already closed one raises ObjectClosed.
void Connection::Close()
{
    // A connection that broke is closed by the program without complaint.
    if (d->link != Link::Open && d->link != Link::Lost)
        detail::Raise(err::ObjectClosed, detail::ObjectClosedText(), detail::kConnectionSource);
    // Read before release, since release ends the link and with it the state asked about.
    const bool enTransaccion = d->open() && (d->lite.isOpen() ? d->lite.inTransaction() : d->tranCount > 0);
    d->release();
    d->link = Link::Closed;
    // Closing ended the transaction: whoever waits for its end is told once the
    // connection is closed, before the program may end with nothing else to tell it.
    if (enTransaccion)
        Transaccion::AvisarTerminada();
}

void Connection::setCommandTimeout(int seconds)
{
    // Stored for later openings and passed to the SQLite link at once.
    commandTimeout_ = seconds;
    d->lite.setBusyTimeout(seconds);
}

void Connection::setIsolationLevel(int level)
{
    isolationLevel_ = level;
    // Only level 256 on a direct SQL Server link runs a statement; other levels, or other back
    // ends, are only stored.
    if (d->open() && backend_ == Backend::SqlServer && !d->translate && level == 256) {
        detail::Result r;
        ErrorInfo e;
        d->runOne(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"), {}, r, e);
    }
}

void Connection::setDefaultDatabase(const QString& name)
{
    defaultDatabase_ = name;
    if (!d->open() || d->translate || backend_ != Backend::SqlServer || name.trimmed().isEmpty())
        return;
    errors_.Clear();
    detail::Result r;
    ErrorInfo e;
    QString n = name.trimmed();
    // Closing brackets are doubled for the bracketed name: "a]b" runs as USE [a]]b].
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    if (!d->runOne(QStringLiteral("USE [%1]").arg(n), {}, r, e)) {
        errors_.Add(e);
        detail::RaiseFirst(e);
    }
}

QString Connection::declaredType(const QString& table, const QString& column) const
{
    // Both names are matched lower-cased; an unknown table or column gives empty text.
    return d->declared.value(table.toLower()).value(column.toLower());
}

RecordsetPtr Connection::OpenSchema(int schema, const QVariantList& criteria)
{
    errors_.Clear();
    requireOpen();
    // Criterion 2 filters the table and criterion 3 the type or column; a missing or null
    // criterion filters nothing.
    auto crit = [&](int i) { return i < criteria.size() && !criteria[i].isNull() ? criteria[i].toString() : QString(); };
    const QString wantTable = crit(2);
    const QString catalog = ConnectionValues::parse(connectionString_).database.trimmed();
    // Only the embedded SQLite back end reports a schema name, dbo; the others leave it empty.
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
    if (d->lite.isOpen()) {
        detail::Result r;
        ErrorInfo e;
        d->runOne(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite%' ORDER BY name"),
                  {}, r, e);
        for (const auto& row : r.rows)
            (row[1].toString() == QLatin1String("view") ? views : tables) << row[0].toString();
    } else {
        tables = d->odbc->tables(false);
        views = d->odbc->tables(true);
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
        // Tables come before views in the rows, each group in the order its source listed them.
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
            if (d->lite.isOpen()) {
                detail::Result r;
                ErrorInfo e;
                QString q = t;
                q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                d->runOne(QStringLiteral("PRAGMA table_info(\"%1\")").arg(q), {}, r, e);
                for (const auto& c : r.rows) {
                    const QString name = c[1].toString();
                    if (!wantColumn.isEmpty() && name.compare(wantColumn, Qt::CaseInsensitive) != 0)
                        continue;
                    const detail::TypeInfo ti = detail::FromDeclared(c[2].toString());
                    const bool text = ti.type == adVarChar || ti.type == adChar || ti.type == adVarWChar || ti.type == adWChar;
                    rows.push_back({catalog, schemaName, t, name, c[0].toInt() + 1, c[3].toInt() == 0, ti.type,
                                    text ? QVariant(qlonglong(ti.definedSize)) : QVariant()});
                }
            } else {
                const QSqlRecord rec = d->odbc->record(t);
                for (int i = 0; i < rec.count(); ++i) {
                    const QSqlField f = rec.field(i);
                    if (!wantColumn.isEmpty() && f.name().compare(wantColumn, Qt::CaseInsensitive) != 0)
                        continue;
                    const detail::TypeInfo ti = detail::FromOdbc(f.typeID(), f.length(), f.precision());
                    // Here a length is given for any column whose driver reports one above zero,
                    // text or not.
                    rows.push_back({catalog, schemaName, t, f.name(), i + 1, f.requiredStatus() != QSqlField::Required,
                                    ti.type, f.length() > 0 ? QVariant(f.length()) : QVariant()});
                }
            }
        }
    } else {
        // Any schema other than tables and columns raises before a recordset is built.
        detail::Raise(err::ProviderNotSupported, QStringLiteral("El proveedor no admite esta operación."), detail::kConnectionSource);
    }
    auto rs = std::make_shared<Recordset>();
    rs->Load(QStringLiteral("OpenSchema"), this, std::move(cols), std::move(rows), adOpenStatic, adLockReadOnly);
    return rs;
}

} // namespace ado
