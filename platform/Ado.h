#pragma once
// A small stand-in for the database objects the program was written against: a
// Connection, client-side buffered Recordsets with Fields, and the Errors
// collection. It speaks to the embedded SQLite store (the default) and to SQL
// Server or Oracle through ODBC. The program keeps writing SQL Server's dialect;
// on the embedded store a copy of each statement is rewritten before it runs.
#include "platform/AppError.h"
#include "platform/SqlTokenizer.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

using plat::AppError;

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum SchemaEnum { adSchemaColumns = 4, adSchemaTables = 20 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum DataTypeEnum {
    adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
    adDate = 7, adBoolean = 11, adVariant = 12, adDecimal = 14, adTinyInt = 16, adBigInt = 20,
    adBinary = 128, adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTime = 134,
    adDBTimeStamp = 135, adVarChar = 200, adLongVarChar = 201, adVarWChar = 202,
    adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205
};

// Which database a connection reaches and which dialect its statements need.
enum class Backend { None, Sqlite, SqlServer, Oracle, Jet };

struct ErrorInfo {
    long Number = 0;        // the provider's code (HRESULT form)
    QString Description;
    QString Source;
    QString SQLState;
    long NativeError = 0;   // SQL Server's own number (2627, 547, 8152 ...)
};

// The store stayed held by another station past the command time-out: the embedded
// store's "busy", SQL Server's lock and query time-outs, Oracle's "resource busy".
// Such an error carries the SQLSTATE "HYT00" and BusyText() as its description.
bool IsBusy(const ErrorInfo& e);
// What the operator reads for it.
QString BusyText();
// A connection of this process holds a transaction open (on the embedded store: the
// store's own word, so a BEGIN that never got the lock does not count).
bool AnyTransactionOpen();

// The errors of the latest call on a connection: every Execute and Open starts it empty.
class ErrorList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const ErrorInfo& Item(int index) const;   // throws 3265 out of range
    const ErrorInfo& operator[](int index) const { return Item(index); }
    void Clear() { items_.clear(); }
    void Add(ErrorInfo e) { items_.push_back(std::move(e)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<ErrorInfo> items_;
};

class Field {
public:
    QString Name;
    QVariant Value;          // a null QVariant is Null; an empty QString is empty text
    int Type = adVarChar;    // DataTypeEnum derived from the declared column type
    long DefinedSize = 0;    // declared length of text columns, size in bytes otherwise
    int Precision = 0;
    int NumericScale = 0;
    QString BaseTable;       // the table the column comes from, when known
    QString BaseColumn;
    bool isNull() const { return Value.isNull(); }
};

class Connection;
namespace detail { class RowStream; }

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on a statement and reads every row at once (client-side). Throws on error
    // (and leaves the errors in the connection's Errors). 3705 when already open.
    // With CursorLocation adUseServer set before, a forward-only read-only open on the
    // embedded store reads row by row instead: RecordCount and AbsolutePosition are
    // -1, only MoveNext (or Move forward) goes on, and the statement stays prepared
    // on the connection until the last row or Close.
    void Open(const QString& source, Connection* activeConnection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, long options = -1);
    void Close();                    // 3704 when already closed, 3219 with an edit pending
    int State() const { return open_ ? adStateOpen : adStateClosed; }
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }

    bool BOF() const;
    bool EOF_() const;               // EOF is a C macro
    long RecordCount() const;        // -1 when closed
    long AbsolutePosition() const;   // 1-based; -1 (adPosUnknown) past the ends
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);

    int FieldCount() const;
    Field& Fields(int index);                  // 3265 out of range
    Field& Fields(const QString& name);        // without regard to case; 3265 when unknown
    QVariant Value(const QString& name) { return Fields(name).Value; }
    bool HasField(const QString& name) const;

    // Updatable use: AddNew, set Fields(...).Value, Update runs an INSERT into the
    // statement's table; editing the current row then Update runs a keyed UPDATE.
    void AddNew();
    void Update();
    void CancelUpdate();
    int EditMode() const;

    const QString& Source() const { return source_; }

    // Used by the connection to hand a result over.
    void Load(const QString& source, Connection* conn, std::vector<Field> columns,
              std::vector<QVariantList> rows, int cursorType, int lockType);
    void LoadStream(const QString& source, Connection* conn, std::vector<Field> columns,
                    std::unique_ptr<detail::RowStream> rows);

private:
    void requireOpen() const;
    void requireCurrent() const;
    void syncFields();
    void fetch(long skip = 0);
    void requireForward() const;

    bool open_ = false;
    int cursorLocation_ = adUseClient;
    // Read row by row: rows_ holds the current row only (none at EOF).
    std::unique_ptr<detail::RowStream> stream_;
    bool streaming_ = false;
    bool empty_ = false;
    bool moved_ = false;
    QString source_;
    Connection* conn_ = nullptr;
    int cursorType_ = adOpenForwardOnly;
    int lockType_ = adLockReadOnly;
    std::vector<Field> fields_;
    std::vector<QVariantList> rows_;
    long pos_ = 0;            // 0-based; -1 = BOF, rows_.size() = EOF
    int editMode_ = adEditNone;
    QVariantList original_;   // the current row as read, for a keyed UPDATE
};

