// What the rewrite changes, found on the token stream before anything is written.
#include "platform/SqliteRewriter.h"
#include "platform/SqlDates.h"

namespace plat::bridge::detail {

// Matches an operator token of exactly o's one or two characters, comparing each of them: op(k,
// L1("=")) rejects "==" and "<=".
bool Rewriter::op(int i, L1 o) const
{
    return is(i, K::Op) && t[size_t(i)].len == o.size() && s[t[size_t(i)].pos] == QLatin1Char(o[0])
        && (o.size() == 1 || s[t[size_t(i)].pos + 1] == QLatin1Char(o[1]));
}

// Annotations are made on first use, and the token keeps their index into anns.
Ann& Rewriter::ann(int i)
{
    Tok& k = t[size_t(i)];
    if (k.ann < 0) {
        k.ann = int(anns.size());
        anns.push_back(Ann{});
    }
    return anns[k.ann];
}

// A bracketed name holding a doubled "]": the store reads no doubling inside
// brackets, so the name goes in double quotes.
void Rewriter::bracketedName(int i)
{
    // Strip the brackets, undouble "]]" and double any double quote: [a]]b"c] becomes "a]b""c".
    QString name = tx(i).mid(1, tx(i).size() - 2).toString();
    name.replace(QLatin1String("]]"), QLatin1String("]")).replace(QLatin1String("\""), QLatin1String("\"\""));
    replace(i, QLatin1Char('"') + name + QLatin1Char('"'));
}

void Rewriter::replace(int i, const QString& text)
{
    Ann& a = ann(i);
    // A later replace on the same token overwrites this text. normaliseDate checks hasRepl, so it
    // leaves an already rewritten literal alone.
    a.hasRepl = true;
    a.repl = text;
}

// Literal text of a string token (apostrophes undoubled).
QString Rewriter::literal(int i) const
{
    // N'...' opens with two characters and '...' with one; the trailing -1 drops the closing
    // apostrophe.
    const int skip = is(i, K::NString) ? 2 : 1;
    const QStringView raw = s.mid(t[size_t(i)].pos + skip, t[size_t(i)].len - skip - 1);
    QString v = raw.toString();
    // Undoubling runs only when an apostrophe is present, which spares the replace pass for most
    // literals.
    if (raw.contains(u'\''))
        v.replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

// The length of literal(i), counted without making its text.
qsizetype Rewriter::literalLength(int i) const
{
    const int skip = is(i, K::NString) ? 2 : 1;
    // Each doubled pair counts once: the raw text of 'it''s' is it''s, 5 characters with 2
    // apostrophes, so the length is 5 - 1 = 4, the length of it's.
    const QStringView raw = s.mid(t[size_t(i)].pos + skip, t[size_t(i)].len - skip - 1);
    // every apostrophe inside a closed literal is one of a doubled pair
    return raw.size() - raw.count(u'\'') / 2;
}

// A date-shaped literal as the store keeps it, without building its text first.
QString Rewriter::literalDate(int i) const
{
    const int skip = is(i, K::NString) ? 2 : 1;
    // The date is read straight from the view into the literal. normaliseDate takes an empty
    // result as not a date.
    return plat::sql::isoText(plat::sql::readDateLiteral(s.mid(t[size_t(i)].pos + skip, t[size_t(i)].len - skip - 1)));
}

void Rewriter::dropTokens(int from, int to, bool keepFirstGap)
{
    // edited turns on only for a non-empty range. With keepFirstGap the first dropped token keeps
    // dropGap false and every other one gets true; tableHints and the dbo. removal keep that first
    // gap, while top drops every gap.
    edited = edited || from < to;
    for (int k = from; k < to; ++k) {
        at(k).drop = true;
        at(k).dropGap = !(keepFirstGap && k == from);
    }
}

void Rewriter::addCollate(int i)
{
    Ann& a = ann(i);
    // A token gets at most one suffix from here. An existing suffix of any kind is left as it is,
    // so COLLATE is never added twice.
    if (a.suffix.isEmpty())
        a.suffix = collateNocase();
}

bool Rewriter::arithmetic(int i) const
{
    if (!is(i, K::Op))
        return false;
    const Tok& k = t[size_t(i)];
    const char16_t c = s[k.pos].unicode();
    // Of the two-character operators only || counts as arithmetic; <= and <> start with other
    // characters.
    if (k.len == 2)
        return c == '|';   // ||
    // Bitwise & | ^ count too, so a column beside any of them is part of an expression, not a
    // plain operand.
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '&' || c == '|' || c == '^';
}

// = <> != < <= > >= !< !> ==
bool Rewriter::comparison(int i) const
{
    if (!is(i, K::Op))
        return false;
    const Tok& k = t[size_t(i)];
    const char16_t c = s[k.pos].unicode();
    if (k.len == 1)
        return c == '=' || c == '<' || c == '>';
    return c == '<' || c == '>' || c == '!' || c == '=';
}

// The name token of a column reference starting at b, or -1.
int Rewriter::columnStartingAt(int b) const
{
    // NULL is a keyword, not a column.
    if (!isName(b) || kw(b, Kw::Null))
        return -1;
    int j = b;
    while (is(j + 1, K::Dot) && (is(j + 2, K::Word) || is(j + 2, K::QName)))
        j += 2;
    // A parenthesis after the name makes it a call, and a trailing dot makes it an unfinished
    // name; neither is a column.
    if (is(j + 1, K::LParen) || is(j + 1, K::Dot))
        return -1;
    return j;
}

// A column reference that is the whole operand left of an operator at e+1 (its
// name token), or -1 for an expression, a call or a literal.
int Rewriter::plainColumnLeft(int e) const
{
    // c is the name token of the column ending at e. The walk back over dotted parts finds its
    // first token, and an arithmetic operator before that token means the column only ends an
    // expression, as in 1 + price = 5.
    const int c = columnEndingAt(e);
    if (c < 0)
        return -1;
    int b = c;
    while (is(b - 1, K::Dot) && (is(b - 2, K::Word) || is(b - 2, K::QName)))
        b -= 2;
    return arithmetic(b - 1) ? -1 : c;
}

int Rewriter::plainColumnRight(int b) const
{
    const int c = columnStartingAt(b);
    // price * 2 = x gives -1, because an arithmetic operator after the column means it is not the
    // whole operand.
    return (c < 0 || arithmetic(c + 1)) ? -1 : c;
}

// Cheap test before any name is looked up: 'd/m/yy' .. 'yyyy-mm-ddThh:mm:ss.fff pm'.
bool Rewriter::dateShaped(int i) const
{
    const Tok& k = t[size_t(i)];
    const int skip = k.kind == K::NString ? 2 : 1;
    // The text must be 6 to 40 characters long and start with a digit: '1/2/24' passes, while
    // 'abcdef' and 'x2024-01-01' do not.
    return k.len - skip - 1 >= 6 && k.len - skip - 1 <= 40 && s[k.pos + skip].unicode() >= '0' && s[k.pos + skip].unicode() <= '9';
}

// The bare lower-case name of a name token in a stack buffer, as a QString
// that borrows it (valid while buf lives).
QString Rewriter::borrowedName(int nameTok, QVarLengthArray<QChar, 64>& buf) const
{
    QStringView v = tx(nameTok);
    QChar close;
    if (is(nameTok, K::QName)) {
        // Inside brackets the closing ] is doubled, and inside double quotes the closing "; that
        // character is undoubled below.
        close = v[0] == u'[' ? QChar(u']') : QChar(u'"');
        v = v.mid(1, v.size() - 2);
    }
    buf.resize(v.size());
    QChar* out = buf.data();
    for (qsizetype k = 0; k < v.size(); ++k) {
        // Skip the first of a doubled closing character, so [My]]Col] yields my]col.
        if (!close.isNull() && v[k] == close && k + 1 < v.size() && v[k + 1] == close)
            ++k;
        // ASCII capitals are lowered by offset; every other character goes through QChar::toLower.
        const char16_t c = v[k].unicode();
        *out++ = c < 128 ? QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : QChar(c).toLower();
    }
    // fromRawData shares buf's memory, so the name must not outlive buf or be used after buf is
    // resized. ownedName copies it when it must last.
    return QString::fromRawData(buf.constData(), out - buf.constData());
}

QString Rewriter::ownedName(int nameTok) const
{
    QVarLengthArray<QChar, 64> buf;
    const QString borrowed = borrowedName(nameTok, buf);
    // This constructor copies the characters, so the result stays valid after buf is destroyed at
    // return.
    return QString(borrowed.constData(), borrowed.size());
}

// Decimals SQL Server writes for the column in text, -1 when not listed.
int Rewriter::textScaleOf(int nameTok) const
{
    // Lookups use the lower-cased name, so hint keys in any other case never match.
    if (nameTok < 0 || h.textScale.isEmpty())
        return -1;
    QVarLengthArray<QChar, 64> buf;
    const QString name = borrowedName(nameTok, buf);
    return h.textScale.value(name, -1);
}

bool Rewriter::isDateColumn(int nameTok) const
{
    // Uses the same lower-cased lookup as textScaleOf; a token of -1 or empty date hints give
    // false at once.
    if (nameTok < 0 || h.dateColumns.isEmpty())
        return false;
    QVarLengthArray<QChar, 64> buf;
    const QString name = borrowedName(nameTok, buf);
    return h.dateColumns.contains(name);
}

// Day-first (or ISO-like) literal on a date column -> the stored form.
void Rewriter::normaliseDate(int i, int column)
{
    // Only string literals that are not already rewritten are handled, so a literal reached by two
    // checks is converted once.
    if (!isStr(i) || hasRepl(i))
        return;
    if (!dateShaped(i))
        return;
    const QString iso = literalDate(i);
    // Column -2 skips the column check, for callers that already know the column holds dates. A
    // literal that does not read as a date keeps its text.
    if (iso.isEmpty() || (column != -2 && !isDateColumn(column)))
        return;
    // Wrap the ISO text in apostrophes with a single allocation.
    QString quoted(iso.size() + 2, Qt::Uninitialized);
    quoted[0] = u'\'';
    std::copy(iso.cbegin(), iso.cend(), quoted.begin() + 1);
    quoted[quoted.size() - 1] = u'\'';
    replace(i, quoted);
}

void Rewriter::tableHints(int i)
{
    // WITH (NOLOCK[, ...]) and the old form without WITH: t (NOLOCK)
    const int open = kw(i, Kw::With) ? i + 1 : i;
    // An unmatched parenthesis or an empty () is not a hint list.
    if (!is(open, K::LParen) || t[size_t(open)].match < 0)
        return;
    const int close = t[size_t(open)].match;
    if (close == open + 1)
        return;
    // Every token inside must be a comma or a word flagged as a table hint; any other token leaves
    // the whole clause untouched.
    for (int k = open + 1; k < close; ++k) {
        if (is(k, K::Comma))
            continue;
        if (!is(k, K::Word) || !hasFlag(t[size_t(k)].kw, KwTableHint))
            return;
    }
    // Without WITH, the parenthesis must follow a table name, so a parenthesis after anything else
    // is not taken for hints.
    if (open == i && !(is(i - 1, K::Word) || is(i - 1, K::QName)))
        return;
    // Drops everything from WITH, or from the parenthesis, through the closing parenthesis, and
    // the first token keeps its gap: FROM t WITH (NOLOCK) WHERE reads FROM t WHERE.
    dropTokens(i, close + 1, true);
}

void Rewriter::top(int i)
{
    int j = i + 1;
    // ALL or DISTINCT may stand between SELECT and TOP.
    if (kw(j, Kw::All) || kw(j, Kw::Distinct))
        ++j;
    if (!kw(j, Kw::Top))
        return;
    int after;
    QString count;
    // TOP 5 takes the number, and TOP (10) takes the lone number 10. Any other parenthesis, such
    // as TOP (@n), takes its whole text including the parentheses.
    if (is(j + 1, K::Number)) {
        after = j + 2;
        count = tx(j + 1).toString();
    } else if (is(j + 1, K::LParen) && t[size_t(j + 1)].match > 0) {
        const int close = t[size_t(j + 1)].match;
        after = close + 1;
        if (close == j + 3 && is(j + 2, K::Number))
            count = tx(j + 2).toString();
        else
            count = s.mid(t[size_t(j + 1)].pos, t[size_t(close)].pos + 1 - t[size_t(j + 1)].pos).toString();
    } else {
        return;
    }
    if (kw(after, Kw::Percent)) {
        // TOP 100 PERCENT returns every row, so it is dropped without a LIMIT; the count text must
        // be exactly 100.
        if (count == QLatin1String("100"))
            dropTokens(j, after + 1, false);
        return;   // other shares have no LIMIT form: SQLite reports the statement
    }
    // WITH TIES has no LIMIT form and stays as written.
    if (kw(after, Kw::With) && kw(after + 1, Kw::Ties))
        return;
    // Drop TOP and its count with every gap, then place the LIMIT at the end of this SELECT:
    // SELECT TOP 5 * FROM t becomes SELECT * FROM t LIMIT 5.
    dropTokens(j, after, false);
    const QString limit = QStringLiteral(" LIMIT ") + count;
    const int p = t[size_t(i)].parent;
    // A SELECT inside parentheses gets the LIMIT just before its closing parenthesis, so (SELECT
    // TOP 1 a FROM t) becomes (SELECT a FROM t LIMIT 1).
    if (p >= 0) {
        if (t[size_t(p)].match > 0)
            ann(t[size_t(p)].match).prefix += limit;
        return;
    }
    // At top level the LIMIT goes before the first top-level semicolon after SELECT, or at the end
    // of the text when there is none.
    for (int k = i + 1; k < n; ++k) {
        if (is(k, K::Semi) && t[size_t(k)].parent == -1) {
            ann(k).prefix += limit;
            return;
        }
    }
    tail += limit;
}

void Rewriter::compare(int i)
{
    // A comparison at top level inside an UPDATE's SET list is an assignment, and an assignment
    // takes no collation.
    const bool assign = setBegin >= 0 && i > setBegin && i < setEnd && t[size_t(i)].parent == -1;
    const int l = i - 1;
    const int r = i + 1;
    const bool litL = plainLeft(l);
    const bool litR = plainRight(r);
    // Nothing changes unless plainLeft or plainRight accepts the operand on its side.
    if (!litL && !litR)
        return;
    // A column is looked for only when the operand facing it was accepted; for example, lcol is
    // set only when the right side was accepted.
    const int lcol = litR ? plainColumnLeft(l) : -1;
    const int rcol = litL ? plainColumnRight(r) : -1;
    if (!h.dateColumns.isEmpty()) {
        // A literal facing a plain date column is turned into the stored date form.
        if (litR && lcol >= 0)
            normaliseDate(r, lcol);
        if (litL && rcol >= 0)
            normaliseDate(l, rcol);
    }
    // A plain column compares by its declared collation (and keeps its index);
    // anything else has none in SQLite, so the literal brings SQL Server's.
    if (!assign) {
        // upper(name) = 'abc' gets collateNocase() after 'abc', while name = 'abc' gets nothing
        // added.
        if (litR && lcol < 0)
            addCollate(r);
        if (litL && rcol < 0)
            addCollate(l);
    }
}

void Rewriter::between(int i)
{
    // Skipping NOT lets x NOT BETWEEN ... find x. lhs is -1 when the left side is not a plain
    // column.
    const int lhs = plainColumnLeft(kw(i - 1, Kw::Not) ? i - 2 : i - 1);
    const int a = i + 1;
    // Only a string first bound followed by AND is handled; any other first bound leaves the whole
    // BETWEEN alone.
    if (!isStr(a) || !kw(a + 1, Kw::And))
        return;
    const int b = a + 2;
    const bool date = !h.dateColumns.isEmpty() && isDateColumn(lhs);
    // The column was already checked when date was set, so normaliseDate is called without a
    // column.
    if (date)
        normaliseDate(a);
    // A left side that is not a plain column gets collateNocase() on its literal bounds.
    if (lhs < 0)
        addCollate(a);
    // The second bound is touched only when plainRight accepts it.
    if (plainRight(b)) {
        if (date)
            normaliseDate(b);
        if (lhs < 0)
            addCollate(b);
    }
}

void Rewriter::inList(int i)
{
    if (!is(i + 1, K::LParen) || t[size_t(i + 1)].match < 0)
        return;
    const int close = t[size_t(i + 1)].match;
    const int lhsEnd = kw(i - 1, Kw::Not) ? i - 2 : i - 1;
    bool anyText = false;
    // Only literal lists qualify: strings, numbers and commas, with at least one string.
    for (int k = i + 2; k < close; ++k) {
        if (isStr(k))
            anyText = true;
        else if (!is(k, K::Comma) && !is(k, K::Number))
            return;   // a sub-query or an expression list: left alone
    }
    if (!anyText)
        return;
    // Dates are normalised only when the left side is a plain date column; normaliseDate skips the
    // numbers.
    if (!h.dateColumns.isEmpty() && isDateColumn(plainColumnLeft(lhsEnd))) {
        for (int k = i + 2; k < close; ++k)
            normaliseDate(k);
    }
    // A left side ending in ) gets collateNocase() as its suffix, replacing any suffix it had, as
    // in upper(x) IN ('a', 'b'). A plain column gets nothing here.
    if (is(lhsEnd, K::RParen))
        ann(lhsEnd).suffix = collateNocase();   // a function result has no collation of its own
}

// The declared lengths of a table's text columns (nullptr when none are known).
const QHash<QString, int>* Rewriter::lengthsOf(int tableTok) const
{
    // Lengths are keyed by the lower-cased table name. The pointer is into h.textLengths and is
    // valid as long as that hash is unchanged.
    if (tableTok < 0 || h.textLengths.isEmpty())
        return nullptr;
    QVarLengthArray<QChar, 64> buf;
    const auto it = h.textLengths.constFind(borrowedName(tableTok, buf));
    return it == h.textLengths.cend() ? nullptr : &it.value();
}

// A literal given to a column longer than the column holds.
void Rewriter::checkLength(const QHash<QString, int>* lengths, int nameTok, int valueTok)
{
    // Only the first too-long literal is recorded; once tooLong holds a name, later checks return
    // at once.
    if (!lengths || nameTok < 0 || !isStr(valueTok) || !tooLong.isEmpty())
        return;
    QVarLengthArray<QChar, 64> buf;
    const QString name = borrowedName(nameTok, buf);
    const auto it = lengths->constFind(name);
    // literalLength counts undoubled characters, so 'it''s' is 4 long and fits a column of length
    // 4.
    if (it != lengths->cend() && literalLength(valueTok) > it.value())
        tooLong = ownedName(nameTok);
}

// UPDATE t SET col = 'literal', ...: the literals against their columns.
void Rewriter::updateLengths()
{
    // Token 0 is UPDATE, and the table is the last part of a dotted name, so UPDATE dbo.t SET ...
    // looks up t.
    int table = 1;
    while (is(table + 1, K::Dot))
        table += 2;
    const QHash<QString, int>* lengths = lengthsOf(isName(table) ? table : -1);
    if (!lengths || setBegin < 0)
        return;
    // Each top-level name = value pair whose value is a single token closing the pair is checked:
    // SET a = 'x', b = c + 1 checks only a.
    for (int k = setBegin + 1; k + 2 <= setEnd; ++k) {
        if (t[size_t(k)].parent != -1 || !isName(k) || !op(k + 1, L1("=")))
            continue;
        const int v = k + 2;
        if (v + 1 == setEnd || is(v + 1, K::Comma))
            checkLength(lengths, k, v);
    }
}

const ColumnListMemo::Entry& Rewriter::columnList(int tableTok, int closeTok, const QVarLengthArray<int, 32>& columns,
                                                  ColumnListMemo::Entry& local)
{
    int first = tableTok;
    while (is(first - 1, K::Dot))
        first -= 2;
    // The key is the source text from the table's first name part to the list's closing
    // parenthesis, so dbo.t (a, b) and dbo.t(a,b) make separate entries.
    const QStringView key = s.mid(t[size_t(first)].pos, t[size_t(closeTok)].pos + 1 - t[size_t(first)].pos);
    if (memo) {
        // The newest entries are searched first, and the column count must also agree.
        for (auto it = memo->entries.rbegin(); it != memo->entries.rend(); ++it)
            if (it->key == key && it->maxLength.size() == size_t(columns.size()))
                return *it;
    }
    const QHash<QString, int>* lengths = lengthsOf(tableTok);
    local.key = key.toString();
    // Columns with no plain name or no hint keep a length of -1 and a date flag of false.
    local.maxLength.assign(size_t(columns.size()), -1);
    local.date.assign(size_t(columns.size()), false);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c] < 0)
            continue;
        QVarLengthArray<QChar, 64> buf;
        const QString name = borrowedName(columns[c], buf);
        if (lengths) {
            const auto it = lengths->constFind(name);
            if (it != lengths->cend())
                local.maxLength[size_t(c)] = it.value();
        }
        local.date[size_t(c)] = !h.dateColumns.isEmpty() && h.dateColumns.contains(name);
    }
    // Without a memo the result is local, which the caller must keep alive while using it.
    if (!memo)
        return local;
    // A run alternates a few lists; the oldest goes when more are seen.
    constexpr size_t kListas = 16;
    // The memo holds at most 16 entries; the oldest one is erased before a new one is added.
    if (memo->entries.size() >= kListas)
        memo->entries.erase(memo->entries.begin());
    memo->entries.push_back(std::move(local));
    return memo->entries.back();
}

