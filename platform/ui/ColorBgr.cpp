/*
 * Converts the platform's BGR colour numbers to QColor, and reads such numbers from text as either
 * hexadecimal or decimal.
 */
#include "platform/ui/ColorBgr.h"
#include "platform/Vb.h"

#include <cmath>

namespace plat {

QColor ColorFromBgr(long long value)
{
    // Red is the low byte, so 0x0000FF gives pure red and 0xFF0000 pure blue; bits above the third
    // byte are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::optional<long long> ColorNumber(const QString& text)
{
    const QString t = vb::Trim(text);
    bool ok = false;
    long long n = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        QString h = t.mid(2);
        if (h.endsWith(QLatin1Char('&')))
            h.chop(1);
        n = h.toLongLong(&ok, 16);
    } else if (vb::IsNumeric(t)) {
        n = static_cast<long long>(std::llround(vb::CDbl(t)));
        ok = true;
    }
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

} // namespace plat
