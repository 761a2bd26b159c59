// SQL Server's comparison rules on SQLite connections: the NOCASE collation,
// like() with SQL Server's patterns, upper()/lower() for every letter and the
// text searches CHARINDEX and RIGHT become. Plain ASCII text takes short roads.
#include "platform/SqliteFunctions.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace plat::bridge::detail {

namespace {

// Sort key of one code point. primary decides order first; secondary only breaks ties between
// strings whose primaries all agree. Primaries are doubled lower-case codes, so an odd value can
// sit just after a letter.
struct CharKey {
    uint32_t primary;     // letter without case or accent (ñ is a letter of its own, after n)
    uint32_t secondary;   // the accent
};

// Built on first use, with the thread-safe initialisation of a function-local static. Each code
// point below 0x250 loses up to three levels of canonical decomposition, keeping the first mark
// found as its accent, and is then lower-cased. For É: base E, lowered to e, so primary 202 and
// the mark as secondary.
const std::array<CharKey, 0x250>& latinKeys()
{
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
            // An n carrying exactly this accent gets the odd primary n * 2 + 1 and no secondary,
            // so it sorts after every n and before o, and is never folded into n.
            if (lower == 'n' && accent == 0x303)
                a[cp] = {uint32_t('n') * 2 + 1, 0};
            else
                a[cp] = {lower * 2, accent};
        }
        return a;
    }();
    return table;
}

