#pragma once

#include "core/capture/annotations/SpotlightShape.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QRgb>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// Draws all spotlights of a document into a bitmap at once: everything
// outside every spotlight is dimmed once with the first spotlight's darkness,
// and, when the last spotlight has a border, every bordered spotlight gets its
// ring, cut where same-style neighbours overlap it. Edges are 4x
// supersampled; tiles clear of every edge are filled flat or skipped.
class SpotlightBitmapRenderer
{
public:
    using SpotlightList = QList<std::shared_ptr<const SpotlightShape>>;
    // The outline of a spotlight grown by offset (shrunk when negative), in
    // bitmap space; none when nothing is left of it.
    using PathFactory = std::function<std::optional<QPainterPath>(const SpotlightShape&, float offset)>;

    enum class PathOperation
    {
        Difference,
        Union,
    };

    SpotlightBitmapRenderer() = delete;

    static void Render(QImage& bitmap, const SpotlightList& spotlights, const PathFactory& factory);
    // The factory's outline flattened at 1/64 pixel; none for no or an empty path.
    static std::optional<QPainterPath> Create(const SpotlightShape& spotlight, float offset,
                                              const PathFactory& factory);
    static QPainterPath Combine(const QPainterPath& a, const QPainterPath& b, PathOperation operation);
    // True only for a convex path holding all four corners.
    static bool Contains(const QPainterPath& path, const QRectF& rect);
    // Overlap with positive area.
    static bool Intersects(const QRectF& a, const QRectF& b);
};

} // namespace Ostrane::Core::Capture::Annotations
