#include "platform/SqlTokenizer.h"
#include "platform/AppError.h"

#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstring>

namespace plat::sql {

namespace {

struct KeywordEntry {
    const char* text;
    Kw kw;
    uint16_t flags;
};

constexpr KeywordEntry kKeywords[] = {
#define PLAT_SQL_KW_ENTRY(name, text, flags) {text, Kw::name, uint16_t(flags)},
    PLAT_SQL_KEYWORDS(PLAT_SQL_KW_ENTRY)
#undef PLAT_SQL_KW_ENTRY
};

constexpr int kMaxKeyword = 24;

// Keywords by length and first letter, so a word is compared with two or three
// candidates at most.
struct KeywordTable {
    std::array<uint16_t, sizeof(kKeywords) / sizeof(kKeywords[0]) + 1> flags{};
    std::array<std::array<QVarLengthArray<uint8_t, 4>, 28>, kMaxKeyword + 1> buckets;

    static int letter(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : (c == '@' ? 26 : 27); }

    KeywordTable()
    {
        for (size_t k = 0; k < sizeof(kKeywords) / sizeof(kKeywords[0]); ++k) {
            const KeywordEntry& e = kKeywords[k];
            flags[size_t(e.kw)] = e.flags;
            buckets[std::strlen(e.text)][size_t(letter(e.text[0]))].push_back(uint8_t(k));
        }
    }
};

const KeywordTable& table()
{
    static const KeywordTable t;
    return t;
}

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

// Index just after the closing quote, or -1 when it never closes.
qsizetype closeQuoted(QStringView s, qsizetype from, QChar close)
{
    const qsizetype n = s.size();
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
    return -1;
}

Token quoted(QStringView s, qsizetype from, QChar close, TokenKind kind)
{
    const qsizetype j = closeQuoted(s, from, close);
    if (j < 0)
        return {TokenKind::Error, Kw::None, int(s.size())};
    return {kind, Kw::None, int(j)};
}

} // namespace

Kw keyword(QStringView w)
{
    if (w.size() < 2 || w.size() > kMaxKeyword)
        return Kw::None;
    char up[kMaxKeyword];
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = w[i].unicode();
        if (c >= 128)
            return Kw::None;
        up[i] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    const KeywordTable& t = table();
    for (uint8_t k : t.buckets[size_t(w.size())][size_t(KeywordTable::letter(up[0]))])
        if (std::memcmp(kKeywords[k].text, up, size_t(w.size())) == 0)
            return kKeywords[k].kw;
    return Kw::None;
}

bool hasFlag(Kw k, KwFlag f)
{
    return (table().flags[size_t(k)] & f) != 0;
}

bool equalsIgnoringCase(QStringView a, const char* b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = a[i].unicode();
        if (c >= 128 || (c | 0x20) != (char16_t(uchar(b[i])) | 0x20))
            return false;
    }
    return true;
}

Token scan(QStringView s)
{
    const qsizetype n = s.size();
    const QChar c = s[0];
    const char16_t u = c.unicode();
    if (c.isSpace()) {
        qsizetype j = 1;
        while (j < n && s[j].isSpace())
            ++j;
        return {TokenKind::Blank, Kw::None, int(j)};
    }
    if (u == '-' && n > 1 && s[1] == u'-') {
        qsizetype j = 2;
        while (j < n && s[j] != u'\n' && s[j] != u'\r')
            ++j;
        return {TokenKind::Comment, Kw::None, int(j)};
    }
    if (u == '/' && n > 1 && s[1] == u'*') {
        int level = 1;
        qsizetype j = 2;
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
        return {level > 0 ? TokenKind::Error : TokenKind::Comment, Kw::None, int(j)};
    }
    if (u == '\'')
        return quoted(s, 1, u'\'', TokenKind::String);
    if ((u == 'N' || u == 'n') && n > 1 && s[1] == u'\'')
        return quoted(s, 2, u'\'', TokenKind::NString);
    if (u == '[')
        return quoted(s, 1, u']', TokenKind::QName);
    if (u == '"')
        return quoted(s, 1, u'"', TokenKind::QName);
    if (wordStart(c)) {
        qsizetype j = 1;
        while (j < n && wordChar(s[j]))
            ++j;
        return {TokenKind::Word, keyword(s.first(j)), int(j)};
    }
    if (digit(c) || (u == '.' && n > 1 && digit(s[1]))) {
        qsizetype j = 0;
        while (j < n && digit(s[j]))
            ++j;
        if (j < n && s[j] == u'.') {
            ++j;
            while (j < n && digit(s[j]))
                ++j;
        }
        if (j + 1 < n && (s[j] == u'e' || s[j] == u'E')
            && (digit(s[j + 1]) || ((s[j + 1] == u'+' || s[j + 1] == u'-') && j + 2 < n && digit(s[j + 2])))) {
            j += 2;
            while (j < n && digit(s[j]))
                ++j;
        }
        return {TokenKind::Number, Kw::None, int(j)};
    }
    switch (u) {
    case '(': return {TokenKind::LParen, Kw::None, 1};
    case ')': return {TokenKind::RParen, Kw::None, 1};
    case ',': return {TokenKind::Comma, Kw::None, 1};
    case ';': return {TokenKind::Semi, Kw::None, 1};
    case '.': return {TokenKind::Dot, Kw::None, 1};
    default: break;
    }
    if (n > 1) {
        const char16_t v = s[1].unicode();
        if ((u == '<' && (v == '>' || v == '=')) || (u == '>' && v == '=') || (u == '!' && (v == '=' || v == '<' || v == '>'))
            || (u == '|' && v == '|') || (u == '=' && v == '='))
            return {TokenKind::Op, Kw::None, 2};
    }
    return {TokenKind::Op, Kw::None, 1};
}

QString unclosedMessage(QStringView s)
{
    if (s.startsWith(u"/*"))
        return QStringLiteral("Missing end comment mark '*/'.");
    const QString rest = s.left(60).toString();
    if (s.startsWith(u'\'') || s.startsWith(u"N'") || s.startsWith(u"n'"))
        return QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(rest);
    return QStringLiteral("Unclosed quoted name beginning %1.").arg(rest);
}

void tokenize(QStringView s, std::vector<Tok>& out, bool strict)
{
    out.clear();
    const qsizetype n = s.size();
    qsizetype i = 0;
    int gapStart = 0;
    bool comment = false;
    QVarLengthArray<int, 16> open;
    while (i < n) {
        const Token k = scan(s.sliced(i));
        const qsizetype end = i + k.length;
        switch (k.kind) {
        case TokenKind::Blank:
            i = end;
            continue;
        case TokenKind::Comment:
            comment = true;
            i = end;
            continue;
        case TokenKind::Error:
            if (strict)
                throw AppError(err::ProviderSyntax, unclosedMessage(s.sliced(i)), QStringLiteral("SqlBridge"));
            break;
        default:
            break;
        }
        Tok t;
        t.kind = k.kind;
        t.kw = k.keyword;
        t.pos = int(i);
        t.len = int(k.length);
        t.gap = gapStart;
        t.gapComment = comment;
        if (k.kind == TokenKind::RParen && !open.isEmpty()) {
            const int o = open.back();
            open.pop_back();
            t.match = o;
            out[size_t(o)].match = int(out.size());
        }
        t.parent = open.isEmpty() ? -1 : open.back();
        t.depth = int(open.size());
        out.push_back(t);
        if (k.kind == TokenKind::LParen)
            open.push_back(int(out.size()) - 1);
        gapStart = int(end);
        comment = false;
        i = end;
    }
}

} // namespace plat::sql
