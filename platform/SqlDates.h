#pragma once
// Date literals in SQL text: the day-first 'DD/MM/YYYY[ time]' the program writes,
// the month-first form of CONVERT style 101, and the ISO-like forms the store
// keeps. One reader for both dialects; where they differ (two-digit years) it
// takes an option.
#include <QString>
#include <QStringView>

namespace plat::sql {

struct DateParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int msec = 0;           // milliseconds of a time written with a fraction of a second
    bool valid = false;     // the whole text is one date (with its time), and it exists
    bool hasTime = false;   // a time followed the date
};

enum class DateOrder { DayFirst, MonthFirst };
// TwoOrFour reads 'yy' with SQL Server's window (00-49 -> 20yy, 50-99 -> 19yy).
enum class YearDigits { TwoOrFour, FourOnly };

// 'DD/MM/YYYY' (or month first), then optionally " HH:MM[:SS[.fff]][ AM|PM]";
// surrounding blanks ignored.
DateParts readSlashDate(QStringView text, DateOrder order = DateOrder::DayFirst,
                        YearDigits years = YearDigits::TwoOrFour);

// 'YYYY-MM-DD[ HH:MM[:SS[.fff]]]', 'YYYY-MM-DDTHH:MM:SS[.fff]' and 'YYYYMMDD'.
DateParts readIsoDate(QStringView text);

// A literal written to or compared with a date column: day-first, else ISO-like.
DateParts readDateLiteral(QStringView text);

// 'YYYY-MM-DD HH:MM:SS', as the store keeps dates (milliseconds not written); empty
// when not valid.
QString isoText(const DateParts& d);

} // namespace plat::sql
