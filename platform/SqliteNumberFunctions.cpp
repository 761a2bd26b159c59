// round() and dorv_texto(): numbers rounded and written as the list shows them
// (platform/Decimal.h).
#include "platform/Decimal.h"
#include "platform/SqliteFunctions.h"

namespace plat::bridge::detail {

namespace {

// round(X[, Y]): X to Y decimals (0 when omitted or negative, at most 30), as a REAL.
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    int n = 0;
    if (argc == 2) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return;
        n = sqlite3_value_int(argv[1]);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    sqlite3_result_double(ctx, plat::RedondearDecimal(sqlite3_value_double(argv[0]), n < 0 ? 0 : n));
}

// dorv_texto(X, Y): the text the list shows of X, read from a number column shown with Y
// fixed decimals (none when Y is 0 or less), "." for its decimal sign. A text that reads
// as a number is that number, as the data layer reads it; any other text stays as it is.
void textoFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const int n = sqlite3_value_int(argv[1]);
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        resultText(ctx, plat::TextoNumero(sqlite3_value_double(argv[0]), n));
        return;
    case SQLITE_TEXT: {
        const QString s = textArg(argv[0]);
        bool ok = false;
        const double d = s.trimmed().toDouble(&ok);
        resultText(ctx, ok ? plat::TextoNumero(d, n) : s);
        return;
    }
    default:
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
}

} // namespace

bool registerNumberFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    bool ok = sqlite3_create_function_v2(db, "round", 1, flags, nullptr, roundFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "round", 2, flags, nullptr, roundFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "dorv_texto", 2, flags, nullptr, textoFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

} // namespace plat::bridge::detail
