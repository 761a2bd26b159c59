#pragma once
// Where a condition goes in a SELECT statement, found by its tokens: words inside
// string literals, [bracketed] and "quoted" names, comments and parentheses never
// count. Text typed by an operator and already written into a statement's literals
// cannot move a clause, and a new condition is never placed inside a literal.
#include <QString>
#include <QStringView>

namespace plat::sql {

// The clauses of one statement at its top level (outside any parenthesis).
struct Clauses {
    // Start of the tail a condition goes before: the first top-level ORDER BY,
    // GROUP BY or HAVING, else a top-level ";"; -1 without one.
    qsizetype tail = -1;
    // Start of the first top-level WHERE before the tail; -1 without one.
    qsizetype where = -1;
    // Where a new condition is written: the tail; without one, the end of the text,
    // or the end of the last token when a comment follows it (so a trailing "--"
    // cannot swallow the condition).
    qsizetype insertAt = 0;
};

// Throws plat::AppError (syntax, 0x80040E14) when the text holds an unclosed
// literal, name or comment: no position in it is safe to write at.
Clauses FindClauses(QStringView sql);

// The statement cut where a condition goes: head + tail == sql.
struct Split {
    QString head;
    QString tail;
    bool hasWhere = false;   // the head has its own top-level WHERE
};
Split SplitTail(const QString& sql);

// sql with condition joined at the right place: after andWord when the statement
// has its own top-level WHERE, else after whereWord; the tail follows unchanged (a
// blank is put before it when neither the condition ends nor the tail begins with one).
// Throws as FindClauses.
QString AddCondition(const QString& sql, const QString& condition, const QString& andWord = QStringLiteral(" AND "),
                     const QString& whereWord = QStringLiteral(" WHERE "));

// Whether text (letter case ignored) occurs in the statement's code, that is outside
// its string literals and comments. Never throws: an unclosed literal or comment
// runs to the end of the text.
bool ContainsInCode(QStringView sql, QStringView text);

// Whether the text's first token, after leading blanks only, is the keyword (a whole
// word, letter case ignored); a caller's condition that already says "WHERE" is one.
bool StartsWithKeyword(QStringView sql, QStringView keyword);

} // namespace plat::sql
