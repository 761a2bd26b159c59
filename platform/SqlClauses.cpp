/*
 * Finds where a new condition belongs in a statement, reading its tokens, and joins the condition
 * there. It also answers two token-aware questions about SQL text. FindClauses makes a single pass
 * over the top-level tokens. SplitTail cuts the text at the position FindClauses reports, and
 * AddCondition builds on SplitTail, so all three agree on where the tail starts. ContainsInCode
 * and StartsWithKeyword call scan directly and never use the clause search.
 */
#include "platform/SqlClauses.h"
#include "platform/SqlTokenizer.h"

#include <vector>

namespace plat::sql {

namespace {

bool isKw(const std::vector<Tok>& t, size_t i, Kw k) { return i < t.size() && t[i].kw == k; }

// Each token of the text with its kind and place, blanks and comments included; an
// unclosed literal, name or comment is one Error token to the end.
template <class F>
void forEachToken(QStringView s, F&& f)
{
    for (qsizetype i = 0; i < s.size();) {
        const Token k = scan(s.sliced(i));
        f(k, i);
        i += k.length;
    }
}

} // namespace

Clauses FindClauses(QStringView sql)
{
    std::vector<Tok> t;
    tokenize(sql, t, true);
    Clauses c;
    // The loop stops at the first top-level tail word, so a WHERE that follows it (for example
    // after a ";") is never taken as the statement's own.
    for (size_t i = 0; i < t.size() && c.tail < 0; ++i) {
        // Tokens inside parentheses (subqueries, IN lists, function calls) have depth above zero
        // and are ignored.
        if (t[i].depth != 0)
            continue;
        if ((isKw(t, i, Kw::Order) && isKw(t, i + 1, Kw::By)) || (isKw(t, i, Kw::Group) && isKw(t, i + 1, Kw::By))
            || isKw(t, i, Kw::Having) || t[i].kind == TokenKind::Semi)
            c.tail = t[i].pos;
        else if (c.where < 0 && isKw(t, i, Kw::Where))
            c.where = t[i].pos;
    }
    if (c.tail >= 0) {
        c.insertAt = c.tail;
    } else {
        // After the last token only blanks and comments remain: a comment there keeps
        // its place after the condition.
        const qsizetype fin = t.empty() ? 0 : t.back().pos + t.back().len;
        // In "SELECT a FROM t -- note", fin is the end of "t", so the condition lands before the
        // comment; when only blanks follow, it goes at the very end.
        c.insertAt = sql.sliced(fin).trimmed().isEmpty() ? sql.size() : fin;
    }
    return c;
}

Split SplitTail(const QString& sql)
{
    const Clauses c = FindClauses(sql);
    return {sql.left(c.insertAt), sql.mid(c.insertAt), c.where >= 0};
}

QString AddCondition(const QString& sql, const QString& condition, const QString& andWord, const QString& whereWord)
{
    const Split s = SplitTail(sql);
    QString r = s.head + (s.hasWhere ? andWord : whereWord) + condition;
    // The blank keeps the condition's last word from running into the tail's first one, e.g. "x=1"
    // followed by "ORDER BY".
    if (!s.tail.isEmpty() && !r.isEmpty() && !r.back().isSpace() && !s.tail.front().isSpace())
        r += QLatin1Char(' ');
    return r + s.tail;
}

bool ContainsInCode(QStringView sql, QStringView text)
{
    if (text.isEmpty())
        return true;
    // Literals and comments are overwritten with blanks of the same length, so every other token
    // stays at its own position.
    QString codigo = sql.toString();
    forEachToken(sql, [&](const Token& k, qsizetype pos) {
        const bool fuera = k.kind == TokenKind::String || k.kind == TokenKind::NString || k.kind == TokenKind::Comment
            || (k.kind == TokenKind::Error && sql[pos] != u'[' && sql[pos] != u'"');
        if (fuera)
            codigo.replace(pos, k.length, QString(k.length, QLatin1Char(' ')));
    });
    return codigo.contains(text, Qt::CaseInsensitive);
}

bool StartsWithKeyword(QStringView sql, QStringView keyword)
{
    qsizetype inicio = 0;
    while (inicio < sql.size() && sql[inicio].isSpace())
        ++inicio;
    if (inicio == sql.size())
        return false;
    const Token k = scan(sql.sliced(inicio));
    // The whole first token must equal the keyword, so "WHEREAS x" does not start with "WHERE".
    return k.kind == TokenKind::Word && sql.sliced(inicio, k.length).compare(keyword, Qt::CaseInsensitive) == 0;
}

} // namespace plat::sql
