#include "platform/Decimal.h"
#include "platform/Vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace plat {

namespace {

// |v| written with p significant digits (p from 1 to 17, correctly rounded; 0 for as
// few as read back as the same double): its digits and the exponent of the first.
std::string cifras(double a, int p, int& exponente)
{
    char buf[64];
    const char* const inicio = buf;
    const char* fin = p > 0 ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p - 1).ptr
                            : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific).ptr;
    const char* e = std::find(inicio, fin, 'e');
    std::string digitos;
    digitos.reserve(40);
    digitos.push_back(buf[0]);
    if (e - inicio > 2)
        digitos.append(inicio + 2, e);   // after the point
    std::from_chars(e + (e[1] == '+' ? 2 : 1), fin, exponente);
    return digitos;
}

// The finite value's text with exactly n decimals (n from 0 to 30), rounded half away
// from zero on its decimal text: 15 significant digits, as the list writes any number
// (float noise such as 3.0149999999999997 for 3.015 goes), or more where a large whole
// part leaves too few for the decimals shown, as many as the double holds (at most 17).
std::string redondeado(double v, int n)
{
    const double a = std::fabs(v);
    int exponente = 0;
    std::string digitos = cifras(a, 15, exponente);
    if (const int p = exponente + 1 + n + 1; p > 15) {
        int e = 0;
        const int propias = int(cifras(a, 0, e).size());
        if (propias > 15)
            digitos = cifras(a, std::min(p, propias), exponente);
    }
    // Laid out as fixed digits, the whole part's `punto` first (at least one).
    int punto = exponente + 1;
    if (punto < 1) {
        digitos.insert(0, size_t(1 - punto), '0');
        punto = 1;
    }
    if (digitos.size() < size_t(punto))
        digitos.append(size_t(punto) - digitos.size(), '0');
    const size_t fin = size_t(punto) + size_t(n);
    const bool sube = digitos.size() > fin && digitos[fin] >= '5';
    digitos.resize(fin, '0');
    if (sube) {
        size_t i = fin;
        while (i > 0 && digitos[i - 1] == '9')
            digitos[--i] = '0';
        if (i == 0) {
            digitos.insert(digitos.begin(), '1');
            ++punto;
        } else {
            ++digitos[i - 1];
        }
    }
    // No leading zeros but the one before the point.
    const size_t ceros = std::min(digitos.find_first_not_of('0'), size_t(punto) - 1);
    digitos.erase(0, ceros);
    punto -= int(ceros);
    const bool cero = digitos.find_first_not_of('0') == std::string::npos;
    if (n > 0)
        digitos.insert(size_t(punto), 1, '.');
    if (v < 0 && !cero)
        digitos.insert(digitos.begin(), '-');
    return digitos;
}

} // namespace

QString TextoDecimal(double v, int decimales)
{
    const int n = std::clamp(decimales, 0, 30);
    if (!std::isfinite(v))
        return QString::number(v, 'f', n);
    const std::string texto = redondeado(v, n);
    return QString::fromLatin1(texto.data(), qsizetype(texto.size()));
}

double RedondearDecimal(double v, int decimales)
{
    // From 2^52 on every double is a whole number.
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0)
        return v;
    const std::string texto = redondeado(v, std::clamp(decimales, 0, 30));
    double r = v;
    std::from_chars(texto.data(), texto.data() + texto.size(), r);
    return r;
}

QString TextoNumero(double v, int decimales)
{
    return decimales > 0 ? TextoDecimal(v, decimales) : vb::Str(QVariant(v));
}

} // namespace plat
