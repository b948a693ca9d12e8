#include "core/capture/annotations/ArrowShape.h"

#include "core/capture/annotations/ArrowHeadGeometry.h"
#include "core/capture/annotations/ArrowTemplateOutline.h"
#include "core/capture/annotations/ShapeClamps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr float MaxDrawnThickness = 45.0f;
// Anti-aliasing touches the pixel around every drawn edge.
constexpr float AntialiasMargin = 1.0f;

FloatRect FromQRectF(const QRectF& r)
{
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

std::optional<FloatRect> TemplateBounds(const ArrowShape& arrow, float thickness, float k)
{
    const ArrowTemplateOutline::Paths paths =
        arrow.IsBent()
            ? ArrowTemplateOutline::Bent(arrow.Start(), arrow.End(), arrow.Control(), thickness, arrow.Style(), k)
            : ArrowTemplateOutline::Straight(arrow.Start(), arrow.End(), thickness, arrow.Style(), k);
    if (paths.IsEmpty())
        return std::nullopt;
    return FromQRectF(paths.Shaft.boundingRect().united(paths.Head.boundingRect()));
}

std::optional<FloatRect> PartsBounds(const ArrowShape& arrow, FloatPoint origin, float unit, float width, float k)
{
    // Built in a frame scaled by unit around origin, then mapped back.
    const auto toFrame = [&](FloatPoint p) { return (p - origin) * unit; };
    const QList<ArrowPart> parts =
        arrow.IsBent() ? ArrowHeadGeometry::BuildBent(toFrame(arrow.Start()), toFrame(arrow.Control()),
                                                      toFrame(arrow.End()), width * unit, k * unit, arrow.Style(), true)
                       : ArrowHeadGeometry::BuildStraight(toFrame(arrow.Start()), toFrame(arrow.End()), width * unit,
                                                          k * unit, arrow.Style(), true);
    const std::optional<FloatRect> covered = ArrowHeadGeometry::CoveredBounds(parts);
    if (!covered)
        return std::nullopt;
    return FloatRect{covered->X / unit + origin.X, covered->Y / unit + origin.Y, covered->Width / unit,
                     covered->Height / unit};
}

} // namespace

ArrowShape::ArrowShape(FloatPoint start, FloatPoint end, FloatPoint control, QRgb color, float thickness, float scale,
                       ArrowAnnotationStyle style, const QUuid& id)
    : AnnotationShape(id)
    , m_start(start)
    , m_end(end)
    , m_control(control)
    , m_color(color)
    , m_thickness(ShapeClamps::AtLeast(thickness, 1.0f))
    , m_scale(ShapeClamps::Between(scale, MinScale, MaxScale))
    , m_style(style)
    , m_bounds(ComputeBounds())
{}

AnnotationShapePtr ArrowShape::Clone() const
{
    return std::make_shared<const ArrowShape>(*this);
}

bool ArrowShape::IsBent() const
{
    return Distance(m_control, Midpoint(m_start, m_end)) >= BendThreshold;
}

// The margin around the three points does not hold every head: a large
// non-template head is wider than it, and a bent template head reaches 25
// units past the end point. Erasure marks are restricted to the bounds, so
// the bounds also cover the outlines the renderers draw.
FloatRect ArrowShape::ComputeBounds() const
{
    const std::array<FloatPoint, 3> points{m_start, m_end, m_control};
    FloatRect bounds = BoundingBoxOf(points).Inflated((m_thickness + 18) * m_scale);
    if (Distance(m_start, m_end) < 1)
        return bounds; // nothing is drawn

    const float thickness = std::clamp(m_thickness, 1.0f, MaxDrawnThickness);
    const float k = std::sqrt(std::max(0.01f, m_scale));
    std::optional<FloatRect> drawn;
    if (ArrowTemplateOutline::UsesTemplate(m_style)) {
        drawn = TemplateBounds(*this, thickness, k);
    } else {
        const float width = thickness * k;
        drawn = PartsBounds(*this, m_start, 1.0f, width, k);
        // The head geometry limits the shaft width in target units; a screen
        // with fewer units than image pixels therefore draws a thick arrow
        // wider in image pixels, up to the unlimited width.
        if (width > MaxDrawnThickness) {
            if (const auto unlimited = PartsBounds(*this, m_start, MaxDrawnThickness / width, width, k))
                drawn = drawn ? drawn->United(*unlimited) : *unlimited;
        }
    }
    if (drawn)
        bounds = bounds.United(drawn->Inflated(AntialiasMargin));
    return bounds;
}

std::shared_ptr<const ArrowShape> ArrowShape::WithColor(QRgb color) const
{
    return std::make_shared<const ArrowShape>(m_start, m_end, m_control, color, m_thickness, m_scale, m_style, Id());
}

std::shared_ptr<const ArrowShape> ArrowShape::WithThickness(float thickness) const
{
    return std::make_shared<const ArrowShape>(m_start, m_end, m_control, m_color, thickness, m_scale, m_style, Id());
}

std::shared_ptr<const ArrowShape> ArrowShape::WithStyle(ArrowAnnotationStyle style) const
{
    return std::make_shared<const ArrowShape>(m_start, m_end, m_control, m_color, m_thickness, m_scale, style, Id());
}

std::shared_ptr<const ArrowShape> ArrowShape::WithScale(float scale) const
{
    return std::make_shared<const ArrowShape>(m_start, m_end, m_control, m_color, m_thickness, scale, m_style, Id());
}

} // namespace Ostrane::Core::Capture::Annotations
