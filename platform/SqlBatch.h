#pragma once
// A batch of SQL Server text cut into its statements, and what each statement is
// (a transaction word, a session option, IF [NOT] EXISTS ..., or plain SQL) before
// a dialect rewrites it. Both rewriters (SQLite and Oracle) take statements from here.
#include "platform/SqlTokenizer.h"

#include <QStringList>

namespace plat::sql {

// Splits a batch into its statements, outside string literals: at ";", at "GO"
// lines and at line starts that begin a new statement (INSERT, UPDATE, DELETE,
// CREATE, DROP, ALTER, BEGIN, COMMIT, ROLLBACK, SET, IF, GRANT, SAVE, EXEC,
// EXECUTE, USE, TRUNCATE), and at a SELECT line unless it continues the
// statement (INSERT/CREATE/ALTER ... SELECT, after UNION, AS, "(", "," or an
// operator), so INSERT ... SELECT stays whole.
// A line break is CR, LF or both. Kept together: "UPDATE t" + a "SET" line, ALTER
// TABLE + "DROP/ALTER COLUMN|CONSTRAINT" lines, and "IF [NOT] EXISTS (...)" with
// the statement (or BEGIN ... END) that follows it. Empty pieces are dropped;
// pieces come back trimmed.
QStringList splitBatch(const QString& text);
// A statement of a batch with the tokens the splitter read for it, placed as the
// tokenizer places them in the statement alone, so the rewriter need not read it
// again. toks is empty when the piece must be read on its own (one-line batches, an
// unclosed literal, parentheses open across pieces).
struct BatchPiece {
    QString text;
    std::vector<Tok> toks;
};
// splitBatch, keeping each piece's tokens. read: the caller's tokens of text, as
// tokenize(text, read, false) gives them, so the batch is not read twice.
std::vector<BatchPiece> splitBatchPieces(const QString& text, const std::vector<Tok>* read = nullptr);

// A token range [begin, end) of a statement's stream.
struct TokRange {
    int begin = 0;
    int end = 0;
    bool empty() const { return end <= begin; }
};

struct StatementShape {
    enum Kind {
        Sql,         // run it (after the dialect's rewrite)
        Begin,       // BEGIN [DISTRIBUTED] TRAN[SACTION] [name]
        Commit,      // COMMIT [TRAN[SACTION]|WORK] [name]
        Rollback,    // ROLLBACK [TRAN[SACTION]|WORK] [name]
        Nothing,     // SET NOCOUNT and the other session options, GO, USE x, comments only
        Savepoint,   // SAVE TRAN[SACTION] name: `name` is its token
        IfExists     // IF [NOT] EXISTS (condition) then
    };
    Kind kind = Sql;
    bool negate = false;   // IF NOT EXISTS
    TokRange condition;    // IfExists: the query inside the parentheses
    TokRange then;         // IfExists: the statement after it, BEGIN ... END unwrapped (may be empty)
    int name = -1;         // Savepoint
};

// What the statement whose tokens are toks is. Throws plat::AppError (syntax,
// 0x80040E14) for IF EXISTS () with nothing inside.
StatementShape classify(const std::vector<Tok>& toks);

// The text of a token range, from the start of its first token to the end of its last.
QStringView textOf(QStringView text, const std::vector<Tok>& toks, TokRange r);

} // namespace plat::sql
