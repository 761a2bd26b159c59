// SQL Server text -> SQLite text. One tokenizer pass, then annotations on the
// tokens (drop, replace, text before/after), then one emission pass that also
// rebuilds the function calls whose arguments move.
#include "platform/SqlBridge.h"
#include "platform/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::bridge {

namespace {

using L1 = QLatin1String;

// Tokenize hands these kinds out by numeric value, so their order is part of what its callers
// read.
enum class K : unsigned char { Word, Number, String, NString, QName, LParen, RParen, Comma, Semi, Dot, Op };

// Kept small and trivially copyable: rewriting runs before every statement.
struct Tok {
    K kind = K::Op;
    bool gapComment = false;   // the blanks before the token hold a comment: written as one blank
    bool drop = false;         // the token is left out
    bool dropGap = false;      // ... and so are the blanks before it
    bool done = false;         // a "+" already looked at
    bool concat = false;       // a "+" written as "||"
    // pos and len are UTF-16 offsets into the statement text.
    int pos = 0;
    int len = 0;
    int gap = 0;               // start of the blanks before the token
    int match = -1;            // the other parenthesis of a pair
    int parent = -1;           // the innermost open parenthesis around the token
    // A '(' is pushed after its token is made and a ')' after its partner is popped, so both
    // members of a pair get the depth of their surroundings.
    int depth = 0;
    int ann = -1;              // its Ann, when it has one
};

// What few tokens get: text before (after its blanks), instead of, and after them.
struct Ann {
    QString prefix;
    QString repl;
    QString suffix;
    // Set by replace; without it the token's own text is written between prefix and suffix.
    bool hasRepl = false;
};

// Begins with a blank so it can be appended straight after a token.
const QString kCollate = QStringLiteral(" COLLATE NOCASE");

// [[noreturn]] lets closeQuoted place its second error call after the first without an else.
[[noreturn]] void syntaxError(const QString& what)
{
    throw AppError(err::ProviderSyntax, what, QStringLiteral("SqlBridge"));
}

// Besides letters and _, @ and # start a word, so @x and #t are single tokens; digits and $ may
// only continue one, as wordChar allows.
inline bool wordStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '@' || u == '#';
    return c.isLetter();
}

inline bool wordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@'
            || u == '#' || u == '$';
    return c.isLetterOrNumber();
}

inline bool digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// ASCII keyword test without regard to case. Only used on word tokens, whose
// characters cannot be the ones that differ from a letter by the case bit alone.
inline bool eqi(QStringView a, L1 b)
{
    // Sizes must agree first; each unit is then compared with bit 0x20 set: 'S' (0x53) and 's'
    // (0x73) both give 0x73, and any unit from 128 up fails.
    if (a.size() != b.size())
        return false;
    const char* p = b.data();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t c = a[i].unicode();
        if (c >= 128 || (c | 0x20) != (char16_t(uchar(p[i])) | 0x20))
            return false;
    }
    return true;
}

// strict: an unclosed literal, name or comment throws; otherwise the rest of the
// text becomes one token (SplitBatch leaves the error to Translate).
void tokenize(QStringView s, std::vector<Tok>& out, bool strict)
{
    // One forward pass. gapStart holds the end of the previous token, so each token records where
    // its blanks begin, and comment notes whether a comment was skipped in them. The stack open
    // holds indices of unclosed '(' and gives each token its parent and depth, and each pair its
    // match.
    out.clear();
    const qsizetype n = s.size();
    qsizetype i = 0;
    int gapStart = 0;
    bool comment = false;
    QVarLengthArray<int, 16> open;
    auto push = [&](K kind, qsizetype start, qsizetype end) {
        Tok t;
        t.kind = kind;
        t.pos = int(start);
        t.len = int(end - start);
        t.gap = gapStart;
        t.gapComment = comment;
        t.parent = open.isEmpty() ? -1 : open.back();
        t.depth = int(open.size());
        out.push_back(t);
        gapStart = int(end);
        comment = false;
    };
    // A doubled closing character belongs to the text, so 'it''s' and [a]]b] are one token each;
    // the result is just past the closing character, or n when unclosed and not strict.
    auto closeQuoted = [&](qsizetype start, qsizetype from, QChar close) -> qsizetype {
        qsizetype j = from;
        while (j < n) {
            if (s[j] == close) {
                if (j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        if (strict) {
            // The message quotes at most 60 characters from the opening quote.
            const QString rest = s.mid(start).left(60).toString();
            if (close == u'\'')
                syntaxError(QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(rest));
            syntaxError(QStringLiteral("Unclosed quoted name beginning %1.").arg(rest));
        }
        return n;
    };
    while (i < n) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A -- comment runs up to the line break, which is left for the blank branch.
        if (u == '-' && i + 1 < n && s[i + 1] == u'-') {
            comment = true;
            i += 2;
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            continue;
        }
        if (u == '/' && i + 1 < n && s[i + 1] == u'*') {
            comment = true;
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
            if (level > 0 && strict)
                syntaxError(QStringLiteral("Missing end comment mark '*/'."));
            i = j;
            continue;
        }
        if (u == '\'') {
            const qsizetype j = closeQuoted(i, i + 1, u'\'');
            push(K::String, i, j);
            i = j;
            continue;
        }
        // Tested before the word branch, which would otherwise read N as a word and the literal
        // separately.
        if ((u == 'N' || u == 'n') && i + 1 < n && s[i + 1] == u'\'') {
            const qsizetype j = closeQuoted(i, i + 2, u'\'');
            push(K::NString, i, j);
            i = j;
            continue;
        }
        if (u == '[' || u == '"') {
            const qsizetype j = closeQuoted(i, i + 1, u == '[' ? QChar(u']') : QChar(u'"'));
            push(K::QName, i, j);
            i = j;
            continue;
        }
        if (wordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(s[j]))
                ++j;
            push(K::Word, i, j);
            i = j;
            continue;
        }
        // A number starts with a digit or with a dot followed by one, so .5 is a number.
        if (digit(c) || (u == '.' && i + 1 < n && digit(s[i + 1]))) {
            qsizetype j = i;
            while (j < n && digit(s[j]))
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && digit(s[j]))
                    ++j;
            }
            // An exponent is taken only when a digit follows e, or e and a sign: 1e5 is one token,
            // while in "1e" at the end the e becomes a word.
            if (j + 1 < n && (s[j] == u'e' || s[j] == u'E')
                && (digit(s[j + 1]) || ((s[j + 1] == u'+' || s[j + 1] == u'-') && j + 2 < n && digit(s[j + 2])))) {
                j += 2;
                while (j < n && digit(s[j]))
                    ++j;
            }
            push(K::Number, i, j);
            i = j;
            continue;
        }
        switch (u) {
        case '(':
            push(K::LParen, i, i + 1);
            open.push_back(int(out.size()) - 1);
            ++i;
            continue;
        // A ')' with no open '(' keeps match -1.
        case ')':
            if (!open.isEmpty()) {
                const int o = open.back();
                open.pop_back();
                push(K::RParen, i, i + 1);
                out.back().match = o;
                out[size_t(o)].match = int(out.size()) - 1;
            } else {
                push(K::RParen, i, i + 1);
            }
            ++i;
            continue;
        case ',':
            push(K::Comma, i, i + 1);
            ++i;
            continue;
        case ';':
            push(K::Semi, i, i + 1);
            ++i;
            continue;
        case '.':
            push(K::Dot, i, i + 1);
            ++i;
            continue;
        default:
            break;
        }
        // The two-character operators are <> <= >= != !< !> || and ==; any other character is an
        // operator of its own, so => gives = and then >.
        qsizetype j = i + 1;
        if (j < n) {
            const char16_t v = s[j].unicode();
            if ((u == '<' && (v == '>' || v == '=')) || (u == '>' && v == '=') || (u == '!' && (v == '=' || v == '<' || v == '>'))
                || (u == '|' && v == '|') || (u == '=' && v == '='))
                ++j;
        }
        push(K::Op, i, j);
        i = j;
    }
}

// The words that never end an operand (so a "+" after them is unary, and a
// name test skips them). Looked up by length first: it runs for many tokens.
bool reservedWord(QStringView w)
{
    // Built once and indexed by length; words shorter than 2 or of 10 and more characters return
    // false at once, the longest listed having 9.
    static const std::array<std::vector<L1>, 10> bySize = [] {
        std::array<std::vector<L1>, 10> a;
        for (const char* k : {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "AS", "IN", "IS", "LIKE", "BETWEEN",
                              "THEN", "WHEN", "ELSE", "CASE", "BY", "ORDER", "GROUP", "HAVING", "UNION", "ALL",
                              "DISTINCT", "TOP", "SET", "VALUES", "INTO", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER",
                              "CROSS", "FULL", "EXISTS", "WITH", "ESCAPE", "COLLATE", "INSERT", "UPDATE", "DELETE",
                              "RETURN", "ANY", "SOME", "ASC", "DESC", "LIMIT", "PERCENT", "EXCEPT", "INTERSECT"})
            a[std::strlen(k)].push_back(L1(k));
        return a;
    }();
    if (w.size() < 2 || w.size() >= qsizetype(bySize.size()))
        return false;
    for (const L1& k : bySize[size_t(w.size())])
        if (eqi(w, k))
            return true;
    return false;
}

bool equalsAny(QStringView w, std::initializer_list<const char*> list)
{
    for (const char* k : list)
        if (eqi(w, L1(k)))
            return true;
    return false;
}

bool isCharType(QStringView w)
{
    return equalsAny(w, {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "sysname"});
}

bool isDateType(QStringView w)
{
    return equalsAny(w, {"datetime", "smalldatetime", "datetime2", "date"});
}

// Reads 1..max digits; false when there is none.
bool readInt(QStringView v, qsizetype& i, int minDigits, int maxDigits, int& value)
{
    // Reads at most maxDigits digits from i, advancing i past them, and succeeds when at least
    // minDigits were read. Example: "2024-01" with 4 and 4 gives 2024 and leaves i on '-'.
    int count = 0;
    value = 0;
    while (i < v.size() && count < maxDigits && digit(v[i])) {
        value = value * 10 + (v[i].unicode() - '0');
        ++i;
        ++count;
    }
    return count >= minDigits;
}

QString isoText(int y, int mo, int d, int h, int mi, int se)
{
    // Always 19 characters, YYYY-MM-DD HH:MM:SS. The year is written as two two-digit halves, so y
    // = 1234 gives 12 then 34 and y = 987 gives 09 then 87.
    QString r(19, Qt::Uninitialized);
    QChar* p = r.data();
    auto two = [&p](int v) {
        *p++ = QChar(u'0' + v / 10);
        *p++ = QChar(u'0' + v % 10);
    };
    two(y / 100);
    two(y % 100);
    *p++ = u'-';
    two(mo);
    *p++ = u'-';
    two(d);
    *p++ = u' ';
    two(h);
    *p++ = u':';
    two(mi);
    *p++ = u':';
    two(se);
    return r;
}

// Concatenation with one allocation.
QString cat(std::initializer_list<QStringView> parts)
{
    // Sizes are summed first, then each part is copied into the uninitialised buffer.
    qsizetype size = 0;
    for (QStringView p : parts)
        size += p.size();
    QString r(size, Qt::Uninitialized);
    QChar* out = r.data();
    for (QStringView p : parts)
        out = std::copy(p.begin(), p.end(), out);
    return r;
}

// " HH:MM[:SS[.fff]][ AM|PM]" from position i to the end; false when it is not such a time.
bool readTime(QStringView v, qsizetype i, int& h, int& mi, int& se)
{
    // The end of the text means midnight. Blanks or T separate the time. Hours take 1–2 digits,
    // minutes and seconds exactly 2, and a fraction of up to 7 digits is read and dropped.
    h = mi = se = 0;
    if (i >= v.size())
        return true;
    if (!v[i].isSpace() && v[i] != u'T')
        return false;
    while (i < v.size() && (v[i].isSpace() || v[i] == u'T'))
        ++i;
    if (!readInt(v, i, 1, 2, h) || i >= v.size() || v[i] != u':')
        return false;
    ++i;
    if (!readInt(v, i, 2, 2, mi))
        return false;
    if (i < v.size() && v[i] == u':') {
        ++i;
        if (!readInt(v, i, 2, 2, se))
            return false;
        if (i < v.size() && v[i] == u'.') {
            ++i;
            int ms;
            if (!readInt(v, i, 1, 7, ms))
                return false;
        }
    }
    // AM or PM is matched after blanks and dots are removed, so "p.m." counts; with it the hour
    // must be 1–12: 12 AM becomes 0 and 3 PM becomes 15.
    QStringView rest = v.mid(i).trimmed();
    if (!rest.isEmpty()) {
        QString ampm = rest.toString().toLower();
        ampm.remove(QLatin1Char(' '));
        ampm.remove(QLatin1Char('.'));
        if (ampm != QLatin1String("am") && ampm != QLatin1String("pm"))
            return false;
        if (h < 1 || h > 12)
            return false;
        if (ampm == QLatin1String("am"))
            h = h == 12 ? 0 : h;
        else
            h = h == 12 ? 12 : h + 12;
    }
    // Rejects values such as 24:00 or 10:60 that the digit counts let through.
    return h < 24 && mi < 60 && se < 60;
}

