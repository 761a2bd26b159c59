#include "platform/SqlClauses.h"
#include "platform/AppError.h"
#include "platform/SqlTokenizer.h"

#include <vector>

namespace plat::sql {

namespace {

enum class K : unsigned char { Word, Literal, Name, Open, Close, Semi, Other };

struct Piece {
    K kind;
    Kw kw;
    qsizetype pos;
    qsizetype len;
    int depth;   // parentheses open around the token
};

struct Scan {
    std::vector<Piece> toks;
    std::vector<std::pair<qsizetype, qsizetype>> comments;   // start, end
    bool unclosed = false;
};

// The statement's tokens as the program's tokenizer reads them, with their depth;
// comments apart. An unclosed literal or name still counts as one.
Scan scanAll(QStringView s)
{
    Scan r;
    int depth = 0;
    for (qsizetype i = 0; i < s.size();) {
        const Token k = scan(s.sliced(i));
        const qsizetype j = i + k.length;
        K kind = K::Other;
        switch (k.kind) {
        case TokenKind::Blank:
            i = j;
            continue;
        case TokenKind::Error:
            r.unclosed = true;
            if (s[i] == u'/') {
                r.comments.emplace_back(i, j);
                i = j;
                continue;
            }
            kind = s[i] == u'[' || s[i] == u'"' ? K::Name : K::Literal;
            break;
        case TokenKind::Comment:
            r.comments.emplace_back(i, j);
            i = j;
            continue;
        case TokenKind::Word: kind = K::Word; break;
        case TokenKind::String:
        case TokenKind::NString: kind = K::Literal; break;
        case TokenKind::QName: kind = K::Name; break;
        case TokenKind::LParen: kind = K::Open; break;
        case TokenKind::RParen: kind = K::Close; break;
        case TokenKind::Semi: kind = K::Semi; break;
        default: break;
        }
        if (kind == K::Close && depth > 0)
            --depth;
        r.toks.push_back({kind, k.keyword, i, j - i, depth});
        if (kind == K::Open)
            ++depth;
        i = j;
    }
    return r;
}

// A top-level keyword pair ("ORDER BY"): the first word followed by the second.
bool pairAt(const std::vector<Piece>& toks, size_t i, Kw a, Kw b)
{
    return toks[i].kw == a && i + 1 < toks.size() && toks[i + 1].kw == b;
}

} // namespace

Clauses FindClauses(QStringView sql)
{
    const Scan sc = scanAll(sql);
    if (sc.unclosed)
        throw AppError(err::ProviderSyntax,
                       QStringLiteral("Unclosed quotation mark, name or comment in the statement: no condition can be added."),
                       QStringLiteral("SqlClauses"));
    Clauses c;
    const std::vector<Piece>& t = sc.toks;
    for (size_t i = 0; i < t.size() && c.tail < 0; ++i) {
        if (t[i].depth != 0)
            continue;
        if (pairAt(t, i, Kw::Order, Kw::By) || pairAt(t, i, Kw::Group, Kw::By) || t[i].kw == Kw::Having
            || t[i].kind == K::Semi)
            c.tail = t[i].pos;
        else if (c.where < 0 && t[i].kw == Kw::Where)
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
    const Scan sc = scanAll(sql);
    QString codigo = sql.toString();
    auto blanquear = [&](qsizetype desde, qsizetype hasta) {
        for (qsizetype k = desde; k < hasta; ++k)
            codigo[k] = QLatin1Char(' ');
    };
    for (const Piece& t : sc.toks)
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
    const Scan sc = scanAll(sql);
    return !sc.toks.empty() && sc.toks.front().kind == K::Word && sc.toks.front().pos == inicio
        && sql.mid(sc.toks.front().pos, sc.toks.front().len).compare(keyword, Qt::CaseInsensitive) == 0;
}

} // namespace plat::sql
