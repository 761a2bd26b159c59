#include "platform/SqlClauses.h"
#include "platform/AppError.h"

#include <vector>

namespace plat::sql {

namespace {

// The lexical rules are the SQL bridge's: "--" and nested "/* */" comments, 'text'
// and N'text' with doubled quotes, [name] with "]]", "name" with doubled quotes,
// words of letters, digits, "_", "@", "#" and "$".
enum class K : unsigned char { Word, Literal, Name, Open, Close, Semi, Other };

struct Tok {
    K kind;
    qsizetype pos;
    qsizetype len;
    int depth;   // parentheses open around the token
};

struct Scan {
    std::vector<Tok> toks;
    std::vector<std::pair<qsizetype, qsizetype>> comments;   // start, end
    bool unclosed = false;
};

bool wordStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '@' || u == '#';
    return c.isLetter();
}

bool wordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@'
            || u == '#' || u == '$';
    return c.isLetterOrNumber();
}

Scan scan(QStringView s)
{
    Scan r;
    const qsizetype n = s.size();
    int depth = 0;
    auto closeQuoted = [&](qsizetype from, QChar close) {
        for (qsizetype j = from; j < n; ++j) {
            if (s[j] != close)
                continue;
            if (j + 1 < n && s[j + 1] == close) {
                ++j;
                continue;
            }
            return j + 1;
        }
        r.unclosed = true;
        return n;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = s[i].unicode();
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        if (u == '-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype j = i + 2;
            while (j < n && s[j] != u'\n' && s[j] != u'\r')
                ++j;
            r.comments.emplace_back(i, j);
            i = j;
            continue;
        }
        if (u == '/' && i + 1 < n && s[i + 1] == u'*') {
            int level = 1;
            qsizetype j = i + 2;
            while (j < n && level > 0) {
                if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'*') {
                    ++level;
                    j += 2;
                } else if (s[j] == u'*' && j + 1 < n && s[j + 1] == u'/') {
                    --level;
                    j += 2;
                } else {
                    ++j;
                }
            }
            r.unclosed = r.unclosed || level > 0;
            r.comments.emplace_back(i, j);
            i = j;
            continue;
        }
        qsizetype j = i + 1;
        K kind = K::Other;
        if (u == '\'') {
            kind = K::Literal;
            j = closeQuoted(i + 1, u'\'');
        } else if ((u == 'N' || u == 'n') && i + 1 < n && s[i + 1] == u'\'') {
            kind = K::Literal;
            j = closeQuoted(i + 2, u'\'');
        } else if (u == '[' || u == '"') {
            kind = K::Name;
            j = closeQuoted(i + 1, u == '[' ? QChar(u']') : QChar(u'"'));
        } else if (wordStart(s[i])) {
            kind = K::Word;
            while (j < n && wordChar(s[j]))
                ++j;
        } else if (u == '(') {
            kind = K::Open;
        } else if (u == ')') {
            kind = K::Close;
        } else if (u == ';') {
            kind = K::Semi;
        }
        if (kind == K::Close && depth > 0)
            --depth;
        r.toks.push_back({kind, i, j - i, depth});
        if (kind == K::Open)
            ++depth;
        i = j;
    }
    return r;
}

bool isWord(QStringView s, const Tok& t, QLatin1StringView w)
{
    return t.kind == K::Word && s.mid(t.pos, t.len).compare(w, Qt::CaseInsensitive) == 0;
}

// A top-level keyword pair ("ORDER BY"): the first word followed by the second.
bool pairAt(QStringView s, const std::vector<Tok>& toks, size_t i, QLatin1StringView a, QLatin1StringView b)
{
    return isWord(s, toks[i], a) && i + 1 < toks.size() && isWord(s, toks[i + 1], b);
}

} // namespace

Clauses FindClauses(QStringView sql)
{
    const Scan sc = scan(sql);
    if (sc.unclosed)
        throw AppError(err::ProviderSyntax,
                       QStringLiteral("Unclosed quotation mark, name or comment in the statement: no condition can be added."),
                       QStringLiteral("SqlClauses"));
    Clauses c;
    const std::vector<Tok>& t = sc.toks;
    for (size_t i = 0; i < t.size() && c.tail < 0; ++i) {
        if (t[i].depth != 0)
            continue;
        if (pairAt(sql, t, i, QLatin1StringView("ORDER"), QLatin1StringView("BY"))
            || pairAt(sql, t, i, QLatin1StringView("GROUP"), QLatin1StringView("BY"))
            || isWord(sql, t[i], QLatin1StringView("HAVING")) || t[i].kind == K::Semi)
            c.tail = t[i].pos;
        else if (c.where < 0 && isWord(sql, t[i], QLatin1StringView("WHERE")))
            c.where = t[i].pos;
    }
    if (c.tail >= 0) {
        c.insertAt = c.tail;
    } else {
        const qsizetype fin = t.empty() ? 0 : t.back().pos + t.back().len;
        const bool comentarioFinal = !sc.comments.empty() && sc.comments.back().first >= fin;
        c.insertAt = comentarioFinal ? fin : sql.size();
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
    if (!s.tail.isEmpty() && !r.isEmpty() && !r.back().isSpace() && !s.tail.front().isSpace())
        r += QLatin1Char(' ');
    return r + s.tail;
}

bool ContainsInCode(QStringView sql, QStringView text)
{
    if (text.isEmpty())
        return true;
    const Scan sc = scan(sql);
    QString codigo = sql.toString();
    auto blanquear = [&](qsizetype desde, qsizetype hasta) {
        for (qsizetype k = desde; k < hasta; ++k)
            codigo[k] = QLatin1Char(' ');
    };
    for (const Tok& t : sc.toks)
        if (t.kind == K::Literal)
            blanquear(t.pos, t.pos + t.len);
    for (const auto& [desde, hasta] : sc.comments)
        blanquear(desde, hasta);
    return codigo.contains(text, Qt::CaseInsensitive);
}

bool StartsWithKeyword(QStringView sql, QStringView keyword)
{
    qsizetype inicio = 0;
    while (inicio < sql.size() && sql[inicio].isSpace())
        ++inicio;
    const Scan sc = scan(sql);
    return !sc.toks.empty() && sc.toks.front().kind == K::Word && sc.toks.front().pos == inicio
        && sql.mid(sc.toks.front().pos, sc.toks.front().len).compare(keyword, Qt::CaseInsensitive) == 0;
}

} // namespace plat::sql