// 'YYYY-MM-DD[ HH:MM[:SS]]', 'YYYY-MM-DDTHH:MM:SS' and 'YYYYMMDD' as stored text.
QString isoLikeToIso(QStringView v)
{
    v = v.trimmed();
    qsizetype i = 0;
    int y, mo, d, h, mi, se;
    // Exactly 8 characters must all be digits, split as value / 10000, / 100 % 100 and % 100 into
    // year, month and day.
    if (v.size() == 8) {
        if (!readInt(v, i, 8, 8, y))
            return {};
        const int all = y;
        y = all / 10000;
        mo = all / 100 % 100;
        d = all % 100;
        if (!QDate::isValid(y, mo, d))
            return {};
        return isoText(y, mo, d, 0, 0, 0);
    }
    if (!readInt(v, i, 4, 4, y) || i >= v.size() || v[i] != u'-')
        return {};
    ++i;
    if (!readInt(v, i, 1, 2, mo) || i >= v.size() || v[i] != u'-')
        return {};
    ++i;
    // QDate::isValid rejects days that do not exist, such as the 30th of February.
    if (!readInt(v, i, 1, 2, d) || !QDate::isValid(y, mo, d))
        return {};
    if (!readTime(v, i, h, mi, se))
        return {};
    return isoText(y, mo, d, h, mi, se);
}

// Day/month/year with a 1–2 digit day and month and a 2- or 4-digit year (3 digits are rejected),
// then an optional time; a two-digit year 99 becomes 1999 and 07 becomes 2007.
QString dayFirst(QStringView v)
{
    v = v.trimmed();
    qsizetype i = 0;
    int d, mo, y, h, mi, se;
    if (!readInt(v, i, 1, 2, d) || i >= v.size() || v[i] != u'/')
        return {};
    ++i;
    if (!readInt(v, i, 1, 2, mo) || i >= v.size() || v[i] != u'/')
        return {};
    ++i;
    const qsizetype yStart = i;
    if (!readInt(v, i, 2, 4, y) || i - yStart == 3)
        return {};
    if (i - yStart == 2)
        y += y < 50 ? 2000 : 1900;   // SQL Server's two-digit year cut-off (2049)
    if (!QDate::isValid(y, mo, d) || !readTime(v, i, h, mi, se))
        return {};
    return isoText(y, mo, d, h, mi, se);
}

// A literal written to or compared with a date column, as the store keeps dates.
QString dateLiteralToIso(QStringView v)
{
    // Only 6 to 40 characters are tried; day-first is tried before ISO-like, so a slashed literal
    // reads its first number as the day.
    if (v.size() < 6 || v.size() > 40)
        return {};
    QString iso = dayFirst(v);
    if (iso.isEmpty())
        iso = isoLikeToIso(v);
    return iso;
}

// 'MM/DD/YYYY[ time]'
QString monthFirstToIso(QStringView v)
{
    v = v.trimmed();
    qsizetype i = 0;
    int d, mo, y, h, mi, se;
    if (!readInt(v, i, 1, 2, mo) || i >= v.size() || v[i] != u'/')
        return {};
    ++i;
    if (!readInt(v, i, 1, 2, d) || i >= v.size() || v[i] != u'/')
        return {};
    ++i;
    const qsizetype yStart = i;
    if (!readInt(v, i, 2, 4, y) || (i - yStart) == 3)
        return {};
    if (i - yStart == 2)
        y += y < 50 ? 2000 : 1900;
    if (!QDate::isValid(y, mo, d) || !readTime(v, i, h, mi, se))
        return {};
    return isoText(y, mo, d, h, mi, se);
}

// strftime for the CONVERT date styles; SQLite 3.40 has no %y, so two-digit years
// are cut out of %Y. Empty for a style without a mapping.
QString dateStyleExpr(int style, const QString& x)
{
    const char* f = nullptr;
    switch (style) {
    case 1: f = "%m/%d/%y"; break;
    case 101: f = "%m/%d/%Y"; break;
    case 2: f = "%y.%m.%d"; break;
    case 102: f = "%Y.%m.%d"; break;
    case 3: f = "%d/%m/%y"; break;
    case 103: f = "%d/%m/%Y"; break;
    case 4: f = "%d.%m.%y"; break;
    case 104: f = "%d.%m.%Y"; break;
    case 5: f = "%d-%m-%y"; break;
    case 105: f = "%d-%m-%Y"; break;
    case 8: case 24: case 108: f = "%H:%M:%S"; break;
    case 10: f = "%m-%d-%y"; break;
    case 110: f = "%m-%d-%Y"; break;
    case 11: f = "%y/%m/%d"; break;
    case 111: f = "%Y/%m/%d"; break;
    case 12: f = "%y%m%d"; break;
    case 112: f = "%Y%m%d"; break;
    case 20: case 120: f = "%Y-%m-%d %H:%M:%S"; break;
    case 21: case 25: case 121: f = "%Y-%m-%d %H:%M:%f"; break;
    case 23: f = "%Y-%m-%d"; break;
    case 126: f = "%Y-%m-%dT%H:%M:%f"; break;
    default: return {};
    }
    // The format is split at %y and each split point gets substr(strftime('%Y', x), 3, 2).
    // Example: style 1 gives strftime('%m/%d/', x) || substr(strftime('%Y', x), 3, 2). x is
    // written into every part, so it appears more than once.
    const QStringList parts = QString::fromLatin1(f).split(QStringLiteral("%y"));
    QStringList pieces;
    for (int k = 0; k < parts.size(); ++k) {
        if (k > 0)
            pieces << QStringLiteral("substr(strftime('%Y', %1), 3, 2)").arg(x);
        if (!parts[k].isEmpty())
            pieces << QStringLiteral("strftime('%1', %2)").arg(parts[k], x);
    }
    return pieces.join(QStringLiteral(" || "));
}

// A token range [b, e) of the statement.
struct Range {
    int b = 0;
    int e = 0;
};

// Output written into a buffer sized up front: many short pieces per statement.
class Sink {
public:
    explicit Sink(qsizetype expected) : buf_(expected, Qt::Uninitialized) {}
    void put(QStringView v)
    {
        if (v.isEmpty())
            return;
        // Grows to double its size or to what is needed, whichever is larger; n_ is the used
        // length, buf_.size() the room.
        if (n_ + v.size() > buf_.size())
            buf_.resize(std::max(buf_.size() * 2, n_ + v.size()));
        std::copy(v.begin(), v.end(), buf_.data() + n_);
        n_ += v.size();
    }
    void put(QChar c) { put(QStringView(&c, 1)); }
    // The text without its surrounding blanks.
    QString take()
    {
        qsizetype b = 0;
        qsizetype e = n_;
        while (b < e && buf_[b].isSpace())
            ++b;
        while (e > b && buf_[e - 1].isSpace())
            --e;
        // Leading blanks go by shifting the kept text to the front; the buffer is then moved out,
        // leaving the Sink empty.
        if (b > 0)
            std::copy(buf_.begin() + b, buf_.begin() + e, buf_.begin());
        buf_.resize(e - b);
        return std::move(buf_);
    }

private:
    QString buf_;
    qsizetype n_ = 0;
};

// Rewrites one statement in two stages: analyse marks tokens (drop, replace, prefix, suffix,
// concat) and fills tail and tooLong, then writeRange writes the tokens with those marks.
// translateTokens swaps its token vector into t and back out.
class Rewriter {
public:
    Rewriter(QStringView text, const SchemaHints& hints) : s(text), h(hints) {}

    QStringView s;
    const SchemaHints& h;
    std::vector<Tok> t;
    QVarLengthArray<Ann, 8> anns;
    // Token count, set by analyse.
    int n = 0;
    QString tail;           // written at the end of the statement
    int setBegin = -1;      // UPDATE ... SET ... [WHERE|FROM]: the assignments
    int setEnd = -1;
    QString tooLong;        // a column given a literal longer than its declared length

    QStringView tx(int i) const { return s.mid(t[size_t(i)].pos, t[size_t(i)].len); }
    bool is(int i, K k) const { return i >= 0 && i < n && t[size_t(i)].kind == k; }
    bool word(int i, L1 w) const
    {
        // The length is compared before the letters, so a keyword's prefix does not match.
        return is(i, K::Word) && t[size_t(i)].len == w.size() && eqi(tx(i), w);
    }
    bool op(int i, L1 o) const
    {
        // The exact length is required too, so op(i, "<") is false for <=.
        return is(i, K::Op) && t[size_t(i)].len == o.size() && s[t[size_t(i)].pos] == QLatin1Char(o[0])
            && (o.size() == 1 || s[t[size_t(i)].pos + 1] == QLatin1Char(o[1]));
    }
    bool isStr(int i) const { return is(i, K::String) || is(i, K::NString); }
    // NULL and END are not in the reserved list, so they count as names here; callers that need a
    // column exclude them.
    bool isName(int i) const { return is(i, K::QName) || (is(i, K::Word) && !reservedWord(tx(i))); }
    Tok& at(int i) { return t[size_t(i)]; }
    Ann& ann(int i)
    {
        // Created on first use. The returned reference lasts only until another annotation is
        // created, since push_back may move the array.
        Tok& k = t[size_t(i)];
        if (k.ann < 0) {
            k.ann = int(anns.size());
            anns.push_back(Ann{});
        }
        return anns[k.ann];
    }
    bool hasRepl(int i) const { return t[size_t(i)].ann >= 0 && anns[t[size_t(i)].ann].hasRepl; }
    void replace(int i, const QString& text)
    {
        Ann& a = ann(i);
        a.hasRepl = true;
        a.repl = text;
    }

    // Literal text of a string token (apostrophes undoubled).
    QString literal(int i) const
    {
        // Skips the N and the quote, leaves out the closing quote and undoubles apostrophes:
        // N'it''s' gives it's.
        const int skip = is(i, K::NString) ? 2 : 1;
        const QStringView raw = s.mid(t[size_t(i)].pos + skip, t[size_t(i)].len - skip - 1);
        QString v = raw.toString();
        if (raw.contains(u'\''))
            v.replace(QStringLiteral("''"), QStringLiteral("'"));
        return v;
    }

    // A date-shaped literal as the store keeps it, without building its text first.
    QString literalDate(int i) const
    {
        const int skip = is(i, K::NString) ? 2 : 1;
        return dateLiteralToIso(s.mid(t[size_t(i)].pos + skip, t[size_t(i)].len - skip - 1));
    }

    void dropTokens(int from, int to, bool keepFirstGap)
    {
        // With keepFirstGap the blanks before from stay, so dropping dbo. from "FROM dbo.t" leaves
        // "FROM t" rather than "FROMt".
        for (int k = from; k < to; ++k) {
            at(k).drop = true;
            at(k).dropGap = !(keepFirstGap && k == from);
        }
    }

    void addCollate(int i)
    {
        // A suffix already set, such as an earlier COLLATE, is kept rather than doubled.
        Ann& a = ann(i);
        if (a.suffix.isEmpty())
            a.suffix = kCollate;
    }

    bool arithmetic(int i) const
    {
        // Among two-character operators only || counts; comparisons such as <= do not.
        if (!is(i, K::Op))
            return false;
        const Tok& k = t[size_t(i)];
        const char16_t c = s[k.pos].unicode();
        if (k.len == 2)
            return c == '|';   // ||
        return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '&' || c == '|' || c == '^';
    }

    // = <> != < <= > >= !< !> ==
    bool comparison(int i) const
    {
        // Every two-character operator except || begins with one of these four characters, so the
        // length-2 test reduces to that.
        if (!is(i, K::Op))
            return false;
        const Tok& k = t[size_t(i)];
        const char16_t c = s[k.pos].unicode();
        if (k.len == 1)
            return c == '=' || c == '<' || c == '>';
        return c == '<' || c == '>' || c == '!' || c == '=';
    }

    // A literal is a whole operand when no operator binds it to its neighbour.
    bool plainRight(int i) const { return isStr(i) && !arithmetic(i + 1) && !word(i + 1, L1("COLLATE")); }
    bool plainLeft(int i) const { return isStr(i) && !arithmetic(i - 1); }

