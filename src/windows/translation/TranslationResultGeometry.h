#pragma once

#include <QSizeF>

#include <optional>

namespace Ostrane::Windows {

// The size rules of the full translation window and its source drawer, in
// device-independent pixels: the clamps, the restore of stored sizes, which
// sizes are worth storing, and the fit into the work area on opening.
class TranslationResultGeometry
{
public:
    TranslationResultGeometry() = delete;

    static constexpr double MinimumWidth = 600;
    static constexpr double MinimumHeight = 400;
    // Narrower windows stack the drawer above the translation.
    static constexpr double NarrowBelow = 620;
    static constexpr double MinDrawerWidth = 120;
    static constexpr double MaxDrawerWidth = 420;
    static constexpr double DefaultDrawerWidth = 200;
    static constexpr double MinDrawerHeight = 56;
    static constexpr double MaxDrawerHeight = 240;
    static constexpr double DefaultDrawerHeight = 96;

    // The four stored sizes.
    struct Sizes
    {
        double WindowWidth = 0;
        double WindowHeight = 0;
        double DrawerWidth = 0;
        double DrawerHeight = 0;
    };

    static bool IsNarrow(double width) { return width < NarrowBelow; }
    static double ClampDrawerWidth(double width);
    static double ClampDrawerHeight(double height);

    // A stored window side below the minimum, or not a number, restores
    // nothing.
    static std::optional<double> RestoredSide(double stored, double minimum);
    // A stored drawer size out of its limits, or not a number, restores the
    // default.
    static double RestoredDrawerWidth(double stored);
    static double RestoredDrawerHeight(double stored);

    // Writes into stored each current size that is more than 1 away from it,
    // rounded halves to even; true when anything was written.
    static bool UpdateStored(Sizes& stored, const Sizes& current);

    // The size within the work area (device pixels) divided by the scale
    // (not positive: 1), never below the minimum; none when the work area
    // gives no limit or the size already fits.
    static std::optional<QSizeF> FittedToWorkArea(const QSizeF& size, const QSizeF& workAreaPixels, double scale);
};

} // namespace Ostrane::Windows