using RecordsetPtr = std::shared_ptr<Recordset>;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens from a connection text in the program's form ("Provider=...;Server=...;
    // Database =...;UId=...;Pwd=...;"). A server "file:<folder>" selects the embedded
    // store <folder>/<database>.sqlite; a Jet provider fails with a clear error.
    // user and password, when given, take the place of the text's own.
    void Open(const QString& connectionString = {}, const QString& user = {},
              const QString& password = {}, long options = -1);
    void Close();                                    // 3704 when closed
    int State() const;

    // Runs one statement or a batch (statements on separate lines, transaction words
    // included), each in order on this connection; the errors of every failing
    // statement are collected. Throws the first error after running the batch.
    // Returns the rows of the last statement that produced any.
    RecordsetPtr Execute(const QString& commandText, long* recordsAffected = nullptr, long options = -1);
    // The same, for a caller that has already read the text: read holds its tokens as
    // plat::sql::tokenize(commandText, read, false) gives them.
    RecordsetPtr Execute(const QString& commandText, const std::vector<plat::sql::Tok>& read,
                         long* recordsAffected = nullptr);

    ErrorList& Errors() { return errors_; }
    const ErrorList& Errors() const { return errors_; }

    int CommandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds);
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int IsolationLevel() const { return isolationLevel_; }
    void setIsolationLevel(int level);
    QString DefaultDatabase() const { return defaultDatabase_; }
    void setDefaultDatabase(const QString& name);
    // The connection text as the program last gave it to Open.
    QString ConnectionString() const { return connectionString_; }
    QString Provider() const { return provider_; }

    // adSchemaTables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE;
    // adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    // ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH.
    // criteria: catalog, schema, table name, (column name / table type); empty = any.
    RecordsetPtr OpenSchema(int schema, const QVariantList& criteria = {});

    // Ours: what the store declares of `column` in the table of that dotted name (each
    // part as a statement writes it, brackets or quotes kept; an owner "dbo" as the
    // statements read it). Key: the table's primary key is that column alone, or a unique
    // index covers that column alone and it is declared NOT NULL. NoKey: a table without
    // such a key. NotATable: a view, a name the store does not hold as one table, or a
    // catalog that could not be read: what its rows are, the store does not say.
    enum class KeyKind { Key, NoKey, NotATable };
    KeyKind KeyOf(const QStringList& table, const QString& column);

    // Ours: why a connection is not open. NeverOpened and Closed are the program's
    // own doing: a statement on it raises 3709 (08003). Lost is a link that broke
    // under an open connection (an I/O failure of the embedded store, a connection-
    // failure state from ODBC): the handle is released, State() is closed, and a
    // statement raises 0x80004005 (08S01) until the connection is closed or reopened.
    enum class Link { NeverOpened, Open, Closed, Lost };
    Link link() const;
    // Ours: a number no other open of this process had (0 before the first open).
    // Counters a back end restarts per link (the store's change counts) tell one
    // link's moments apart only together with it.
    unsigned long long openSerial() const;
    // A transaction begun by a statement of the program is open (counted from the
    // transaction words the tokenizer reads, never from text inside literals).
    bool InTransaction() const;

    // Ours: a store file opens only when it holds every one of these tables (and, for
    // an entry "TABLE.COLUMN", that column), read on every open before anything is
    // written to it; an empty list takes any database file. Until it is told, a
    // connection knows no file to be ours and opens none.
    void setStoreTables(const QStringList& tables) { storeTables_ = tables; }

    // Ours: what the connection reaches, and a way in for the layer's own parts.
    Backend backend() const { return backend_; }
    QString databaseFile() const { return databaseFile_; }
    // Declared type of a table's column on the embedded store ("" when unknown).
    QString declaredType(const QString& table, const QString& column) const;

    // Runs one statement and fills the recordset; used by Recordset::Open.
    void openInto(Recordset& rs, const QString& source, int cursorType, int lockType);

    struct Impl;
private:
    friend class Recordset;
    void requireOpen() const;
    RecordsetPtr execute(const QString& commandText, const std::vector<plat::sql::Tok>* read, long* recordsAffected);

    std::unique_ptr<Impl> d;
    ErrorList errors_;
    Backend backend_ = Backend::None;
    QString qtName_;
    std::optional<QStringList> storeTables_;
    QString databaseFile_;
    QString connectionString_;
    QString provider_;
    QString defaultDatabase_;
    int commandTimeout_ = 30;
    int cursorLocation_ = adUseServer;
    int isolationLevel_ = 4096;   // adXactReadCommitted
};

using ConnectionPtr = std::shared_ptr<Connection>;

// The connection values of a program connection text, keys without regard to case
// and trimmed ("Database =" finds "database").
struct ConnectionValues {
    QString provider, server, database, user, password, dataSource, rest;
    static ConnectionValues parse(const QString& text);
};

// Quotes a value for an ODBC connection text so that ";", "=" or "}" in it cannot
// add keys ({...} with "}" doubled).
QString odbcQuote(const QString& value);

// A value as the program's connection text holds it: brace-quoted when it holds ";"
// or starts with "{" (ConnectionValues::parse reads the braces back), else as it is.
QString ConnectionTextValue(const QString& value);

// What a server text selects (blanks around it aside): a server "file:<folder>" is always
// the embedded store, whatever its folder holds; any other server holding "#" marks an
// Oracle connection. The command line's own marker is a "#" at the start.
bool EmbeddedServer(const QString& server);
bool OracleServer(const QString& server);

} // namespace ado