    // The name token of a column reference ending at e (a.b.c), or -1.
    int columnEndingAt(int e) const { return isName(e) && !word(e, L1("NULL")) && !word(e, L1("END")) ? e : -1; }

    // The name token of a column reference starting at b, or -1.
    int columnStartingAt(int b) const
    {
        // Follows a.b.c forward; a '(' after the last part makes it a call, and a dot without a
        // name after it is incomplete, both -1.
        if (!isName(b) || word(b, L1("NULL")))
            return -1;
        int j = b;
        while (is(j + 1, K::Dot) && (is(j + 2, K::Word) || is(j + 2, K::QName)))
            j += 2;
        if (is(j + 1, K::LParen) || is(j + 1, K::Dot))
            return -1;
        return j;
    }

    // A column reference that is the whole operand left of an operator at e+1 (its
    // name token), or -1 for an expression, a call or a literal.
    int plainColumnLeft(int e) const
    {
        // Walks back over the dotted prefix; an arithmetic operator before it means the column is
        // part of an expression. Example: in a + b = 'x' the left side is not plain.
        const int c = columnEndingAt(e);
        if (c < 0)
            return -1;
        int b = c;
        while (is(b - 1, K::Dot) && (is(b - 2, K::Word) || is(b - 2, K::QName)))
            b -= 2;
        return arithmetic(b - 1) ? -1 : c;
    }

    int plainColumnRight(int b) const
    {
        // A column followed by an arithmetic operator is part of an expression, so -1.
        const int c = columnStartingAt(b);
        return (c < 0 || arithmetic(c + 1)) ? -1 : c;
    }

    // Cheap test before any name is looked up: 'd/m/yy' .. 'yyyy-mm-ddThh:mm:ss.fff pm'.
    bool dateShaped(int i) const
    {
        // Content length 6–40, the same bounds dateLiteralToIso checks, with a digit first.
        const Tok& k = t[size_t(i)];
        const int skip = k.kind == K::NString ? 2 : 1;
        return k.len - skip - 1 >= 6 && k.len - skip - 1 <= 40 && digit(s[k.pos + skip]);
    }

    // The bare lower-case name of a name token in a stack buffer, as a QString
    // that borrows it (valid while buf lives).
    QString borrowedName(int nameTok, QVarLengthArray<QChar, 64>& buf) const
    {
        // Quotes are stripped, doubled closing characters undoubled, ASCII capitals shifted by 32
        // and other characters lowered by Qt. fromRawData does not copy, so the result must not
        // outlive buf. Example: [Fecha]]X] gives fecha]x.
        QStringView v = tx(nameTok);
        QChar close;
        if (is(nameTok, K::QName)) {
            close = v[0] == u'[' ? QChar(u']') : QChar(u'"');
            v = v.mid(1, v.size() - 2);
        }
        buf.clear();
        for (qsizetype k = 0; k < v.size(); ++k) {
            if (!close.isNull() && v[k] == close && k + 1 < v.size() && v[k + 1] == close)
                ++k;
            const QChar c = v[k];
            buf.push_back(c.unicode() < 128 ? QChar(c.unicode() >= 'A' && c.unicode() <= 'Z' ? c.unicode() + 32 : c.unicode())
                                            : c.toLower());
        }
        return QString::fromRawData(buf.constData(), buf.size());
    }

    // Decimals SQL Server writes for the column in text, -1 when not listed.
    int textScaleOf(int nameTok) const
    {
        // Scans the hint table comparing sizes before contents; the name is matched without its
        // table.
        if (nameTok < 0 || h.textScale.isEmpty())
            return -1;
        QVarLengthArray<QChar, 64> buf;
        const QString name = borrowedName(nameTok, buf);
        for (auto it = h.textScale.cbegin(); it != h.textScale.cend(); ++it)
            if (it.key().size() == name.size() && it.key() == name)
                return it.value();
        return -1;
    }

    bool isDateColumn(int nameTok) const
    {
        if (nameTok < 0 || h.dateColumns.isEmpty())
            return false;
        QVarLengthArray<QChar, 64> buf;
        const QString name = borrowedName(nameTok, buf);
        // A schema has a few dozen date names: comparing lengths first beats hashing.
        for (const QString& d : h.dateColumns)
            if (d.size() == name.size() && d == name)
                return true;
        return false;
    }

    // Day-first (or ISO-like) literal on a date column -> the stored form.
    void normaliseDate(int i, int column = -2)
    {
        // A token already replaced, for instance by an earlier comparison, is not converted twice.
        // column -2 means the caller has already checked the column; -1 fails isDateColumn and
        // leaves the literal.
        if (!isStr(i) || hasRepl(i))
            return;
        if (!dateShaped(i))
            return;
        const QString iso = literalDate(i);
        if (iso.isEmpty() || (column != -2 && !isDateColumn(column)))
            return;
        // The YYYY-MM-DD HH:MM:SS text is placed between apostrophes as the token's replacement.
        QString quoted(iso.size() + 2, Qt::Uninitialized);
        quoted[0] = u'\'';
        std::copy(iso.cbegin(), iso.cend(), quoted.begin() + 1);
        quoted[quoted.size() - 1] = u'\'';
        replace(i, quoted);
    }

    // ---- analysis -------------------------------------------------------------

    void tableHints(int i)
    {
        // WITH (NOLOCK[, ...]) and the old form without WITH: t (NOLOCK)
        const int open = word(i, L1("WITH")) ? i + 1 : i;
        if (!is(open, K::LParen) || t[size_t(open)].match < 0)
            return;
        const int close = t[size_t(open)].match;
        if (close == open + 1)
            return;
        // Every word inside must be a known hint, otherwise the parentheses are left as they are;
        // empty parentheses are left too.
        for (int k = open + 1; k < close; ++k) {
            if (is(k, K::Comma))
                continue;
            if (!is(k, K::Word)
                || !equalsAny(tx(k), {"NOLOCK", "READUNCOMMITTED", "UPDLOCK", "HOLDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK",
                                      "TABLOCKX", "READPAST", "XLOCK", "NOWAIT", "READCOMMITTED", "REPEATABLEREAD",
                                      "SERIALIZABLE", "NOEXPAND"}))
                return;
        }
        // The bare form needs a table name right before it; WITH or the '(' and everything up to
        // ')' are dropped, keeping the blanks before them.
        if (open == i && !(is(i - 1, K::Word) || is(i - 1, K::QName)))
            return;
        dropTokens(i, close + 1, true);
    }

    void top(int i)
    {
        // Handles SELECT [ALL|DISTINCT] TOP n and TOP (expr): TOP and its count are dropped and "
        // LIMIT count" goes where the query ends. Example: SELECT TOP 5 * FROM t becomes SELECT *
        // FROM t LIMIT 5.
        int j = i + 1;
        if (word(j, L1("ALL")) || word(j, L1("DISTINCT")))
            ++j;
        if (!word(j, L1("TOP")))
            return;
        int after;
        QString count;
        if (is(j + 1, K::Number)) {
            after = j + 2;
            count = tx(j + 1).toString();
        } else if (is(j + 1, K::LParen) && t[size_t(j + 1)].match > 0) {
            const int close = t[size_t(j + 1)].match;
            after = close + 1;
            // TOP (10) gives count 10; any other parenthesised count keeps its parentheses, as in
            // LIMIT (@n).
            if (close == j + 3 && is(j + 2, K::Number))
                count = tx(j + 2).toString();
            else
                count = s.mid(t[size_t(j + 1)].pos, t[size_t(close)].pos + 1 - t[size_t(j + 1)].pos).toString();
        } else {
            return;
        }
        if (word(after, L1("PERCENT"))) {
            // TOP 100 PERCENT is dropped together with PERCENT, as it limits nothing.
            if (count == QLatin1String("100"))
                dropTokens(j, after + 1, false);
            return;   // other shares have no LIMIT form: SQLite reports the statement
        }
        // WITH TIES is left as written.
        if (word(after, L1("WITH")) && word(after + 1, L1("TIES")))
            return;
        dropTokens(j, after, false);
        const QString limit = QStringLiteral(" LIMIT ") + count;
        const int p = t[size_t(i)].parent;
        // Inside parentheses the limit goes before the matching ')', after that token's blanks; at
        // top level, before the next top-level ';', else into tail.
        if (p >= 0) {
            if (t[size_t(p)].match > 0)
                ann(t[size_t(p)].match).prefix += limit;
            return;
        }
        for (int k = i + 1; k < n; ++k) {
            if (is(k, K::Semi) && t[size_t(k)].parent == -1) {
                ann(k).prefix += limit;
                return;
            }
        }
        tail += limit;
    }

    void compare(int i)
    {
        // Handles a comparison with a literal on at least one side. assign is true for = between
        // an UPDATE's SET and its WHERE or FROM at top level, where no COLLATE is added. Example:
        // UPPER(name) = 'abc' gets COLLATE NOCASE after 'abc', while name = 'abc' is left to the
        // column.
        const bool assign = setBegin >= 0 && i > setBegin && i < setEnd && t[size_t(i)].parent == -1;
        const int l = i - 1;
        const int r = i + 1;
        const bool litL = plainLeft(l);
        const bool litR = plainRight(r);
        if (!litL && !litR)
            return;
        const int lcol = litR ? plainColumnLeft(l) : -1;
        const int rcol = litL ? plainColumnRight(r) : -1;
        // Date literals are normalised only beside a plain column listed as a date column.
        if (!h.dateColumns.isEmpty()) {
            if (litR && lcol >= 0)
                normaliseDate(r, lcol);
            if (litL && rcol >= 0)
                normaliseDate(l, rcol);
        }
        // A plain column compares by its declared collation (and keeps its index);
        // anything else has none in SQLite, so the literal brings SQL Server's.
        if (!assign) {
            if (litR && lcol < 0)
                addCollate(r);
            if (litL && rcol < 0)
                addCollate(l);
        }
    }

    void between(int i)
    {
        // lhs is the plain column before BETWEEN or NOT BETWEEN, -1 for an expression. The lower
        // bound is taken only as a literal followed by AND, the upper bound only as a whole
        // literal; without a plain column both get COLLATE.
        const int lhs = plainColumnLeft(word(i - 1, L1("NOT")) ? i - 2 : i - 1);
        const int a = i + 1;
        if (!isStr(a) || !word(a + 1, L1("AND")))
            return;
        const int b = a + 2;
        const bool date = !h.dateColumns.isEmpty() && isDateColumn(lhs);
        if (date)
            normaliseDate(a);
        if (lhs < 0)
            addCollate(a);
        if (plainRight(b)) {
            if (date)
                normaliseDate(b);
            if (lhs < 0)
                addCollate(b);
        }
    }

    void inList(int i)
    {
        // Handles IN lists made only of literals and numbers, with at least one literal. On a date
        // column each literal is normalised; when the left side ends in ')', COLLATE goes after
        // that parenthesis.
        if (!is(i + 1, K::LParen) || t[size_t(i + 1)].match < 0)
            return;
        const int close = t[size_t(i + 1)].match;
        const int lhsEnd = word(i - 1, L1("NOT")) ? i - 2 : i - 1;
        bool anyText = false;
        for (int k = i + 2; k < close; ++k) {
            if (isStr(k))
                anyText = true;
            else if (!is(k, K::Comma) && !is(k, K::Number))
                return;   // a sub-query or an expression list: left alone
        }
        if (!anyText)
            return;
        if (!h.dateColumns.isEmpty() && isDateColumn(plainColumnLeft(lhsEnd))) {
            for (int k = i + 2; k < close; ++k)
                normaliseDate(k);
        }
        if (is(lhsEnd, K::RParen))
            ann(lhsEnd).suffix = kCollate;   // a function result has no collation of its own
    }

    // The declared lengths of a table's text columns (nullptr when none are known).
    const QHash<QString, int>* lengthsOf(int tableTok) const
    {
        if (tableTok < 0 || h.textLengths.isEmpty())
            return nullptr;
        QVarLengthArray<QChar, 64> buf;
        // Looked up by the bare lower-case table name.
        const auto it = h.textLengths.constFind(borrowedName(tableTok, buf));
        return it == h.textLengths.cend() ? nullptr : &it.value();
    }

    // A literal given to a column longer than the column holds.
    void checkLength(const QHash<QString, int>* lengths, int nameTok, int valueTok)
    {
        // Only the first offending column is recorded; the length compared is the literal's UTF-16
        // length after apostrophes are undoubled.
        if (!lengths || nameTok < 0 || !isStr(valueTok) || !tooLong.isEmpty())
            return;
        QVarLengthArray<QChar, 64> buf;
        const QString name = borrowedName(nameTok, buf);
        const auto it = lengths->constFind(name);
        if (it != lengths->cend() && literal(valueTok).size() > it.value())
            tooLong = name;
    }

