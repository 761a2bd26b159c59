#pragma once
// The one SQL tokenizer of the program. scan() reads the token at the start of a
// view and says its kind and length without allocating; words that the dialect
// code tests carry their keyword, found once here, so nothing downstream compares
// text without regard to case again. tokenize() builds the token stream the
// rewriters and the batch splitter walk: positions, the blanks before each token
// and the pairs of parentheses.
#include <QStringView>
#include <cstdint>
#include <vector>

namespace plat::sql {

enum class TokenKind : unsigned char {
    Blank,     // white space
    Comment,   // -- to the end of the line, /* ... */ (nested)
    Word,      // a name or keyword; may start with @ or #
    Number,
    String,    // '...'
    NString,   // N'...'
    QName,     // [name] or "name"
    LParen,
    RParen,
    Comma,
    Semi,
    Dot,
    Op,        // one operator: + - * / % = < > <= >= <> != !< !> || == & | ^ ~ ...
    Error      // an unclosed literal, quoted name or comment: runs to the end of the text
};

// Keyword flags: what a word is to the dialect code.
enum KwFlag : uint16_t {
    KwReserved = 1 << 0,    // never ends an operand
    KwStatement = 1 << 1,   // starts a statement at the start of a line in a batch
    KwSession = 1 << 2,     // a session option after SET
    KwTableHint = 1 << 3,   // inside WITH ( ... ) after a table
    KwCharType = 1 << 4,
    KwDateType = 1 << 5,
    KwTextCall = 1 << 6,    // a function whose result is text
    KwIntType = 1 << 7,
};

// name, text, flags
#define PLAT_SQL_KEYWORDS(X) \
    X(Add, "ADD", 0) X(All, "ALL", KwReserved) X(Alter, "ALTER", KwStatement) X(And, "AND", KwReserved) \
    X(AnsiNullDfltOn, "ANSI_NULL_DFLT_ON", KwSession) X(AnsiNulls, "ANSI_NULLS", KwSession) \
    X(AnsiPadding, "ANSI_PADDING", KwSession) X(AnsiWarnings, "ANSI_WARNINGS", KwSession) \
    X(Any, "ANY", KwReserved) X(ArithAbort, "ARITHABORT", KwSession) X(ArithIgnore, "ARITHIGNORE", KwSession) \
    X(As, "AS", KwReserved) X(Asc, "ASC", KwReserved) X(AtAtIdentity, "@@IDENTITY", 0) \
    X(Begin, "BEGIN", KwStatement) X(Between, "BETWEEN", KwReserved) X(Bigint, "BIGINT", KwIntType) \
    X(Bit, "BIT", KwIntType) X(By, "BY", KwReserved) X(Case, "CASE", KwReserved) X(Cast, "CAST", 0) \
    X(Char, "CHAR", KwCharType | KwTextCall) X(Charindex, "CHARINDEX", 0) X(Check, "CHECK", 0) \
    X(Coalesce, "COALESCE", 0) X(Collate, "COLLATE", KwReserved) X(Column, "COLUMN", 0) \
    X(Commit, "COMMIT", KwStatement) X(Concat, "CONCAT", KwTextCall) \
    X(ConcatNullYieldsNull, "CONCAT_NULL_YIELDS_NULL", KwSession) X(Constraint, "CONSTRAINT", 0) \
    X(Convert, "CONVERT", 0) X(Create, "CREATE", KwStatement) X(Cross, "CROSS", KwReserved) \
    X(CurrentTimestamp, "CURRENT_TIMESTAMP", 0) X(CursorCloseOnCommit, "CURSOR_CLOSE_ON_COMMIT", KwSession) \
    X(Date, "DATE", KwDateType) X(Dateadd, "DATEADD", 0) X(Datediff, "DATEDIFF", 0) \
    X(Datefirst, "DATEFIRST", KwSession) X(Dateformat, "DATEFORMAT", KwSession) X(Datepart, "DATEPART", 0) \
    X(Datetime, "DATETIME", KwDateType) X(Datetime2, "DATETIME2", KwDateType) X(Day, "DAY", 0) \
    X(Dbo, "DBO", 0) X(DeadlockPriority, "DEADLOCK_PRIORITY", KwSession) X(Decimal, "DECIMAL", 0) \
    X(Declare, "DECLARE", 0) X(Default, "DEFAULT", 0) X(Delete, "DELETE", KwReserved | KwStatement) \
    X(Desc, "DESC", KwReserved) X(Distinct, "DISTINCT", KwReserved) X(Distributed, "DISTRIBUTED", 0) \
    X(Drop, "DROP", KwStatement) X(Else, "ELSE", KwReserved) X(End, "END", 0) X(Escape, "ESCAPE", KwReserved) \
    X(Except, "EXCEPT", KwReserved) X(Exec, "EXEC", KwStatement) X(Execute, "EXECUTE", KwStatement) \
    X(Exists, "EXISTS", KwReserved) X(Float, "FLOAT", 0) X(Foreign, "FOREIGN", 0) X(From, "FROM", KwReserved) \
    X(Full, "FULL", KwReserved) X(Getdate, "GETDATE", 0) X(Getutcdate, "GETUTCDATE", 0) X(Go, "GO", 0) \
    X(Grant, "GRANT", KwStatement) X(Group, "GROUP", KwReserved) X(Having, "HAVING", KwReserved) \
    X(HoldLock, "HOLDLOCK", KwTableHint) X(IdentityInsert, "IDENTITY_INSERT", KwSession) \
    X(If, "IF", KwStatement) X(ImplicitTransactions, "IMPLICIT_TRANSACTIONS", KwSession) \
    X(In, "IN", KwReserved) X(Inner, "INNER", KwReserved) X(Insert, "INSERT", KwReserved | KwStatement) \
    X(Int, "INT", KwIntType) X(Integer, "INTEGER", KwIntType) X(Intersect, "INTERSECT", KwReserved) \
    X(Into, "INTO", KwReserved) X(Is, "IS", KwReserved) X(Isnull, "ISNULL", 0) X(Join, "JOIN", KwReserved) \
    X(Language, "LANGUAGE", KwSession) X(Left, "LEFT", KwReserved | KwTextCall) X(Len, "LEN", 0) \
    X(Like, "LIKE", KwReserved) X(Limit, "LIMIT", KwReserved) X(LockTimeout, "LOCK_TIMEOUT", KwSession) \
    X(Lower, "LOWER", KwTextCall) X(Ltrim, "LTRIM", KwTextCall) X(Money, "MONEY", 0) X(Month, "MONTH", 0) \
    X(Nchar, "NCHAR", KwCharType | KwTextCall) X(Noexpand, "NOEXPAND", KwTableHint) \
    X(Nocount, "NOCOUNT", KwSession) X(Nolock, "NOLOCK", KwTableHint) X(Not, "NOT", KwReserved) \
    X(Nowait, "NOWAIT", KwTableHint) X(Ntext, "NTEXT", KwCharType) X(Null, "NULL", 0) \
    X(Numeric, "NUMERIC", 0) X(NumericRoundAbort, "NUMERIC_ROUNDABORT", KwSession) \
    X(Nvarchar, "NVARCHAR", KwCharType) X(On, "ON", KwReserved) X(Or, "OR", KwReserved) \
    X(Order, "ORDER", KwReserved) X(Outer, "OUTER", KwReserved) X(PagLock, "PAGLOCK", KwTableHint) \
    X(Percent, "PERCENT", KwReserved) X(Primary, "PRIMARY", 0) X(QuotedIdentifier, "QUOTED_IDENTIFIER", KwSession) \
    X(Quotename, "QUOTENAME", KwTextCall) X(ReadCommitted, "READCOMMITTED", KwTableHint) \
    X(ReadPast, "READPAST", KwTableHint) X(ReadUncommitted, "READUNCOMMITTED", KwTableHint) \
    X(Real, "REAL", 0) X(RepeatableRead, "REPEATABLEREAD", KwTableHint) X(Replace, "REPLACE", KwTextCall) \
    X(Replicate, "REPLICATE", KwTextCall) X(Return, "RETURN", KwReserved) X(Reverse, "REVERSE", KwTextCall) \
    X(Right, "RIGHT", KwReserved | KwTextCall) X(Rollback, "ROLLBACK", KwStatement) \
    X(RowLock, "ROWLOCK", KwTableHint) X(Rtrim, "RTRIM", KwTextCall) X(Save, "SAVE", KwStatement) \
    X(ScopeIdentity, "SCOPE_IDENTITY", 0) X(Select, "SELECT", KwReserved) X(Serializable, "SERIALIZABLE", KwTableHint) \
    X(Set, "SET", KwReserved | KwStatement) X(Smalldatetime, "SMALLDATETIME", KwDateType) \
    X(Smallint, "SMALLINT", KwIntType) X(Smallmoney, "SMALLMONEY", 0) X(Some, "SOME", KwReserved) \
    X(Space, "SPACE", KwTextCall) X(Str, "STR", KwTextCall) X(Stuff, "STUFF", KwTextCall) \
    X(Substr, "SUBSTR", KwTextCall) X(Substring, "SUBSTRING", KwTextCall) X(Sysdatetime, "SYSDATETIME", 0) \
    X(Sysname, "SYSNAME", KwCharType) X(Table, "TABLE", 0) X(TabLock, "TABLOCK", KwTableHint) \
    X(TabLockX, "TABLOCKX", KwTableHint) X(Text, "TEXT", KwCharType) X(Textsize, "TEXTSIZE", KwSession) \
    X(Then, "THEN", KwReserved) X(Ties, "TIES", 0) X(Tinyint, "TINYINT", KwIntType) X(ToChar, "TO_CHAR", 0) \
    X(ToDate, "TO_DATE", 0) X(Top, "TOP", KwReserved) X(Tran, "TRAN", 0) \
    X(Transaction, "TRANSACTION", KwSession) X(Trim, "TRIM", KwTextCall) X(Truncate, "TRUNCATE", KwStatement) \
    X(Union, "UNION", KwReserved) X(Unique, "UNIQUE", 0) X(Update, "UPDATE", KwReserved | KwStatement) \
    X(UpdLock, "UPDLOCK", KwTableHint) X(Upper, "UPPER", KwTextCall) X(Use, "USE", KwStatement) \
    X(Values, "VALUES", KwReserved) X(Varchar, "VARCHAR", KwCharType) X(When, "WHEN", KwReserved) \
    X(Where, "WHERE", KwReserved) X(With, "WITH", KwReserved) X(Work, "WORK", 0) \
    X(XactAbort, "XACT_ABORT", KwSession) X(XLock, "XLOCK", KwTableHint) X(Year, "YEAR", 0)

enum class Kw : unsigned char {
    None,
#define PLAT_SQL_KW_ENUM(name, text, flags) name,
    PLAT_SQL_KEYWORDS(PLAT_SQL_KW_ENUM)
#undef PLAT_SQL_KW_ENUM
};

// The keyword a word spells in any case; Kw::None for any other word.
Kw keyword(QStringView word);
bool hasFlag(Kw k, KwFlag f);

struct Token {
    TokenKind kind = TokenKind::Error;
    Kw keyword = Kw::None;
    int length = 0;
};

// The token at the start of text (text must not be empty).
Token scan(QStringView text);

// ASCII keyword test without regard to case, for the few words outside the list.
bool equalsIgnoringCase(QStringView a, const char* b);

// One token of a stream. Kept small and trivially copyable: rewriting runs before
// every statement. The flags in the middle belong to whoever edits the stream.
struct Tok {
    TokenKind kind = TokenKind::Op;
    Kw kw = Kw::None;
    bool gapComment = false;   // the blanks before the token hold a comment
    bool drop = false;         // the token is left out
    bool dropGap = false;      // ... and so are the blanks before it
    bool done = false;         // a "+" already looked at
    bool concat = false;       // a "+" written as "||"
    int pos = 0;
    int len = 0;
    int gap = 0;               // start of the blanks before the token
    int match = -1;            // the other parenthesis of a pair
    int parent = -1;           // the innermost open parenthesis around the token
    int depth = 0;
    int ann = -1;              // an editor's note for the token, when it has one
};

// The tokens of text, blanks and comments left out. strict: an unclosed literal,
// name or comment throws plat::AppError (syntax, 0x80040E14); otherwise it is kept
// as one Error token running to the end.
void tokenize(QStringView text, std::vector<Tok>& out, bool strict);

// The message SQL Server gives for the Error token at the start of text.
QString unclosedMessage(QStringView text);

} // namespace plat::sql
