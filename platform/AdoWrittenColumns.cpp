/*
 * Reads the outermost select list of a SELECT from its tokens to find, for each result column, the
 * type the text fixes and the name of a plain column. ReadWrittenColumns skips DISTINCT/ALL and
 * any TOP clause, then splits the list at depth-0 commas until FROM, INTO, a semicolon, UNION or
 * the end. Each item's token range goes to a Reader: itemType and typeAt give CONVERT, CAST and
 * the date functions their types, and plainName reads bare or dotted names. Items before a star
 * fill head, items after the last star fill tail, and at() maps a result column index onto either
 * list.
 */
#include "platform/AdoWrittenColumns.h"
#include "platform/Ado.h"
#include "platform/SqlTokenizer.h"

namespace ado::detail {

namespace {

using plat::sql::Kw;
using plat::sql::Tok;
using plat::sql::TokenKind;

TypeInfo unknown()
{
    // Type 0 marks a column whose type the statement does not settle, so the store's own type is
    // kept.
    TypeInfo r;
    r.type = 0;
    return r;
}

struct Reader {
    QStringView text;
    const std::vector<Tok>& t;

    // Each test is false for an index outside the tokens, so looking past the last token simply
    // fails the test.
    bool is(int i, Kw k) const { return i >= 0 && i < int(t.size()) && t[size_t(i)].kw == k; }
    bool kind(int i, TokenKind k) const { return i >= 0 && i < int(t.size()) && t[size_t(i)].kind == k; }
    // Returns -1 when the token is not a number, which the callers' "> 0" tests then treat as
    // absent.
    int number(int i) const { return kind(i, TokenKind::Number) ? text.mid(t[size_t(i)].pos, t[size_t(i)].len).toInt() : -1; }

    // The type named at token i (with its "(p[,s])" when present).
    TypeInfo typeAt(int i) const
    {
        TypeInfo r = unknown();
        if (!kind(i, TokenKind::Word))
            return r;
        const Tok& w = t[size_t(i)];
        // p1 and p2 are the first and second numbers in the parentheses right after the type name,
        // so decimal(10,2) gives 10 and 2; each is -1 when absent.
        int p1 = -1, p2 = -1;
        if (kind(i + 1, TokenKind::LParen)) {
            p1 = number(i + 2);
            if (kind(i + 3, TokenKind::Comma))
                p2 = number(i + 4);
        }
        if (w.kw == Kw::Decimal || w.kw == Kw::Numeric) {
            r.type = adNumeric;
            r.definedSize = 19;
            r.isNumber = true;
            // A decimal with no precision, or precision zero, reads as 18,0.
            r.precision = p1 > 0 ? p1 : 18;
            r.scale = p2 > 0 ? p2 : 0;
        } else if (w.kw == Kw::Money || w.kw == Kw::Smallmoney) {
            r.type = adCurrency;
            r.definedSize = 8;
            r.isNumber = true;
            r.precision = 19;
            r.scale = 4;
        } else if (plat::sql::hasFlag(w.kw, plat::sql::KwDateType)) {
            r.type = adDBTimeStamp;
            r.definedSize = 16;
            r.isDate = true;
        } else if (plat::sql::hasFlag(w.kw, plat::sql::KwCharType)) {
            const bool wide = w.kw == Kw::Nvarchar || w.kw == Kw::Nchar || w.kw == Kw::Ntext;
            r.type = wide ? adVarWChar : adVarChar;
            r.definedSize = p1 > 0 ? p1 : 30;   // SQL Server's length when none is written
        } else if (w.kw == Kw::Float || w.kw == Kw::Real) {
            r.type = adDouble;
            r.definedSize = 8;
            r.isNumber = true;
        } else if (w.kw == Kw::Int || w.kw == Kw::Integer || w.kw == Kw::Smallint || w.kw == Kw::Tinyint) {
            r.type = adInteger;
            r.definedSize = 4;
            r.isNumber = r.isInteger = true;
        } else if (w.kw == Kw::Bigint) {
            r.type = adBigInt;
            r.definedSize = 8;
            r.isNumber = r.isInteger = true;
        }
        // A word that names no type known here leaves type 0.
        return r;
    }

    // The name of the item [b, e) when it is a plain column: name, [name], t.name.
    QString plainName(int b, int e) const
    {
        // Only one token (name, [name] or "name") or three tokens with a dot in the middle
        // (t.name) qualify. An aliased item such as x AS y, or a longer name such as s.t.c, gives
        // an empty result.
        int last = e - 1;
        if (last < b)
            return {};
        if (last - b == 2 && !kind(b + 1, TokenKind::Dot))
            return {};
        if (last - b != 0 && last - b != 2)
            return {};
        const Tok& n = t[size_t(last)];
        // A word counts as a name only when it is not a keyword.
        if (n.kind == TokenKind::Word && n.kw == Kw::None)
            return text.mid(n.pos, n.len).toString();
        if (n.kind == TokenKind::QName && n.len >= 2) {
            // The quotes are stripped and a doubled closing quote is undone, so [a]]b] gives a]b.
            QString q = text.mid(n.pos + 1, n.len - 2).toString();
            q.replace(text[n.pos] == u'[' ? QStringLiteral("]]") : QStringLiteral("\"\""),
                      text[n.pos] == u'[' ? QStringLiteral("]") : QStringLiteral("\""));
            return q;
        }
        return {};
    }

