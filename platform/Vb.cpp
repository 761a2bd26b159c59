/*
 * Reimplements the platform's text, number and date conversions on Qt types: trimming and 1-based
 * substrings, case-blind search and replace, number reading with banker's rounding and range
 * checks, fixed day-first date text and SQL literal quoting. Bad arguments and failed conversions
 * throw AppError with the platform's error numbers, so the callers' error handlers see the codes
 * they expect. Integer conversions go through CDbl and then RoundBank, and ParseDate, ParseDay and
 * IsDate share one date reader.
 */
#include "platform/Vb.h"
#include "platform/AppError.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace vb {

using plat::AppError;

QString LTrim(const QString& s)
{
    int i = 0;
    // Only the space character counts as blank; a text of blanks alone becomes empty.
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

static void invalidCall()
{
    throw AppError(plat::err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

QString Left(const QString& s, int n)
{
    // A negative count raises InvalidProcedureCall; a count past the end gives the whole text.
    if (n < 0)
        invalidCall();
    return s.left(n);
}

QString Mid(const QString& s, int start1, int length)
{
    if (start1 < 1)
        invalidCall();
    // start1 is 1-based, so Mid("abc", 2) reads from index 1 and gives "bc"; a start past the end
    // gives empty text rather than an error.
    if (start1 > s.size())
        return {};
    // A negative length means the rest of the text.
    return length < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, length);
}

int InStr(const QString& s, const QString& what, int start1)
{
    if (start1 < 1)
        invalidCall();
    // start1 may be one past the end, where only an empty needle matches: InStr("ab", "", 3) is 3,
    // InStr("ab", "x", 4) is 0.
    if (start1 > s.size() + 1)
        return 0;
    if (what.isEmpty())
        return start1;
    // indexOf's -1 for not found becomes 0, and a match at index 0 becomes 1.
    return int(s.indexOf(what, start1 - 1, Qt::CaseInsensitive)) + 1;
}

namespace {

char16_t FoldedUnit(char16_t c)
{
    // ASCII letters are lowered by hand; other units go through Qt's per-unit case folding.
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Qt's search without regard to case folds both texts through its full tables; a
// needle of plain ASCII (most of ours: keywords, markers) is found by folding only
// the haystack's units, with the same answer (no unit outside ASCII folds into it).
// -1 when the needle is not plain ASCII.
int ContainsAscii(QStringView s, QStringView what)
{
    char16_t needle[64];
    // The folded needle lives on the stack, so needles longer than 64 units fall back to Qt's
    // search.
    if (what.isEmpty() || what.size() > qsizetype(std::size(needle)))
        return -1;
    for (qsizetype k = 0; k < what.size(); ++k) {
        if (what[k].unicode() >= 0x80)
            return -1;
        needle[k] = FoldedUnit(what[k].unicode());
    }
    const qsizetype m = what.size();
    const char16_t* h = s.utf16();
    // Each start position is compared unit by unit until the first mismatch.
    for (qsizetype i = 0; i + m <= s.size(); ++i) {
        if (FoldedUnit(h[i]) != needle[0])
            continue;
        qsizetype k = 1;
        while (k < m && FoldedUnit(h[i + k]) == needle[k])
            ++k;
        if (k == m)
            return 1;
    }
    return 0;
}

} // namespace

bool Contains(const QString& s, const QString& what)
{
    const int ascii = ContainsAscii(s, what);
    return ascii >= 0 ? ascii == 1 : s.contains(what, Qt::CaseInsensitive);
}
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString Replace(const QString& s, const QString& what, const QString& with)
{
    // An empty pattern leaves the text as it is.
    if (what.isEmpty())
        return s;
    QString r = s;
    r.replace(what, with, Qt::CaseInsensitive);
    return r;
}

double Val(const QString& s)
{
    QString digits;
    bool seenDot = false, seenDigit = false;
    int i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
            ++i;
    };
    // Leading blanks and tabs are skipped, then one sign is kept.
    skipBlanks();
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        digits += s[i];
        ++i;
    }
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Blanks inside the number are dropped: " 1 2.5x" reads as 12.5.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (c.isDigit()) {
            digits += c;
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenDot) {
            digits += c;
            seenDot = true;
        } else {
            // The first character that is neither a digit nor the first dot ends the number:
            // "3.4.5" reads 3.4.
            break;
        }
    }
    // A sign or dot alone, or no digits at all, gives 0.
    if (!seenDigit)
        return 0.0;
    return digits.toDouble();
}

double RoundBank(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double x = value * scale;
    double r = std::nearbyint(x);   // default rounding mode: half to even
    // guard against binary noise just below or above the half
    const double diff = std::fabs(x - std::trunc(x));
    // Away from a half std::round's nearest value is used; at a half the even neighbour stays:
    // RoundBank(2.5) is 2, RoundBank(3.5) is 4, and RoundBank(1.25, 1) scales to 12.5 and gives
    // 1.2.
    if (std::fabs(diff - 0.5) > 1e-9)
        r = std::round(x);
    return r / scale;
}

bool IsNumeric(const QVariant& v)
{
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    // Numeric and boolean variants count as numbers without looking at their text.
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Bool:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Float:
        return true;
    default: break;
    }
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toDouble(&ok);
    // Text is tried with "." as the decimal sign first, then with "," turned into ".", so "1,5"
    // counts as numeric.
    if (!ok)
        QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

double CDbl(const QVariant& v)
{
    if (v.isNull())
        throw AppError(94, QStringLiteral("Uso no válido de Null"));
    // Booleans follow the platform's True of -1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        double d = t.toDouble(&ok);
        if (!ok)
            d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw AppError(plat::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
        return d;
    }
    // Other variant types go through QVariant's own conversion, and fail with TypeMismatch where
    // it yields no number.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw AppError(plat::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
    return d;
}

