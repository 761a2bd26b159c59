#pragma once
// The platform's colour numbers: blue, green and red in one number (&HBBGGRR), as the
// configuration and the forms' designs hold them.
#include <QColor>
#include <QString>
#include <optional>

namespace plat {

QColor ColorFromBgr(long long value);
// A colour number written as text: decimal (rounded) or "&H" hexadecimal with an
// optional trailing "&". nullopt when the text is no number or is negative.
std::optional<long long> ColorNumber(const QString& text);

} // namespace plat
