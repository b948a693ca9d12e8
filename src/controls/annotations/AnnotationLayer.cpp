#include "controls/annotations/AnnotationLayer.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/annotations/CounterPainter.h"
#include "controls/annotations/PointerFootprintVisual.h"
#include "controls/annotations/SelectionHandlePainter.h"
#include "controls/annotations/SpotlightPreviewGeometry.h"
#include "core/capture/BitmapConversion.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationRepaintBounds.h"
#include "core/capture/annotations/ArrowHeadGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/ArrowTemplateOutline.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/BrushRasterizer.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/GaussianBlurHelper.h"
#include "core/capture/annotations/MosaicGrid.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightOutlineMerge.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/annotations/TextOutline.h"
#include "core/capture/selection/WatermarkEffect.h"
#include "themes/ThemeResolver.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;
using Core::Capture::WatermarkConfig;
using Core::Capture::WatermarkEffect;
using Core::Capture::WatermarkPosition;

namespace {

using SpotlightPtr = std::shared_ptr<const SpotlightShape>;
using SpotlightList = QList<SpotlightPtr>;

constexpr QRgb PlaceholderFill = 0x483388FF;
constexpr QRgb PlaceholderOutline = 0xDC3388FF;
constexpr QRgb HighlightColor = 0xB44CC2FF;
constexpr QRgb HoveredHighlightColor = 0xE64CC2FF;
constexpr QRgb White = 0xFFFFFFFF;
constexpr double MaxArrowThickness = 45.0;

AnnotationLayer::EraserProbe s_probe;

template<typename Shape> std::shared_ptr<const Shape> As(const AnnotationShapePtr& shape)
{
    return std::static_pointer_cast<const Shape>(shape);
}

QPen ShapePen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPen CreateLinePen(const QColor& color, double thickness, AnnotationLineStyle lineStyle)
{
    QPen pen(color, thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (lineStyle == AnnotationLineStyle::DashLarge) {
        pen.setDashPattern({4.0, 3.0});
        pen.setDashOffset(0);
    }
    return pen;
}

FloatPoint ToFloat(QPointF p)
{
    return {static_cast<float>(p.x()), static_cast<float>(p.y())};
}

bool SameWatermark(const std::optional<WatermarkConfig>& a, const std::optional<WatermarkConfig>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->Text == b->Text && a->Position == b->Position && a->Opacity == b->Opacity && a->FontSize == b->FontSize &&
           a->Spacing == b->Spacing && a->ColorArgb == b->ColorArgb;
}

bool NearlySameRect(const FloatRect& a, const FloatRect& b)
{
    return std::abs(a.X - b.X) < 0.5f && std::abs(a.Y - b.Y) < 0.5f && std::abs(a.Width - b.Width) < 0.5f &&
           std::abs(a.Height - b.Height) < 0.5f;
}

bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::uint32_t FloatBits(float value)
{
    if (std::isnan(value))
        value = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void AddProbeRender(qint64 ticks)
{
    s_probe.RenderTicksTotal += ticks;
    s_probe.RenderTicksMax = std::max(s_probe.RenderTicksMax, ticks);
    ++s_probe.RenderCount;
}

} // namespace

// One step of the drawing order.
struct AnnotationLayer::RenderItem
{
    enum class Kind
    {
        Watermark,
        Effect,     // a blur or mosaic preview
        Spotlights, // the dimming and every border
        Shape,
    };
    Kind ItemKind = Kind::Shape;
    AnnotationShapePtr Shape;
    bool Clipped = true;
};

struct AnnotationLayer::RenderPlan
{
    QList<RenderItem> Items;
    SpotlightList Spotlights;
    AnnotationShapePtr Revealed;
    qsizetype Live = -1;
};

bool AnnotationLayer::ErasureClipKey::operator==(const ErasureClipKey& other) const
{
    return ShapeId == other.ShapeId && SameFloat(Left, other.Left) && SameFloat(Top, other.Top) &&
           SameFloat(Right, other.Right) && SameFloat(Bottom, other.Bottom);
}

size_t qHash(const AnnotationLayer::ErasureClipKey& key, size_t seed)
{
    return qHashMulti(seed, key.ShapeId, FloatBits(key.Left), FloatBits(key.Top), FloatBits(key.Right),
                      FloatBits(key.Bottom));
}

AnnotationLayer::AnnotationLayer(QWidget* parent)
    : QWidget(parent)
    , m_footprint(new PointerFootprintVisual(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        update();
        m_footprint->update();
    });
}

AnnotationLayer::~AnnotationLayer()
{
    if (m_document)
        m_document->RemoveChanged(m_subscription);
}

// ---------------------------------------------------------------- properties

void AnnotationLayer::SetDocument(Document* document)
{
    if (document == m_document)
        return;
    if (m_document)
        m_document->RemoveChanged(m_subscription);
    m_document = document;
    m_subscription = m_document ? m_document->AddChanged([this] { OnDocumentChanged(); }) : 0;
    ResetErasureState();
    m_liveId.reset();
    RememberDocumentShapes();
    InvalidateCache();
}

void AnnotationLayer::SetSourceBitmap(const QImage& bitmap)
{
    if (bitmap.cacheKey() == m_sourceBitmap.cacheKey())
        return;
    m_sourceBitmap = bitmap;
    ClearEffectCaches();
    InvalidateCache();
}

void AnnotationLayer::SetSourceScreenRect(const QRect& rect)
{
    if (rect == m_sourceScreenRect)
        return;
    m_sourceScreenRect = rect;
    InvalidateCache();
}

void AnnotationLayer::SetSpotlightBoundsScreenRect(const std::optional<FloatRect>& rect)
{
    if (rect == m_spotlightBounds)
        return;
    const FloatRect before = SpotlightDimmingBounds();
    m_spotlightBounds = rect;
    // The hosts move the bounds with the selection: without spotlights that costs nothing.
    const auto isSpotlight = [](const AnnotationShapePtr& s) { return s->Kind() == AnnotationShapeKind::Spotlight; };
    const bool dimmed =
        (m_previewShape && isSpotlight(m_previewShape)) ||
        (m_document && std::any_of(m_document->Shapes().begin(), m_document->Shapes().end(), isSpotlight));
    if (dimmed)
        InvalidateCacheAreas({ToDip(before), ToDip(SpotlightDimmingBounds())});
}

void AnnotationLayer::SetScreenOrigin(QPoint origin)
{
    if (origin == m_mapping.Origin)
        return;
    m_mapping.Origin = origin;
    InvalidateCache();
}

void AnnotationLayer::SetScreenToDipScale(double scale)
{
    if (scale == m_mapping.Scale)
        return;
    m_mapping.Scale = scale;
    InvalidateCache();
}

void AnnotationLayer::SetPreviewShape(const ShapePtr& shape)
{
    if (shape == m_previewShape)
        return;
    QList<QRectF> areas;
    const auto touch = [&](const ShapePtr& version) {
        if (!version)
            return;
        areas << ShapeArea(version);
        if (m_selectedShapeId && version->Id() == *m_selectedShapeId)
            areas << HandlesArea(version);
    };
    // What was drawn for both ids before and what is drawn after.
    if (m_previewShape)
        touch(m_previewShape);
    if (shape)
        touch(DrawnVersion(shape->Id()));
    const ShapePtr previous = m_previewShape;
    m_previewShape = shape;
    if (previous)
        touch(DrawnVersion(previous->Id()));
    if (shape) {
        touch(shape);
        m_liveId = shape->Id();
    }
    for (const QRectF& area : areas)
        UpdateArea(area);
}

void AnnotationLayer::SetSelectedShapeId(const std::optional<QUuid>& id)
{
    if (id == m_selectedShapeId)
        return;
    const ShapePtr before = GetSelectedShapeForOverlay();
    m_selectedShapeId = id;
    const ShapePtr after = GetSelectedShapeForOverlay();
    for (const ShapePtr& shape : {before, after}) {
        if (!shape)
            continue;
        UpdateArea(HandlesArea(shape));
        // The selected shape is shown whole: its erasure comes and goes.
        if (IsErased(*shape)) {
            if (shape->Kind() == AnnotationShapeKind::Spotlight)
                InvalidateCache();
            else
                InvalidateCacheArea(ShapeArea(shape));
        }
    }
    emit SelectionGeometryChanged();
}

void AnnotationLayer::SetEraserRectanglePreview(const std::optional<FloatRect>& rect)
{
    if (rect == m_eraserRectangle)
        return;
    if (m_eraserRectangle)
        UpdateArea(ToDip(*m_eraserRectangle).adjusted(-2, -2, 2, 2));
    m_eraserRectangle = rect;
    if (m_eraserRectangle)
        UpdateArea(ToDip(*m_eraserRectangle).adjusted(-2, -2, 2, 2));
}

void AnnotationLayer::SetAutoMosaicHighlights(const QList<FloatRect>& highlights)
{
    if (highlights == m_highlights)
        return;
    for (const FloatRect& h : m_highlights)
        UpdateArea(ToDip(h).adjusted(-2, -2, 2, 2));
    m_highlights = highlights;
    for (const FloatRect& h : m_highlights)
        UpdateArea(ToDip(h).adjusted(-2, -2, 2, 2));
}

void AnnotationLayer::SetHoveredAutoMosaicHighlight(const std::optional<FloatRect>& rect)
{
    if (rect == m_hoveredHighlight)
        return;
    if (m_hoveredHighlight)
        UpdateArea(ToDip(*m_hoveredHighlight).adjusted(-2, -2, 2, 2));
    m_hoveredHighlight = rect;
    if (m_hoveredHighlight)
        UpdateArea(ToDip(*m_hoveredHighlight).adjusted(-2, -2, 2, 2));
}

void AnnotationLayer::SetWatermarkPreview(const std::optional<WatermarkConfig>& watermark)
{
    if (SameWatermark(watermark, m_watermark))
        return;
    m_watermark = watermark;
    InvalidateCacheArea(m_watermarkBounds);
}

void AnnotationLayer::SetWatermarkPreviewBounds(const QRectF& bounds)
{
    if (bounds == m_watermarkBounds)
        return;
    const QRectF before = m_watermarkBounds;
    m_watermarkBounds = bounds;
    if (m_watermark && !m_watermark->Text.isEmpty())
        InvalidateCacheAreas({before, bounds});
}

bool AnnotationLayer::IsInkPixelPerfect() const
{
    const QWidget* host = window();
    const double scaling = host ? host->devicePixelRatioF() : 1.0;
    return std::abs(scaling * m_mapping.Scale - 1.0) < 0.01;
}

void AnnotationLayer::ClearEffectCaches()
{
    ReleaseLiveStroke();
    m_mosaicDownscales.Clear();
    m_blurDownscales.Clear();
    m_strokeViews.Clear();
}

void AnnotationLayer::ClearAutoMosaicHighlights()
{
    SetAutoMosaicHighlights({});
    SetHoveredAutoMosaicHighlight(std::nullopt);
}

void AnnotationLayer::ReleaseLiveStroke()
{
    m_strokeViews.ReleaseLive();
}

AnnotationShapePtr AnnotationLayer::GetSelectedShapeForOverlay() const
{
    if (!m_selectedShapeId || !m_document)
        return nullptr;
    if (m_previewShape && m_previewShape->Id() == *m_selectedShapeId)
        return m_previewShape;
    for (const AnnotationShapePtr& shape : m_document->Shapes()) {
        if (shape->Id() == *m_selectedShapeId)
            return shape;
    }
    return nullptr;
}

void AnnotationLayer::SetPointerFootprint(const std::optional<QPointF>& point, double diameter)
{
    if (point == m_footprintPoint && diameter == m_footprintDiameter)
        return;
    m_footprintPoint = point;
    m_footprintDiameter = diameter;
    const bool visible = point && diameter > 0;
    if (visible) {
        const double reach = diameter / 2 + 2;
        m_footprint->setGeometry(
            QRectF(point->x() - reach, point->y() - reach, diameter + 4, diameter + 4).toAlignedRect());
        m_footprint->update();
    }
    m_footprint->setVisible(visible);
}

void AnnotationLayer::DrawPointerFootprint(QPainter& context) const
{
    if (!m_footprintPoint || !(m_footprintDiameter > 0))
        return;
    const double r = m_footprintDiameter / 2;
    context.save();
    context.setRenderHint(QPainter::Antialiasing);
    context.setBrush(Qt::NoBrush);
    context.setPen(ShapePen(QColor::fromRgba(White), 3.0));
    context.drawEllipse(*m_footprintPoint, r, r);
    if (const auto accent = Themes::ThemeResolver::Instance().ResolveBrush(this, QStringLiteral("OztAccentBrush"))) {
        QPen ring(*accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        context.setPen(ring);
        context.drawEllipse(*m_footprintPoint, r, r);
    }
    context.restore();
}

AnnotationLayer::EraserProbe AnnotationLayer::Probe()
{
    return s_probe;
}

void AnnotationLayer::ResetEraserProbe()
{
    s_probe = {};
}

// -------------------------------------------------------------- render order

AnnotationLayer::RenderPlan AnnotationLayer::BuildPlan(const std::optional<QUuid>& liveId) const
{
    RenderPlan plan;
    plan.Revealed = GetSelectedShapeForOverlay();
    QList<RenderItem> effects;
    QList<RenderItem> remaining;
    const auto add = [&](const AnnotationShapePtr& shape, bool clipped) {
        switch (shape->Kind()) {
        case AnnotationShapeKind::Blur:
            effects.append({RenderItem::Kind::Effect, shape, clipped});
            break;
        case AnnotationShapeKind::Spotlight:
            plan.Spotlights.append(As<SpotlightShape>(shape));
            break;
        case AnnotationShapeKind::Erasure:
            break;
        default:
            remaining.append({RenderItem::Kind::Shape, shape, clipped});
            break;
        }
    };
    bool previewFound = false;
    if (m_document) {
        for (const AnnotationShapePtr& stored : m_document->Shapes()) {
            if (m_previewShape && m_previewShape->Id() == stored->Id()) {
                add(m_previewShape, true);
                previewFound = true;
            } else {
                add(stored, true);
            }
        }
    }
    // A shape being created lies on top of its layer and is erased by nothing.
    if (m_previewShape && !previewFound)
        add(m_previewShape, false);

    plan.Items.append({RenderItem::Kind::Watermark, nullptr, false});
    plan.Items.append(effects);
    if (!plan.Spotlights.isEmpty())
        plan.Items.append({RenderItem::Kind::Spotlights, nullptr, true});
    plan.Items.append(remaining);

    if (liveId) {
        for (qsizetype i = 0; i < plan.Items.size() && plan.Live < 0; ++i) {
            const RenderItem& item = plan.Items[i];
            if (item.Shape && item.Shape->Id() == *liveId)
                plan.Live = i;
            if (item.ItemKind == RenderItem::Kind::Spotlights &&
                std::any_of(plan.Spotlights.begin(), plan.Spotlights.end(),
                            [&](const SpotlightPtr& s) { return s->Id() == *liveId; }))
                plan.Live = i;
        }
    }
    return plan;
}

void AnnotationLayer::Render(QPainter* context)
{
    if (!context)
        throw std::invalid_argument("context");
    QElapsedTimer timer;
    timer.start();
    const RenderPlan plan = BuildPlan(std::nullopt);
    context->save();
    context->setRenderHint(QPainter::Antialiasing);
    DrawItems(*context, plan, 0, plan.Items.size());
    DrawOverlays(*context);
    context->restore();
    const qint64 ticks = timer.nsecsElapsed();
    m_lastRenderMs = static_cast<double>(ticks) / 1e6;
    AddProbeRender(ticks);
}

void AnnotationLayer::DrawItems(QPainter& context, const RenderPlan& plan, qsizetype from, qsizetype to)
{
    m_revealed = plan.Revealed;
    for (qsizetype i = from; i < to; ++i)
        DrawItem(context, plan, plan.Items[i]);
}

void AnnotationLayer::DrawItem(QPainter& context, const RenderPlan& plan, const RenderItem& item)
{
    switch (item.ItemKind) {
    case RenderItem::Kind::Watermark:
        DrawWatermarkPreview(context);
        break;
    case RenderItem::Kind::Effect: {
        ClipScope clip = item.Clipped ? PushErasureClip(context, *item.Shape) : ClipScope();
        DrawBlurPreview(context, *As<BlurShape>(item.Shape));
        break;
    }
    case RenderItem::Kind::Spotlights: {
        {
            ClipScope clip = PushErasureClip(context, plan.Spotlights);
            DrawSpotlightMask(context, plan.Spotlights);
        }
        DrawSpotlightBorders(context, plan.Spotlights);
        break;
    }
    case RenderItem::Kind::Shape: {
        ClipScope clip = item.Clipped ? PushErasureClip(context, *item.Shape) : ClipScope();
        DrawShape(context, item.Shape);
        break;
    }
    }
}

void AnnotationLayer::DrawOverlays(QPainter& context)
{
    DrawAutoMosaicHighlights(context);
    if (m_document) {
        if (const AnnotationShapePtr selected = GetSelectedShapeForOverlay())
            SelectionHandlePainter::Draw(context, *selected, m_mapping);
    }
    DrawEraserRectanglePreview(context);
}

void AnnotationLayer::DrawShape(QPainter& context, const ShapePtr& shape)
{
    switch (shape->Kind()) {
    case AnnotationShapeKind::Stroke:
        DrawStroke(context, As<StrokeShape>(shape));
        break;
    case AnnotationShapeKind::Arrow:
        DrawArrow(context, *shape);
        break;
    case AnnotationShapeKind::Rectangle:
        DrawAnnotationRectangle(context, *shape);
        break;
    case AnnotationShapeKind::Counter:
        CounterPainter::Paint(context, static_cast<const CounterShape&>(*shape), m_mapping.Scale,
                              [this](FloatPoint p) { return m_mapping.ToDip(p); });
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------- shapes

void AnnotationLayer::DrawStroke(QPainter& context, const std::shared_ptr<const StrokeShape>& stroke)
{
    if (stroke->Points().isEmpty())
        return;
    const float opacity = BrushRasterizer::GetInkOpacity(*stroke);
    if (!(opacity > 0))
        return;
    const std::pair<float, QRgb> bakeKey = BrushRasterizer::BakeKey(stroke->Color(), opacity);
    StrokeViewPtr view;
    float dx = 0;
    float dy = 0;
    if (m_previewShape && m_previewShape->Id() == stroke->Id()) {
        if (const auto live = m_strokeViews.TryTakeLive(*stroke, bakeKey)) {
            view = live->View;
            dx = live->Dx;
            dy = live->Dy;
        } else {
            view = StrokeViewCache::Build(*stroke);
            m_strokeViews.SetLive(stroke, view, bakeKey);
        }
    } else {
        view = m_strokeViews.GetOrBuild(*stroke, {BrushRasterizer::ComputeKey(*stroke), bakeKey});
    }
    if (!view)
        return;
    const auto x = static_cast<float>(view->X + Core::RoundHalfEven(dx));
    const auto y = static_cast<float>(view->Y + Core::RoundHalfEven(dy));
    const QRectF target(ToDip(FloatPoint(x, y)), QSizeF(view->Width * m_mapping.Scale, view->Height * m_mapping.Scale));
    context.save();
    context.setRenderHint(QPainter::SmoothPixmapTransform, !IsInkPixelPerfect());
    context.drawImage(target, view->Bitmap);
    context.restore();
}

void AnnotationLayer::DrawAnnotationRectangle(QPainter& context, const AnnotationShape& shape) const
{
    const auto& rectangle = static_cast<const RectangleShape&>(shape);
    const QRectF r = ToDip(rectangle.Rect());
    if (!(r.width() > 0) || !(r.height() > 0))
        return;
    const QColor color = QColor::fromRgba(rectangle.Color());
    context.save();
    context.setPen(CreateLinePen(color, std::max(1.0, m_mapping.Length(rectangle.Thickness())), rectangle.LineStyle()));
    const float f = rectangle.FillOpacity();
    if (f > 0) {
        QColor fill = color;
        fill.setAlpha(static_cast<int>(std::clamp(f * 255.0f, 0.0f, 255.0f)));
        context.setBrush(fill);
    } else {
        context.setBrush(Qt::NoBrush);
    }
    if (rectangle.ShapeKind() == ShapeAnnotationKind::Ellipse) {
        context.drawEllipse(r.center(), r.width() / 2, r.height() / 2);
    } else {
        const double radius = rectangle.CornerRadius() > 0 ? std::clamp(m_mapping.Length(rectangle.CornerRadius()), 0.0,
                                                                        std::min(r.width(), r.height()) / 2)
                                                           : 0.0;
        if (radius > 0)
            context.drawRoundedRect(r, radius, radius);
        else
            context.drawRect(r);
    }
    context.restore();
}

void AnnotationLayer::DrawArrow(QPainter& context, const AnnotationShape& shape) const
{
    const auto& arrow = static_cast<const ArrowShape&>(shape);
    DrawArrowGeometry(context, QColor::fromRgba(arrow.Color()), ToDip(arrow.Start()), ToDip(arrow.End()),
                      ToDip(arrow.Control()), arrow.Thickness(), arrow.Style(),
                      std::sqrt(std::max(static_cast<double>(arrow.Scale()), 0.01)) * m_mapping.Scale,
                      2.0 * m_mapping.Scale, true, true);
}

void AnnotationLayer::DrawArrowGeometry(QPainter& context, const QColor& color, QPointF start, QPointF end,
                                        QPointF control, double thickness, ArrowAnnotationStyle style, double headScale,
                                        double bendThreshold, bool useLegacyHeads, bool allowDoubleHead)
{
    if (QLineF(start, end).length() < 1)
        return;
    const auto t = static_cast<float>(std::clamp(std::max(1.0, thickness), 1.0, MaxArrowThickness));
    const bool bent = QLineF(control, (start + end) / 2).length() >= bendThreshold;
    const FloatPoint s = ToFloat(start);
    const FloatPoint e = ToFloat(end);
    const FloatPoint c = ToFloat(control);
    const auto h = static_cast<float>(headScale);
    if (useLegacyHeads && ArrowTemplateOutline::UsesTemplate(style)) {
        const ArrowTemplateOutline::Paths paths =
            bent ? ArrowTemplateOutline::Bent(s, e, c, t, style, h) : ArrowTemplateOutline::Straight(s, e, t, style, h);
        context.fillPath(paths.Shaft, color);
        context.fillPath(paths.Head, color);
        return;
    }
    const float w = t * h;
    const QList<ArrowPart> parts = bent ? ArrowHeadGeometry::BuildBent(s, c, e, w, h, style, allowDoubleHead)
                                        : ArrowHeadGeometry::BuildStraight(s, e, w, h, style, allowDoubleHead);
    for (const ArrowPart& part : parts)
        DrawArrowPart(context, color, part);
}

void AnnotationLayer::DrawArrowPart(QPainter& context, const QColor& color, const ArrowPart& part)
{
    AnnotationBake::DrawArrowPart(context, color.rgba(), part);
}

void AnnotationLayer::DrawAutoMosaicHighlights(QPainter& context) const
{
    if (m_highlights.isEmpty())
        return;
    context.save();
    context.setBrush(Qt::NoBrush);
    for (const FloatRect& h : m_highlights) {
        const bool hovered = m_hoveredHighlight && NearlySameRect(*m_hoveredHighlight, h);
        context.setPen(
            ShapePen(QColor::fromRgba(hovered ? HoveredHighlightColor : HighlightColor), hovered ? 2.0 : 1.5));
        context.drawRoundedRect(ToDip(h), 3, 3);
    }
    context.restore();
}

bool AnnotationLayer::ShowsWatermark() const
{
    return m_watermark && !m_watermark->Text.isEmpty() && m_watermarkBounds.width() > 0 &&
           m_watermarkBounds.height() > 0;
}

void AnnotationLayer::DrawWatermarkPreview(QPainter& context) const
{
    if (!ShowsWatermark())
        return;
    const WatermarkConfig& config = *m_watermark;
    const QColor color = QColor::fromRgba(WatermarkEffect::TextColorOf(config));
    const double k = m_mapping.Scale > 0 ? m_mapping.Scale : 1.0;
    const double s = std::max(1.0, config.FontSize * k);
    const QString& family = WatermarkEffect::FontFamily;
    const double w = TextOutline::Advance(config.Text, family, true, s);
    // The outline with its line box's top-left corner at the origin.
    const QPainterPath text = TextOutline::Build(config.Text, family, true, s,
                                                 QPointF(0, s * TextOutline::MetricsOf(family, true).AscentRatio));
    const auto W = static_cast<float>(m_watermarkBounds.width());
    const auto H = static_cast<float>(m_watermarkBounds.height());
    const auto textWidth = static_cast<float>(w);
    const auto textHeight = static_cast<float>(s);

    context.save();
    context.setClipRect(m_watermarkBounds, Qt::IntersectClip);
    context.setPen(Qt::NoPen);
    context.setBrush(color);
    if (config.Position == WatermarkPosition::Tile) {
        // Redrawing a small area skips the copies that cannot reach it.
        const QRectF visible = context.clipBoundingRect();
        const double reach = std::hypot(w, s) / 2 + 0.6 * s;
        for (const QPointF& centre : WatermarkEffect::TileCenters(W, H, textWidth, textHeight, config.Spacing)) {
            const QPointF at = centre + m_watermarkBounds.topLeft();
            if (!visible.intersects(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach)))
                continue;
            context.save();
            context.translate(at);
            context.rotate(-45.0);
            context.translate(-w / 2, -s / 2);
            context.drawPath(text);
            context.restore();
        }
    } else {
        const QPointF origin = WatermarkEffect::AnchorOriginOf(config.Position, W, H, textWidth, textHeight);
        context.translate(m_watermarkBounds.topLeft() + origin);
        context.drawPath(text);
    }
    context.restore();
}

void AnnotationLayer::DrawEraserRectanglePreview(QPainter& context) const
{
    if (!m_eraserRectangle || !(m_eraserRectangle->Width > 0) || !(m_eraserRectangle->Height > 0))
        return;
    const Themes::ThemeResolver& theme = Themes::ThemeResolver::Instance();
    const auto accent = theme.ResolveBrush(this, QStringLiteral("OztAccentBrush"));
    if (!accent)
        return;
    const auto soft = theme.ResolveBrush(this, QStringLiteral("OztAccentSoftBrush"));
    context.save();
    context.setPen(QPen(*accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    context.setBrush(soft ? *soft : QBrush(Qt::NoBrush));
    context.drawRect(ToDip(*m_eraserRectangle));
    context.restore();
}

// ---------------------------------------------------------- effect previews

void AnnotationLayer::DrawBlurPreview(QPainter& context, const BlurShape& shape)
{
    const QRectF r = ToDip(shape.Rect());
    if (!(r.width() > 0) || !(r.height() > 0) || shape.UiLevel() <= 0)
        return;
    if (shape.Mode() == BlurMode::Mosaic)
        DrawMosaicPreview(context, shape);
    else
        DrawBlurApproxPreview(context, shape);
}

void AnnotationLayer::DrawMosaicPreview(QPainter& context, const BlurShape& shape)
{
    const QRectF clip = ToDip(shape.Rect());
    if (m_sourceBitmap.isNull() || m_sourceBitmap.width() < 1 || m_sourceBitmap.height() < 1) {
        DrawEffectFallback(context, clip);
        return;
    }
    const int k = std::max(2, shape.MosaicBlockSize());
    const QImage blocks = m_mosaicDownscales.GetOrBuild(k, [&] { return MosaicGrid::Downscale(m_sourceBitmap, k); });
    if (blocks.isNull()) {
        DrawEffectFallback(context, clip);
        return;
    }
    const double sx = m_sourceScreenRect.x();
    const double sy = m_sourceScreenRect.y();
    const double left = shape.Rect().X - sx;
    const double right = shape.Rect().X + shape.Rect().Width - sx;
    const double top = shape.Rect().Y - sy;
    const double bottom = shape.Rect().Y + shape.Rect().Height - sy;
    if (right <= left || bottom <= top)
        return;
    qint64 c0 = static_cast<qint64>(std::floor(left / k));
    qint64 r0 = static_cast<qint64>(std::floor(top / k));
    qint64 columns = std::max<qint64>(1, static_cast<qint64>(std::ceil(right / k)) - c0);
    qint64 rows = std::max<qint64>(1, static_cast<qint64>(std::ceil(bottom / k)) - r0);
    if (c0 < 0) {
        columns += c0;
        c0 = 0;
    }
    if (r0 < 0) {
        rows += r0;
        r0 = 0;
    }
    columns = std::min<qint64>(columns, blocks.width() - c0);
    rows = std::min<qint64>(rows, blocks.height() - r0);
    if (columns <= 0 || rows <= 0)
        return;
    const QRectF target(
        ToDip(FloatPoint(static_cast<float>(c0 * k + sx), static_cast<float>(r0 * k + sy))),
        ToDip(FloatPoint(static_cast<float>((c0 + columns) * k + sx), static_cast<float>((r0 + rows) * k + sy))));
    context.save();
    context.setClipRect(clip, Qt::IntersectClip);
    context.setRenderHint(QPainter::SmoothPixmapTransform, false);
    context.drawImage(target.normalized(), blocks,
                      QRectF(static_cast<double>(c0), static_cast<double>(r0), static_cast<double>(columns),
                             static_cast<double>(rows)));
    context.restore();
}

void AnnotationLayer::DrawBlurApproxPreview(QPainter& context, const BlurShape& shape)
{
    const QRectF clip = ToDip(shape.Rect());
    QImage blurred;
    if (!m_sourceBitmap.isNull() && m_sourceBitmap.width() > 0 && m_sourceBitmap.height() > 0) {
        blurred = m_blurDownscales.GetOrBuild(shape.UiLevel(), [&] {
            const double radius = shape.BlurRadius();
            if (!(radius > 0))
                return QImage();
            return Core::Capture::BitmapConversion::ToAvaloniaBitmap(
                GaussianBlurHelper::CreateBlurredLayer(m_sourceBitmap, radius, 2));
        });
    }
    if (blurred.isNull()) {
        DrawEffectFallback(context, clip);
        return;
    }
    const double ox = m_sourceScreenRect.x();
    const double oy = m_sourceScreenRect.y();
    const double left = shape.Rect().X - ox;
    const double right = shape.Rect().X + shape.Rect().Width - ox;
    const double top = shape.Rect().Y - oy;
    const double bottom = shape.Rect().Y + shape.Rect().Height - oy;
    if (left >= right || top >= bottom)
        return;
    const double sx = static_cast<double>(blurred.width()) / m_sourceBitmap.width();
    const double sy = static_cast<double>(blurred.height()) / m_sourceBitmap.height();
    const double x0 = std::clamp(left * sx, 0.0, static_cast<double>(blurred.width()));
    const double y0 = std::clamp(top * sy, 0.0, static_cast<double>(blurred.height()));
    const double x1 = std::clamp(right * sx, 0.0, static_cast<double>(blurred.width()));
    const double y1 = std::clamp(bottom * sy, 0.0, static_cast<double>(blurred.height()));
    if (x0 >= x1 || y0 >= y1)
        return;
    const QRectF target(ToDip(FloatPoint(static_cast<float>(x0 / sx + ox), static_cast<float>(y0 / sy + oy))),
                        ToDip(FloatPoint(static_cast<float>(x1 / sx + ox), static_cast<float>(y1 / sy + oy))));
    context.save();
    context.setClipRect(clip, Qt::IntersectClip);
    context.setRenderHint(QPainter::SmoothPixmapTransform, true);
    context.drawImage(target.normalized(), blurred, QRectF(x0, y0, x1 - x0, y1 - y0));
    context.restore();
}

void AnnotationLayer::DrawEffectFallback(QPainter& context, const QRectF& rect)
{
    context.save();
    context.setPen(ShapePen(QColor::fromRgba(PlaceholderOutline), 2.0));
    context.setBrush(QColor::fromRgba(PlaceholderFill));
    context.drawRect(rect);
    context.restore();
}

FloatRect AnnotationLayer::SpotlightDimmingBounds() const
{
    if (m_spotlightBounds)
        return *m_spotlightBounds;
    return FloatRect(static_cast<float>(m_sourceScreenRect.x()), static_cast<float>(m_sourceScreenRect.y()),
                     static_cast<float>(m_sourceScreenRect.width()), static_cast<float>(m_sourceScreenRect.height()));
}

void AnnotationLayer::DrawSpotlightMask(QPainter& context, const SpotlightList& spotlights) const
{
    if (spotlights.isEmpty())
        return;
    const FloatRect bounds = SpotlightDimmingBounds();
    if (!(bounds.Width > 0) || !(bounds.Height > 0))
        return;
    const int alpha =
        static_cast<int>(Core::RoundHalfEven(std::clamp(spotlights.front()->Darkness(), 0.0f, 1.0f) * 255.0));
    if (alpha == 0)
        return;
    const std::optional<QPainterPath> holes = SpotlightPreviewGeometry::Union(spotlights, m_mapping);
    if (!holes)
        return;
    QPainterPath area;
    area.addRect(ToDip(bounds));
    context.fillPath(area.subtracted(*holes), QColor(0, 0, 0, alpha));
}

void AnnotationLayer::DrawSpotlightBorders(QPainter& context, const SpotlightList& spotlights)
{
    for (const SpotlightPtr& spotlight : spotlights) {
        ClipScope clip = PushErasureClip(context, *spotlight);
        if (!(spotlight->StrokeThickness() > 0))
            continue;
        const QColor color = QColor::fromRgba(spotlight->StrokeColor());
        const SpotlightList partners = SpotlightOutlineMerge::ClipSources(spotlights, *spotlight);
        const std::optional<QPainterPath> partnersUnion =
            partners.isEmpty() ? std::nullopt : SpotlightPreviewGeometry::Union(partners, m_mapping);
        if (partnersUnion) {
            if (const auto ring = SpotlightPreviewGeometry::MergedRing(*spotlight, *partnersUnion, m_mapping))
                context.fillPath(*ring, color);
        } else if (const auto outline = SpotlightPreviewGeometry::Outline(*spotlight, m_mapping)) {
            context.strokePath(*outline,
                               ShapePen(color, std::max(1.0, m_mapping.Length(spotlight->StrokeThickness()))));
        }
    }
}

// ---------------------------------------------------------- erasure clips

void AnnotationLayer::ResetErasureState()
{
    m_clipsByShape.clear();
    m_erasureClips.Reset();
    m_erasers.clear();
    m_seenVersion = -1;
}

void AnnotationLayer::EnsureErasureClipCacheCurrent()
{
    if (!m_document)
        return;
    if (m_document->Version() == m_seenVersion && m_mapping == m_seenMapping && size() == m_seenSize)
        return;
    m_clipsByShape.clear();
    m_seenVersion = m_document->Version();
    m_seenMapping = m_mapping;
    m_seenSize = size();
    m_erasers.clear();
    for (const AnnotationShapePtr& shape : m_document->Shapes()) {
        if (shape->Kind() == AnnotationShapeKind::Erasure)
            m_erasers.append(As<ErasureShape>(shape));
    }
    m_erasureClips.SetViewport(QRectF(0, 0, width(), height()), m_mapping.Transform());
    m_erasureClips.Retain(m_erasers);
}

bool AnnotationLayer::IsErasureRevealed(const AnnotationShape& shape) const
{
    if (!m_revealed)
        return false;
    return m_revealed->Id() == shape.Id() ||
           (m_revealed->Kind() == AnnotationShapeKind::Spotlight && shape.Kind() == AnnotationShapeKind::Spotlight);
}

bool AnnotationLayer::IsErased(const AnnotationShape& shape) const
{
    if (!m_document)
        return false;
    const bool spotlight = shape.Kind() == AnnotationShapeKind::Spotlight;
    QSet<QUuid> spotlightIds;
    if (spotlight) {
        for (const AnnotationShapePtr& s : m_document->Shapes()) {
            if (s->Kind() == AnnotationShapeKind::Spotlight)
                spotlightIds.insert(s->Id());
        }
    }
    for (const AnnotationShapePtr& s : m_document->Shapes()) {
        if (s->Kind() != AnnotationShapeKind::Erasure)
            continue;
        for (const QUuid& target : static_cast<const ErasureShape&>(*s).TargetShapeIds()) {
            if (target == shape.Id() || spotlightIds.contains(target))
                return true;
        }
    }
    return false;
}

ClipScope AnnotationLayer::PushErasureClip(QPainter& context, const AnnotationShape& shape)
{
    if (!m_document || IsErasureRevealed(shape))
        return {};
    QElapsedTimer timer;
    timer.start();
    const FloatRect b = shape.Bounds();
    EnsureErasureClipCacheCurrent();
    const ErasureClipKey key{shape.Id(), b.Left(), b.Top(), b.Left() + b.Width, b.Top() + b.Height};
    auto it = m_clipsByShape.find(key);
    if (it == m_clipsByShape.end()) {
        const QUuid id = shape.Id();
        QList<ErasureClip> clips = m_erasureClips.GetClips(
            m_erasers, [&id](const ErasureShape& e) { return e.TargetShapeIds().contains(id); }, ToDip(b));
        if (m_clipsByShape.size() > MaxClipKeys)
            m_clipsByShape.clear();
        it = m_clipsByShape.insert(key, std::move(clips));
    }
    const qint64 lookup = timer.nsecsElapsed();
    ClipScope scope = ErasureClipCache::Push(context, *it);
    const qint64 total = timer.nsecsElapsed();
    s_probe.ClipTicksTotal += total;
    s_probe.ClipLookupTicks += lookup;
    s_probe.ClipPushTicks += total - lookup;
    ++s_probe.ClipCount;
    return scope;
}

ClipScope AnnotationLayer::PushErasureClip(QPainter& context, const SpotlightList& spotlights)
{
    if (spotlights.isEmpty() || !m_document)
        return {};
    for (const SpotlightPtr& s : spotlights) {
        if (IsErasureRevealed(*s))
            return {};
    }
    EnsureErasureClipCacheCurrent();
    QSet<QUuid> ids;
    for (const SpotlightPtr& s : spotlights)
        ids.insert(s->Id());
    const QList<ErasureClip> clips = m_erasureClips.GetClips(
        m_erasers,
        [&ids](const ErasureShape& e) {
            return std::any_of(e.TargetShapeIds().begin(), e.TargetShapeIds().end(),
                               [&ids](const QUuid& target) { return ids.contains(target); });
        },
        ToDip(SpotlightDimmingBounds()));
    return ErasureClipCache::Push(context, clips);
}

// ---------------------------------------------------------- retained images

QRectF AnnotationLayer::ShapeArea(const ShapePtr& shape) const
{
    return shape ? AnnotationRepaintBounds::ShapeArea(*shape, m_mapping) : QRectF();
}

QRectF AnnotationLayer::HandlesArea(const ShapePtr& shape) const
{
    return shape ? AnnotationRepaintBounds::HandlesArea(*shape, m_mapping) : QRectF();
}

AnnotationShapePtr AnnotationLayer::DrawnVersion(const QUuid& id) const
{
    if (m_previewShape && m_previewShape->Id() == id)
        return m_previewShape;
    if (m_document) {
        for (const AnnotationShapePtr& shape : m_document->Shapes()) {
            if (shape->Id() == id)
                return shape;
        }
    }
    return nullptr;
}

void AnnotationLayer::InvalidateCache()
{
    m_imagesStale = true;
    update();
}

void AnnotationLayer::InvalidateCacheArea(const QRectF& area)
{
    const QRect r = area.toAlignedRect() & rect();
    if (r.isEmpty())
        return;
    m_staleRegion += r;
    update(r);
}

void AnnotationLayer::InvalidateCacheAreas(const QList<QRectF>& areas)
{
    for (const QRectF& area : areas)
        InvalidateCacheArea(area);
}

void AnnotationLayer::UpdateArea(const QRectF& area)
{
    const QRect r = area.toAlignedRect() & rect();
    if (!r.isEmpty())
        update(r);
}

void AnnotationLayer::RememberDocumentShapes()
{
    m_documentShapes = m_document ? m_document->Shapes() : QList<AnnotationShapePtr>();
}

void AnnotationLayer::OnDocumentChanged()
{
    const QList<AnnotationShapePtr> before = m_documentShapes;
    RememberDocumentShapes();
    const QList<AnnotationShapePtr>& after = m_documentShapes;

    QHash<QUuid, AnnotationShapePtr> previous;
    for (const AnnotationShapePtr& shape : before)
        previous.insert(shape->Id(), shape);
    QHash<QUuid, AnnotationShapePtr> current;
    for (const AnnotationShapePtr& shape : after)
        current.insert(shape->Id(), shape);

    bool everything = false;
    // Shapes kept in both must keep their order.
    QList<QUuid> keptBefore;
    for (const AnnotationShapePtr& shape : before) {
        if (current.contains(shape->Id()))
            keptBefore.append(shape->Id());
    }
    qsizetype next = 0;
    for (const AnnotationShapePtr& shape : after) {
        if (previous.contains(shape->Id()) && keptBefore.value(next++) != shape->Id())
            everything = true;
    }

    // The dimming depends on every spotlight and on the first one's darkness,
    // merged borders on how many share a style.
    SpotlightList spotsBefore;
    SpotlightList spotsAfter;
    for (const AnnotationShapePtr& shape : before) {
        if (shape->Kind() == AnnotationShapeKind::Spotlight)
            spotsBefore.append(As<SpotlightShape>(shape));
    }
    for (const AnnotationShapePtr& shape : after) {
        if (shape->Kind() == AnnotationShapeKind::Spotlight)
            spotsAfter.append(As<SpotlightShape>(shape));
    }
    if (spotsBefore.size() != spotsAfter.size()) {
        everything = true;
    } else {
        for (qsizetype i = 0; i < spotsAfter.size() && !everything; ++i) {
            const SpotlightShape& a = *spotsBefore[i];
            const SpotlightShape& b = *spotsAfter[i];
            if (&a == &b)
                continue;
            if ((i == 0 && a.Darkness() != b.Darkness()) || a.StrokeColor() != b.StrokeColor() ||
                a.StrokeThickness() != b.StrokeThickness())
                everything = true;
        }
    }

    if (everything) {
        InvalidateCache();
    } else {
        const auto touch = [&](const AnnotationShapePtr& shape) {
            InvalidateCacheArea(ShapeArea(shape));
            if (m_selectedShapeId && shape->Id() == *m_selectedShapeId)
                UpdateArea(HandlesArea(shape));
        };
        for (const AnnotationShapePtr& shape : after) {
            const AnnotationShapePtr old = previous.value(shape->Id());
            if (old == shape)
                continue;
            if (old && shape->Kind() == AnnotationShapeKind::Erasure && old->Kind() == AnnotationShapeKind::Erasure) {
                // An eraser stroke grows by marks: only the marks that differ cut differently.
                const auto& a = static_cast<const ErasureShape&>(*old);
                const auto& b = static_cast<const ErasureShape&>(*shape);
                if (a.TargetShapeIds() == b.TargetShapeIds()) {
                    InvalidateCacheAreas(ChangedMarkAreas(a.Marks(), b.Marks()));
                    continue;
                }
            }
            if (old)
                touch(old);
            touch(shape);
        }
        for (const AnnotationShapePtr& shape : before) {
            if (!current.contains(shape->Id()))
                touch(shape);
        }
    }
    emit SelectionGeometryChanged();
}

QList<QRectF> AnnotationLayer::ChangedMarkAreas(const QList<ErasureMark>& before, const QList<ErasureMark>& after) const
{
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    QList<QRectF> areas;
    for (const QList<ErasureMark>* marks : {&before, &after}) {
        for (qsizetype i = same; i < marks->size(); ++i)
            areas << ToDip((*marks)[i].Bounds)
                         .adjusted(-AnnotationRepaintBounds::Margin, -AnnotationRepaintBounds::Margin,
                                   AnnotationRepaintBounds::Margin, AnnotationRepaintBounds::Margin);
    }
    return areas;
}

void AnnotationLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    InvalidateCache();
}

void AnnotationLayer::RenderIntoImage(QImage& image, const QRegion& region, const RenderPlan& plan, qsizetype from,
                                      qsizetype to)
{
    QPainter painter(&image);
    if (!region.isEmpty()) {
        painter.setClipRegion(region);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            painter.fillRect(r, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    DrawItems(painter, plan, from, to);
}

bool AnnotationLayer::EnsureRetainedImages(const RenderPlan& plan)
{
    const double dpr = devicePixelRatioF();
    const QSize deviceSize(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    const std::optional<QUuid> live = plan.Live >= 0 ? m_liveId : std::nullopt;
    const bool pixelPerfect = IsInkPixelPerfect();
    if (m_below.size() != deviceSize || m_below.devicePixelRatio() != dpr || live != m_imagesLiveId ||
        pixelPerfect != m_imagesPixelPerfect)
        m_imagesStale = true;

    const qsizetype end = plan.Items.size();
    const qsizetype split = plan.Live >= 0 ? plan.Live : end;
    if (m_imagesStale) {
        const auto allocate = [&](QImage& image) {
            if (image.size() != deviceSize)
                image = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
        };
        allocate(m_below);
        if (plan.Live >= 0)
            allocate(m_above);
        else
            m_above = QImage();
        if (m_below.isNull() || (plan.Live >= 0 && m_above.isNull())) {
            m_below = QImage();
            m_above = QImage();
            return false;
        }
        RenderIntoImage(m_below, {}, plan, 0, split);
        if (plan.Live >= 0)
            RenderIntoImage(m_above, {}, plan, split + 1, end);
        m_imagesLiveId = live;
        m_imagesPixelPerfect = pixelPerfect;
        m_imagesStale = false;
        m_staleRegion = QRegion();
        return true;
    }
    if (!m_staleRegion.isEmpty()) {
        RenderIntoImage(m_below, m_staleRegion, plan, 0, split);
        if (plan.Live >= 0)
            RenderIntoImage(m_above, m_staleRegion, plan, split + 1, end);
        m_staleRegion = QRegion();
    }
    return true;
}

void AnnotationLayer::paintEvent(QPaintEvent* event)
{
    try {
        PaintRetained(*event);
    } catch (const std::exception& error) {
        // Drawing memory ran out: try again from scratch on the next paint.
        m_imagesStale = true;
        m_below = QImage();
        m_above = QImage();
        Core::AppLogger::Error(QStringLiteral("AnnotationLayer.Render: 绘制失败。"), error);
    }
}

void AnnotationLayer::PaintRetained(const QPaintEvent& event)
{
    QElapsedTimer timer;
    timer.start();
    if (width() < 1 || height() < 1)
        return;
    RenderPlan plan = BuildPlan(m_liveId);
    if (m_liveId && plan.Live < 0) {
        // The live shape is gone: the images are drawn whole again.
        m_liveId.reset();
        plan.Live = -1;
    }
    // Only the watermark's place in the plan and nothing to draw there: no
    // window-sized images to fill and copy, only the overlays.
    if (plan.Items.size() == 1 && plan.Live < 0 && !ShowsWatermark()) {
        m_below = QImage();
        m_above = QImage();
        m_imagesStale = true;
        m_staleRegion = QRegion();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawOverlays(painter);
        const qint64 ticks = timer.nsecsElapsed();
        m_lastRenderMs = static_cast<double>(ticks) / 1e6;
        AddProbeRender(ticks);
        return;
    }
    if (!EnsureRetainedImages(plan)) {
        // No memory for the retained images: draw the shapes straight away.
        QPainter painter(this);
        Render(&painter);
        return;
    }

    QPainter painter(this);
    const double dpr = m_below.devicePixelRatio();
    const auto copy = [&](const QImage& image) {
        for (const QRect& r : event.region()) {
            painter.drawImage(QRectF(r), image, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
        }
    };
    copy(m_below);
    painter.setRenderHint(QPainter::Antialiasing);
    if (plan.Live >= 0) {
        m_revealed = plan.Revealed;
        DrawItem(painter, plan, plan.Items[plan.Live]);
        if (!m_above.isNull())
            copy(m_above);
    }
    DrawOverlays(painter);
    const qint64 ticks = timer.nsecsElapsed();
    m_lastRenderMs = static_cast<double>(ticks) / 1e6;
    AddProbeRender(ticks);
}

} // namespace Ostrane::Controls
