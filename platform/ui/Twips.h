#pragma once
// The forms' designed sizes are in twips, laid out on the original's 8-point font.
// One converter for every form: a designed width holds here the text it held there,
// whatever the form's font, and never comes out smaller than the plain conversion
// at the screen's resolution. A pixel is a whole number of twips, so converting a
// width to pixels and back changes it at most once.
class QWidget;

namespace plat::twips {

// Pixels per twip for the widget's font and screen (the application's when null).
double PixelsPerTwip(const QWidget* w);
// Rounded to the nearest pixel / twip.
int ToPixels(double twips, const QWidget* w);
int FromPixels(double pixels, const QWidget* w);

} // namespace plat::twips