void Rewriter::insertValues()
{
    int j = 1;
    // Token 0 is INSERT, and INTO is optional.
    if (kw(j, Kw::Into))
        ++j;
    if (!is(j, K::Word) && !is(j, K::QName))
        return;
    while (is(j + 1, K::Dot))
        j += 2;
    const int tableTok = j;
    ++j;
    // Only the form with a column list is checked; INSERT INTO t VALUES (...) is left alone.
    if (!is(j, K::LParen) || t[size_t(j)].match < 0)
        return;
    QVarLengthArray<int, 32> columns;   // the name token of each listed column, or -1
    const int close = t[size_t(j)].match;
    int last = j + 1;
    // A comma at the list's own level, or the closing parenthesis, ends one column. Dotted or
    // other multi-token entries record -1.
    for (int k = j + 1; k <= close; ++k) {
        if (k == close || (is(k, K::Comma) && t[size_t(k)].parent == j)) {
            columns.push_back(k - last == 1 && (is(last, K::Word) || is(last, K::QName)) ? last : -1);
            last = k + 1;
        }
    }
    int v = close + 1;
    if (!kw(v, Kw::Values))
        return;
    ++v;
    ColumnListMemo::Entry local;
    const ColumnListMemo::Entry& info = columnList(tableTok, close, columns, local);
    // Each row of a multi-row VALUES is checked; the loop stops at the first row not followed by a
    // comma.
    while (is(v, K::LParen) && t[size_t(v)].match > 0) {
        const int vclose = t[size_t(v)].match;
        int col = 0;
        int start = v + 1;
        for (int k = v + 1; k <= vclose; ++k) {
            if (k == vclose || (is(k, K::Comma) && t[size_t(k)].parent == v)) {
                // Only single-token values matched to a listed column are checked, so 'a' + 'b'
                // and values past the end of the column list are skipped.
                if (k - start == 1 && col < columns.size() && columns[col] >= 0) {
                    const int limite = info.maxLength[size_t(col)];
                    // Only the first literal longer than its column's declared length sets
                    // tooLong.
                    if (limite >= 0 && tooLong.isEmpty() && isStr(start) && literalLength(start) > limite)
                        tooLong = ownedName(columns[col]);
                    // normaliseDate looks the column up by name again, and here it is already
                    // known to hold dates.
                    if (info.date[size_t(col)])
                        normaliseDate(start, columns[col]);
                }
                ++col;
                start = k + 1;
            }
        }
        v = vclose + 1;
        if (!is(v, K::Comma))
            break;
        ++v;
    }
}

