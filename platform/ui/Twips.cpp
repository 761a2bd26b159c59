#include "platform/ui/Twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace plat::twips {

namespace {

// The letters whose mean advance sizes a font, and what it was on the original's
// 8-point font at 96 dots per inch: about 5.7 pixels, that is 86 twips.
const QString kMuestra = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
constexpr double kTwipsPorLetra = 86.0;

} // namespace

double PixelsPerTwip(const QWidget* w)
{
    const int dpi = w && w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    const QFont fuente = w ? w->font() : QApplication::font();
    // Measuring the sample shapes text: a form sizing its columns asks many times for
    // the same font, so the last answer is kept.
    thread_local QString ultimaFuente;   // QFont::key(): a plain string outlives the application
    thread_local int ultimoDpi = 0, ultimoDpiY = 0;
    thread_local double ultimoFactor = 0;
    const int dpiY = w ? w->logicalDpiY() : 0;   // the metrics scale points by it
    if (ultimoDpi == dpi && ultimoDpiY == dpiY && ultimaFuente == fuente.key())
        return ultimoFactor;
    const double letra = QFontMetricsF(fuente, w).horizontalAdvance(kMuestra) / double(kMuestra.size());
    // A whole number of twips per pixel: a width read back from pixels and converted
    // again stays what it was (saved column widths do not drift from one use to the next).
    const double twipsPorPixel = std::min(1440.0 / dpi, kTwipsPorLetra / std::max(letra, 1.0));
    ultimaFuente = fuente.key();
    ultimoDpi = dpi;
    ultimoDpiY = dpiY;
    ultimoFactor = 1.0 / std::max(1.0, std::floor(twipsPorPixel));
    return ultimoFactor;
}

int ToPixels(double twips, const QWidget* w) { return int(std::lround(twips * PixelsPerTwip(w))); }

int FromPixels(double pixels, const QWidget* w) { return int(std::lround(pixels / PixelsPerTwip(w))); }

} // namespace plat::twips
