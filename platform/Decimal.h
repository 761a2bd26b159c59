#pragma once
// Numbers rounded to a number of decimals as a person rounds the number written: half
// away from zero on the value's decimal text, the 15 significant digits the list writes
// any number with (more where the decimals shown need them). The list, its search and
// the embedded store's ROUND all round so: 2.675 (a double just below it) gives 2.68,
// as the decimal the store holds does on a server.
#include <QString>

namespace plat {

// The value with exactly `decimales` decimals (0 to 30): "." before them, no grouping,
// no sign on a result that is all zeros ("0.00" for -0.001); "inf", "-inf" or "nan" for
// a value that is no number.
QString TextoDecimal(double v, int decimales);

// The same rounding as a double; a value that is no number, or too large to hold a
// fraction, stays as it is.
double RedondearDecimal(double v, int decimales);

// The text a list shows of a number, with "." for the decimal sign: with `decimales`
// fixed decimals when above 0 (TextoDecimal), otherwise as the number reads (vb::Str:
// "5" for 5.0, up to 15 significant digits).
QString TextoNumero(double v, int decimales);

} // namespace plat
