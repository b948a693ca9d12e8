#pragma once

#include <QList>
#include <QString>

namespace Ostrane::Controls {

// One row height or column width of a grid: pixels, "Auto" (its content's
// size) or a star share ("1.4*" takes 1.4 shares of what is left).
struct GridLength
{
    enum class Unit
    {
        Pixel,
        Auto,
        Star,
    };

    Unit Kind = Unit::Star;
    double Value = 1;

    static GridLength Pixels(double value) { return {Unit::Pixel, value}; }
    static GridLength Auto() { return {Unit::Auto, 0}; }
    static GridLength Star(double shares = 1) { return {Unit::Star, shares}; }

    // "36,Auto,1*,*": comma separated; throws std::invalid_argument for
    // anything else.
    static QList<GridLength> ParseList(const QString& text);
    bool operator==(const GridLength&) const = default;
};

} // namespace Ostrane::Controls
