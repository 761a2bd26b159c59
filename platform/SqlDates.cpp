/*
 * Reads date literals and writes them back as ISO text. readInt and readTime are the shared steps.
 * readSlashDate and readIsoDate each read a date part and then hand the rest of the text to
 * readTime. readDateLiteral tries the day-first form before the ISO forms. isoText turns the
 * DateParts that any reader fills into 'YYYY-MM-DD HH:MM:SS'.
 */
#include "platform/SqlDates.h"

#include <QDate>

namespace plat::sql {

namespace {

inline bool digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Reads minDigits..maxDigits digits; false when fewer.
bool readInt(QStringView v, qsizetype& i, int minDigits, int maxDigits, int& value)
{
    int count = 0;
    value = 0;
    // At most maxDigits digits are taken, so "123" read with a limit of 2 gives 12 and leaves i on
    // the "3".
    while (i < v.size() && count < maxDigits && digit(v[i])) {
        value = value * 10 + (v[i].unicode() - '0');
        ++i;
        ++count;
    }
    return count >= minDigits;
}

bool isAmPm(QStringView rest, bool& pm)
{
    // "am", "pm", "a. m.", "p.m." in any case
    char letters[3] = {};
    int n = 0;
    // Blanks and dots are skipped, so "p. m." and "PM" both come down to the letters "pm"; a third
    // letter or a non-ASCII character rejects the text.
    for (const QChar c : rest) {
        if (c == u' ' || c == u'.')
            continue;
        if (n == 2 || c.unicode() >= 128)
            return false;
        letters[n++] = char(c.unicode() | 0x20);
    }
    if (n != 2 || letters[1] != 'm' || (letters[0] != 'a' && letters[0] != 'p'))
        return false;
    pm = letters[0] == 'p';
    return true;
}

// " HH:MM[:SS[.fff]][ AM|PM]" from position i to the end; false when it is not such a time.
bool readTime(QStringView v, qsizetype i, DateParts& d)
{
    d.hour = d.minute = d.second = d.msec = 0;
    // When nothing follows the date, the result is midnight and hasTime stays false.
    if (i >= v.size())
        return true;
    if (!v[i].isSpace() && v[i] != u'T')
        return false;
    while (i < v.size() && (v[i].isSpace() || v[i] == u'T'))
        ++i;
    if (!readInt(v, i, 1, 2, d.hour) || i >= v.size() || v[i] != u':')
        return false;
    ++i;
    if (!readInt(v, i, 2, 2, d.minute))
        return false;
    if (i < v.size() && v[i] == u':') {
        ++i;
        if (!readInt(v, i, 2, 2, d.second))
            return false;
        if (i < v.size() && v[i] == u'.') {
            ++i;
            const qsizetype start = i;
            int fraction;
            if (!readInt(v, i, 1, 7, fraction))
                return false;
            // the first three digits are the milliseconds; further ones are dropped
            int digits = int(i - start);
            // Scales the fraction to three digits: ".5" becomes 500 and ".1234567" becomes 123.
            for (; digits > 3; --digits)
                fraction /= 10;
            for (; digits < 3; ++digits)
                fraction *= 10;
            d.msec = fraction;
        }
    }
    d.hasTime = true;
    const QStringView rest = v.sliced(i).trimmed();
    if (!rest.isEmpty()) {
        bool pm = false;
        // A 12-hour clock only allows hours 1 to 12. "12 AM" becomes 0, "12 PM" stays 12, and "3
        // PM" becomes 15.
        if (!isAmPm(rest, pm) || d.hour < 1 || d.hour > 12)
            return false;
        if (pm)
            d.hour = d.hour == 12 ? 12 : d.hour + 12;
        else
            d.hour = d.hour == 12 ? 0 : d.hour;
    }
    return d.hour < 24 && d.minute < 60 && d.second < 60;
}

} // namespace

DateParts readSlashDate(QStringView v, DateOrder order, YearDigits years)
{
    DateParts d;
    v = v.trimmed();
    qsizetype i = 0;
    int first, second;
    if (!readInt(v, i, 1, 2, first) || i >= v.size() || v[i] != u'/')
        return d;
    ++i;
    if (!readInt(v, i, 1, 2, second) || i >= v.size() || v[i] != u'/')
        return d;
    ++i;
    const qsizetype yStart = i;
    // Three-digit years are rejected. FourOnly requires exactly four digits.
    if (!readInt(v, i, years == YearDigits::FourOnly ? 4 : 2, 4, d.year) || i - yStart == 3)
        return d;
    // Only a year written with two digits is windowed: "05" becomes 2005 and "75" becomes 1975,
    // while "0005" stays year 5.
    if (i - yStart == 2)
        d.year += d.year < 50 ? 2000 : 1900;
    d.day = order == DateOrder::DayFirst ? first : second;
    d.month = order == DateOrder::DayFirst ? second : first;
    // The date must exist (31/02 fails) and all of the text after it must read as a time.
    d.valid = QDate::isValid(d.year, d.month, d.day) && readTime(v, i, d);
    return d;
}

DateParts readIsoDate(QStringView v)
{
    DateParts d;
    v = v.trimmed();
    qsizetype i = 0;
    // An eight-character text is taken only as compact YYYYMMDD: "20240131" gives 2024, 1 and 31.
    // Any non-digit in it makes the result invalid.
    if (v.size() == 8) {
        int all;
        if (!readInt(v, i, 8, 8, all))
            return d;
        d.year = all / 10000;
        d.month = all / 100 % 100;
        d.day = all % 100;
        d.valid = QDate::isValid(d.year, d.month, d.day);
        return d;
    }
    if (!readInt(v, i, 4, 4, d.year) || i >= v.size() || v[i] != u'-')
        return d;
    ++i;
    if (!readInt(v, i, 1, 2, d.month) || i >= v.size() || v[i] != u'-')
        return d;
    ++i;
    if (!readInt(v, i, 1, 2, d.day))
        return d;
    d.valid = QDate::isValid(d.year, d.month, d.day) && readTime(v, i, d);
    return d;
}

DateParts readDateLiteral(QStringView v)
{
    // Texts under 6 or over 40 characters, counted before trimming, are never read as dates.
    if (v.size() < 6 || v.size() > 40)
        return {};
    const DateParts d = readSlashDate(v);
    // When a text fits neither form, the ISO reader's invalid result is returned.
    return d.valid ? d : readIsoDate(v);
}

QString isoText(const DateParts& d)
{
    if (!d.valid)
        return {};
    QString r(19, Qt::Uninitialized);
    QChar* p = r.data();
    auto two = [&p](int v) {
        *p++ = QChar(u'0' + v / 10);
        *p++ = QChar(u'0' + v % 10);
    };
    // The year is written as two pairs of digits, so 2024 becomes "20" then "24"; milliseconds are
    // not written.
    two(d.year / 100);
    two(d.year % 100);
    *p++ = u'-';
    two(d.month);
    *p++ = u'-';
    two(d.day);
    *p++ = u' ';
    two(d.hour);
    *p++ = u':';
    two(d.minute);
    *p++ = u':';
    two(d.second);
    return r;
}

} // namespace plat::sql