    // The type of the item [b, e) when it is one call whose result type is known,
    // alone or followed by its alias.
    TypeInfo itemType(int b, int e) const
    {
        // Token b+1 must be an opening parenthesis, and match gives the index of its closing one.
        // A close outside [b, e) means the call runs past the item.
        if (!kind(b + 1, TokenKind::LParen))
            return unknown();
        const int close = t[size_t(b + 1)].match;
        if (close < 0 || close >= e)
            return unknown();
        // after the call: nothing, an alias, or AS alias
        const int rest = e - close - 1;
        const bool alias = kind(close + 1, TokenKind::Word) || kind(close + 1, TokenKind::QName)
            || kind(close + 1, TokenKind::String);
        // Anything else after the call makes the whole item an expression of unknown type, so
        // CONVERT(int,x)+1 gives type 0.
        if (!(rest == 0 || (rest == 1 && alias) || (rest == 2 && is(close + 1, Kw::As))))
            return unknown();
        const Tok& f = t[size_t(b)];
        TypeInfo r = unknown();
        switch (f.kw) {
        case Kw::Convert:
            // CONVERT's type is its first argument, the token just inside the parenthesis.
            return typeAt(b + 2);
        case Kw::Cast:
            // Scanning back from the closing parenthesis, only an AS one level inside this call's
            // parentheses is taken. An AS nested deeper, such as one belonging to an inner CAST,
            // is never used.
            for (int k = close - 1; k > b + 1; --k)
                if (is(k, Kw::As) && t[size_t(k)].depth == t[size_t(b + 1)].depth + 1)
                    return typeAt(k + 1);
            return unknown();
        case Kw::Getdate:
        case Kw::Getutcdate:
        case Kw::Sysdatetime:
        case Kw::Dateadd:
            // These date functions always yield a timestamp, whatever their arguments.
            r.type = adDBTimeStamp;
            r.definedSize = 16;
            r.isDate = true;
            return r;
        default:
            return unknown();
        }
    }
};

} // namespace

WrittenColumns ReadWrittenColumns(QStringView statement)
{
    std::vector<Tok> t;
    plat::sql::tokenize(statement, t, false);
    return ReadWrittenColumns(statement, t);
}

WrittenColumns ReadWrittenColumns(QStringView statement, const std::vector<Tok>& t)
{
    WrittenColumns cols;
    // A statement that does not start with SELECT, including an empty one, gives empty lists, so
    // at() then answers null for every column.
    if (t.empty() || t[0].kw != Kw::Select)
        return cols;
    const Reader r{statement, t};
    int i = 1;
    if (r.is(i, Kw::Distinct) || r.is(i, Kw::All))
        ++i;
    if (r.is(i, Kw::Top)) {
        ++i;
        // TOP (expr) is skipped to just after its closing parenthesis, while TOP n skips one
        // token.
        if (r.kind(i, TokenKind::LParen) && t[size_t(i)].match > 0)
            i = t[size_t(i)].match + 1;
        else
            ++i;
        if (r.is(i, Kw::Percent))
            ++i;
        if (r.is(i, Kw::With) && r.is(i + 1, Kw::Ties))
            i += 2;
    }
    const int n = int(t.size());
    int b = i;
    // k runs to n inclusive, so the end of the tokens closes the last item just as a terminator
    // does.
    for (int k = i; k <= n; ++k) {
        const bool end = k == n || (t[size_t(k)].depth == 0
                                    && (t[size_t(k)].kw == Kw::From || t[size_t(k)].kw == Kw::Into
                                        || t[size_t(k)].kind == TokenKind::Semi || t[size_t(k)].kw == Kw::Union));
        // Only depth-0 commas split items, so the comma inside a call such as CONVERT(int, x)
        // stays within its item.
        if (end || (t[size_t(k)].depth == 0 && t[size_t(k)].kind == TokenKind::Comma)) {
            // a "*" (or t.*) stands for columns the list does not name: the items
            // after it are counted from the end
            bool star = false;
            // A "*" counts as a star only at the item's start or right after a dot, so a
            // multiplication such as a*b is an ordinary item.
            for (int j = b; j < k; ++j)
                star = star
                    || (t[size_t(j)].kind == TokenKind::Op && statement.mid(t[size_t(j)].pos, 1) == u"*"
                        && (j == b || r.kind(j - 1, TokenKind::Dot)));
            if (star) {
                cols.star = true;
                // Each star clears tail, so tail keeps only the items after the last star, and
                // items between two stars are dropped.
                cols.tail.clear();
            } else {
                (cols.star ? cols.tail : cols.head)
                    .push_back({k > b ? r.itemType(b, k) : unknown(), r.plainName(b, k)});
            }
            b = k + 1;
        }
        if (end)
            break;
    }
    return cols;
}

const WrittenColumn* WrittenColumns::at(int column, int columns) const
{
    if (column < int(head.size()))
        return &head[size_t(column)];
    // Tail items are counted back from columns. With head [a], a star and tail [x], result column
    // 4 of 5 gives fromTail 4 - (5 - 1) = 0, which is x; columns 1 to 3 belong to the star and
    // give null.
    const int fromTail = column - (columns - int(tail.size()));
    if (star && fromTail >= 0 && fromTail < int(tail.size()))
        return &tail[size_t(fromTail)];
    return nullptr;
}

} // namespace ado::detail