void Rewriter::alterAdd()
{
    // Tokens 0 and 1 are ALTER TABLE, and token 2 starts the table name.
    int j = 2;
    if (!is(j, K::Word) && !is(j, K::QName))
        return;
    while (is(j + 1, K::Dot))
        j += 2;
    ++j;
    if (!kw(j, Kw::Add))
        return;
    int c = j + 1;
    // Constraint forms after ADD are left as written.
    if (kw(c, Kw::Constraint) || kw(c, Kw::Primary) || kw(c, Kw::Unique) || kw(c, Kw::Foreign)
        || kw(c, Kw::Check) || kw(c, Kw::Default))
        return;
    // Without COLUMN, the keyword is added before the new column's name, whatever its type.
    if (kw(c, Kw::Column))
        ++c;
    else if (c < n)
        ann(c).prefix += QStringLiteral("COLUMN ");
    const int type = c + 1;
    // Only character types get a collation, placed after the type or after its length parentheses:
    // ADD nombre varchar(40) becomes ADD COLUMN nombre varchar(40) followed by collateNocase().
    if (!is(type, K::Word) || !hasFlag(t[size_t(type)].kw, KwCharType))
        return;
    int typeEnd = type;
    if (is(type + 1, K::LParen) && t[size_t(type + 1)].match > 0)
        typeEnd = t[size_t(type + 1)].match;
    // A COLLATE anywhere later in the statement is kept in place of the added one.
    for (int k = typeEnd + 1; k < n; ++k)
        if (kw(k, Kw::Collate))
            return;
    ann(typeEnd).suffix += collateNocase();
}

