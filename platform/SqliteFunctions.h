#pragma once
// What RegisterFunctions puts on a SQLite connection, one registration per file,
// and the text helpers their callbacks share. Internal to platform/.
#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace plat::bridge::detail {

bool registerComparisonRules(sqlite3* db);   // NOCASE, like, upper, lower, instr, CHARINDEX, RIGHT
bool registerDateFunctions(sqlite3* db);     // dorv_todate, dorv_dateadd, dorv_datediff, dorv_datepart
bool registerNumberFunctions(sqlite3* db);   // round, dorv_texto

inline QString textArg(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

inline void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

} // namespace plat::bridge::detail
