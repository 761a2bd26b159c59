// The rewritten text written out: unchanged runs as slices of the source, the
// calls whose SQLite form differs rebuilt.
#include "platform/SqliteRewriter.h"
#include "platform/SqlDates.h"

namespace plat::bridge::detail {

namespace {

// strftime for the CONVERT date styles; SQLite 3.40 has no %y, so two-digit years
// are cut out of %Y. Empty for a style without a mapping.
QString dateStyleExpr(int style, const QString& x)
{
    // Styles 1 to 12 use two-digit years and 101 to 112 use four-digit years; 8, 24 and 108 share
    // the time-only form. Any style not listed returns an empty string, and convertCall then falls
    // back to a plain text cast.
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
    // Each "%y" becomes a split point. For style 1, "%m/%d/%y" splits into "%m/%d/" and "", which
    // yields strftime('%m/%d/', x) || substr(strftime('%Y', x), 3, 2). Empty pieces are skipped,
    // so style 2 starts directly with the substr.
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


} // namespace

// Rebuilds the argument's tokens with writeRange, so nested calls inside the argument are
// rewritten too. The capacity is the source span from the first token's gap to the end of the last
// token, plus a margin; Sink doubles its buffer if that is not enough.
QString Rewriter::arg(Range r)
{
    Sink o(t[size_t(r.e - 1)].pos + t[size_t(r.e - 1)].len - t[size_t(r.b)].gap + 32);
    writeRange(r.b, r.e, o);
    return o.take();
}

// Splits a parenthesised list into ranges at the commas directly inside it. The commas of nested
// calls have another parent, so "f(a, g(b, c))" gives two ranges. "()" gives none, while "f(a,)"
// gives a second, empty range.
QVarLengthArray<Range, 4> Rewriter::args(int open) const
{
    QVarLengthArray<Range, 4> a;
    const int close = t[size_t(open)].match;
    int b = open + 1;
    for (int k = open + 1; k < close; ++k) {
        if (is(k, K::Comma) && t[size_t(k)].parent == open) {
            a.push_back({b, k});
            b = k + 1;
        }
    }
    // An empty last range is added only after a comma, so no arguments and one empty argument stay
    // distinct.
    if (b < close || !a.isEmpty())
        a.push_back({b, close});
    return a;
}

// Numbers in a type's parentheses: varchar(20), decimal(10,2).
void Rewriter::typeParams(Range type, int& p1, int& p2) const
{
    p1 = p2 = -1;
    if (is(type.b + 1, K::LParen)) {
        const int close = t[size_t(type.b + 1)].match;
        int idx = 0;
        // The first number goes to p1, and every later one goes to p2. So decimal(10,2) gives 10
        // and 2, varchar(20) gives 20 and -1, and a type without parentheses gives -1 and -1.
        for (int k = type.b + 2; k < close && k < type.e; ++k) {
            if (is(k, K::Number)) {
                (idx == 0 ? p1 : p2) = tx(k).toInt();
                ++idx;
            }
        }
    }
}

// A scale of 0 or less rounds to an integer, as in CAST(ROUND(CAST(x AS REAL)) AS INTEGER). A
// scale of 2 gives ROUND(CAST(x AS REAL), 2).
QString Rewriter::roundTo(const QString& x, int scale) const
{
    if (scale <= 0)
        return cat({u"CAST(ROUND(CAST(", x, u" AS REAL)) AS INTEGER)"});
    return cat({u"ROUND(CAST(", x, u" AS REAL), ", QString::number(scale), u")"});
}

QString Rewriter::toDate(Range xr, const QString& x, int style, bool dateOnly) const
{
    // A lone string literal is converted now into a quoted literal. Styles 1 and 101 read it month
    // first; other styles go through readDateLiteral. For a date-only target, only the first ten
    // characters are kept.
    if (xr.e - xr.b == 1 && isStr(xr.b)) {
        using namespace plat::sql;
        const QString v = literal(xr.b);
        const QString iso = isoText(style == 101 || style == 1 ? readSlashDate(v, DateOrder::MonthFirst)
                                                               : readDateLiteral(v));
        if (!iso.isEmpty())
            return QLatin1Char('\'') + (dateOnly ? iso.left(10) : iso) + QLatin1Char('\'');
    }
    // Anything else becomes a dorv_todate call at run time, with style 0 when no style was given.
    // It is wrapped in date() when the target is DATE.
    const QString call = QStringLiteral("dorv_todate(%1, %2)").arg(x).arg(style < 0 ? 0 : style);
    return dateOnly ? QStringLiteral("date(%1)").arg(call) : call;
}

QString Rewriter::convertCall(const QVarLengthArray<Range, 4>& a)
{
    // Expects the target type as a word, then the value, then an optional style that must be a
    // single number token. Any other shape returns empty, and writeCall leaves the call as
    // written.
    if (a.size() < 2 || a.size() > 3 || !is(a[0].b, K::Word))
        return {};
    const Kw type = t[size_t(a[0].b)].kw;
    int p1, p2;
    typeParams(a[0], p1, p2);
    int style = -1;
    if (a.size() == 3) {
        if (a[2].e - a[2].b != 1 || !is(a[2].b, K::Number))
            return {};
        style = tx(a[2].b).toInt();
    }
    const QString x = arg(a[1]);
    if (hasFlag(type, KwIntType))
        return cat({u"CAST(", x, u" AS INTEGER)"});
    if (hasFlag(type, KwCharType)) {
        QString body;
        // A mapped date style wins, and its result is not cut to the declared length.
        if (style > 0)
            body = dateStyleExpr(style, x);
        if (body.isEmpty()) {
            // The text is formatted with a fixed number of decimals only when the argument is
            // exactly one column reference that textScaleOf lists. For a scale of 2 this gives
            // printf('%.2f', x).
            const int col = (a[1].e - a[1].b >= 1) ? columnStartingAt(a[1].b) : -1;
            const bool whole = col >= 0 && col + 1 == a[1].e;
            const int scale = whole ? textScaleOf(col) : -1;
            if (scale >= 0)
                body = cat({u"printf('%.", QString::number(scale), u"f', ", x, u")"});
            else
                body = cat({u"CAST(", x, u" AS TEXT)"});
            // A declared length truncates the text, so varchar(10) wraps the result in substr(...,
            // 1, 10).
            if (p1 > 0)
                body = cat({u"substr(", body, u", 1, ", QString::number(p1), u")"});
        }
        return body;
    }
    // Decimal and numeric round to their declared scale, or to 0 when none is given. Money and
    // smallmoney always round to 4 places.
    if (type == Kw::Decimal || type == Kw::Numeric)
        return roundTo(x, p2 < 0 ? 0 : p2);
    if (type == Kw::Money || type == Kw::Smallmoney)
        return roundTo(x, 4);
    if (type == Kw::Float || type == Kw::Real)
        return cat({u"CAST(", x, u" AS REAL)"});
    if (hasFlag(type, KwDateType))
        return toDate(a[1], x, style, type == Kw::Date);
    // Any other type is cast to its name exactly as written in the source, parameters included.
    return QStringLiteral("CAST(%1 AS %2)").arg(x, s.mid(t[size_t(a[0].b)].pos,
                                                      t[size_t(a[0].e - 1)].pos + t[size_t(a[0].e - 1)].len
                                                          - t[size_t(a[0].b)].pos));
}

QString Rewriter::castCall(int open)
{
    const int close = t[size_t(open)].match;
    int as = -1;
    // The search runs backwards and keeps only an AS whose parent is this parenthesis. In
    // CAST(CAST(x AS int) AS decimal(10,2)), the outer AS is the one found.
    for (int k = close - 1; k > open; --k)
        if (kw(k, Kw::As) && t[size_t(k)].parent == open) {
            as = k;
            break;
        }
    // Only decimal, numeric, money, smallmoney and date types get a rebuilt form. Other types
    // return empty, so the CAST is written as it stands, and its inner tokens still pass through
    // writeRange.
    if (as < 0 || !is(as + 1, K::Word))
        return {};
    const Kw type = t[size_t(as + 1)].kw;
    const Range xr{open + 1, as};
    if (type == Kw::Decimal || type == Kw::Numeric) {
        int p1, p2;
        typeParams({as + 1, close}, p1, p2);
        return roundTo(arg(xr), p2 < 0 ? 0 : p2);
    }
    if (type == Kw::Money || type == Kw::Smallmoney)
        return roundTo(arg(xr), 4);
    if (hasFlag(type, KwDateType))
        return toDate(xr, arg(xr), -1, type == Kw::Date);
    return {};
}

// A call whose SQLite form differs. Returns the index of its closing parenthesis
// when written, i when only the name was written, -1 when not ours.
int Rewriter::writeCall(int i, Sink& out)
{
    const int open = i + 1;
    const int close = t[size_t(open)].match;
    const bool noArgs = close == open + 1;
    // Returns the arguments only when their count matches, and an empty list otherwise, which
    // turns the rebuild down.
    auto args1 = [&](int count) {
        auto a = args(open);
        if (a.size() != count)
            a.clear();
        return a;
    };
    QString r;
    switch (t[size_t(i)].kw) {
    case Kw::Len:
        if (const auto a = args1(1); !a.isEmpty())
            r = cat({u"length(rtrim(", arg(a[0]), u"))"});
        break;
    case Kw::Day:
    case Kw::Month:
    case Kw::Year:
        if (const auto a = args1(1); !a.isEmpty()) {
            const QStringView part = t[size_t(i)].kw == Kw::Day ? u"%d" : t[size_t(i)].kw == Kw::Month ? u"%m" : u"%Y";
            r = cat({u"CAST(strftime('", part, u"', ", arg(a[0]), u") AS INTEGER)"});
        }
        break;
    case Kw::Left:
        if (const auto a = args1(2); !a.isEmpty())
            r = cat({u"substr(", arg(a[0]), u", 1, ", arg(a[1]), u")"});
        break;
    case Kw::Right:
        if (const auto a = args1(2); !a.isEmpty())
            r = QStringLiteral("dorv_right(%1, %2)").arg(arg(a[0]), arg(a[1]));
        break;
    case Kw::Cast:
        r = castCall(open);
        break;
    case Kw::Convert:
        r = convertCall(args(open));
        break;
    // ISNULL and SUBSTRING only change their name. Returning i lets writeRange carry on with the
    // parenthesis and the arguments as usual.
    case Kw::Isnull:
        out.put(u"ifnull");
        return i;
    case Kw::Substring:
        out.put(u"substr");
        return i;
    case Kw::Dateadd:
    case Kw::Datediff:
        r = datePartCall(i, open, 3);
        break;
    case Kw::Datepart:
        r = datePartCall(i, open, 2);
        break;
    // CHARINDEX names the sought text first, while instr takes it second, so the two arguments
    // swap places. The three-argument form goes to dorv_charindex.
    case Kw::Charindex: {
        const auto a = args(open);
        if (a.size() == 2)
            r = cat({u"instr(", arg(a[1]), u", ", arg(a[0]), u")"});
        else if (a.size() == 3)
            r = QStringLiteral("dorv_charindex(%1, %2, %3)").arg(arg(a[0]), arg(a[1]), arg(a[2]));
        break;
    }
    case Kw::Getdate:
    case Kw::Sysdatetime:
        if (noArgs)
            r = QStringLiteral("datetime('now','localtime')");
        break;
    case Kw::Getutcdate:
        if (noArgs)
            r = QStringLiteral("datetime('now')");
        break;
    case Kw::ScopeIdentity:
        if (noArgs)
            r = QStringLiteral("last_insert_rowid()");
        break;
    default:
        break;
    }
    // An empty result means the call is not rewritten. writeRange then writes the name as it
    // stands.
    if (r.isEmpty())
        return -1;
    out.put(r);
    // The closing parenthesis is consumed here, so the suffix noted on it has to be written here.
    if (t[size_t(close)].ann >= 0)
        out.put(anns[t[size_t(close)].ann].suffix);
    return close;
}

// DATEADD(unit, n, d), DATEDIFF(unit, a, b), DATEPART(unit, d): the unit becomes text.
QString Rewriter::datePartCall(int i, int open, int count)
{
    const auto a = args(open);
    // The unit must be a single token: either a bare word or a string literal, lower-cased.
    // DATEADD(Day, 1, d) becomes dorv_dateadd('day', 1, d).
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
void Rewriter::writeRange(int from, int to, Sink& out)
{
    // Pending verbatim text accumulates as one slice and is written only at the next token that
    // needs handling, or at the end. This keeps unchanged stretches as a single copy.
    qsizetype run = -1;   // where the pending verbatim slice starts
    auto flush = [&](qsizetype upTo) {
        if (run >= 0 && upTo > run)
            out.put(s.mid(run, upTo - run));
        run = -1;
    };
    for (int i = from; i < to; ++i) {
        const Tok& k = t[size_t(i)];
        // dropGap removes the blanks before a token. gapComment replaces those blanks, which hold
        // a comment, with one space. Either way the slice so far is written first.
        if (k.dropGap || k.gapComment) {
            flush(k.gap);
            if (!k.dropGap)
                out.put(QChar(u' '));
        } else if (run < 0) {
            run = k.gap;
        }
        // A dropped token flushes up to its own start and writes nothing. Its leading blanks are
        // kept unless dropGap was also set.
        if (k.drop) {
            flush(k.pos);
            continue;
        }
        // A call counts only when its closing parenthesis lies inside this range. This keeps
        // writeCall from reaching past `to` when a sub-range is written.
        const bool call = k.kind == K::Word && i + 1 < to && t[size_t(i + 1)].kind == K::LParen
            && t[size_t(i + 1)].match > i + 1 && t[size_t(i + 1)].match < to;
        // The length-2 test catches "!<" and "!>" but excludes "!=", which SQLite accepts as
        // written.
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
            // A replacement takes the place of the token entirely. Only the prefix, the
            // replacement and the suffix are written.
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
                // When the whole call was written, i jumps to its closing parenthesis, and the
                // loop's increment moves past it.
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
            // Dropping the leading N keeps the quoted literal, so N'abc' becomes 'abc'.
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
    // The final slice ends at the last token, so blanks after it are not written.
    if (to > from)
        flush(t[size_t(to - 1)].pos + t[size_t(to - 1)].len);
}

namespace {

// The calls writeCall may rebuild.
bool rewrittenCall(Kw k)
{
    // Must list the same keywords that writeCall's switch handles. Otherwise needsEmission could
    // report no change for a statement that writeCall would rewrite.
    switch (k) {
    case Kw::Len: case Kw::Day: case Kw::Month: case Kw::Year: case Kw::Left: case Kw::Right: case Kw::Cast:
    case Kw::Convert: case Kw::Isnull: case Kw::Substring: case Kw::Dateadd: case Kw::Datediff: case Kw::Datepart:
    case Kw::Charindex: case Kw::Getdate: case Kw::Sysdatetime: case Kw::Getutcdate: case Kw::ScopeIdentity:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Rewriter::needsEmission() const
{
    // Any edit, annotation or tail forces emission. So does text before the first token or after
    // the last one, because the emitted form differs from the source in that case.
    if (edited || !anns.isEmpty() || !tail.isEmpty() || n == 0 || t[0].pos != 0
        || t[size_t(n - 1)].pos + t[size_t(n - 1)].len != s.size())
        return true;
    for (int i = 0; i < n; ++i) {
        const Tok& k = t[size_t(i)];
        if (k.drop || k.ann >= 0 || k.gapComment || k.concat || k.kind == K::NString)
            return true;
        if (k.kind == K::Op && k.len == 2 && s[k.pos] == u'!' && s[k.pos + 1] != u'=')
            return true;
        // This is a cheap superset check: a rewritable name followed by "(" forces emission, even
        // if writeCall later turns the call down.
        if (k.kind == K::Word && rewrittenCall(k.kw) && i + 1 < n && t[size_t(i + 1)].kind == K::LParen)
            return true;
    }
    return false;
}

QString Rewriter::rewrite()
{
    // analyse fills the tokens, annotations and flags that needsEmission and writeRange read, so
    // it must run first.
    analyse();
    if (!needsEmission()) {
        // Returning empty with unchanged set tells the caller to use its own text.
        unchanged = true;
        return {};
    }
    Sink out(s.size() + 64);
    writeRange(0, n, out);
    out.put(tail);
    return out.take();
}

QString cat(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (QStringView p : parts)
        size += p.size();
    // The total length is summed first, so the result is allocated once and each part is copied
    // into place.
    QString r(size, Qt::Uninitialized);
    QChar* out = r.data();
    for (QStringView p : parts)
        out = std::copy(p.begin(), p.end(), out);
    return r;
}

QString Sink::take()
{
    qsizetype b = 0;
    qsizetype e = n_;
    // Only the first n_ characters are written text; the rest of the buffer is spare capacity. For
    // "  a b " with n_ at 6, b is 2 and e is 5, which leaves "a b".
    while (b < e && buf_[b].isSpace())
        ++b;
    while (e > b && buf_[e - 1].isSpace())
        --e;
    if (b > 0)
        std::copy(buf_.begin() + b, buf_.begin() + e, buf_.begin());
    buf_.resize(e - b);
    // The buffer is moved out, so take must be the last call on a Sink.
    return std::move(buf_);
}

} // namespace plat::bridge::detail
