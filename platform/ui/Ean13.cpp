/*
 * Checks a 13-digit code by its check digit, turns it into the 95 modules, and paints them so that
 * the 113-module width fills the area. Modulos goes through Valido and Dibujar goes through
 * Modulos, so an invalid code yields no modules and nothing is drawn.
 */
#include "platform/ui/Ean13.h"
#include <QFont>
#include <QPainter>
#include <cstring>

namespace plat::ean13 {

namespace {

// Left-hand odd parity (L) patterns of the digits 0-9; R is L inverted, G is R reversed.
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the six left digits take the G code, by the first digit (1 = G).
const char* const kParidad[10] = {"000000", "001011", "001101", "001110", "010011",
                                  "011001", "011100", "010101", "010110", "011010"};

bool SoloDigitos(QStringView s, int largo)
{
    if (s.size() != largo)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// invertir flips each bit, turning L into R, and reverso reads the pattern back to front; both
// together give G.
void Agregar(std::vector<bool>& m, const char* patron, bool invertir = false, bool reverso = false)
{
    const int n = int(strlen(patron));
    for (int i = 0; i < n; ++i) {
        const char c = patron[reverso ? n - 1 - i : i];
        m.push_back((c == '1') != invertir);
    }
}

} // namespace

int DigitoControl(QStringView doceDigitos)
{
    if (!SoloDigitos(doceDigitos, 12))
        return -1;
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += (doceDigitos[i].unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns a sum divisible by 10 into 0: twelve zeros give 0, while 000000000001
    // (last digit weighted 3, sum 3) gives 7.
    return (10 - suma % 10) % 10;
}

bool Valido(const QString& codigo)
{
    return SoloDigitos(codigo, 13) && DigitoControl(QStringView(codigo).left(12)) == codigo[12].unicode() - '0';
}

std::vector<bool> Modulos(const QString& codigo)
{
    std::vector<bool> m;
    if (!Valido(codigo))
        return m;
    m.reserve(95);
    auto digito = [&](int i) { return codigo[i].unicode() - '0'; };
    // The first digit gets no bars of its own; it only selects the parity of the left six digits.
    const char* paridad = kParidad[digito(0)];
    Agregar(m, "101");
    for (int i = 1; i <= 6; ++i) {
        if (paridad[i - 1] == '1')
            Agregar(m, kL[digito(i)], true, true);   // G: R reversed, R: L inverted
        else
            Agregar(m, kL[digito(i)]);
    }
    Agregar(m, "01010");
    for (int i = 7; i <= 12; ++i)
        Agregar(m, kL[digito(i)], true);
    Agregar(m, "101");
    return m;
}

bool Dibujar(QPainter& p, const QRectF& area, const QString& codigo)
{
    const std::vector<bool> m = Modulos(codigo);
    if (m.empty())
        return false;
    // Digits take 9 modules of height under the bars, and the bars start after the 11-module left
    // quiet zone.
    const double x = area.width() / kModulosConMargenes;   // one module
    const double alturaTexto = x * 9;
    const double alturaBarras = area.height() - alturaTexto;
    const double inicio = area.left() + 11 * x;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < int(m.size()); ++i) {
        if (!m[size_t(i)])
            continue;
        // Guard bars reach down into the digit line, as the standard shows them.
        const bool guarda = i < 3 || (i >= 45 && i < 50) || i >= 92;
        const double alto = alturaBarras + (guarda ? alturaTexto / 2 : 0);
        p.drawRect(QRectF(inicio + i * x, area.top(), x, alto));
    }
    QFont f = p.font();
    f.setPixelSize(qMax(1, int(alturaTexto * 0.8)));
    p.setFont(f);
    p.setPen(Qt::black);
    const double base = area.top() + alturaBarras;
    // The first digit sits right-aligned in the left quiet zone. Each half's six digits are
    // centred over its 42 modules, between the guards.
    p.drawText(QRectF(area.left(), base, 10 * x, alturaTexto), Qt::AlignRight | Qt::AlignVCenter, codigo.left(1));
    p.drawText(QRectF(inicio + 3 * x, base, 42 * x, alturaTexto), Qt::AlignCenter, codigo.mid(1, 6));
    p.drawText(QRectF(inicio + 50 * x, base, 42 * x, alturaTexto), Qt::AlignCenter, codigo.mid(7, 6));
    p.restore();
    return true;
}

} // namespace plat::ean13
