/*
 * Converts between typed or stored numbers and exact amounts in ten-thousandths. TextoNumerico
 * turns the decimal separator into "." and removes grouping. Leer then parses that text with a
 * pattern into sign, digits, fraction and exponent. It builds an unsigned count with half-to-even
 * rounding and checks it against kMaximo before storing. DeDoble passes fixed four-decimal text
 * through Leer, and Texto prints an amount back.
 */
#include "platform/Moneda.h"
#include <QRegularExpression>
#include <cmath>

namespace plat {

QString TextoNumerico(const QString& texto)
{
    QString s = texto.trimmed();
    s.remove(QLatin1Char('$'));
    s = s.trimmed();
    const int lastDot = int(s.lastIndexOf(QLatin1Char('.')));
    const int lastComma = int(s.lastIndexOf(QLatin1Char(',')));
    if (lastDot >= 0 && lastComma >= 0) {
        // "1.234,56" has its last dot before its last comma, so "." groups: "1234,56" becomes
        // "1234.56"; "1,234.56" drops the comma instead.
        const QChar grupo = lastDot > lastComma ? QLatin1Char(',') : QLatin1Char('.');
        s.remove(grupo);
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (lastComma >= 0) {
        // "1,234,567" gives "1234567", but a single comma is decimal: "1,234" reads as 1.234.
        if (s.count(QLatin1Char(',')) > 1)
            s.remove(QLatin1Char(','));
        else
            s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (s.count(QLatin1Char('.')) > 1) {
        s.remove(QLatin1Char('.'));
    }
    return s;
}

QString AgruparMiles(const QString& digitos)
{
    QString s = digitos;
    const qsizetype inicio = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    // "-1234567": size 8, inicio 1, dots go in at 5 and then 2, giving "-1.234.567"; i > inicio
    // keeps a dot from leading.
    for (qsizetype i = s.size() - 3; i > inicio; i -= 3)
        s.insert(i, QLatin1Char('.'));
    return s;
}

QString Moneda::TextoMaximo()
{
    return QStringLiteral("922.337.203.685.477,58");
}

Moneda::Lectura Moneda::Leer(const QString& texto, Moneda* destino)
{
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
    const QString s = TextoNumerico(texto);
    const QRegularExpressionMatch m = forma.match(s);
    // This rejects "", "-", "." and "e5", which have no digit before or after the point.
    if (s.isEmpty() || !m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return Lectura::NoNumero;
    // The exponent only needs to be known up to where any digit leaves the type.
    long long exponente = 0;
    const QString e = m.captured(4);
    for (QChar c : e) {
        // Digits are ignored once the exponent reaches a million, so it cannot overflow and stays
        // large enough to exceed or round to zero.
        if (c.isDigit() && exponente < 1000000)
            exponente = exponente * 10 + (c.unicode() - '0');
    }
    if (e.startsWith(QLatin1Char('-')))
        exponente = -exponente;
    const QString fraccion = m.captured(3);
    QString digitos = m.captured(2) + fraccion;
    qsizetype ceros = 0;
    while (ceros < digitos.size() && digitos[ceros] == QLatin1Char('0'))
        ++ceros;
    digitos.remove(0, ceros);
    // value in ten-thousandths = digitos x 10^escala
    const long long escala = exponente - fraccion.size() + 4;
    quint64 n = 0;
    if (!digitos.isEmpty()) {
        const long long enteros = digitos.size() + escala;   // digits before the point of the ten-thousandths
        if (enteros > 19)
            return Lectura::Excedido;
        if (escala >= 0) {
            n = digitos.toULongLong();
            for (long long i = 0; i < escala; ++i)
                n *= 10;
        } else {
            // Below a tenth of a ten-thousandth (enteros < 0) the value rounds to 0.
            const QString entero = enteros > 0 ? digitos.left(enteros) : QString();
            const QString resto = enteros >= 0 ? digitos.mid(enteros) : QString();
            n = entero.isEmpty() ? 0 : entero.toULongLong();
            // Half to even, as currency amounts round.
            const QChar primero = resto.isEmpty() ? QLatin1Char('0') : resto[0];
            bool masDeMedio = primero > QLatin1Char('5');
            if (primero == QLatin1Char('5')) {
                bool despues = false;
                for (qsizetype i = 1; i < resto.size() && !despues; ++i)
                    despues = resto[i] != QLatin1Char('0');
                masDeMedio = despues || (n % 2 == 1);
            }
            if (masDeMedio)
                ++n;
        }
    }
    // The magnitude is checked before the sign is applied, so both limits are ±kMaximo and the
    // negation fits qint64.
    if (n > quint64(kMaximo))
        return Lectura::Excedido;
    if (destino)
        *destino = Moneda(m.captured(1) == QLatin1String("-") ? -qint64(n) : qint64(n));
    return Lectura::Importe;
}

std::optional<Moneda> Moneda::DeDoble(double v)
{
    // Beyond 1e16 no double is within the type; below it the fixed text is exact.
    if (!std::isfinite(v) || std::fabs(v) > 1e16)
        return std::nullopt;
    Moneda m;
    // With exactly four fraction digits escala is 0, so Leer takes the digits as they are; the
    // rounding is done by the formatting.
    if (Leer(QString::number(v, 'f', 4), &m) != Lectura::Importe)
        return std::nullopt;
    return m;
}

QString Moneda::Texto() const
{
    // The magnitude is taken in unsigned arithmetic, so no value of v_ overflows; -1000100 gives
    // "100" and "0100", trimmed to "-100.01".
    const quint64 a = v_ < 0 ? quint64(0) - quint64(v_) : quint64(v_);
    QString t = QString::number(a / 10000);
    QString decimales = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (decimales.endsWith(QLatin1Char('0')))
        decimales.chop(1);
    if (!decimales.isEmpty())
        t += QLatin1Char('.') + decimales;
    return (v_ < 0 ? QStringLiteral("-") : QString()) + t;
}

} // namespace plat
