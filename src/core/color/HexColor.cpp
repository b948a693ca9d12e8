#include "core/color/HexColor.h"

namespace Ostrane::Core {

int HexColor::DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<QRgb> HexColor::Parse(QStringView text)
{
    if (!text.startsWith(u'#'))
        return std::nullopt;
    const QStringView digits = text.mid(1);
    const qsizetype count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint32(digit);
        if (count <= 4)
            value = (value << 4) | quint32(digit); // shorthand: each digit doubled
    }
    // Without alpha digits the colour is opaque.
    return (count == 3 || count == 6) ? (0xFF000000u | value) : value;
}

QString HexColor::ArgbDigits(QRgb argb)
{
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace Ostrane::Core
