#pragma once

#include "core/capture/annotations/FloatPoint.h"
#include "core/capture/annotations/StrokePoint.h"

#include <QList>

namespace Ostrane::Core::Capture::Annotations {

// Smooths pointer input of a brush while it arrives: a one-euro filter whose
// cut-off rises with speed, so slow strokes lose their jitter and fast ones
// keep up. One instance per drawing surface.
class BrushInputSmoother
{
public:
    // smoothing 0 ... 1; the first point after Reset passes unchanged.
    FloatPoint Push(FloatPoint point, double timeMs, double smoothing);
    // Forgets the last sample: the next Push starts a stroke.
    void Reset() { m_lastTime = 0; }

    // True for the first point and for one at least minimumDistance from the last.
    static bool ShouldAddPoint(const QList<StrokePoint>& points, FloatPoint candidate, float minimumDistance);
    // The low-pass weight for a cut-off frequency (Hz) and a time step (s).
    static double Alpha(double cutoffHz, double dtSeconds);

private:
    double m_lastTime = 0; // 0: no sample yet
    FloatPoint m_position;
    FloatPoint m_velocity; // pixels per second
};

} // namespace Ostrane::Core::Capture::Annotations
