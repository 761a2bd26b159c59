#include "platform/Decimal.h"
#include "platform/Vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace plat {

QString TextoDecimal(double v, int decimales)
{
    const int n = std::clamp(decimales, 0, 30);
    if (!std::isfinite(v))
        return QString::number(v, 'f', n);
    // Fixed notation of the shortest digits: no exponent, whatever the size.
    char buf[400];
    const auto escrito = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    std::string entero(buf, escrito.ptr), fraccion;
    if (const size_t punto = entero.find('.'); punto != std::string::npos) {
        fraccion = entero.substr(punto + 1);
        entero.resize(punto);
    }
    const bool sube = fraccion.size() > size_t(n) && fraccion[size_t(n)] >= '5';
    fraccion.resize(size_t(n), '0');
    std::string digitos = entero + fraccion;
    if (sube) {
        size_t i = digitos.size();
        while (i > 0 && digitos[i - 1] == '9')
            digitos[--i] = '0';
        if (i == 0)
            digitos.insert(digitos.begin(), '1');
        else
            ++digitos[i - 1];
    }
    const bool cero = digitos.find_first_not_of('0') == std::string::npos;
    std::string texto = (v < 0 && !cero) ? "-" : "";
    texto += digitos.substr(0, digitos.size() - size_t(n));
    if (n > 0)
        texto += '.' + digitos.substr(digitos.size() - size_t(n));
    return QString::fromLatin1(texto.data(), qsizetype(texto.size()));
}

double RedondearDecimal(double v, int decimales)
{
    // From 2^52 on every double is a whole number.
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0)
        return v;
    const QByteArray texto = TextoDecimal(v, decimales).toLatin1();
    double r = v;
    std::from_chars(texto.constData(), texto.constData() + texto.size(), r);
    return r;
}

QString TextoNumero(double v, int decimales)
{
    return decimales > 0 ? TextoDecimal(v, decimales) : vb::Str(QVariant(v));
}

} // namespace plat
