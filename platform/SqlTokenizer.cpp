/*
 * Splits SQL text into tokens: blanks, line comments and nested block comments, quoted literals
 * and names, words, numbers, parentheses and punctuation, and one- or two-character operators.
 * Words that spell a listed keyword are tagged with it. The listed keywords are placed once, at
 * load, into an open-addressed hash table keyed on length and first and last letters, which lookUp
 * probes. scanToken reads one token at the start of a view. tokenize calls it in a loop, drops
 * blanks and comments, records where each kept token and the gap before it begin, and links
 * parenthesis pairs with a stack of open indexes.
 */
#include "platform/SqlTokenizer.h"
#include "platform/AppError.h"

#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstring>

namespace plat::sql {

namespace {

// One row of the keyword list: the spelling in upper case, its enum value and its KwFlag bits.
struct KeywordEntry {
    const char* text;
    Kw kw;
    uint16_t flags;
};

// Expanded from the same list as Kw and in the same order, so row k holds Kw value k + 1, because
// Kw::None comes first.
constexpr KeywordEntry kKeywords[] = {
#define PLAT_SQL_KW_ENTRY(name, text, flags) {text, Kw::name, uint16_t(flags)},
    PLAT_SQL_KEYWORDS(PLAT_SQL_KW_ENTRY)
#undef PLAT_SQL_KW_ENTRY
};

// Longer words skip the lookup, so every listed keyword, including any added later, must fit.
constexpr int kMaxKeyword = 24;
constexpr size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);
constexpr uint32_t kSlots = 512;   // a power of two, well over twice the keywords

// Raises only ASCII a–z. Other code units are narrowed to char, which can change only the hash
// slot, because lookUp stops comparing at any code unit of 128 or more.
inline char upper(char16_t c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); }

// From the length and the first and last letters: known once the word is read,
// so reading it costs nothing more.
inline uint32_t hashOf(size_t n, char first, char last)
{
    // The mask keeps the result inside the table, which is why kSlots must be a power of two.
    return (uint32_t(n) * 7919u + uint8_t(first) * 131u + uint8_t(last)) & (kSlots - 1);
}

// Keywords in an open-addressed hash table: a word costs one hash and, nearly
// always, at most one comparison.
struct KeywordTable {
    // Indexed by Kw value rather than by row, so entry 0 (Kw::None) stays zero and
    // hasFlag(Kw::None, f) is false.
    std::array<uint16_t, kKeywordCount + 1> flags{};
    std::array<uint8_t, kSlots> slot{};   // index + 1 into kKeywords, 0 when free
    std::array<uint8_t, kKeywordCount> length{};

    // Inserts each keyword by linear probing: when a slot is taken, the next one is tried,
    // wrapping at the end.
    KeywordTable()
    {
        static_assert(kKeywordCount < 255);
        for (size_t k = 0; k < kKeywordCount; ++k) {
            const KeywordEntry& e = kKeywords[k];
            flags[size_t(e.kw)] = e.flags;
            length[k] = uint8_t(std::strlen(e.text));
            uint32_t h = hashOf(length[k], e.text[0], e.text[length[k] - 1]);
            while (slot[h] != 0)
                h = (h + 1) & (kSlots - 1);
            slot[h] = uint8_t(k + 1);
        }
    }
};

// Built when the program loads, so lookups pay no initialisation guard.
const KeywordTable kTable;

// ASCII character classes, as SQLite's tokenizer keeps them: one load per character.
enum : uint8_t { CWordStart = 1, CWord = 2, CSpace = 4 };

// Computed at compile time. Letters, _, @ and # may start a word; digits and $ may only continue
// one; space and the control characters 9 to 13 are blanks.
constexpr std::array<uint8_t, 128> kClass = [] {
    std::array<uint8_t, 128> a{};
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == '@' || c == '#')
            a[size_t(c)] |= CWordStart | CWord;
        if ((c >= '0' && c <= '9') || c == '$')
            a[size_t(c)] |= CWord;
        if (c == ' ' || (c >= 9 && c <= 13))
            a[size_t(c)] |= CSpace;
    }
    return a;
}();

// Code units of 128 and above fall back to Qt's Unicode categories; digits there continue a word
// but never start one.
inline bool wordStart(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? (kClass[u] & CWordStart) != 0 : c.isLetter();
}

inline bool wordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? (kClass[u] & CWord) != 0 : c.isLetterOrNumber();
}

inline bool blank(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? (kClass[u] & CSpace) != 0 : c.isSpace();
}

inline bool digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Index just after the closing quote, or -1 when it never closes.
qsizetype closeQuoted(QStringView s, qsizetype from, QChar close)
{
    // Two close characters in a row stand for one inside the text. For 'it''s' scanned from 1, the
    // pair at 3 and 4 is skipped and 7, the full length, is returned.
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

// The length counts from the start of s, so it includes the opening quote and any N prefix; an
// unclosed one takes all the rest of s.
Token quoted(QStringView s, qsizetype from, QChar close, TokenKind kind)
{
    const qsizetype j = closeQuoted(s, from, close);
    if (j < 0)
        return {TokenKind::Error, Kw::None, int(s.size())};
    return {kind, Kw::None, int(j)};
}

// The keyword a word of 2..kMaxKeyword characters spells, in any case.
Kw lookUp(const char16_t* w, size_t n)
{
    // Needs n ≥ 1 for w[n - 1]; callers pass 2..kMaxKeyword. The probe always ends: fewer than 255
    // of the 512 slots are taken, so a free slot turns up for any word not in the table.
    for (uint32_t h = hashOf(n, upper(w[0]), upper(w[n - 1]));; h = (h + 1) & (kSlots - 1)) {
        const uint8_t k = kTable.slot[h];
        if (k == 0)
            return Kw::None;
        if (kTable.length[k - 1] != n)
            continue;
        const char* text = kKeywords[k - 1].text;
        size_t i = 0;
        // Keyword text is upper-case ASCII, so a non-ASCII code unit ends the match early and the
        // word is not a keyword.
        while (i < n && w[i] < 128 && upper(w[i]) == text[i])
            ++i;
        if (i == n)
            return kKeywords[k - 1].kw;
    }
}

} // namespace

