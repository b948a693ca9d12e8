#pragma once

#include <QSizeF>

#include <optional>

namespace Ostrane::Windows {

// The size rules of the AI chat window in device-independent pixels: the
// stored size restored above the minimum, the clamp to the primary work
// area when the window opens, and when a new size is worth storing.
class AiVisionWindowGeometry
{
public:
    AiVisionWindowGeometry() = delete;

    static constexpr double MinimumWidth = 480;
    static constexpr double MinimumHeight = 640;

    static QSizeF Restored(double storedWidth, double storedHeight);
    // The size within the work area (physical pixels) divided by the scale
    // (not positive: 1), never below the minimum; none when the work area
    // gives no limit.
    static std::optional<QSizeF> ClampedToWorkArea(const QSizeF& size, const QSizeF& workAreaPixels, double scale);
    // True when either side is more than 1 DIP away from the stored one.
    static bool DiffersFromStored(const QSizeF& size, const QSizeF& stored);
};

} // namespace Ostrane::Windows