long long CLng(const QVariant& v)
{
    const double r = RoundBank(CDbl(v));
    // The range check runs on the rounded double before the cast: 2147483647.4 rounds to
    // 2147483647 and passes, while 2147483647.5 rounds to the even 2147483648 and raises 6.
    if (r < -2147483648.0 || r > 2147483647.0)
        throw AppError(6, QStringLiteral("Desbordamiento"));
    return static_cast<long long>(r);
}

int CInt(const QVariant& v)
{
    const double r = RoundBank(CDbl(v));
    // 32766.5 rounds to 32766 and passes; 32767.5 rounds to 32768 and raises 6.
    if (r < -32768.0 || r > 32767.0)
        throw AppError(6, QStringLiteral("Desbordamiento"));
    return static_cast<int>(r);
}

QString Str(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole values below 1e15 print without a decimal part (3.0 gives "3"); the rest print
        // with up to 15 significant digits (0.1 gives "0.1").
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight prints as the date alone.
        if (dt.time() == QTime(0, 0))
            return FormatDate(dt.date());
        return FormatDateTime(dt);
    }
    case QMetaType::QDate:
        return FormatDate(v.toDate());
    default:
        return v.toString();
    }
}

QString FormatDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString FormatDateTime(const QDateTime& dt) { return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

namespace {

// The date and time a text names, in the forms ParseDate accepts; false when it
// names none. Nothing here reads the local time zone.
bool ParseDateParts(const QString& text, QDate& date, QTime& time)
{
    // The common "dd/mm/yyyy" is read by hand; every other form takes the patterns.
    if (text.size() == 10 && text[2] == u'/' && text[5] == u'/') {
        // Fast path for exactly "dd/mm/yyyy": the eight digit positions are read, and a non-digit
        // stops the loop with k below 8, which hands the text to the patterns.
        int v[8];
        int k = 0;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            v[k++] = c - u'0';
        }
        if (k == 8) {
            date = QDate(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[2] * 10 + v[3], v[0] * 10 + v[1]);
            time = QTime(0, 0);
            // Once all eight digits are read the answer is final: "31/02/2024" gives false without
            // trying the patterns.
            return date.isValid();
        }
    }
    // The patterns read trimmed text; date parts may be split by '/', '.' or '-', and a time may
    // follow after blanks or a 'T'.
    const QString t = text.trimmed();
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    QRegularExpressionMatch r = dayFirst.match(t);
    if (r.hasMatch()) {
        d = r.capturedView(1).toInt();
        m = r.capturedView(2).toInt();
        y = r.capturedView(3).toInt();
        // With two digits, 29 gives 2029 and 30 gives 1930.
        if (r.capturedLength(3) == 2)
            y += y < 30 ? 2000 : 1900;   // the platform's two-digit year window
        // Time groups that did not match give empty views, which read as 0, so a bare date means
        // midnight.
        hh = r.capturedView(4).toInt();
        mm = r.capturedView(5).toInt();
        ss = r.capturedView(6).toInt();
    } else {
        r = iso.match(t);
        if (!r.hasMatch())
            return false;
        y = r.capturedView(1).toInt();
        m = r.capturedView(2).toInt();
        d = r.capturedView(3).toInt();
        hh = r.capturedView(4).toInt();
        mm = r.capturedView(5).toInt();
        ss = r.capturedView(6).toInt();
    }
    date = QDate(y, m, d);
    time = QTime(hh, mm, ss);
    // QDate and QTime refuse impossible values, so month 13 or hour 25 gives false.
    return date.isValid() && time.isValid();
}

} // namespace

QDateTime ParseDate(const QString& text)
{
    QDate date;
    QTime time;
    if (!ParseDateParts(text, date, time))
        return {};
    return QDateTime(date, time);
}

QDate ParseDay(const QString& text)
{
    QDate date;
    QTime time;
    // No QDateTime is built, so the time zone is never consulted.
    return ParseDateParts(text, date, time) ? date : QDate();
}

bool IsDate(const QString& text) { return ParseDate(text).isValid(); }

QString SqlEscape(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

// Built in one buffer: statement texts quote every value of every row.
QString SqlQuoted(const QString& s)
{
    // Without apostrophes the result is allocated once at its final size and filled directly.
    if (!s.contains(QLatin1Char('\''))) {
        QString r(s.size() + 2, Qt::Uninitialized);
        QChar* p = r.data();
        *p = QLatin1Char('\'');
        std::copy(s.cbegin(), s.cend(), p + 1);
        p[s.size() + 1] = QLatin1Char('\'');
        return r;
    }
    QString r;
    r.reserve(s.size() + 2);
    r += QLatin1Char('\'');
    qsizetype desde = 0;
    // Each step copies up to and including the next apostrophe, then adds a second one: O'Neil
    // becomes 'O''Neil'.
    for (qsizetype i = s.indexOf(QLatin1Char('\'')); i >= 0; i = s.indexOf(QLatin1Char('\''), desde)) {
        r += QStringView(s).mid(desde, i + 1 - desde);
        r += QLatin1Char('\'');
        desde = i + 1;
    }
    r += QStringView(s).mid(desde);
    r += QLatin1Char('\'');
    return r;
}

QString ZeroPad(long long value, int width)
{
    // The sign takes one place of the width: ZeroPad(-5, 4) gives "-005".
    if (value < 0)
        return QLatin1Char('-') + QString::number(-value).rightJustified(width - 1, QLatin1Char('0'));
    // Longer numbers are not cut: ZeroPad(12345, 3) gives "12345".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace vb
