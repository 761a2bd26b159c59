#pragma once
// EAN-13 bar codes as the GS1 standard draws them: 95 modules (start guard 101,
// six left digits in L or G code chosen by the first digit, centre guard 01010,
// six right digits in R code, end guard 101) between quiet zones of 11 and 7
// modules, with the 13 digits printed under the bars.
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace plat::ean13 {

// The check digit (0-9) of 12 digits; -1 when the text is not 12 digits.
int DigitoControl(QStringView doceDigitos);
// True for 13 digits whose last one is the check digit of the other twelve.
bool Valido(const QString& codigo);
// The 95 modules of a valid code, true for a bar; empty when the code is not valid.
std::vector<bool> Modulos(const QString& codigo);

// Modules of width the symbol takes with its quiet zones (11 + 95 + 7).
constexpr int kModulosConMargenes = 113;

// Draws a valid code filling `area` (bars, quiet zones and the digits below, the
// first digit left of the start guard); false, drawing nothing, when not valid.
bool Dibujar(QPainter& p, const QRectF& area, const QString& codigo);

} // namespace plat::ean13
