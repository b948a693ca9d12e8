#pragma once

#include <QColor>
#include <QString>

namespace Ostrane::Services {

// A user's colour text turned into a colour, and a colour into the short
// multi-line description a colour sticker shows in a monospaced font.
// Stateless; any thread.
class ColorHelper
{
public:
    ColorHelper() = delete;

    struct ParseResult
    {
        bool Ok = false;
        QColor Color = QColor(255, 255, 255, 0);
        QString Trimmed;
    };

    // Hex with 3, 4 (only with "#"), 6 or 8 digits (alpha first), rgb(...),
    // rgba(...) and the CSS colour names written with "gray".
    static ParseResult TryParseColor(const QString& text);
    static bool IsNamedColor(const QString& name);
    // Five lines: the label, RGB, HSV, HSL and HEX.
    static QString FormatColorInfo(const QColor& color, const QString& label);

    struct Hsv
    {
        double Hue = 0, Saturation = 0, Value = 0;
    };
    struct Hsl
    {
        double Hue = 0, Saturation = 0, Lightness = 0;
    };
    static Hsv ColorToHsv(const QColor& color);
    static Hsl ColorToHsl(const QColor& color);
};

} // namespace Ostrane::Services
