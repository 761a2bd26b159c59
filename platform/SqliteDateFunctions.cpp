// SQL Server's date functions on SQLite connections: what CONVERT to a date,
// DATEADD, DATEDIFF and DATEPART become in the rewritten text.
#include "platform/SqlDates.h"
#include "platform/SqliteFunctions.h"

#include <QDateTime>
#include <sqlite3.h>

namespace plat::bridge::detail {

namespace {

// A date value of the store, or text in a CONVERT style.
bool parseDate(sqlite3_value* v, int style, QDateTime& out)
{
    using namespace plat::sql;
    // A NULL value is never a date. Every caller already returns NULL for a NULL date argument
    // before it gets here.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return false;
    const QString s = textArg(v);
    DateParts d;
    // Styles 101 and 1 read slash dates month first, and 103 and 3 use readSlashDate's default
    // order. Any other style, including the 0 the other functions pass, starts at the ISO reading.
    // Text that the style's reading rejects still gets the ISO reading and then the default slash
    // reading, so a style decides only where its own reading succeeds.
    if (style == 101 || style == 1)
        d = readSlashDate(s, DateOrder::MonthFirst);
    else if (style == 103 || style == 3)
        d = readSlashDate(s);
    if (!d.valid)
        d = readIsoDate(s);
    if (!d.valid)
        d = readSlashDate(s);
    if (!d.valid)
        return false;
    // The parts go through isoText and are read back with this exact pattern. Text from isoText in
    // any other shape, or parts that make no real date, leave out invalid and report failure.
    out = QDateTime::fromString(isoText(d), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return out.isValid();
}

void resultDate(sqlite3_context* ctx, const QDateTime& d)
{
    // The result is written in the same pattern parseDate reads, so one function's result can be
    // passed straight to another.
    resultText(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

const char* const kBadDate = "Conversion failed when converting date and/or time from character string.";

// argv[1] is the CONVERT style. A NULL style reads as 0 through sqlite3_value_int and so gets no
// style-specific reading. A NULL date sets no result, which SQLite returns as NULL.
void todateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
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
    // The unit is trimmed and lower-cased, so ' YY ' and 'Year' both match. A NULL unit reads as
    // empty text and so comes out as Bad.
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
    // 'y' is day of year, not year, and 'w' is weekday. DATEADD and DATEDIFF treat both like days.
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
    // Only the number and the date are checked for NULL. The date is parsed before the unit is
    // read, so a bad date is reported ahead of a bad unit.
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
    // Day of year, day and weekday all move by whole days: DATEADD(dw, 2, '2024-01-30') gives
    // 2024-02-01 00:00:00.
    case Unit::DayOfYear: case Unit::Day: case Unit::Weekday: d = d.addDays(k); break;
    case Unit::Week: d = d.addDays(k * 7); break;
    // Time units go through addSecs, so they roll across days: adding 25 hours to 2024-01-01
    // 00:00:00 gives 2024-01-02 01:00:00.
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
    const QDate da = a.date(), db = b.date();
    // Calendar days with the time ignored, so 23:59 one day to 00:01 the next counts 1. The time
    // units below build on this count.
    const qint64 days = da.daysTo(db);
    // Whole seconds since midnight; milliseconds are dropped.
    auto secsOfDay = [](const QDateTime& x) { return qint64(x.time().msecsSinceStartOfDay() / 1000); };
    qint64 r = 0;
    switch (unitOf(argv[0])) {
    // Only the year numbers count, so 2023-12-31 to 2024-01-01 is 1 year. The result is negative
    // when b is earlier.
    case Unit::Year: r = db.year() - da.year(); break;
    // Quarters are counted as year*4 plus a quarter index from 0 to 3. For 2024-03-31 to
    // 2024-04-01 this gives (8096+1)-(8096+0) = 1.
    case Unit::Quarter: r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3); break;
    case Unit::Month: r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month()); break;
    case Unit::DayOfYear: case Unit::Day: case Unit::Weekday: r = days; break;
    case Unit::Week: {
        // Weeks start on Sunday for DATEDIFF whatever the session's first day.
        const QDate sa = da.addDays(-(da.dayOfWeek() % 7));
        // dayOfWeek runs from Monday 1 to Sunday 7, so %7 puts Sunday at 0 and each date goes back
        // to the Sunday on or before it. 2024-01-06, a Saturday, goes back 6 days to 2023-12-31,
        // while 2024-01-07 is a Sunday and stays, so the result is 7/7 = 1.
        const QDate sb = db.addDays(-(db.dayOfWeek() % 7));
        r = sa.daysTo(sb) / 7;
        break;
    }
    // Hours compare the hour of day after whole days: 10:59 to 11:00 on the same day is 1, and
    // 11:00 to 11:59 is 0.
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
    // Only the date is checked for NULL; argv[0] is the unit.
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
    // May gives (5-1)/3+1 = 2.
    case Unit::Quarter: r = (day.month() - 1) / 3 + 1; break;
    case Unit::Month: r = day.month(); break;
    case Unit::DayOfYear: r = day.dayOfYear(); break;
    case Unit::Day: r = day.day(); break;
    case Unit::Week: {
        // Week 1 holds 1 January; weeks start on Sunday.
        const QDate jan1(day.year(), 1, 1);
        // jan1.dayOfWeek() % 7 is how many days 1 January lies after Sunday. In 2024, when 1
        // January was a Monday, 6 January gives (5+1)/7+1 = 1 and Sunday 7 January gives (6+1)/7+1
        // = 2.
        r = (day.dayOfYear() - 1 + (jan1.dayOfWeek() % 7)) / 7 + 1;
        break;
    }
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

} // namespace

bool registerDateFunctions(sqlite3* db)
{
    // DETERMINISTIC tells SQLite that equal arguments give equal results, so the functions can be
    // used in indexes. INNOCUOUS keeps them callable from schema objects when trusted_schema is
    // off.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Each name is registered for one argument count only, so any other count gets SQLite's
    // wrong-number-of-arguments error. The && chain stops at the first failure and leaves the
    // earlier functions registered.
    bool ok = sqlite3_create_function_v2(db, "dorv_todate", 2, flags, nullptr, todateFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_dateadd", 3, flags, nullptr, dateaddFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_datediff", 3, flags, nullptr, datediffFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_datepart", 2, flags, nullptr, datepartFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

} // namespace plat::bridge::detail