    // UPDATE t SET col = 'literal', ...: the literals against their columns.
    void updateLengths()
    {
        // The table is token 1 or the last part of a dotted name. Only top-level assignments name
        // = 'literal', with the literal as the whole value, are checked.
        int table = 1;
        while (is(table + 1, K::Dot))
            table += 2;
        const QHash<QString, int>* lengths = lengthsOf(isName(table) ? table : -1);
        if (!lengths || setBegin < 0)
            return;
        for (int k = setBegin + 1; k + 2 <= setEnd; ++k) {
            if (t[size_t(k)].parent != -1 || !isName(k) || !op(k + 1, L1("=")))
                continue;
            const int v = k + 2;
            if (v + 1 == setEnd || is(v + 1, K::Comma))
                checkLength(lengths, k, v);
        }
    }

    void insertValues()
    {
        // INSERT [INTO] name (columns) VALUES (...)[, (...)]: each one-token value is checked
        // against its column's length and, with date hints, normalised. Without a column list the
        // method stops, since no '(' follows the name.
        int j = 1;
        if (word(j, L1("INTO")))
            ++j;
        if (!is(j, K::Word) && !is(j, K::QName))
            return;
        while (is(j + 1, K::Dot))
            j += 2;
        const QHash<QString, int>* lengths = lengthsOf(j);
        ++j;
        if (!is(j, K::LParen) || t[size_t(j)].match < 0)
            return;
        QVarLengthArray<int, 32> columns;   // the name token of each listed column, or -1
        const int close = t[size_t(j)].match;
        int last = j + 1;
        for (int k = j + 1; k <= close; ++k) {
            // Only commas directly inside the list separate columns; an entry that is not one name
            // gets -1.
            if (k == close || (is(k, K::Comma) && t[size_t(k)].parent == j)) {
                columns.push_back(k - last == 1 && (is(last, K::Word) || is(last, K::QName)) ? last : -1);
                last = k + 1;
            }
        }
        int v = close + 1;
        if (!word(v, L1("VALUES")))
            return;
        ++v;
        while (is(v, K::LParen) && t[size_t(v)].match > 0) {
            const int vclose = t[size_t(v)].match;
            int col = 0;
            int start = v + 1;
            for (int k = v + 1; k <= vclose; ++k) {
                if (k == vclose || (is(k, K::Comma) && t[size_t(k)].parent == v)) {
                    // A value of more than one token, or beyond the column list, is skipped.
                    if (k - start == 1 && col < columns.size() && columns[col] >= 0) {
                        checkLength(lengths, columns[col], start);
                        if (!h.dateColumns.isEmpty())
                            normaliseDate(start, columns[col]);
                    }
                    ++col;
                    start = k + 1;
                }
            }
            // Another row list follows when a comma comes after the closing parenthesis.
            v = vclose + 1;
            if (!is(v, K::Comma))
                break;
            ++v;
        }
    }

    void alterAdd()
    {
        // ALTER TABLE name ADD col type: COLUMN is added when missing and constraints are left
        // alone. A text type gets COLLATE NOCASE after its type unless COLLATE appears later.
        // Example: ADD nombre varchar(40) NULL becomes ADD COLUMN nombre varchar(40) COLLATE
        // NOCASE NULL.
        int j = 2;
        if (!is(j, K::Word) && !is(j, K::QName))
            return;
        while (is(j + 1, K::Dot))
            j += 2;
        ++j;
        if (!word(j, L1("ADD")))
            return;
        int c = j + 1;
        if (word(c, L1("CONSTRAINT")) || word(c, L1("PRIMARY")) || word(c, L1("UNIQUE")) || word(c, L1("FOREIGN"))
            || word(c, L1("CHECK")) || word(c, L1("DEFAULT")))
            return;
        if (word(c, L1("COLUMN")))
            ++c;
        else if (c < n)
            ann(c).prefix += QStringLiteral("COLUMN ");
        const int type = c + 1;
        if (!is(type, K::Word) || !isCharType(tx(type)))
            return;
        int typeEnd = type;
        if (is(type + 1, K::LParen) && t[size_t(type + 1)].match > 0)
            typeEnd = t[size_t(type + 1)].match;
        for (int k = typeEnd + 1; k < n; ++k)
            if (word(k, L1("COLLATE")))
                return;
        ann(typeEnd).suffix += kCollate;
    }

    // ---- "+" between texts ----------------------------------------------------

    bool callName(int i) const
    {
        // LEFT and RIGHT are reserved for joins but are also functions, so they count as call
        // names.
        return is(i, K::Word)
            && (!reservedWord(tx(i)) || word(i, L1("LEFT")) || word(i, L1("RIGHT")));
    }

    bool operandEnd(int i) const
    {
        // A token that can end an operand, making a following '+' binary; END counts because it
        // closes a CASE.
        if (i < 0)
            return false;
        switch (t[size_t(i)].kind) {
        case K::String: case K::NString: case K::Number: case K::QName: case K::RParen:
            return true;
        case K::Word:
            return !reservedWord(tx(i)) || word(i, L1("END"));
        default:
            return false;
        }
    }

    int primaryStart(int e) const
    {
        // The first token of the operand ending at e: a literal itself, for ')' its '(' or the
        // call name before it, for END its CASE, for a name the start of its dotted prefix.
        // Example: in UPPER(a) + 'x', e is ')' and the result is UPPER.
        if (e < 0)
            return -1;
        switch (t[size_t(e)].kind) {
        case K::String: case K::NString: case K::Number:
            return e;
        case K::RParen: {
            const int o = t[size_t(e)].match;
            if (o < 0)
                return -1;
            return callName(o - 1) ? o - 1 : o;
        }
        case K::Word:
            if (word(e, L1("END"))) {
                // Walks back at the same parenthesis level, counting END up and CASE down; the
                // CASE that brings the count to 0 pairs with e.
                int level = 0;
                for (int k = e; k >= 0; --k) {
                    if (t[size_t(k)].parent != t[size_t(e)].parent)
                        continue;
                    if (word(k, L1("END")))
                        ++level;
                    else if (word(k, L1("CASE")) && --level == 0)
                        return k;
                }
                return -1;
            }
            if (reservedWord(tx(e)))
                return -1;
            [[fallthrough]];
        case K::QName: {
            int j = e;
            while (is(j - 1, K::Dot) && (is(j - 2, K::Word) || is(j - 2, K::QName)))
                j -= 2;
            return j;
        }
        default:
            return -1;
        }
    }

    int primaryEnd(int b) const
    {
        // One past the operand starting at b, mirroring primaryStart: a parenthesis ends after its
        // match, CASE after its END, a name after its last dotted part or after its call's ')'.
        // Example: in 'x' + t.c the operand t.c ends after c.
        if (b >= n)
            return -1;
        switch (t[size_t(b)].kind) {
        case K::String: case K::NString: case K::Number:
            return b + 1;
        case K::LParen:
            return t[size_t(b)].match > 0 ? t[size_t(b)].match + 1 : -1;
        case K::Word:
            if (word(b, L1("CASE"))) {
                int level = 0;
                for (int k = b; k < n; ++k) {
                    if (t[size_t(k)].parent != t[size_t(b)].parent)
                        continue;
                    if (word(k, L1("CASE")))
                        ++level;
                    else if (word(k, L1("END")) && --level == 0)
                        return k + 1;
                }
                return -1;
            }
            if (reservedWord(tx(b)) && !word(b, L1("LEFT")) && !word(b, L1("RIGHT")))
                return -1;
            [[fallthrough]];
        case K::QName: {
            int j = b;
            while (is(j + 1, K::Dot) && (is(j + 2, K::Word) || is(j + 2, K::QName)))
                j += 2;
            if (is(j, K::Word) && is(j + 1, K::LParen) && t[size_t(j + 1)].match > 0)
                return t[size_t(j + 1)].match + 1;
            return j + 1;
        }
        default:
            return -1;
        }
    }

    bool textCall(int name) const
    {
        // A call returning text: the listed text functions, CONVERT to a text type, CAST whose
        // top-level AS is followed by a text type, and ISNULL or COALESCE with a literal directly
        // inside, as ISNULL(x, '').
        const QStringView f = tx(name);
        const int open = name + 1;
        const int close = t[size_t(open)].match;
        if (equalsAny(f, {"LTRIM", "RTRIM", "SUBSTRING", "SUBSTR", "LEFT", "RIGHT", "UPPER", "LOWER", "REPLACE",
                          "STR", "CHAR", "NCHAR", "SPACE", "REPLICATE", "CONCAT", "QUOTENAME", "STUFF", "REVERSE",
                          "TRIM"}))
            return true;
        if (equalsAny(f, {"CONVERT"}))
            return is(open + 1, K::Word) && isCharType(tx(open + 1));
        if (equalsAny(f, {"CAST"})) {
            for (int k = close - 1; k > open; --k)
                if (word(k, L1("AS")) && t[size_t(k)].parent == open)
                    return is(k + 1, K::Word) && isCharType(tx(k + 1));
            return false;
        }
        if (equalsAny(f, {"ISNULL", "COALESCE"})) {
            for (int k = open + 1; k < close; ++k)
                if (isStr(k) && t[size_t(k)].parent == open)
                    return true;
        }
        return false;
    }

    bool textOperand(Range r) const
    {
        // Text when the operand is one literal, a text call spanning it, a parenthesised literal,
        // or parentheses around a '+' already marked as concatenation at their top level; the last
        // case relies on inner chains being done first.
        if (r.e - r.b == 1 && isStr(r.b))
            return true;
        if (is(r.b, K::Word) && is(r.b + 1, K::LParen) && t[size_t(r.b + 1)].match + 1 == r.e)
            return textCall(r.b);
        if (is(r.b, K::LParen) && t[size_t(r.b)].match + 1 == r.e) {
            if (r.e - r.b == 3 && isStr(r.b + 1))
                return true;
            for (int k = r.b + 1; k < r.e - 1; ++k)
                if (t[size_t(k)].parent == r.b && t[size_t(k)].concat)
                    return true;
        }
        return false;
    }

    bool binaryPlus(int i) const { return op(i, L1("+")) && operandEnd(i - 1); }

    void concatenations(QVarLengthArray<int, 16>& pluses)
    {
        // Inner chains first, so a parenthesised concatenation counts as text outside.
        std::sort(pluses.begin(), pluses.end(), [this](int a, int b) {
            return t[size_t(a)].depth != t[size_t(b)].depth ? t[size_t(a)].depth > t[size_t(b)].depth : a < b;
        });
        QVarLengthArray<int, 8> ops;
        QVarLengthArray<Range, 8> operands;
        // Each '+' not yet done starts a chain extended left and right over further '+'; if any
        // operand is text, every '+' of the chain becomes ||, otherwise all stay arithmetic.
        // Example: a + 'x' + b becomes a || 'x' || b.
        for (int p : pluses) {
            if (at(p).done)
                continue;
            ops.clear();
            operands.clear();
            int ls = primaryStart(p - 1);
            const int re0 = primaryEnd(p + 1);
            if (ls < 0 || re0 < 0)
                continue;
            ops.push_back(p);
            operands.push_back({ls, p});
            operands.push_back({p + 1, re0});
            // binaryPlus needs the token before that '+' to end an operand.
            while (binaryPlus(ls - 1)) {
                const int ps = primaryStart(ls - 2);
                if (ps < 0)
                    break;
                ops.push_back(ls - 1);
                operands.push_back({ps, ls - 1});
                ls = ps;
            }
            int re = re0;
            while (op(re, L1("+"))) {
                const int e2 = primaryEnd(re + 1);
                if (e2 < 0)
                    break;
                ops.push_back(re);
                operands.push_back({re + 1, e2});
                re = e2;
            }
            bool text = false;
            for (const Range& r : operands)
                if (textOperand(r)) {
                    text = true;
                    break;
                }
            // Each '+' of the chain is marked done, so it does not start another chain.
            for (int o : ops) {
                at(o).done = true;
                at(o).concat = text;
            }
        }
    }