Kw keyword(QStringView w)
{
    const size_t n = size_t(w.size());
    return n < 2 || n > size_t(kMaxKeyword) ? Kw::None : lookUp(w.utf16(), n);
}

bool hasFlag(Kw k, KwFlag f)
{
    return (kTable.flags[size_t(k)] & f) != 0;
}

bool equalsIgnoringCase(QStringView a, const char* b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = a[i].unicode();
        // A code unit of 128 or more never matches. Otherwise both sides get bit 0x20 set, which
        // folds ASCII capitals onto lower case.
        if (c >= 128 || (c | 0x20) != (char16_t(uchar(b[i])) | 0x20))
            return false;
    }
    return true;
}

namespace {

// The body of scan, inlined into tokenize: the loop runs once per token of every
// statement the program sends.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline Token scanToken(QStringView s)
{
    // s must not be empty, because s[0] is read unchecked. Order matters: comments are tried
    // before - and / fall through to operators, and N' before the word test, which would otherwise
    // take N as a word.
    const qsizetype n = s.size();
    const QChar c = s[0];
    const char16_t u = c.unicode();
    if (blank(c)) {
        qsizetype j = 1;
        while (j < n && blank(s[j]))
            ++j;
        return {TokenKind::Blank, Kw::None, int(j)};
    }
    if (u == '-' && n > 1 && s[1] == u'-') {
        qsizetype j = 2;
        // The line break is left out of the comment and is scanned next as a blank.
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
        const Kw k = j >= 2 && j <= kMaxKeyword ? lookUp(s.utf16(), size_t(j)) : Kw::None;
        return {TokenKind::Word, k, int(j)};
    }
    // A number may begin with . only when a digit follows, so a lone . falls through to Dot below;
    // 1. is a whole number token.
    if (digit(c) || (u == '.' && n > 1 && digit(s[1]))) {
        qsizetype j = 0;
        while (j < n && digit(s[j]))
            ++j;
        if (j < n && s[j] == u'.') {
            ++j;
            while (j < n && digit(s[j]))
                ++j;
        }
        // An exponent is taken only when a digit follows e or its sign, so 1e gives Number 1 then
        // Word e. For 1.5e-3: digits to 1, the dot to 2, digits to 3, then e- before 3 gives 5,
        // and the last digit gives 6.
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
    // Only these pairs join. Any other character, including one no rule knows, is a one-character
    // Op, so scanning always advances.
    if (n > 1) {
        const char16_t v = s[1].unicode();
        if ((u == '<' && (v == '>' || v == '=')) || (u == '>' && v == '=') || (u == '!' && (v == '=' || v == '<' || v == '>'))
            || (u == '|' && v == '|') || (u == '=' && v == '='))
            return {TokenKind::Op, Kw::None, 2};
    }
    return {TokenKind::Op, Kw::None, 1};
}

} // namespace

Token scan(QStringView s)
{
    return scanToken(s);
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
    // End of the previous kept token, 0 at first, so gap..pos of each token spans the blanks and
    // comments before it.
    int gapStart = 0;
    bool comment = false;
    // Indexes in out of the parentheses still open, innermost last.
    QVarLengthArray<int, 16> open;
    while (i < n) {
        // Blanks between tokens are the commonest token: skipped here, without a call.
        if (blank(s[i])) {
            ++i;
            continue;
        }
        const Token k = scanToken(s.sliced(i));
        const qsizetype end = i + k.length;
        switch (k.kind) {
        case TokenKind::Blank:
            i = end;
            continue;
        case TokenKind::Comment:
            comment = true;
            i = end;
            continue;
        // With strict set, the first unclosed literal or comment throws and out keeps only the
        // tokens before it. Otherwise it is kept as an Error token ending at n, which also ends
        // the loop.
        case TokenKind::Error:
            if (strict)
                throw AppError(err::ProviderSyntax, unclosedMessage(s.sliced(i)), QStringLiteral("SqlBridge"));
            break;
        default:
            break;
        }
        const int index = int(out.size());
        Tok& t = out.emplace_back();
        t.kind = k.kind;
        t.kw = k.keyword;
        t.pos = int(i);
        t.len = int(k.length);
        t.gap = gapStart;
        t.gapComment = comment;
        // A closing parenthesis pops its partner and each records the other's index. An unmatched
        // one keeps match -1.
        if (k.kind == TokenKind::RParen && !open.isEmpty()) {
            const int o = open.back();
            open.pop_back();
            t.match = o;
            out[size_t(o)].match = index;
        }
        // Taken after the pop and before the push, so both parentheses of a pair get the same
        // parent and depth: those of the text around them.
        t.parent = open.isEmpty() ? -1 : open.back();
        t.depth = int(open.size());
        if (k.kind == TokenKind::LParen)
            open.push_back(index);
        gapStart = int(end);
        comment = false;
        i = end;
    }
}

} // namespace plat::sql
