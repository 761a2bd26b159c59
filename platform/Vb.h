#pragma once
// Small helpers with the platform's own rules for text and numbers, so the
// program's procedures read as they were written.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vb {

inline const QString CR = QStringLiteral("\r");
inline const QString LF = QStringLiteral("\n");
inline const QString CRLF = QStringLiteral("\r\n");

// Trim/LTrim/RTrim remove blanks only (not tabs or line breaks).
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
inline QString UCase(const QString& s) { return s.toUpper(); }

// Left/Mid never index out of range; a negative length raises 5.
QString Left(const QString& s, int n);
QString Mid(const QString& s, int start1, int length = -1);

// 1-based position of what in s from start1 (0 when not found), letter case ignored.
int InStr(const QString& s, const QString& what, int start1 = 1);
bool Contains(const QString& s, const QString& what);   // case ignored
bool Same(const QString& a, const QString& b);          // equal, case ignored
// Replaces every occurrence, letter case ignored.
QString Replace(const QString& s, const QString& what, const QString& with);

// Val: the leading number of a text ("." decimal, blanks skipped), 0 when none.
double Val(const QString& s);
// CInt/CLng: round half to even; 6 (overflow) outside the range, 13 for non-numeric text.
int CInt(const QVariant& v);
long long CLng(const QVariant& v);
double CDbl(const QVariant& v);   // 13 for non-numeric text
bool IsNumeric(const QVariant& v);
// Round half to even to `digits` decimals.
double RoundBank(double value, int digits = 0);

// The text of a value as the platform converts it ("" for Null, "-1"/"0" for booleans,
// numbers without trailing zeros, dates in the fixed day-first form).
QString Str(const QVariant& v);
// Null becomes "".
inline QString NZ(const QVariant& v) { return v.isNull() ? QString() : Str(v); }

// Fixed day-first dates, whatever the machine's locale: "dd/MM/yyyy",
// "dd/MM/yyyy HH:mm:ss". ParseDate accepts d/m/yyyy, dd/mm/yy and the same with a
// time, and ISO (yyyy-mm-dd[ hh:mm[:ss]]); an invalid QDateTime when not a date.
QString FormatDate(const QDate& d);
QString FormatDateTime(const QDateTime& dt);
QDateTime ParseDate(const QString& text);
// The day ParseDate reads, without placing it in the local time zone (cheaper where
// only the calendar date counts); an invalid QDate when not a date.
QDate ParseDay(const QString& text);
bool IsDate(const QString& text);
// The platform's zero date, 30/12/1899 00:00.
QDateTime ZeroDate();

// Text for the inside of an SQL string literal: every apostrophe doubled. Outside
// values enter SQL text this way (or as bound values).
QString SqlEscape(const QString& s);
// The text as a whole SQL string literal: quoted, apostrophes doubled.
QString SqlQuoted(const QString& s);

// Zero-padded number text ("00000001" for width 8).
QString ZeroPad(long long value, int width);

} // namespace vb