    void analyse()
    {
        // Finds an UPDATE's SET range, marks tokens in one pass, runs the whole-statement
        // rewrites, and does concatenations last, when every binary '+' is known.
        n = int(t.size());
        const bool update = word(0, L1("UPDATE"));
        const bool create = word(0, L1("CREATE"));
        if (update) {
            for (int k = 1; k < n; ++k) {
                if (t[size_t(k)].parent != -1)
                    continue;
                // The first top-level SET opens the assignments; they end at a top-level WHERE or
                // FROM, or at the statement's end.
                if (setBegin < 0 && word(k, L1("SET"))) {
                    setBegin = k;
                    setEnd = n;
                } else if (setBegin >= 0 && (word(k, L1("WHERE")) || word(k, L1("FROM")))) {
                    setEnd = k;
                    break;
                }
            }
        }
        QVarLengthArray<int, 16> pluses;
        for (int i = 0; i < n; ++i) {
            Tok& k = at(i);
            switch (k.kind) {
            case K::Word: {
                const QStringView w = tx(i);
                // Dispatching on word length first compares most words with at most one keyword.
                switch (w.size()) {
                case 2:
                    if (word(i, L1("IN")))
                        inList(i);
                    break;
                case 3:
                    // dbo. is dropped, keeping the blanks before dbo.
                    if (word(i, L1("dbo")) && is(i + 1, K::Dot))
                        dropTokens(i, i + 2, true);
                    break;
                case 4:
                    if (word(i, L1("WITH")))
                        tableHints(i);
                    break;
                case 6:
                    if (word(i, L1("SELECT")))
                        top(i);
                    break;
                case 7:
                    if (word(i, L1("BETWEEN")))
                        between(i);
                    break;
                case 10:
                    if (word(i, L1("@@IDENTITY"))) {
                        replace(i, QStringLiteral("last_insert_rowid()"));
                    }
                    break;
                case 17:
                    // Left as written in CREATE statements.
                    if (!create && word(i, L1("CURRENT_TIMESTAMP"))) {
                        replace(i, QStringLiteral("datetime('now','localtime')"));
                    }
                    break;
                default:
                    break;
                }
                break;
            }
            case K::QName:
                if (tx(i).compare(L1("[dbo]"), Qt::CaseInsensitive) == 0 && is(i + 1, K::Dot))
                    dropTokens(i, i + 2, true);
                break;
            case K::LParen:
                // The bare form t (NOLOCK ...) is tried only after a name that is not itself
                // dropped.
                if (i > 0 && !at(i - 1).drop && (is(i - 1, K::Word) || is(i - 1, K::QName)) && is(i + 1, K::Word)
                    && word(i + 1, L1("NOLOCK")))
                    tableHints(i);
                break;
            case K::Op:
                if (comparison(i))
                    compare(i);
                else if (binaryPlus(i))
                    pluses.push_back(i);
                break;
            default:
                break;
            }
        }
        // DELETE t WHERE ... gets FROM before t; DELETE t FROM t JOIN ... has a later top-level
        // FROM and is left, as is DELETE TOP.
        if (word(0, L1("DELETE")) && n > 1 && !word(1, L1("FROM")) && !word(1, L1("TOP"))) {
            bool joinForm = false;
            for (int k = 2; k < n; ++k)
                if (t[size_t(k)].parent == -1 && word(k, L1("FROM")))
                    joinForm = true;
            if (!joinForm)
                ann(1).prefix += QStringLiteral("FROM ");
        } else if (word(0, L1("ALTER")) && word(1, L1("TABLE"))) {
            alterAdd();
        } else if (word(0, L1("INSERT")) && (!h.dateColumns.isEmpty() || !h.textLengths.isEmpty())) {
            insertValues();
        } else if (update && !h.textLengths.isEmpty()) {
            updateLengths();
        }
        if (!pluses.isEmpty())
            concatenations(pluses);
    }

    // ---- emission -------------------------------------------------------------

    QString arg(Range r)
    {
        // Writes the range into its own Sink, sized from the source span plus 32, and returns it
        // trimmed; arguments thus go through the same rewrites as the rest.
        Sink o(t[size_t(r.e - 1)].pos + t[size_t(r.e - 1)].len - t[size_t(r.b)].gap + 32);
        writeRange(r.b, r.e, o);
        return o.take();
    }

    QVarLengthArray<Range, 4> args(int open) const
    {
        // Splits at commas directly inside the parenthesis: f() gives no range, f(a, g(b, c))
        // gives two, and f(a,) ends with an empty one.
        QVarLengthArray<Range, 4> a;
        const int close = t[size_t(open)].match;
        int b = open + 1;
        for (int k = open + 1; k < close; ++k) {
            if (is(k, K::Comma) && t[size_t(k)].parent == open) {
                a.push_back({b, k});
                b = k + 1;
            }
        }
        if (b < close || !a.isEmpty())
            a.push_back({b, close});
        return a;
    }

    // Numbers in a type's parentheses: varchar(20), decimal(10,2).
    void typeParams(Range type, int& p1, int& p2) const
    {
        // The first two numbers inside the type's parentheses; varchar(max) gives -1 for both, max
        // being a word.
        p1 = p2 = -1;
        if (is(type.b + 1, K::LParen)) {
            const int close = t[size_t(type.b + 1)].match;
            int idx = 0;
            for (int k = type.b + 2; k < close && k < type.e; ++k) {
                if (is(k, K::Number)) {
                    (idx == 0 ? p1 : p2) = tx(k).toInt();
                    ++idx;
                }
            }
        }
    }

    QString roundTo(const QString& x, int scale) const
    {
        // Scale 0 or less gives a whole number through ROUND and CAST AS INTEGER; scale 2 gives
        // ROUND(CAST(x AS REAL), 2).
        if (scale <= 0)
            return cat({u"CAST(ROUND(CAST(", x, u" AS REAL)) AS INTEGER)"});
        return cat({u"ROUND(CAST(", x, u" AS REAL), ", QString::number(scale), u")"});
    }

    QString toDate(Range xr, const QString& x, int style, bool dateOnly) const
    {
        // A literal argument is converted now, month-first for styles 1 and 101, otherwise
        // day-first or ISO-like; the date type keeps only its first 10 characters. Other arguments
        // call dorv_todate at run time with the style, 0 when none, wrapped in date() for the date
        // type.
        if (xr.e - xr.b == 1 && isStr(xr.b)) {
            const QString v = literal(xr.b);
            QString iso;
            if (style == 101 || style == 1)
                iso = monthFirstToIso(v);
            else
                iso = dateLiteralToIso(v);
            if (!iso.isEmpty())
                return QLatin1Char('\'') + (dateOnly ? iso.left(10) : iso) + QLatin1Char('\'');
        }
        const QString call = QStringLiteral("dorv_todate(%1, %2)").arg(x).arg(style < 0 ? 0 : style);
        return dateOnly ? QStringLiteral("date(%1)").arg(call) : call;
    }

    QString convertCall(const QVarLengthArray<Range, 4>& a)
    {
        // CONVERT(type, x[, style]): the style must be one number token; otherwise empty is
        // returned and the call is written as it stands.
        if (a.size() < 2 || a.size() > 3 || !is(a[0].b, K::Word))
            return {};
        const QStringView type = tx(a[0].b);
        int p1, p2;
        typeParams(a[0], p1, p2);
        int style = -1;
        if (a.size() == 3) {
            if (a[2].e - a[2].b != 1 || !is(a[2].b, K::Number))
                return {};
            style = tx(a[2].b).toInt();
        }
        const QString x = arg(a[1]);
        if (equalsAny(type, {"int", "integer", "smallint", "tinyint", "bigint", "bit"}))
            return cat({u"CAST(", x, u" AS INTEGER)"});
        // A known date style gives the strftime form; otherwise a whole-column argument with a
        // textScale hint uses printf, anything else CAST AS TEXT, and a length cuts it with
        // substr. Example: CONVERT(varchar(10), precio) with scale 2 gives substr(printf('%.2f',
        // precio), 1, 10).
        if (isCharType(type)) {
            QString body;
            if (style > 0)
                body = dateStyleExpr(style, x);
            if (body.isEmpty()) {
                const int col = (a[1].e - a[1].b >= 1) ? columnStartingAt(a[1].b) : -1;
                const bool whole = col >= 0 && col + 1 == a[1].e;
                const int scale = whole ? textScaleOf(col) : -1;
                if (scale >= 0)
                    body = cat({u"printf('%.", QString::number(scale), u"f', ", x, u")"});
                else
                    body = cat({u"CAST(", x, u" AS TEXT)"});
                if (p1 > 0)
                    body = cat({u"substr(", body, u", 1, ", QString::number(p1), u")"});
            }
            return body;
        }
        if (equalsAny(type, {"decimal", "numeric"}))
            return roundTo(x, p2 < 0 ? 0 : p2);
        if (equalsAny(type, {"money", "smallmoney"}))
            return roundTo(x, 4);
        if (equalsAny(type, {"float", "real"}))
            return cat({u"CAST(", x, u" AS REAL)"});
        if (isDateType(type))
            return toDate(a[1], x, style, type.compare(L1("date"), Qt::CaseInsensitive) == 0);
        // Any other type keeps its text as written, parameters included, inside CAST(x AS type).
        return QStringLiteral("CAST(%1 AS %2)").arg(x, s.mid(t[size_t(a[0].b)].pos,
                                                          t[size_t(a[0].e - 1)].pos + t[size_t(a[0].e - 1)].len
                                                              - t[size_t(a[0].b)].pos));
    }

    QString castCall(int open)
    {
        // CAST(x AS type): the last AS directly inside the parentheses separates them. Only
        // decimal, numeric, money and date types are rewritten; otherwise empty makes writeCall
        // leave the call to the ordinary path.
        const int close = t[size_t(open)].match;
        int as = -1;
        for (int k = close - 1; k > open; --k)
            if (word(k, L1("AS")) && t[size_t(k)].parent == open) {
                as = k;
                break;
            }
        if (as < 0 || !is(as + 1, K::Word))
            return {};
        const QStringView type = tx(as + 1);
        const Range xr{open + 1, as};
        if (equalsAny(type, {"decimal", "numeric"})) {
            int p1, p2;
            typeParams({as + 1, close}, p1, p2);
            return roundTo(arg(xr), p2 < 0 ? 0 : p2);
        }
        if (equalsAny(type, {"money", "smallmoney"}))
            return roundTo(arg(xr), 4);
        if (isDateType(type))
            return toDate(xr, arg(xr), -1, type.compare(L1("date"), Qt::CaseInsensitive) == 0);
        return {};
    }

    // A call whose SQLite form differs. Returns the index of its closing parenthesis
    // when written, i when only the name was written, -1 when not ours.
    int writeCall(int i, Sink& out)
    {
        // Switches on the name's length before comparing names. Example: CHARINDEX(a, b) becomes
        // instr(b, a), LEN(x) becomes length(rtrim(x)), LEFT(a, n) becomes substr(a, 1, n).
        const QStringView f = tx(i);
        const int open = i + 1;
        const int close = t[size_t(open)].match;
        QString r;
        switch (f.size()) {
        case 3:
            if (word(i, L1("LEN"))) {
                const auto a = args(open);
                if (a.size() == 1)
                    r = cat({u"length(rtrim(", arg(a[0]), u"))"});
            } else if (word(i, L1("DAY"))) {
                const auto a = args(open);
                if (a.size() == 1)
                    r = QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(arg(a[0]));
            }
            break;
        case 4:
            if (word(i, L1("LEFT"))) {
                const auto a = args(open);
                if (a.size() == 2)
                    r = cat({u"substr(", arg(a[0]), u", 1, ", arg(a[1]), u")"});
            } else if (word(i, L1("YEAR"))) {
                const auto a = args(open);
                if (a.size() == 1)
                    r = QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(arg(a[0]));
            } else if (word(i, L1("CAST"))) {
                r = castCall(open);
            }
            break;
        case 5:
            if (word(i, L1("RIGHT"))) {
                const auto a = args(open);
                if (a.size() == 2)
                    r = QStringLiteral("dorv_right(%1, %2)").arg(arg(a[0]), arg(a[1]));
            } else if (word(i, L1("MONTH"))) {
                const auto a = args(open);
                if (a.size() == 1)
                    r = QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(arg(a[0]));
            }
            break;
        case 6:
            if (word(i, L1("ISNULL"))) {
                // Only the name changes and i is returned, so writeRange then writes the arguments
                // with their own rewrites.
                out.put(u"ifnull");
                return i;
            }
            break;
        case 7:
            // Only with empty parentheses; otherwise the call is written as it stands.
            if (word(i, L1("GETDATE")) && close == open + 1)
                r = QStringLiteral("datetime('now','localtime')");
            else if (word(i, L1("CONVERT")))
                r = convertCall(args(open));
            else if (word(i, L1("DATEADD")) || word(i, L1("DATEDIFF")))
                r = datePartCall(i, open, 3);
            break;
        case 8:
            if (word(i, L1("DATEDIFF")))
                r = datePartCall(i, open, 3);
            else if (word(i, L1("DATEPART")))
                r = datePartCall(i, open, 2);
            break;
        case 9:
            if (word(i, L1("SUBSTRING"))) {
                out.put(u"substr");
                return i;
            }
            if (word(i, L1("CHARINDEX"))) {
                const auto a = args(open);
                if (a.size() == 2)
                    r = cat({u"instr(", arg(a[1]), u", ", arg(a[0]), u")"});
                else if (a.size() == 3)
                    r = QStringLiteral("dorv_charindex(%1, %2, %3)").arg(arg(a[0]), arg(a[1]), arg(a[2]));
            }
            break;
        case 10:
            if (word(i, L1("GETUTCDATE")) && close == open + 1)
                r = QStringLiteral("datetime('now')");
            break;
        case 11:
            if (word(i, L1("SYSDATETIME")) && close == open + 1)
                r = QStringLiteral("datetime('now','localtime')");
            break;
        case 14:
            if (word(i, L1("SCOPE_IDENTITY")) && close == open + 1)
                r = QStringLiteral("last_insert_rowid()");
            break;
        default:
            break;
        }
        if (r.isEmpty())
            return -1;
        out.put(r);
        // The ')' is skipped by the caller, so its suffix (such as a COLLATE from inList) is
        // written here.
        if (t[size_t(close)].ann >= 0)
            out.put(anns[t[size_t(close)].ann].suffix);
        return close;
    }

