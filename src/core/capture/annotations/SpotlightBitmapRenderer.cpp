#include "core/capture/annotations/SpotlightBitmapRenderer.h"

#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationCoverageTile.h"
#include "core/capture/annotations/PathFlattener.h"
#include "core/capture/annotations/SpotlightOutlineMerge.h"

#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr int Tile = AnnotationCoverageTile::TileSize;

struct Layer
{
    QPainterPath Path;
    QColor Color;
};

// A path with what the tile tests ask of it, worked out once.
struct TestedPath
{
    explicit TestedPath(const QPainterPath& path)
        : Path(path)
        , Bounds(path.boundingRect())
        , Convex(PathFlattener::IsConvex(path))
    {}

    bool Contains(const QRectF& rect) const
    {
        return Convex && Path.contains(rect.topLeft()) && Path.contains(rect.topRight()) &&
               Path.contains(rect.bottomLeft()) && Path.contains(rect.bottomRight());
    }

    QPainterPath Path;
    QRectF Bounds;
    bool Convex;
};

struct Band
{
    QRectF OuterBounds;
    std::optional<TestedPath> Inner;
};

bool TouchesTile(const Band& band, const QRectF& test)
{
    return SpotlightBitmapRenderer::Intersects(band.OuterBounds, test) && (!band.Inner || !band.Inner->Contains(test));
}

void RenderTile(AnnotationCoverageTile& tile, const QList<Layer>& layers, int x, int y)
{
    QPainter& samples = tile.Begin(x, y);
    for (const Layer& layer : layers)
        samples.fillPath(layer.Path, layer.Color);
    tile.Resolve();
}

} // namespace

void SpotlightBitmapRenderer::Render(QImage& bitmap, const SpotlightList& spotlights, const PathFactory& factory)
{
    if (bitmap.isNull() || spotlights.isEmpty() || !factory)
        return;

    QList<TestedPath> holes;
    QPainterPath united;
    united.setFillRule(Qt::WindingFill);
    for (const auto& spotlight : spotlights) {
        if (!spotlight)
            continue;
        if (auto outline = Create(*spotlight, 0, factory)) {
            united = holes.isEmpty() ? *outline : Combine(united, *outline, PathOperation::Union);
            holes.append(TestedPath(*outline));
        }
    }
    if (holes.isEmpty())
        return;

    const QRectF bounds(0, 0, bitmap.width(), bitmap.height());
    QList<Layer> layers;
    const int dimAlpha = SaturatingRoundToInt(std::clamp(spotlights.front()->Darkness(), 0.0f, 1.0f) * 255.0);
    const QColor dim(0, 0, 0, dimAlpha);
    if (dimAlpha != 0) {
        QPainterPath everything;
        everything.addRect(bounds);
        layers.append({Combine(everything, united, PathOperation::Difference), dim});
    }

    QList<Band> bands;
    if (spotlights.back() && spotlights.back()->StrokeThickness() > 0) {
        for (const auto& spotlight : spotlights) {
            if (!spotlight || !(spotlight->StrokeThickness() > 0))
                continue;
            const float half = std::max(1.0f, spotlight->StrokeThickness()) / 2;
            auto outer = Create(*spotlight, half, factory);
            if (!outer)
                continue;
            auto inner = Create(*spotlight, -half, factory);
            bands.append({outer->boundingRect(), inner ? std::optional<TestedPath>(*inner) : std::nullopt});
            QPainterPath ring = inner ? Combine(*outer, *inner, PathOperation::Difference) : *outer;

            QPainterPath clip;
            for (const auto& source : SpotlightOutlineMerge::ClipSources(spotlights, *spotlight)) {
                if (auto outline = Create(*source, 0, factory))
                    clip = clip.isEmpty() ? *outline : Combine(clip, *outline, PathOperation::Union);
            }
            if (!clip.isEmpty())
                ring = Combine(ring, clip, PathOperation::Difference);
            layers.append({ring, QColor::fromRgba(spotlight->StrokeColor())});
        }
    }
    if (layers.isEmpty())
        return;

    AnnotationCoverageTile tile;
    QPainter target(&bitmap);
    if (!target.isActive())
        throw std::runtime_error("SpotlightBitmapRenderer.Render: cannot draw into the bitmap");
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);

    for (int y = 0; y < bitmap.height(); y += Tile) {
        for (int x = 0; x < bitmap.width(); x += Tile) {
            const QRectF test(QPointF(x - 1, y - 1), QPointF(x + Tile + 1, y + Tile + 1));
            const bool banded =
                std::any_of(bands.cbegin(), bands.cend(), [&](const Band& band) { return TouchesTile(band, test); });
            if (!banded) {
                if (std::any_of(holes.cbegin(), holes.cend(), [&](const auto& h) { return h.Contains(test); }))
                    continue; // inside a spotlight
                if (std::none_of(holes.cbegin(), holes.cend(),
                                 [&](const auto& h) { return Intersects(h.Bounds, test); })) {
                    if (dimAlpha >= 1)
                        target.fillRect(QRect(x, y, Tile, Tile), dim);
                    continue;
                }
            }
            RenderTile(tile, layers, x, y);
            tile.DrawTo(target, x, y);
        }
    }
}

std::optional<QPainterPath> SpotlightBitmapRenderer::Create(const SpotlightShape& spotlight, float offset,
                                                            const PathFactory& factory)
{
    const std::optional<QPainterPath> path = factory(spotlight, offset);
    if (!path || path->elementCount() == 0)
        return std::nullopt;
    return PathFlattener::Flatten(*path);
}

QPainterPath SpotlightBitmapRenderer::Combine(const QPainterPath& a, const QPainterPath& b, PathOperation operation)
{
    return operation == PathOperation::Difference ? a.subtracted(b) : a.united(b);
}

bool SpotlightBitmapRenderer::Contains(const QPainterPath& path, const QRectF& rect)
{
    return TestedPath(path).Contains(rect);
}

bool SpotlightBitmapRenderer::Intersects(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace Ostrane::Core::Capture::Annotations