// ASCII folds only A–Z. From 0x250 to the end of the 16-bit range, code points are lower-cased by
// Qt with no accent split; past that range they keep their own value.
inline CharKey keyOf(char32_t cp)
{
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

// Decodes one UTF-8 character and advances p. A byte that cannot lead a sequence comes back as its
// own value; a sequence cut short by end, or by a byte that does not continue it, returns the bits
// read so far.
inline char32_t nextCp(const unsigned char*& p, const unsigned char* end)
{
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

// Gives the length in bytes of the common prefix, never ending inside a multi-byte character.
// Eight-byte words are compared first, then single bytes. If the last equal byte belongs to a
// longer character, the prefix is cut back to that character's lead byte: for C3 A9 against C3 A8,
// i is 1, the lead at 0 needs 2 bytes, so 0 is returned.
int identicalPrefix(const unsigned char* a, const unsigned char* b, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    if (i == 0)
        return 0;
    int lead = i - 1;
    while (lead > 0 && (a[lead] & 0xC0) == 0x80)
        --lead;
    const unsigned c = a[lead];
    const int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    return lead + length > i ? lead : i;
}

// Trailing spaces are ignored and letters compare without case, so 'abc ' equals 'ABC'. Accents
// decide only between strings whose primaries all agree, and the first differing accent wins, so
// 'éa' sorts before 'eb'.
int collateNoCase(void*, int na, const void* va, int nb, const void* vb)
{
    const auto* a = static_cast<const unsigned char*>(va);
    const auto* b = static_cast<const unsigned char*>(vb);
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const unsigned char* ea = a + na;
    const unsigned char* eb = b + nb;
    // Identical bytes compare equal under any rule: skipped eight at a time, then
    // back to the start of the character they may end inside.
    const int same = identicalPrefix(a, b, std::min(na, nb));
    a += same;
    b += same;
    // While both sides are ASCII, comparing lower-cased bytes orders them as their primaries
    // would, since those are the same bytes doubled, and no secondaries arise.
    while (a < ea && b < eb && *a < 0x80 && *b < 0x80) {
        const unsigned ca = lowerAscii(*a);
        const unsigned cb = lowerAscii(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    int secondary = 0;
    // Reached at the first non-ASCII byte on either side. From there both strings are decoded and
    // keyed.
    while (a < ea && b < eb) {
        const CharKey ka = keyOf(nextCp(a, ea));
        const CharKey kb = keyOf(nextCp(b, eb));
        if (ka.primary != kb.primary)
            return ka.primary < kb.primary ? -1 : 1;
        if (secondary == 0 && ka.secondary != kb.secondary)
            secondary = ka.secondary < kb.secondary ? -1 : 1;
    }
    // When one string runs out first, the longer one is greater, whatever accents were seen
    // before.
    if (a < ea)
        return 1;
    if (b < eb)
        return -1;
    return secondary;
}

using Keys = QVarLengthArray<CharKey, 128>;

// The text is fetched before its byte count, so the count describes the UTF-8 form. A NULL value
// gives no keys.
void keysOf(sqlite3_value* v, Keys& out)
{
    out.clear();
    const auto* p = sqlite3_value_text(v);
    const int len = sqlite3_value_bytes(v);
    if (!p)
        return;
    const unsigned char* end = p + len;
    while (p < end)
        out.push_back(keyOf(nextCp(p, end)));
}

// Equal only when both letter and accent agree, so LIKE and CHARINDEX ignore case but not accents.
inline bool sameChar(CharKey a, CharKey b) { return a.primary == b.primary && a.secondary == b.secondary; }

// One element of a compiled pattern: a literal key, _ (One), % (Many), or a bracket set whose
// members are sets[setBegin, setEnd).
struct PatItem {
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
    for (int i = 0; i < p.size(); ++i) {
        PatItem it{};
        // An escape makes the next character literal. As the last character, it is not an escape
        // and is read by the rules below.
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
            // The first character after [ or [^ never closes the set, so []a] is the set of ] and
            // a.
            while (j < p.size() && !(sameChar(p[j], close) && j > first))
                ++j;
            // With no closing ], the [ is only a literal, and the characters after it are read one
            // by one.
            if (j >= p.size()) {
                it.type = PatItem::Lit;
                it.key = p[i];
            } else {
                it.type = PatItem::Set;
                it.negate = neg;
                it.setBegin = sets.size();
                for (int k = first; k < j; ++k) {
                    // A dash between two members makes a range. A dash first or last in the set is
                    // a member itself, as in [a-].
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
        // Negation flips the result: [^a-c] matches any one character outside a to c.
        return in != it.negate;
    }
    default:
        return false;
    }
}

// A pattern compiled once per statement (kept as SQLite's auxiliary data of the
// constant pattern argument).
struct Pattern {
    QVarLengthArray<PatItem, 64> items;
    QVarLengthArray<SetItem, 16> sets;
    QByteArray escape;   // the escape argument it was compiled with
    // Plain ASCII letters and "%" only: the runs of letters between the "%",
    // lower-cased, matched by searching rather than by backtracking.
    bool plain = false;
    bool openStart = false;   // begins with "%"
    bool openEnd = false;     // ends with "%"
    QByteArray letters;
    QVarLengthArray<int, 8> runEnds;   // end of each run in letters
};

void compileRuns(Pattern& pat)
{
    pat.plain = true;
    const auto& items = pat.items;
    for (const PatItem& it : items) {
        if (it.type == PatItem::Many)
            continue;
        // Any _, set, accented literal, odd primary or primary of 0x100 or more rules out the fast
        // path. An ASCII literal's primary is its lower-cased byte doubled, so halving it gives
        // the byte the run search compares.
        if (it.type != PatItem::Lit || it.key.secondary != 0 || it.key.primary >= 0x100 || (it.key.primary & 1)) {
            pat.plain = false;
            return;
        }
    }
    pat.openStart = !items.isEmpty() && items.front().type == PatItem::Many;
    pat.openEnd = !items.isEmpty() && items.back().type == PatItem::Many;
    bool inRun = false;
    for (const PatItem& it : items) {
        if (it.type == PatItem::Many) {
            // A run end is recorded only after letters, so consecutive % add no empty run.
            if (inRun)
                pat.runEnds.push_back(int(pat.letters.size()));
            inRun = false;
            continue;
        }
        pat.letters.append(char(it.key.primary / 2));
        inRun = true;
    }
    if (inRun)
        pat.runEnds.push_back(int(pat.letters.size()));
}

inline bool sameFolded(const unsigned char* v, const char* run, int n)
{
    for (int i = 0; i < n; ++i)
        if (lowerAscii(v[i]) != unsigned(uchar(run[i])))
            return false;
    return true;
}

// An ASCII value against a plain pattern: the first run at the start (unless
// the pattern opens with "%"), the last at the end (unless it closes with "%"),
// the others each at their first place after the one before.
bool plainMatch(const Pattern& pat, const unsigned char* v, int n)
{
    const int runs = pat.runEnds.size();
    if (runs == 0)
        return pat.openStart || n == 0;
    const char* letters = pat.letters.constData();
    int first = 0;
    int last = runs;
    int from = 0;
    int to = n;
    // For ab%cd%ef, letters is abcdef with run ends 2, 4 and 6: ab is checked at the start and ef
    // at the end, and then cd is searched for between them.
    if (!pat.openStart) {
        const int len = pat.runEnds[0];
        if (len > n || !sameFolded(v, letters, len))
            return false;
        from = len;
        first = 1;
        if (runs == 1 && !pat.openEnd)
            return n == len;
    }
    if (!pat.openEnd && first < runs) {
        const int b = runs > 1 ? pat.runEnds[runs - 2] : 0;
        const int len = pat.runEnds[runs - 1] - b;
        // The n - len < from test keeps the last run from overlapping the first.
        if (n - len < from || !sameFolded(v + n - len, letters + b, len))
            return false;
        to = n - len;
        last = runs - 1;
    }
    for (int r = first; r < last; ++r) {
        const int b = r == 0 ? 0 : pat.runEnds[r - 1];
        const int len = pat.runEnds[r] - b;
        const unsigned head = uchar(letters[b]);
        int at = from;
        // Each middle run takes its leftmost place. A later place could only leave less room for
        // the runs after it, so no backtracking is needed.
        for (; at + len <= to; ++at)
            if (lowerAscii(v[at]) == head && sameFolded(v + at, letters + b, len))
                break;
        if (at + len > to)
            return false;
        from = at + len;
    }
    return true;
}

// Keys of a value read straight from its bytes when they are all ASCII.
struct AsciiKeys {
    const unsigned char* p;
    // Must give the same keys as keyOf does for ASCII, so the byte path and the decoded path
    // agree.
    CharKey operator[](int i) const { return {lowerAscii(p[i]) * 2, 0}; }
};

struct KeyArray {
    const CharKey* p;
    CharKey operator[](int i) const { return p[i]; }
};

template <class Value>
bool likeMatch(const Pattern& pat, const Value& v, int nv)
{
    // On a mismatch, the most recent % takes one more character of the value and matching restarts
    // just after it; with no % seen, the match fails. Trailing % then match the empty rest. The
    // work grows at worst with the product of the two lengths.
    const auto& items = pat.items;
    const int np = items.size();
    int pi = 0, vi = 0, starPi = -1, starVi = 0;
    while (vi < nv) {
        if (pi < np && items[pi].type == PatItem::Many) {
            starPi = pi++;
            starVi = vi;
        } else if (pi < np && itemMatches(items[pi], pat.sets, v[vi])) {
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

// The value matches, or matches without its trailing blanks.
template <class Value>
bool likeOrTrimmed(const Pattern& pat, const Value& v, int nv)
{
    if (likeMatch(pat, v, nv))
        return true;
    // Trailing blanks of the value are dropped only on a second try, so a pattern that spells them
    // out still matches them.
    int trimmed = nv;
    const CharKey blank = keyOf(' ');
    while (trimmed > 0 && sameChar(v[trimmed - 1], blank))
        --trimmed;
    return trimmed < nv && likeMatch(pat, v, trimmed);
}

bool asciiOnly(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

void deletePattern(void* p) { delete static_cast<Pattern*>(p); }

// like(pattern, value[, escape]): "value LIKE pattern".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Any NULL argument leaves the result unset, which SQLite returns as NULL.
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return;
    // Kept as bytes, so a cached pattern can be checked against the escape of this call.
    const QByteArray escape = argc == 3 ? QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                                     sqlite3_value_bytes(argv[2]))
                                        : QByteArray();
    auto* pat = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    // A cached pattern is reused only when it was compiled with the same escape; otherwise the
    // pattern argument is parsed again.
    if (!pat || pat->escape != escape) {
        Keys pattern, esc;
        keysOf(argv[0], pattern);
        const CharKey* escapeKey = nullptr;
        if (argc == 3) {
            keysOf(argv[2], esc);
            // The escape must be exactly one character, counted in code points rather than bytes.
            if (esc.size() != 1) {
                sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
                return;
            }
            escapeKey = &esc[0];
        }
        auto compiled = std::make_unique<Pattern>();
        compiled->escape = escape;
        parsePattern(pattern, escapeKey, compiled->items, compiled->sets);
        compileRuns(*compiled);
        pat = compiled.release();
        sqlite3_set_auxdata(ctx, 0, pat, deletePattern);
        // SQLite may have freed it at once when the pattern is not a constant.
        pat = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pat) {
            // Compile again for this one call.
            Pattern once;
            once.escape = escape;
            parsePattern(pattern, escapeKey, once.items, once.sets);
            Keys value;
            keysOf(argv[1], value);
            sqlite3_result_int(ctx, likeOrTrimmed(once, KeyArray{value.constData()}, value.size()) ? 1 : 0);
            return;
        }
    }
    const auto* text = sqlite3_value_text(argv[1]);
    const int bytes = sqlite3_value_bytes(argv[1]);
    bool ok;
    // All-ASCII values are matched on their bytes: plain patterns by run search, others through
    // AsciiKeys. Any other value is decoded to keys first.
    if (asciiOnly(text, bytes)) {
        if (pat->plain) {
            int trimmed = bytes;
            while (trimmed > 0 && text[trimmed - 1] == ' ')
                --trimmed;
            ok = plainMatch(*pat, text, bytes) || (trimmed < bytes && plainMatch(*pat, text, trimmed));
        } else {
            ok = likeOrTrimmed(*pat, AsciiKeys{text}, bytes);
        }
    } else {
        Keys value;
        keysOf(argv[1], value);
        ok = likeOrTrimmed(*pat, KeyArray{value.constData()}, value.size());
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Upper case when registered with non-null user data, lower case otherwise.
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const auto* p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    if (asciiOnly(p, n)) {
        QVarLengthArray<char, 256> out(n);
        for (int i = 0; i < n; ++i) {
            const unsigned c = p[i];
            out[i] = char(upper ? ((c >= 'a' && c <= 'z') ? c - 32 : c) : lowerAscii(c));
        }
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because out lives on the stack.
        sqlite3_result_text(ctx, out.constData(), n, SQLITE_TRANSIENT);
        return;
    }
    const QString s = textArg(argv[0]);
    resultText(ctx, upper ? s.toUpper() : s.toLower());
}

// 1-based position of needle in hay from start, by SQL Server's comparison; 0 when absent.
int findFolded(const Keys& hay, const Keys& needle, int start)
{
    // Start positions below 1 count from the first character. An empty needle is not found here,
    // unlike in instrFunction.
    if (start < 1)
        start = 1;
    if (needle.isEmpty())
        return 0;
    // Positions count characters, not bytes. For hay Abc and needle bC from 1, the match is at
    // index 1, so 2 is returned.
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
    // instr gives 1 for an empty needle, whatever the haystack.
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
    // The arguments come in CHARINDEX order, needle first, the reverse of instr.
    keysOf(argv[0], needle);
    keysOf(argv[1], hay);
    sqlite3_result_int(ctx, findFolded(hay, needle, sqlite3_value_int(argv[2])));
}

void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const int count = sqlite3_value_int(argv[1]);
    // A negative count is an error; a count beyond the length returns the whole string.
    if (count < 0) {
        sqlite3_result_error(ctx, "Invalid length parameter passed to the right function.", -1);
        return;
    }
    const QString s = textArg(argv[0]);
    // Counting in UCS-4 keeps a character outside the 16-bit range whole, so RIGHT with 1 of a
    // string ending in one returns it entire.
    const QList<uint> cps = s.toUcs4();
    const qsizetype keep = std::min<qsizetype>(count, cps.size());
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + (cps.size() - keep)), keep));
}

} // namespace

// Replaces NOCASE, like, upper, lower and instr on this connection and adds the two dorv_
// functions. Each registration runs only if all before it succeeded, and those already made stay
// in place when a later one fails.
bool registerComparisonRules(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Static, so the pointer passed as user data outlives every connection; caseFunction only
    // tests it for null.
    static int upperTag = 1;
    bool ok = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr) == SQLITE_OK;
    // Registered for two and three arguments; the three-argument form carries the ESCAPE
    // character.
    ok = ok && sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "upper", 1, flags, &upperTag, caseFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, caseFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "instr", 2, flags, nullptr, instrFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_charindex", 3, flags, nullptr, charindexFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_right", 2, flags, nullptr, rightFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

} // namespace plat::bridge::detail
