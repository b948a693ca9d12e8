#include "core/capture/annotations/BrushInputSmoother.h"

#include <cmath>
#include <numbers>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr double VelocityCutoffHz = 1.0;
constexpr double SpeedCoefficient = 0.007;

} // namespace

FloatPoint BrushInputSmoother::Push(FloatPoint point, double timeMs, double smoothing)
{
    if (m_lastTime == 0 || smoothing <= 0) {
        m_position = point;
        m_velocity = {};
        m_lastTime = timeMs;
        return point;
    }
    const double dt = (timeMs - m_lastTime) / 1000.0;
    if (dt <= 0)
        return m_position;

    const double av = Alpha(VelocityCutoffHz, dt);
    const double vx = av * (point.X - m_position.X) / dt + (1 - av) * m_velocity.X;
    const double vy = av * (point.Y - m_position.Y) / dt + (1 - av) * m_velocity.Y;
    m_velocity = {static_cast<float>(vx), static_cast<float>(vy)};

    // Smoothing 0 ... 1 sets the resting cut-off between 30 and 6 Hz.
    const double cutoff = std::hypot(vx, vy) * SpeedCoefficient + (30 - 24 * smoothing);
    const double a = Alpha(cutoff, dt);
    m_position = {static_cast<float>(a * point.X + (1 - a) * m_position.X),
                  static_cast<float>(a * point.Y + (1 - a) * m_position.Y)};
    m_lastTime = timeMs;
    return m_position;
}

bool BrushInputSmoother::ShouldAddPoint(const QList<StrokePoint>& points, FloatPoint candidate, float minimumDistance)
{
    return points.isEmpty() || Distance({points.back().X, points.back().Y}, candidate) >= minimumDistance;
}

double BrushInputSmoother::Alpha(double cutoffHz, double dtSeconds)
{
    const double x = 2 * std::numbers::pi * cutoffHz * dtSeconds;
    return x / (x + 1);
}

} // namespace Ostrane::Core::Capture::Annotations
