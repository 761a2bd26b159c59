#pragma once
// The bridge between the SQL Server text the program writes and the embedded
// SQLite store. It never changes the caller's text: it returns rewritten copies.
// The pieces it is built on stand apart: the tokenizer (platform/SqlTokenizer.h),
// the batch splitter (platform/SqlBatch.h) and the date reader (platform/SqlDates.h).
#include "platform/SqlBatch.h"
#include "platform/SqlTokenizer.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace plat::bridge {

// A batch cut into its statements: plat::sql::splitBatch (platform/SqlBatch.h).
QStringList SplitBatch(const QString& text);
// SplitBatch with the tokens read for each piece, for Translate to take on.
std::vector<plat::sql::BatchPiece> SplitBatchPieces(const QString& text,
                                                   const std::vector<plat::sql::Tok>* read = nullptr);

// What the schema tells the rewriter: the (lower-case) names of columns declared
// as dates in any table, so that day-first literals compared with or assigned to
// them become ISO text while text columns keep the literal as written.
struct SchemaHints {
    QSet<QString> dateColumns;
    // Lower-case names of money and decimal columns with the number of decimals
    // SQL Server writes when CONVERT(NVARCHAR, column) turns them into text
    // (money 2, decimal(p,s) s). Optional: without it such text is SQLite's own.
    QHash<QString, int> textScale;
    // Declared lengths of text columns: lower-case table -> lower-case column ->
    // length. A literal longer than its column in an INSERT or an UPDATE ... SET is
    // reported (Statement::tooLong) instead of being stored whole.
    QHash<QString, QHash<QString, int>> textLengths;
};

// What the rewriter learnt of INSERT column lists under one set of hints: a store
// run sends the same lists on every row, and their names are looked up once. The
// owner of the hints empties it whenever they change.
struct ColumnListMemo {
    struct Entry {
        QString key;                  // the statement's text from the table to the list's ")"
        std::vector<int> maxLength;   // per listed column: declared text length, -1 when none
        std::vector<bool> date;       // per listed column: a date column
    };
    std::vector<Entry> entries;      // the latest lists, the newest last
    void clear() { entries.clear(); }
};

// One statement ready for SQLite, or an instruction for the executor.
struct Statement {
    enum Kind {
        Sql,        // run `sql`
        Begin,      // BEGIN TRAN[SACTION] [name]
        Commit,     // COMMIT [TRAN[SACTION]] [name]
        Rollback,   // ROLLBACK [TRAN[SACTION]] [name]
        Nothing,    // SET NOCOUNT, SET TRANSACTION ISOLATION ... and the other session
                    // options (ANSI_..., DATEFORMAT, XACT_ABORT ...), GO, USE x: dropped
        IfExists    // IF [NOT] EXISTS (query) statement: evaluate `sql`, then run `then`
    };
    Kind kind = Sql;
    QString sql;
    bool negate = false;                 // IF NOT EXISTS
    QString tooLong;                     // Sql: a literal longer than this column; not to be run
    std::shared_ptr<Statement> then;     // for IfExists
};

// Translates one statement (as SplitBatch returns them) from SQL Server's dialect:
// TOP n / TOP (n) -> LIMIT n at the end of its query level (TOP 100 PERCENT dropped),
// table hints with(nolock) removed, "dbo." dropped, DELETE t WHERE -> DELETE FROM t
// WHERE, getdate(), ISNULL, LEN, CHARINDEX, SUBSTRING, CONVERT(type, x[, style]),
// "+" -> "||" along a chain of "+" that holds a string literal or a text function
// (LTRIM, SUBSTRING, CONVERT/CAST to a character type ...), ALTER TABLE ... ADD
// -> ADD COLUMN (text types get COLLATE NOCASE), date literals compared with (=, <>,
// <, <=, >, >=, BETWEEN, IN) or assigned to (INSERT column list, UPDATE SET) a date
// column -> 'YYYY-MM-DD HH:MM:SS' (day-first 'DD/MM/YYYY[ HH:MM[:SS]]', and also
// 'YYYYMMDD' and 'YYYY-MM-DD[ time]'), and the transaction and session words.
// A text literal compared with anything but a plain column (a function result
// such as LTRIM(RTRIM(col)), an expression, another literal) gets COLLATE NOCASE:
// such operands have no collation in SQLite. A plain column keeps its declared
// one (and its index). "column LIKE 'prefix%'" (a letter, then letters, digits, inner blanks)
// also gets the NOCASE range of the prefix, so an index on the column serves it
// as it serves SQLite's own LIKE. A statement that needs no change comes back as
// the caller's own string (no copy). Helper functions it may emit (registered by
// RegisterFunctions): dorv_charindex, dorv_right, dorv_todate, dorv_dateadd,
// dorv_datediff, dorv_datepart.
// Throws plat::AppError (syntax, 0x80040E14) for text it cannot tokenize
// (an unclosed literal, [name], "name" or /* comment).
Statement Translate(const QString& statement, const SchemaHints& hints = {});
// The same for a piece of SplitBatchPieces, from the tokens it carries; memo (may be
// null) keeps what INSERT column lists resolved to under these hints.
Statement Translate(const plat::sql::BatchPiece& piece, const SchemaHints& hints = {},
                    ColumnListMemo* memo = nullptr);

// Convenience for tests and the benchmark: the SQLite text of a plain statement;
// "BEGIN"/"COMMIT"/"ROLLBACK" for the transaction kinds, empty for Nothing and
// IfExists.
QString Rewrite(const QString& statement, const SchemaHints& hints = {});

// Registers on a SQLite connection what the rewritten text relies on: the
// collation NOCASE with SQL Server's rules (case folded, accented letters too,
// trailing blanks ignored, accents kept; "á" sorts after "a" and before "b", "ñ"
// after "n"), like() with SQL Server's patterns ([set], [^set]) folding accented
// letters and ignoring the value's trailing blanks, upper()/lower() for every
// letter, instr() comparing as the collation does (CHARINDEX), round() rounding half
// away from zero on the value's shortest decimal text, as a server rounds its decimals
// (CONVERT to decimal is a round()), dorv_texto() giving the text a list shows of an
// amount (platform/Decimal.h), and the helper functions the rewriter emits. Call it
// before any statement runs on the handle.
// An index on a NOCASE column that another program (the sqlite3 shell) built with
// non-ASCII letters in its keys may be out of this order: "REINDEX NOCASE" fixes it.
// Returns false when registration failed.
bool RegisterFunctions(sqlite3* db);

// 'DD/MM/YYYY[ HH:MM[:SS]]' -> 'YYYY-MM-DD HH:MM:SS'; empty when not such a date.
QString DayFirstToIso(const QString& text);

} // namespace plat::bridge
