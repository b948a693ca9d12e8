#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

// The colour picker's colour model, free of widgets: HSV conversions, the
// texts of its boxes and where its selector marks sit.
class ColorPickerColorModel
{
public:
    ColorPickerColorModel() = delete;

    struct Hsv
    {
        double Hue = 0; // degrees, 0 to 360
        double Saturation = 0;
        double Value = 0;
    };

    // Hue wraps into [0, 360); alpha (0 to 1) is clamped; channels round
    // half to even.
    static QColor HsvToRgb(double hue, double saturation, double value, double alpha);
    // A grey has hue 0.
    static Hsv RgbToHsv(int red, int green, int blue);

    // What the hex box accepts: "#" and 3, 4, 6 or 8 hex digits (alpha
    // first), a colour name, and rgb(), rgba(), hsl(), hsla(), hsv() and
    // hsva(). None for anything else, hex digits without "#" included.
    static std::optional<QColor> ParseColorText(const QString& text);
    // One R, G or B box: an integer 0 to 255, optionally signed, white
    // space around it allowed.
    static std::optional<int> ParseChannelText(const QString& text);
    // "#AARRGGBB".
    static QString HexBoxText(const QColor& color);

    // Selector margins in logical units, for an SV square of svPanel and an
    // alpha track of alphaWidth (each at least 1).
    struct SelectorMargins
    {
        QPointF Sv;
        double HueTop = 0;
        double AlphaLeft = 0;
    };
    static constexpr QSizeF SvSelectorSize{14, 14};
    static constexpr QSizeF HueSelectorSize{24, 6};
    static constexpr QSizeF AlphaSelectorSize{8, 18};
    static constexpr double HueSelectorLeft = -2;
    static SelectorMargins Selectors(const Hsv& hsv, double alpha, QSizeF svPanel, double alphaWidth);

    // A pointer position along a control of that extent, as a fraction
    // clamped to [0, 1].
    static double Fraction(double position, double extent);
};

} // namespace Ostrane::Windows
