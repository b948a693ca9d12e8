#pragma once

#include <QRectF>

namespace Ostrane::Core::Capture {

// The hover rectangle that glides towards the window or element under the
// pointer: each step covers the share 1 - e^(-0.04 dt) of the remaining
// distance and snaps once every edge is within half a unit.
class HoverGlide
{
public:
    static constexpr int FallbackIntervalMs = 16;
    static constexpr int MinIntervalMs = 2;
    static constexpr double SnapDistance = 0.5;

    // The tick for the highest monitor refresh rate: 16 ms for a rate of 1
    // or less, else 1000 / rate limited to 2..16 ms.
    static int TickIntervalMs(int refreshRate);
    // Gaps over 50 ms count as 16 ms, non-positive ones as 1 ms.
    static double StepFactor(double dtMs);

    const QRectF& Current() const { return m_current; }
    const QRectF& Target() const { return m_target; }

    // What the new target asks for: a glide, or an immediate change (to
    // nothing, or a jump while nothing was shown).
    enum class Change
    {
        Cleared,
        Jumped,
        Glide,
    };
    Change SetTarget(const QRectF& target);

    // One step of dt ms; false when the glide has ended (reached or no
    // target).
    bool Step(double dtMs);

private:
    static bool IsEmpty(const QRectF& rect) { return rect.width() <= 0 || rect.height() <= 0; }

    QRectF m_current;
    QRectF m_target;
};

} // namespace Ostrane::Core::Capture
