#include "core/capture/selection/HoverGlide.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture {

int HoverGlide::TickIntervalMs(int refreshRate)
{
    if (refreshRate <= 1)
        return FallbackIntervalMs;
    return std::clamp(1000 / refreshRate, MinIntervalMs, FallbackIntervalMs);
}

double HoverGlide::StepFactor(double dtMs)
{
    if (dtMs > 50)
        dtMs = 16;
    else if (dtMs <= 0)
        dtMs = 1;
    return 1.0 - std::exp(-0.04 * dtMs);
}

HoverGlide::Change HoverGlide::SetTarget(const QRectF& target)
{
    if (IsEmpty(target)) {
        m_current = {};
        m_target = {};
        return Change::Cleared;
    }
    m_target = target;
    if (IsEmpty(m_current)) {
        m_current = target;
        return Change::Jumped;
    }
    return Change::Glide;
}

bool HoverGlide::Step(double dtMs)
{
    if (IsEmpty(m_target)) {
        m_current = {};
        return false;
    }
    const auto near = [](double a, double b) { return std::abs(a - b) <= SnapDistance; };
    if (near(m_current.x(), m_target.x()) && near(m_current.y(), m_target.y()) &&
        near(m_current.width(), m_target.width()) && near(m_current.height(), m_target.height())) {
        m_current = m_target;
        return false;
    }
    const double k = StepFactor(dtMs);
    const auto toward = [k](double from, double to) { return from + (to - from) * k; };
    m_current = QRectF(toward(m_current.x(), m_target.x()), toward(m_current.y(), m_target.y()),
                       toward(m_current.width(), m_target.width()), toward(m_current.height(), m_target.height()));
    return true;
}

} // namespace Ostrane::Core::Capture