bool Rewriter::callName(int i) const
{
    // LEFT and RIGHT are reserved words but also name string functions, so they count as call
    // names.
    return is(i, K::Word)
        && (!hasFlag(t[size_t(i)].kw, KwReserved) || kw(i, Kw::Left) || kw(i, Kw::Right));
}

bool Rewriter::operandEnd(int i) const
{
    if (i < 0)
        return false;
    switch (t[size_t(i)].kind) {
    case K::String: case K::NString: case K::Number: case K::QName: case K::RParen:
        return true;
    case K::Word:
        // Among reserved words only END ends an operand, since it closes a CASE.
        return !hasFlag(t[size_t(i)].kw, KwReserved) || kw(i, Kw::End);
    default:
        return false;
    }
}

int Rewriter::primaryStart(int e) const
{
    if (e < 0)
        return -1;
    switch (t[size_t(e)].kind) {
    case K::String: case K::NString: case K::Number:
        return e;
    case K::RParen: {
        // A parenthesis opens either a call, which starts at its name, or a plain group: f(x)
        // starts at f, and (x) at the parenthesis.
        const int o = t[size_t(e)].match;
        if (o < 0)
            return -1;
        return callName(o - 1) ? o - 1 : o;
    }
    case K::Word:
        // From END, walk back over tokens at the same nesting level, counting END up and CASE
        // down, to the CASE that opens it; nested CASEs pair off on the way.
        if (kw(e, Kw::End)) {
            int level = 0;
            for (int k = e; k >= 0; --k) {
                if (t[size_t(k)].parent != t[size_t(e)].parent)
                    continue;
                if (kw(k, Kw::End))
                    ++level;
                else if (kw(k, Kw::Case) && --level == 0)
                    return k;
            }
            return -1;
        }
        // Other reserved words start no primary.
        if (hasFlag(t[size_t(e)].kw, KwReserved))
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

int Rewriter::primaryEnd(int b) const
{
    if (b >= n)
        return -1;
    switch (t[size_t(b)].kind) {
    case K::String: case K::NString: case K::Number:
        return b + 1;
    case K::LParen:
        // A group ends after its matching parenthesis; an unmatched one gives -1.
        return t[size_t(b)].match > 0 ? t[size_t(b)].match + 1 : -1;
    case K::Word:
        // CASE runs to its matching END at the same level, counted the same way as in
        // primaryStart.
        if (kw(b, Kw::Case)) {
            int level = 0;
            for (int k = b; k < n; ++k) {
                if (t[size_t(k)].parent != t[size_t(b)].parent)
                    continue;
                if (kw(k, Kw::Case))
                    ++level;
                else if (kw(k, Kw::End) && --level == 0)
                    return k + 1;
            }
            return -1;
        }
        if (hasFlag(t[size_t(b)].kw, KwReserved) && !kw(b, Kw::Left) && !kw(b, Kw::Right))
            return -1;
        [[fallthrough]];
    case K::QName: {
        int j = b;
        while (is(j + 1, K::Dot) && (is(j + 2, K::Word) || is(j + 2, K::QName)))
            j += 2;
        // A name followed by a parenthesis is a call and ends after it, so left(a, 2) ends after
        // its ).
        if (is(j, K::Word) && is(j + 1, K::LParen) && t[size_t(j + 1)].match > 0)
            return t[size_t(j + 1)].match + 1;
        return j + 1;
    }
    default:
        return -1;
    }
}

bool Rewriter::textCall(int name) const
{
    const Kw f = t[size_t(name)].kw;
    const int open = name + 1;
    const int close = t[size_t(open)].match;
    // Functions flagged as text calls always give text.
    if (hasFlag(f, KwTextCall))
        return true;
    // CONVERT is text when its first argument is a character type.
    if (f == Kw::Convert)
        return is(open + 1, K::Word) && hasFlag(t[size_t(open + 1)].kw, KwCharType);
    if (f == Kw::Cast) {
        // CAST looks for its own top-level AS, scanning back from the end, and is text when the
        // type after it is a character type, as in CAST(x AS varchar(10)).
        for (int k = close - 1; k > open; --k)
            if (kw(k, Kw::As) && t[size_t(k)].parent == open)
                return is(k + 1, K::Word) && hasFlag(t[size_t(k + 1)].kw, KwCharType);
        return false;
    }
    // ISNULL and COALESCE are text when any top-level argument is a string literal: COALESCE(a,
    // '') is text, COALESCE(a, b) is not.
    if (f == Kw::Isnull || f == Kw::Coalesce) {
        for (int k = open + 1; k < close; ++k)
            if (isStr(k) && t[size_t(k)].parent == open)
                return true;
    }
    return false;
}

bool Rewriter::textOperand(Range r) const
{
    if (r.e - r.b == 1 && isStr(r.b))
        return true;
    if (is(r.b, K::Word) && is(r.b + 1, K::LParen) && t[size_t(r.b + 1)].match + 1 == r.e)
        return textCall(r.b);
    // A parenthesised group is text when it holds just one string literal, or a top-level +
    // already marked as concatenation. The second case works because concatenations handles inner
    // chains first.
    if (is(r.b, K::LParen) && t[size_t(r.b)].match + 1 == r.e) {
        if (r.e - r.b == 3 && isStr(r.b + 1))
            return true;
        for (int k = r.b + 1; k < r.e - 1; ++k)
            if (t[size_t(k)].parent == r.b && t[size_t(k)].concat)
                return true;
    }
    return false;
}

void Rewriter::concatenations(QVarLengthArray<int, 16>& pluses)
{
    // Inner chains first, so a parenthesised concatenation counts as text outside.
    std::sort(pluses.begin(), pluses.end(), [this](int a, int b) {
        return t[size_t(a)].depth != t[size_t(b)].depth ? t[size_t(a)].depth > t[size_t(b)].depth : a < b;
    });
    QVarLengthArray<int, 8> ops;
    QVarLengthArray<Range, 8> operands;
    for (int p : pluses) {
        if (at(p).done)
            continue;
        ops.clear();
        operands.clear();
        int ls = primaryStart(p - 1);
        const int re0 = primaryEnd(p + 1);
        // A + whose operands cannot be bounded is skipped and stays unmarked.
        if (ls < 0 || re0 < 0)
            continue;
        ops.push_back(p);
        operands.push_back({ls, p});
        operands.push_back({p + 1, re0});
        // Grow the chain left through each binary + before it and right through each + after it.
        // In a + 'x' + b, whichever + comes first takes in both.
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
        // One text operand makes the whole chain a concatenation. Every + in the chain is marked
        // done so it is judged only once, and a purely numeric 1 + 2 stays arithmetic.
        bool text = false;
        for (const Range& r : operands)
            if (textOperand(r)) {
                text = true;
                break;
            }
        for (int o : ops) {
            at(o).done = true;
            at(o).concat = text;
            edited = edited || text;
        }
    }
}

void Rewriter::analyse()
{
    // n must be set first, since the helpers bound their scans by it.
    n = int(t.size());
    const bool update = kw(0, Kw::Update);
    const bool create = kw(0, Kw::Create);
    // The SET range is found before the main pass because compare reads setBegin and setEnd. It
    // runs from the top-level SET to the first top-level WHERE or FROM, or else to the end.
    if (update) {
        for (int k = 1; k < n; ++k) {
            if (t[size_t(k)].parent != -1)
                continue;
            if (setBegin < 0 && kw(k, Kw::Set)) {
                setBegin = k;
                setEnd = n;
            } else if (setBegin >= 0 && (kw(k, Kw::Where) || kw(k, Kw::From))) {
                setEnd = k;
                break;
            }
        }
    }
    QVarLengthArray<int, 16> pluses;
    for (int i = 0; i < n; ++i) {
        Tok& k = at(i);
        switch (k.kind) {
        case K::Word:
            switch (k.kw) {
            case Kw::In: inList(i); break;
            case Kw::Dbo:
                // dbo. before a name is removed, and the gap before dbo is kept.
                if (is(i + 1, K::Dot))
                    dropTokens(i, i + 2, true);
                break;
            case Kw::With: tableHints(i); break;
            case Kw::Select: top(i); break;
            case Kw::Between: between(i); break;
            case Kw::Like: prefixRange(i); break;
            case Kw::AtAtIdentity: replace(i, QStringLiteral("last_insert_rowid()")); break;
            case Kw::CurrentTimestamp:
                // In a CREATE statement CURRENT_TIMESTAMP stays as written; elsewhere it becomes
                // the local time.
                if (!create)
                    replace(i, QStringLiteral("datetime('now','localtime')"));
                break;
            default: break;
            }
            break;
        case K::QName:
            // [dbo]. is removed like dbo. and matched case-insensitively; other bracketed names
            // holding ]] are double-quoted.
            if (plat::sql::equalsIgnoringCase(tx(i), "[dbo]") && is(i + 1, K::Dot))
                dropTokens(i, i + 2, true);
            else if (tx(i).startsWith(u'[') && tx(i).contains(QLatin1String("]]")))
                bracketedName(i);
            break;
        case K::LParen:
            // This is the old hint form t (NOLOCK). The name before the parenthesis must not be
            // dropped, so a WITH (NOLOCK) already removed at WITH is not handled twice.
            if (i > 0 && !at(i - 1).drop && (is(i - 1, K::Word) || is(i - 1, K::QName)) && is(i + 1, K::Word)
                && kw(i + 1, Kw::Nolock))
                tableHints(i);
            break;
        case K::Op:
            // Comparisons are handled at once, while binary pluses are gathered and settled after
            // the pass, when every chain can be seen whole.
            if (comparison(i))
                compare(i);
            else if (binaryPlus(i))
                pluses.push_back(i);
            break;
        default:
            break;
        }
    }
    // DELETE t WHERE ... gains FROM. DELETE t FROM t JOIN ... has its own top-level FROM and is
    // left alone, as are DELETE FROM and DELETE TOP.
    if (kw(0, Kw::Delete) && n > 1 && !kw(1, Kw::From) && !kw(1, Kw::Top)) {
        bool joinForm = false;
        for (int k = 2; k < n; ++k)
            if (t[size_t(k)].parent == -1 && kw(k, Kw::From))
                joinForm = true;
        if (!joinForm)
            ann(1).prefix += QStringLiteral("FROM ");
    } else if (kw(0, Kw::Alter) && kw(1, Kw::Table)) {
        alterAdd();
    } else if (kw(0, Kw::Insert) && (!h.dateColumns.isEmpty() || !h.textLengths.isEmpty())) {
        insertValues();
    } else if (update && !h.textLengths.isEmpty()) {
        updateLengths();
    }
    // Concatenations come last, after every other annotation of the pass.
    if (!pluses.isEmpty())
        concatenations(pluses);
}

} // namespace plat::bridge::detail

namespace plat::bridge::detail {

// column LIKE 'abc%' -> (column LIKE 'abc%' AND column >= 'abc' AND column < 'abd'),
// both bounds in NOCASE: SQLite keeps its index range for its own LIKE only, and
// the lookups search by prefix. Letters, digits and inner blanks only, starting with
// a letter, so that the bounds are text and order as the collation does; every value the pattern matches lies between them.
void Rewriter::prefixRange(int i)
{
    const int lit = i + 1;
    // Only a plain string literal after LIKE is handled: not NOT LIKE, not with ESCAPE, and it
    // must be accepted by plainRight.
    if (!is(lit, K::String) || kw(i - 1, Kw::Not) || !plainRight(lit) || kw(lit + 1, Kw::Escape))
        return;
    const int col = plainColumnLeft(i - 1);
    // The left side must be a plain column and the literal must still be unannotated, so a literal
    // changed elsewhere is left as is.
    if (col < 0 || t[size_t(lit)].ann >= 0)
        return;
    const QStringView body = tx(lit).sliced(1, t[size_t(lit)].len - 2);
    qsizetype len = 0;
    // The prefix runs over ASCII letters, digits and blanks. It must then meet %, start with a
    // letter and not end in a blank; text after the % is allowed. 'Abc%' passes, while 'Abc_%',
    // 'Ab %' and '1ab%' do not.
    while (len < body.size() && body[len].unicode() < 128 && (body[len].isLetterOrNumber() || body[len] == u' '))
        ++len;
    // A prefix that starts with a digit could read as a number against a numeric
    // column (SQLite's affinity), and the bounds would no longer hold text.
    if (len == 0 || len >= body.size() || body[len] != u'%' || !body[0].isLetter() || body[len - 1] == u' ')
        return;
    // Both bounds are lower-cased, so they sort as NOCASE folds letters, and the high bound raises
    // the last character by one: 'Abc%' gives 'abc' and 'abd', and 'abz%' gives 'abz' and 'ab{'.
    QString low = body.first(len).toString().toLower();
    QString high = low;
    high.back() = QChar(high.back().unicode() + 1);
    int first = col;
    while (is(first - 1, K::Dot) && (is(first - 2, K::Word) || is(first - 2, K::QName)))
        first -= 2;
    // The bounds repeat the column's source text from its first part, so a name with a dropped
    // part, such as dbo., gets no bounds.
    for (int k = first; k <= col; ++k)
        if (at(k).drop)
            return;
    const QStringView column = s.sliced(t[size_t(first)].pos, t[size_t(col)].pos + t[size_t(col)].len - t[size_t(first)].pos);
    // The opening parenthesis goes before the column, and the closing one ends the literal's
    // suffix, enclosing the original LIKE together with both bounds.
    ann(first).prefix += u'(';
    ann(lit).suffix += cat({u" AND ", column, u" >= '", low, u"' COLLATE NOCASE AND ", column, u" < '", high,
                            u"' COLLATE NOCASE)"});
}

} // namespace plat::bridge::detail