    // DATEADD(unit, n, d), DATEDIFF(unit, a, b), DATEPART(unit, d): the unit becomes text.
    QString datePartCall(int i, int open, int count)
    {
        const auto a = args(open);
        // The arity must be count and the unit one token, a word or a plain literal; unit and
        // function name are lower-cased. Example: DATEADD(day, 1, f) becomes dorv_dateadd('day',
        // 1, f).
        if (a.size() != count || a[0].e - a[0].b != 1)
            return {};
        QString unit;
        if (is(a[0].b, K::Word))
            unit = tx(a[0].b).toString().toLower();
        else if (is(a[0].b, K::String))
            unit = literal(a[0].b).toLower();
        else
            return {};
        QString r = QStringLiteral("dorv_%1('%2'").arg(tx(i).toString().toLower(), unit);
        for (int k = 1; k < a.size(); ++k)
            r += QStringLiteral(", ") + arg(a[k]);
        return r + QLatin1Char(')');
    }

    // Tokens that stay as written go out as one slice of the source with their blanks.
    void writeRange(int from, int to, Sink& out)
    {
        // A token whose blanks are dropped or hold a comment ends the slice at its gap and writes
        // one blank, or none when dropped. A token is special when it has an annotation, opens a
        // call closed within the range, is an N'' literal, a concatenating '+' or !< / !>; it is
        // written alone.
        qsizetype run = -1;   // where the pending verbatim slice starts
        auto flush = [&](qsizetype upTo) {
            if (run >= 0 && upTo > run)
                out.put(s.mid(run, upTo - run));
            run = -1;
        };
        for (int i = from; i < to; ++i) {
            const Tok& k = t[size_t(i)];
            if (k.dropGap || k.gapComment) {
                flush(k.gap);
                if (!k.dropGap)
                    out.put(QChar(u' '));
            } else if (run < 0) {
                // Starting at the gap keeps the blanks before the token in the slice.
                run = k.gap;
            }
            if (k.drop) {
                flush(k.pos);
                continue;
            }
            // A call counts only when its ')' lies within the range, so writing an argument does
            // not run past its end.
            const bool call = k.kind == K::Word && i + 1 < to && t[size_t(i + 1)].kind == K::LParen
                && t[size_t(i + 1)].match > i + 1 && t[size_t(i + 1)].match < to;
            const bool special = k.ann >= 0 || call || k.kind == K::NString
                || (k.kind == K::Op && (k.concat || (k.len == 2 && s[k.pos] == u'!' && s[k.pos + 1] != u'=')));
            if (!special) {
                if (run < 0)
                    run = k.pos;
                continue;
            }
            flush(k.pos);
            const Ann* a = k.ann >= 0 ? &anns[k.ann] : nullptr;
            if (a) {
                out.put(a->prefix);
                // A replacement stands for the token itself; its suffix follows it.
                if (a->hasRepl) {
                    out.put(a->repl);
                    out.put(a->suffix);
                    continue;
                }
            }
            switch (k.kind) {
            case K::Word:
                if (call) {
                    const int next = writeCall(i, out);
                    // After a full rewrite the loop resumes after the ')'; when only the name was
                    // written, the arguments follow in the ordinary way.
                    if (next > i) {
                        i = next;
                        continue;
                    }
                    if (next == i)
                        continue;
                }
                out.put(tx(i));
                break;
            case K::NString:
                // N'x' is written as 'x' by leaving out the N.
                out.put(s.mid(k.pos + 1, k.len - 1));
                break;
            case K::Op:
                if (k.concat)
                    out.put(u"||");
                else if (s[k.pos + 1] == u'<')
                    out.put(u">=");   // !<
                else
                    out.put(u"<=");   // !>
                break;
            default:
                out.put(tx(i));
                break;
            }
            if (a)
                out.put(a->suffix);
        }
        // The pending slice ends with the last token, not with blanks after it.
        if (to > from)
            flush(t[size_t(to - 1)].pos + t[size_t(to - 1)].len);
    }

    QString rewrite()
    {
        analyse();
        // The Sink starts 64 characters above the source size; tail, a LIMIT with no ';' to hold
        // it, goes after everything.
        Sink out(s.size() + 64);
        writeRange(0, n, out);
        out.put(tail);
        return out.take();
    }
};

// Words after SET that make the statement Nothing.
bool isSessionOption(QStringView w)
{
    return equalsAny(w, {"NOCOUNT", "TRANSACTION", "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON",
                         "QUOTED_IDENTIFIER", "ARITHABORT", "ARITHIGNORE", "CONCAT_NULL_YIELDS_NULL", "DATEFORMAT",
                         "DATEFIRST", "LANGUAGE", "LOCK_TIMEOUT", "DEADLOCK_PRIORITY", "XACT_ABORT", "IDENTITY_INSERT",
                         "NUMERIC_ROUNDABORT", "IMPLICIT_TRANSACTIONS", "TEXTSIZE", "CURSOR_CLOSE_ON_COMMIT"});
}

// translateText and translateTokens call each other for the parts of IF EXISTS.
Statement translateTokens(QStringView text, std::vector<Tok>& toks, const SchemaHints& hints);

// The token buffer of the outermost call is kept per thread, so a statement
// usually costs no allocation for its tokens.
thread_local std::vector<Tok> tlTokens;
// Nesting depth of translateText on this thread; only the outermost call uses tlTokens, since
// nested calls run while the outer tokens are still in use.
thread_local int tlDepth = 0;

Statement translateText(QStringView text, const SchemaHints& hints)
{
    // Raises the depth for the whole call and lowers it again on return or when anything in the
    // call throws.
    struct Depth {
        Depth() { ++tlDepth; }
        ~Depth() { --tlDepth; }
    } depth;
    std::vector<Tok> local;
    std::vector<Tok>& toks = tlDepth == 1 ? tlTokens : local;
    toks.reserve(size_t(text.size() / 3 + 8));
    // Strict: an unclosed literal, name or comment throws a syntax error here.
    tokenize(text, toks, true);
    return translateTokens(text, toks, hints);
}

// Classifies the statement as plat::sql::classify does but returns SQLite text: SAVE TRAN name
// becomes a SAVEPOINT statement, IF EXISTS translates its condition and its then part each as text
// of its own, and anything else goes through a Rewriter.
Statement translateTokens(QStringView text, std::vector<Tok>& toks, const SchemaHints& hints)
{
    Statement st;
    const int n = int(toks.size());
    auto tx = [&](int i) { return text.mid(toks[size_t(i)].pos, toks[size_t(i)].len); };
    auto word = [&](int i, L1 w) {
        return i >= 0 && i < n && toks[size_t(i)].kind == K::Word && toks[size_t(i)].len == w.size() && eqi(tx(i), w);
    };
    // Trailing ";" do not change what a statement is.
    int last = n;
    while (last > 0 && toks[size_t(last - 1)].kind == K::Semi)
        --last;
    if (last == 0) {
        st.kind = Statement::Nothing;
        return st;
    }
    if (word(0, L1("GO")) && (last == 1 || (last == 2 && toks[1].kind == K::Number))) {
        st.kind = Statement::Nothing;
        return st;
    }
    if (word(0, L1("USE")) && last <= 2) {
        st.kind = Statement::Nothing;
        return st;
    }
    if (word(0, L1("SET")) && last >= 2 && toks[1].kind == K::Word && isSessionOption(tx(1))) {
        st.kind = Statement::Nothing;
        return st;
    }
    // Transaction words with an optional name.
    auto tranWord = [&](int i) { return word(i, L1("TRAN")) || word(i, L1("TRANSACTION")); };
    auto nameOnlyFrom = [&](int i) { return i >= last || (i + 1 == last && toks[size_t(i)].kind != K::Op); };
    if (word(0, L1("BEGIN"))) {
        int j = 1;
        if (word(j, L1("DISTRIBUTED")))
            ++j;
        if (tranWord(j) && nameOnlyFrom(j + 1)) {
            st.kind = Statement::Begin;
            return st;
        }
    }
    if (word(0, L1("COMMIT")) || word(0, L1("ROLLBACK"))) {
        int j = 1;
        if (tranWord(j) || word(j, L1("WORK")))
            ++j;
        if (nameOnlyFrom(j)) {
            st.kind = word(0, L1("COMMIT")) ? Statement::Commit : Statement::Rollback;
            return st;
        }
    }
    if (word(0, L1("SAVE")) && tranWord(1) && last == 3) {
        // The kind stays Sql, with SAVEPOINT name as its text.
        st.sql = QStringLiteral("SAVEPOINT ") + tx(2).toString();
        return st;
    }
    if (word(0, L1("IF"))) {
        int j = 1;
        const bool negate = word(j, L1("NOT"));
        if (negate)
            ++j;
        if (word(j, L1("EXISTS")) && j + 1 < n && toks[size_t(j + 1)].kind == K::LParen && toks[size_t(j + 1)].match > 0) {
            const int open = j + 1;
            const int close = toks[size_t(open)].match;
            st.kind = Statement::IfExists;
            st.negate = negate;
            if (close == open + 1)
                syntaxError(QStringLiteral("Incorrect syntax near ')'."));
            const qsizetype qb = toks[size_t(open + 1)].pos;
            // The condition is the text from the first token inside the parentheses up to the
            // start of ')'.
            st.sql = translateText(text.mid(qb, toks[size_t(close)].pos - qb), hints).sql;
            if (close + 1 < last) {
                int b = close + 1;
                int e = last;
                // IF ... BEGIN one statement END
                if (word(b, L1("BEGIN")) && !tranWord(b + 1) && !word(b + 1, L1("DISTRIBUTED")) && word(e - 1, L1("END")))
                    ++b, --e;
                if (b < e) {
                    const qsizetype from = toks[size_t(b)].pos;
                    const qsizetype to = toks[size_t(e - 1)].pos + toks[size_t(e - 1)].len;
                    st.then = std::make_shared<Statement>(translateText(text.mid(from, to - from), hints));
                }
            }
            return st;
        }
    }
    Rewriter rw(text, hints);
    // The swap moves the tokens without copying them; swapping back returns the vector and its
    // room to the caller.
    rw.t.swap(toks);
    st.sql = rw.rewrite();
    st.tooLong = rw.tooLong;
    rw.t.swap(toks);
    return st;
}

// ---- SQL Server's comparison rules for SQLite -------------------------------------

struct CharKey {
    // Primary keys are twice the lower-case code point, leaving odd values free: n is 220, o is
    // 222, and the letter given 'n' * 2 + 1 in latinKeys takes 221 between them.
    uint32_t primary;     // letter without case or accent (ñ is a letter of its own, after n)
    uint32_t secondary;   // the accent
};

