#pragma once

#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

namespace Ostrane::Core {

// Colour texts in hex digits with the alpha first, as this program writes
// them: "#RGB", "#ARGB", "#RRGGBB" and "#AARRGGBB" (shorthand digits
// doubled, either letter case). One rule for every reader of such texts.
class HexColor
{
public:
    HexColor() = delete;

    // The value of one hex digit of either case, or -1.
    static int DigitValue(QChar c);
    // None unless the text is "#" and 3, 4, 6 or 8 hex digits.
    static std::optional<QRgb> Parse(QStringView text);
    // Alpha, red, green and blue as eight upper-case digits, without "#".
    static QString ArgbDigits(QRgb argb);
};

} // namespace Ostrane::Core
