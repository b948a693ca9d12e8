#pragma once

#include <QRectF>

#include <functional>

class QPainter;

namespace Ostrane::Themes {

// Qt hands a blend of more than about 95 spans to its thread pool and waits
// for it, which on a busy machine takes far longer than the blend. A paint a
// few rows high (a bar, a pill) runs once per band of rows this high, each
// well below that, on the painting thread; a taller one would rasterize its
// outlines once per band for more than the pool costs, and runs once.
// Clipping to whole rows leaves each pixel's coverage and blend as they are.
class OwnThreadPaint
{
public:
    static constexpr int RowsPerBand = 16;
    static constexpr int MaxBands = 4;

    OwnThreadPaint() = delete;

    // Runs paint, which draws inside bounds (the painter's coordinates).
    static void Run(QPainter& painter, const QRectF& bounds, const std::function<void()>& paint);
};

} // namespace Ostrane::Themes