const std::array<CharKey, 0x250>& latinKeys()
{
    // Built once for code points below 0x250. Each follows up to three canonical decompositions to
    // its base, keeps the first combining mark met as secondary, and takes the base's lower case
    // as primary; an n whose mark is 0x303 gets the odd primary.
    static const std::array<CharKey, 0x250> table = [] {
        std::array<CharKey, 0x250> a{};
        for (char32_t cp = 0; cp < 0x250; ++cp) {
            char16_t base = char16_t(cp);
            uint32_t accent = 0;
            for (int guard = 0; guard < 3; ++guard) {
                const QChar c(base);
                if (c.decompositionTag() != QChar::Canonical)
                    break;
                const QString d = c.decomposition();
                if (d.isEmpty())
                    break;
                base = d[0].unicode();
                if (accent == 0 && d.size() > 1)
                    accent = d[1].unicode();
            }
            const uint32_t lower = QChar(base).toLower().unicode();
            if (lower == 'n' && accent == 0x303)
                a[cp] = {uint32_t('n') * 2 + 1, 0};
            else
                a[cp] = {lower * 2, accent};
        }
        return a;
    }();
    return table;
}

inline CharKey keyOf(char32_t cp)
{
    // ASCII folds capitals directly, code points below 0x250 use the table, other BMP characters
    // Qt's lower case with no secondary, and characters above the BMP their own code point.
    if (cp < 0x80) {
        const uint32_t l = (cp >= 'A' && cp <= 'Z') ? uint32_t(cp) + 32 : uint32_t(cp);
        return {l * 2, 0};
    }
    if (cp < 0x250)
        return latinKeys()[cp];
    if (cp <= 0xFFFF)
        return {uint32_t(QChar(char16_t(cp)).toLower().unicode()) * 2, 0};
    return {uint32_t(cp) * 2, 0};
}

inline char32_t nextCp(const unsigned char*& p, const unsigned char* end)
{
    // Decodes one UTF-8 sequence and advances p. A byte that cannot start a sequence is returned
    // as it is; decoding stops early at a missing continuation byte or the end. Example: C3 B1
    // gives (0x03 << 6) | 0x31 = 0xF1.
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

inline unsigned lowerAscii(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int collateNoCase(void*, int na, const void* va, int nb, const void* vb)
{
    // Trailing spaces are trimmed, so 'abc ' equals 'ABC'. ASCII bytes compare lower-cased up to
    // the first non-ASCII byte, then keys: the first primary difference decides, a longer text
    // after an equal prefix sorts after, and the first accent difference decides only when all
    // primaries match.
    const auto* a = static_cast<const unsigned char*>(va);
    const auto* b = static_cast<const unsigned char*>(vb);
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const unsigned char* ea = a + na;
    const unsigned char* eb = b + nb;
    while (a < ea && b < eb && *a < 0x80 && *b < 0x80) {
        const unsigned ca = lowerAscii(*a);
        const unsigned cb = lowerAscii(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    int secondary = 0;
    while (a < ea && b < eb) {
        const CharKey ka = keyOf(nextCp(a, ea));
        const CharKey kb = keyOf(nextCp(b, eb));
        if (ka.primary != kb.primary)
            return ka.primary < kb.primary ? -1 : 1;
        if (secondary == 0 && ka.secondary != kb.secondary)
            secondary = ka.secondary < kb.secondary ? -1 : 1;
    }
    if (a < ea)
        return 1;
    if (b < eb)
        return -1;
    return secondary;
}

using Keys = QVarLengthArray<CharKey, 128>;

void keysOf(sqlite3_value* v, Keys& out)
{
    // A NULL text leaves out empty.
    out.clear();
    const auto* p = sqlite3_value_text(v);
    const int len = sqlite3_value_bytes(v);
    if (!p)
        return;
    const unsigned char* end = p + len;
    while (p < end)
        out.push_back(keyOf(nextCp(p, end)));
}

inline bool sameChar(CharKey a, CharKey b) { return a.primary == b.primary && a.secondary == b.secondary; }

struct PatItem {
    // Lit compares key, One takes any character, Many is %, and Set looks at sets[setBegin,
    // setEnd), inverted by negate.
    enum Type : unsigned char { Lit, One, Many, Set } type;
    bool negate = false;
    CharKey key{};
    int setBegin = 0;
    int setEnd = 0;
};

struct SetItem {
    CharKey lo;
    CharKey hi;
    bool range;
};

// SQL Server's LIKE: % _ [set] [^set] [a-z], an optional escape character.
void parsePattern(const Keys& p, const CharKey* escape, QVarLengthArray<PatItem, 64>& items,
                  QVarLengthArray<SetItem, 16>& sets)
{
    const CharKey percent = keyOf('%'), underscore = keyOf('_'), open = keyOf('['), close = keyOf(']'),
                  caret = keyOf('^'), dash = keyOf('-');
    // The escape makes the next character literal; a final escape is read as itself. A '[' with no
    // later ']' is a literal. A ']' right after [ or [^ belongs to the set, so []] matches ]; in
    // [a-] the dash is a member.
    for (int i = 0; i < p.size(); ++i) {
        PatItem it{};
        if (escape && sameChar(p[i], *escape) && i + 1 < p.size()) {
            it.type = PatItem::Lit;
            it.key = p[++i];
        } else if (sameChar(p[i], percent)) {
            it.type = PatItem::Many;
        } else if (sameChar(p[i], underscore)) {
            it.type = PatItem::One;
        } else if (sameChar(p[i], open)) {
            int j = i + 1;
            bool neg = false;
            if (j < p.size() && sameChar(p[j], caret)) {
                neg = true;
                ++j;
            }
            const int first = j;
            while (j < p.size() && !(sameChar(p[j], close) && j > first))
                ++j;
            if (j >= p.size()) {
                it.type = PatItem::Lit;
                it.key = p[i];
            } else {
                it.type = PatItem::Set;
                it.negate = neg;
                it.setBegin = sets.size();
                for (int k = first; k < j; ++k) {
                    if (k + 2 < j && sameChar(p[k + 1], dash)) {
                        sets.push_back({p[k], p[k + 2], true});
                        k += 2;
                    } else {
                        sets.push_back({p[k], p[k], false});
                    }
                }
                it.setEnd = sets.size();
                i = j;
            }
        } else {
            it.type = PatItem::Lit;
            it.key = p[i];
        }
        items.push_back(it);
    }
}

bool itemMatches(const PatItem& it, const QVarLengthArray<SetItem, 16>& sets, CharKey c)
{
    // Ranges compare primary keys only, so case and accents are ignored inside them; single
    // members must match both keys.
    switch (it.type) {
    case PatItem::One:
        return true;
    case PatItem::Lit:
        return sameChar(it.key, c);
    case PatItem::Set: {
        bool in = false;
        for (int k = it.setBegin; k < it.setEnd && !in; ++k) {
            const SetItem& si = sets[k];
            in = si.range ? (c.primary >= si.lo.primary && c.primary <= si.hi.primary) : sameChar(si.lo, c);
        }
        return in != it.negate;
    }
    default:
        return false;
    }
}

bool likeMatch(const QVarLengthArray<PatItem, 64>& items, const QVarLengthArray<SetItem, 16>& sets, const CharKey* v,
               int nv)
{
    // Matches left to right; on a mismatch after a %, the % absorbs one more character and
    // matching resumes after it. Example: a%c against abc: a matches, % is noted, c fails on b, so
    // % takes b and c then matches.
    const int np = items.size();
    int pi = 0, vi = 0, starPi = -1, starVi = 0;
    while (vi < nv) {
        if (pi < np && items[pi].type == PatItem::Many) {
            starPi = pi++;
            starVi = vi;
        } else if (pi < np && itemMatches(items[pi], sets, v[vi])) {
            ++pi;
            ++vi;
        } else if (starPi >= 0) {
            pi = starPi + 1;
            vi = ++starVi;
        } else {
            return false;
        }
    }
    while (pi < np && items[pi].type == PatItem::Many)
        ++pi;
    return pi == np;
}

// like(pattern, value[, escape]): "value LIKE pattern".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Any NULL argument leaves the result NULL; an escape must be exactly one character.
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return;
    Keys pattern, value, esc;
    keysOf(argv[0], pattern);
    keysOf(argv[1], value);
    const CharKey* escape = nullptr;
    if (argc == 3) {
        keysOf(argv[2], esc);
        if (esc.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = &esc[0];
    }
    QVarLengthArray<PatItem, 64> items;
    QVarLengthArray<SetItem, 16> sets;
    parsePattern(pattern, escape, items, sets);
    bool ok = likeMatch(items, sets, value.constData(), value.size());
    if (!ok) {
        // Trailing blanks of the value do not count.
        int nv = value.size();
        const CharKey blank = keyOf(' ');
        while (nv > 0 && sameChar(value[nv - 1], blank))
            --nv;
        if (nv < value.size())
            ok = likeMatch(items, sets, value.constData(), nv);
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

QString textArg(sqlite3_value* v)
{
    // The value's text as UTF-8 with its byte count.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before b is freed.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // upper is registered with a non-null user-data pointer and lower with none; the case change
    // is Qt's, over all characters.
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QString s = textArg(argv[0]);
    resultText(ctx, upper ? s.toUpper() : s.toLower());
}

// 1-based position of needle in hay from start, by SQL Server's comparison; 0 when absent.
int findFolded(const Keys& hay, const Keys& needle, int start)
{
    // A start below 1 counts as 1, an empty needle gives 0 here, and characters must match on both
    // keys.
    if (start < 1)
        start = 1;
    if (needle.isEmpty())
        return 0;
    for (int i = start - 1; i + needle.size() <= hay.size(); ++i) {
        int k = 0;
        while (k < needle.size() && sameChar(hay[i + k], needle[k]))
            ++k;
        if (k == needle.size())
            return i + 1;
    }
    return 0;
}

// instr(hay, needle): what CHARINDEX becomes; compares as the collation does.
void instrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    Keys hay, needle;
    keysOf(argv[0], hay);
    keysOf(argv[1], needle);
    // An empty needle gives 1 here, while dorv_charindex gives 0 for it through findFolded.
    if (needle.isEmpty()) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    sqlite3_result_int(ctx, findFolded(hay, needle, 1));
}

// dorv_charindex(needle, hay, start): CHARINDEX with a start position.
void charindexFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    for (int k = 0; k < 3; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return;
    Keys hay, needle;
    // Arguments come needle first, the reverse of instr.
    keysOf(argv[0], needle);
    keysOf(argv[1], hay);
    sqlite3_result_int(ctx, findFolded(hay, needle, sqlite3_value_int(argv[2])));
}

void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Counted in code points, so a surrogate pair is one character; a negative count is an error
    // and a count beyond the length returns the whole text. Example: RIGHT('abcde', 2) gives 'de'.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const int count = sqlite3_value_int(argv[1]);
    if (count < 0) {
        sqlite3_result_error(ctx, "Invalid length parameter passed to the right function.", -1);
        return;
    }
    const QString s = textArg(argv[0]);
    const QList<uint> cps = s.toUcs4();
    const qsizetype keep = std::min<qsizetype>(count, cps.size());
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + (cps.size() - keep)), keep));
}

// A date value of the store, or text in a CONVERT style.
bool parseDate(sqlite3_value* v, int style, QDateTime& out)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return false;
    const QString s = textArg(v);
    QString iso;
    // The style picks the first reader, 1/101 month-first or 3/103 day-first; ISO-like and then
    // day-first follow. Each reader yields YYYY-MM-DD HH:MM:SS, the form fromString expects.
    if (style == 101 || style == 1)
        iso = monthFirstToIso(s);
    else if (style == 103 || style == 3)
        iso = dayFirst(s);
    if (iso.isEmpty())
        iso = isoLikeToIso(s);
    if (iso.isEmpty())
        iso = dayFirst(s);
    if (iso.isEmpty())
        return false;
    out = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return out.isValid();
}

void resultDate(sqlite3_context* ctx, const QDateTime& d)
{
    resultText(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

const char* const kBadDate = "Conversion failed when converting date and/or time from character string.";

void todateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The second argument is the CONVERT style; toDate passes 0 when there is none.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    QDateTime d;
    if (!parseDate(argv[0], sqlite3_value_int(argv[1]), d)) {
        sqlite3_result_error(ctx, kBadDate, -1);
        return;
    }
    resultDate(ctx, d);
}

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Bad };

Unit unitOf(sqlite3_value* v)
{
    // SQL Server's unit names and abbreviations, trimmed and lower-cased; anything else, including
    // the empty text of a NULL, is Bad.
    const QString u = textArg(v).trimmed().toLower();
    auto in = [&](std::initializer_list<const char*> l) {
        for (const char* k : l)
            if (u == QLatin1String(k))
                return true;
        return false;
    };
    if (in({"year", "yy", "yyyy"})) return Unit::Year;
    if (in({"quarter", "qq", "q"})) return Unit::Quarter;
    if (in({"month", "mm", "m"})) return Unit::Month;
    if (in({"dayofyear", "dy", "y"})) return Unit::DayOfYear;
    if (in({"day", "dd", "d"})) return Unit::Day;
    if (in({"week", "wk", "ww"})) return Unit::Week;
    if (in({"weekday", "dw", "w"})) return Unit::Weekday;
    if (in({"hour", "hh"})) return Unit::Hour;
    if (in({"minute", "mi", "n"})) return Unit::Minute;
    if (in({"second", "ss", "s"})) return Unit::Second;
    return Unit::Bad;
}

void dateaddFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL count or date gives NULL. Year and month counts are cut to int; day of year, day and
    // weekday all add days.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return;
    QDateTime d;
    if (!parseDate(argv[2], 0, d)) {
        sqlite3_result_error(ctx, kBadDate, -1);
        return;
    }
    const qint64 k = sqlite3_value_int64(argv[1]);
    switch (unitOf(argv[0])) {
    case Unit::Year: d = d.addYears(int(k)); break;
    case Unit::Quarter: d = d.addMonths(int(k * 3)); break;
    case Unit::Month: d = d.addMonths(int(k)); break;
    case Unit::DayOfYear: case Unit::Day: case Unit::Weekday: d = d.addDays(k); break;
    case Unit::Week: d = d.addDays(k * 7); break;
    case Unit::Hour: d = d.addSecs(k * 3600); break;
    case Unit::Minute: d = d.addSecs(k * 60); break;
    case Unit::Second: d = d.addSecs(k); break;
    case Unit::Bad:
        sqlite3_result_error(ctx, "Invalid parameter 1 specified for dateadd.", -1);
        return;
    }
    resultDate(ctx, d);
}

// Boundaries crossed between a and b, as SQL Server counts them.
void datediffFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return;
    QDateTime a, b;
    if (!parseDate(argv[1], 0, a) || !parseDate(argv[2], 0, b)) {
        sqlite3_result_error(ctx, kBadDate, -1);
        return;
    }
    // Units compare calendar fields, not elapsed time: years differ by year number, so the last
    // day of one year and the first of the next give 1; hours add 24 per day and compare hour
    // numbers, so 10:59 to 11:01 gives 1.
    const QDate da = a.date(), db = b.date();
    const qint64 days = da.daysTo(db);
    auto secsOfDay = [](const QDateTime& x) { return qint64(x.time().msecsSinceStartOfDay() / 1000); };
    qint64 r = 0;
    switch (unitOf(argv[0])) {
    case Unit::Year: r = db.year() - da.year(); break;
    case Unit::Quarter: r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3); break;
    case Unit::Month: r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month()); break;
    case Unit::DayOfYear: case Unit::Day: case Unit::Weekday: r = days; break;
    case Unit::Week: {
        // Weeks start on Sunday for DATEDIFF whatever the session's first day.
        const QDate sa = da.addDays(-(da.dayOfWeek() % 7));
        const QDate sb = db.addDays(-(db.dayOfWeek() % 7));
        r = sa.daysTo(sb) / 7;
        break;
    }
    case Unit::Hour: r = days * 24 + (secsOfDay(b) / 3600 - secsOfDay(a) / 3600); break;
    case Unit::Minute: r = days * 1440 + (secsOfDay(b) / 60 - secsOfDay(a) / 60); break;
    case Unit::Second: r = days * 86400 + (secsOfDay(b) - secsOfDay(a)); break;
    case Unit::Bad:
        sqlite3_result_error(ctx, "Invalid parameter 1 specified for datediff.", -1);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

void datepartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    QDateTime d;
    if (!parseDate(argv[1], 0, d)) {
        sqlite3_result_error(ctx, kBadDate, -1);
        return;
    }
    const QDate day = d.date();
    int r = 0;
    switch (unitOf(argv[0])) {
    case Unit::Year: r = day.year(); break;
    case Unit::Quarter: r = (day.month() - 1) / 3 + 1; break;
    case Unit::Month: r = day.month(); break;
    case Unit::DayOfYear: r = day.dayOfYear(); break;
    case Unit::Day: r = day.day(); break;
    case Unit::Week: {
        // Week 1 holds 1 January; weeks start on Sunday.
        const QDate jan1(day.year(), 1, 1);
        // Example: if 1 January falls on a Saturday (6), the 2nd gives (1 + 6) / 7 + 1 = 2.
        r = (day.dayOfYear() - 1 + (jan1.dayOfWeek() % 7)) / 7 + 1;
        break;
    }
    // Sunday (7) gives 7 % 7 + 1 = 1 and Saturday (6) gives 7.
    case Unit::Weekday: r = day.dayOfWeek() % 7 + 1; break;   // Sunday = 1
    case Unit::Hour: r = d.time().hour(); break;
    case Unit::Minute: r = d.time().minute(); break;
    case Unit::Second: r = d.time().second(); break;
    case Unit::Bad:
        sqlite3_result_error(ctx, "Invalid parameter 1 specified for datepart.", -1);
        return;
    }
    sqlite3_result_int(ctx, r);
}

bool splitWord(QStringView w)
{
    // Words that begin a statement at a line start for SplitBatch.
    return equalsAny(w, {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "BEGIN", "COMMIT", "ROLLBACK", "SET",
                         "IF", "GRANT", "SAVE", "EXEC", "EXECUTE", "USE", "TRUNCATE"});
}

} // namespace

QStringList SplitBatch(const QString& text)
{
    QStringList pieces;
    // Most calls carry one statement on one line.
    bool simple = true;
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u';') {
            simple = false;
            break;
        }
    }
    if (simple) {
        const QString one = text.trimmed();
        if (!one.isEmpty() && one.compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0)
            pieces << one;
        return pieces;
    }

    const QStringView s(text);
    std::vector<Tok> t;
    t.reserve(size_t(text.size() / 4 + 8));
    // Non-strict, so an unclosed literal becomes one token to the end instead of throwing.
    tokenize(s, t, false);
    const int n = int(t.size());
    auto tx = [&](int i) { return s.mid(t[size_t(i)].pos, t[size_t(i)].len); };
    auto word = [&](int i, L1 w) {
        return i >= 0 && i < n && t[size_t(i)].kind == K::Word && t[size_t(i)].len == w.size() && eqi(tx(i), w);
    };
    auto lineStart = [&](int i) {
        if (i == 0)
            return true;
        const int from = t[size_t(i - 1)].pos + t[size_t(i - 1)].len;
        for (int k = from; k < t[size_t(i)].pos; ++k)
            if (s[k] == u'\n' || s[k] == u'\r')
                return true;
        return false;
    };
    // GO alone on its line (optionally with a count): returns the index after it, or -1.
    auto goLine = [&](int i) {
        if (!word(i, L1("GO")) || !lineStart(i))
            return -1;
        int j = i + 1;
        if (j < n && t[size_t(j)].kind == K::Number && !lineStart(j))
            ++j;
        if (j < n && !lineStart(j))
            return -1;
        return j;
    };

    qsizetype start = 0;
    int first = 0;            // first token of the current piece
    int inner = 0;            // first token of its statement (after an IF's condition)
    int block = 0;            // BEGIN ... END around the statement of an IF
    int cases = 0;
    bool updateSet = false;   // the current UPDATE has reached its SET
    // Trimmed; pieces that are empty after trimming are not kept.
    auto flush = [&](qsizetype end) {
        const QString piece = s.mid(start, end - start).trimmed().toString();
        if (!piece.isEmpty())
            pieces << piece;
    };
    auto ifConditionJustClosed = [&](int i) {
        if (!word(first, L1("IF")) || i < 1 || t[size_t(i - 1)].kind != K::RParen)
            return false;
        const int o = t[size_t(i - 1)].match;
        return o >= 1 && word(o - 1, L1("EXISTS")) && t[size_t(i - 1)].parent == -1;
    };
    for (int i = 0; i < n; ++i) {
        const Tok& k = t[size_t(i)];
        if (k.kind == K::Semi && block == 0) {
            flush(k.pos);
            start = k.pos + 1;
            first = inner = i + 1;
            updateSet = false;
            continue;
        }
        if (k.kind != K::Word || k.parent != -1)
            continue;
        const int afterGo = goLine(i);
        if (afterGo >= 0 && block == 0) {
            flush(k.pos);
            start = t[size_t(afterGo - 1)].pos + t[size_t(afterGo - 1)].len;
            first = inner = afterGo;
            updateSet = false;
            i = afterGo - 1;
            continue;
        }
        if (word(i, L1("CASE"))) {
            ++cases;
        } else if (word(i, L1("END"))) {
            if (cases > 0)
                --cases;
            else if (block > 0)
                --block;
        }
        // A SELECT line is a statement of its own unless it continues this one
        // (INSERT ... SELECT, CREATE VIEW ... AS SELECT, UNION, a list, an operator).
        const bool newSelect = word(i, L1("SELECT")) && i > first
            && !(word(first, L1("INSERT")) || word(first, L1("CREATE")) || word(first, L1("ALTER"))
                 || word(first, L1("WITH")) || word(first, L1("DECLARE")) || word(first, L1("IF")))
            && !(word(i - 1, L1("UNION")) || word(i - 1, L1("ALL")) || word(i - 1, L1("EXCEPT"))
                 || word(i - 1, L1("INTERSECT")) || word(i - 1, L1("AS")) || t[size_t(i - 1)].kind == K::Op
                 || t[size_t(i - 1)].kind == K::Comma || t[size_t(i - 1)].kind == K::LParen);
        // A top-level word at a line start that begins a statement cuts, unless one of the keep
        // cases below holds.
        if (i > first && lineStart(i) && block == 0 && (splitWord(tx(i)) || newSelect)) {
            bool keep = false;
            if (word(i, L1("SET")) && word(inner, L1("UPDATE")) && !updateSet)
                keep = true;
            else if ((word(i, L1("DROP")) || word(i, L1("ALTER")))
                     && (word(i + 1, L1("COLUMN")) || word(i + 1, L1("CONSTRAINT"))))
                keep = true;
            else if (ifConditionJustClosed(i)) {
                keep = true;
                inner = i;
            }
            if (!keep) {
                flush(k.pos);
                start = k.pos;
                first = inner = i;
                updateSet = false;
            }
        }
        if (word(i, L1("SET")) && word(inner, L1("UPDATE")))
            updateSet = true;
        // Only a BEGIN in a piece that starts with IF opens a block, and not BEGIN TRAN,
        // TRANSACTION or DISTRIBUTED.
        if (word(i, L1("BEGIN")) && word(first, L1("IF")) && !word(i + 1, L1("TRAN")) && !word(i + 1, L1("TRANSACTION"))
            && !word(i + 1, L1("DISTRIBUTED")))
            ++block;
    }
    flush(s.size());
    return pieces;
}

Statement Translate(const QString& statement, const SchemaHints& hints)
{
    // Strict tokenizing may throw AppError for an unclosed literal, name or comment.
    return translateText(QStringView(statement), hints);
}

QString Rewrite(const QString& statement, const SchemaHints& hints)
{
    // Flattens Translate's result: SQL and the transaction kinds give their text, Nothing and
    // IfExists an empty string.
    const Statement st = Translate(statement, hints);
    switch (st.kind) {
    case Statement::Sql:
        return st.sql;
    case Statement::Begin:
        return QStringLiteral("BEGIN");
    case Statement::Commit:
        return QStringLiteral("COMMIT");
    case Statement::Rollback:
        return QStringLiteral("ROLLBACK");
    default:
        return {};
    }
}

bool RegisterFunctions(sqlite3* db)
{
    // Installs this file's NOCASE collation and like, upper, lower and instr in place of the
    // built-in ones for db, plus the dorv_ helpers; registration stops at the first failure and
    // returns false then, as for a null db.
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Static, so its address stays valid for every connection; caseFunction only tests that the
    // pointer is non-null.
    static int upperTag = 1;
    bool ok = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "upper", 1, flags, &upperTag, caseFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, caseFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "instr", 2, flags, nullptr, instrFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_charindex", 3, flags, nullptr, charindexFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_right", 2, flags, nullptr, rightFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_todate", 2, flags, nullptr, todateFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_dateadd", 3, flags, nullptr, dateaddFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_datediff", 3, flags, nullptr, datediffFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_datepart", 2, flags, nullptr, datepartFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

std::vector<Token> Tokenize(QStringView text)
{
    // Non-strict tokens copied field by field into the public Token type.
    std::vector<Tok> toks;
    tokenize(text, toks, false);
    std::vector<Token> out;
    out.reserve(toks.size());
    for (const Tok& t : toks)
        out.push_back(Token{Token::Kind(int(t.kind)), t.pos, t.len, t.depth, t.match});
    return out;
}

QString DayFirstToIso(const QString& text)
{
    // Empty when the text is not a valid day-first date.
    return dayFirst(text);
}

} // namespace plat::bridge
