#pragma once

#include "core/capture/selection/CardGeometry.h"

#include <QDateTime>
#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

namespace Ostrane::Core::Capture {

// Where the last capture copied to the clipboard came from, so that pinning
// that same image soon afterwards puts the sticker back in its place with the
// capture's card geometry. Process-wide; UI thread only.
class LastCaptureMemory
{
public:
    static constexpr qint64 MatchWindowMs = 30 * 60 * 1000;
    using Clock = std::function<QDateTime()>;

    LastCaptureMemory() = delete;

    // Replaces the whole record; a DPI scale of 0 or less is kept as 1.
    static void Record(const QPoint& topLeft, const QSize& size, double dpiScale, const CardGeometry& cardGeometry);
    // The recorded top-left when the size matches exactly within the window.
    static std::optional<QPoint> TryMatch(int width, int height);

    static std::optional<QSize> LastImageSize();
    static QPoint LastTopLeft();
    static double LastDpiScale();
    static CardGeometry LastCardGeometry();

    // Current UTC time; an empty clock restores the system clock.
    static void SetClock(Clock clock);
};

} // namespace Ostrane::Core::Capture
