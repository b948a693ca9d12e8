#include "controls/SelectionLayer.h"

#include "base/logging/AppLogger.h"
#include "controls/SelectionVisuals.h"
#include "core/capture/selection/SuperellipseCorners.h"
#include "platform/monitors/MonitorHelper.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Ostrane::Controls {

using Core::AppLogger;
using Core::Capture::HoverGlide;
using Core::Capture::SuperellipseCorners;

namespace {

constexpr int NarrowFill = 64;
constexpr int FillRun = 64;

// Anti-aliasing reaches a pixel beyond any edge.
constexpr double AntiAliasReach = 2;
constexpr double AimReach = 12.5 + 3.6 / 2 + AntiAliasReach;

const QBrush& AccentBrush()
{
    static const QBrush brush(QColor::fromRgba(SelectionLayer::AccentArgb));
    return brush;
}

const QPen& HoverPen()
{
    static const QPen pen = SelectionVisuals::FlatPen(AccentBrush(), SelectionLayer::HoverPenWidth);
    return pen;
}

const QPen& GuidePen()
{
    static const QPen pen = [] {
        QPen p = SelectionVisuals::FlatPen(AccentBrush(), SelectionLayer::GuidePenWidth);
        p.setDashPattern({2.5, 1.25});
        return p;
    }();
    return pen;
}

const QPen& SegmentPen(char index)
{
    static const QPen black = SelectionVisuals::FlatPen(QBrush(QColor::fromRgba(0xFF000000)), 1);
    static const QPen white = SelectionVisuals::FlatPen(QBrush(QColor::fromRgba(0xFFFFFFFF)), 1);
    static const QPen accent = SelectionVisuals::FlatPen(AccentBrush(), 1);
    switch (index) {
    case 0:
        return black;
    case 2:
        return accent;
    default:
        return white;
    }
}

QPen RoundPen(const QBrush& brush, double width)
{
    QPen pen = SelectionVisuals::FlatPen(brush, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

const QPen& AimOutlinePen()
{
    static const QPen pen = RoundPen(QBrush(Qt::white), 3.6);
    return pen;
}

const QPen& AimPen()
{
    static const QPen pen = RoundPen(AccentBrush(), 1.6);
    return pen;
}

bool HasArea(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// Whole pixels covering rect.
QRect Outward(const QRectF& rect)
{
    const int left = static_cast<int>(std::floor(rect.left()));
    const int top = static_cast<int>(std::floor(rect.top()));
    const int right = static_cast<int>(std::ceil(rect.right()));
    const int bottom = static_cast<int>(std::ceil(rect.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Whole pixels inside rect.
QRect Inward(const QRectF& rect)
{
    const int left = static_cast<int>(std::ceil(rect.left()));
    const int top = static_cast<int>(std::ceil(rect.top()));
    const int right = static_cast<int>(std::floor(rect.right()));
    const int bottom = static_cast<int>(std::floor(rect.bottom()));
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

double SteadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

qint64 SteadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Usable(const std::optional<QPointF>& point)
{
    return point && !std::isnan(point->x()) && !std::isnan(point->y());
}

QString Ms(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

SelectionLayer::SelectionLayer(QWidget* parent, Clock clock)
    : QWidget(parent)
    , m_clock(std::move(clock))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

SelectionLayer::~SelectionLayer() = default;

double SelectionLayer::Now() const
{
    return m_clock ? m_clock() : SteadyMs();
}

// ---- properties ----

template<typename T> void SelectionLayer::Assign(T& field, const T& value)
{
    if (field == value)
        return;
    const VisualState before = Capture();
    field = value;
    Report(Difference(before, Capture()));
}

void SelectionLayer::SetRegion(const QRectF& region)
{
    if (region.x() == m_region.x() && region.y() == m_region.y() && region.width() == m_region.width() &&
        region.height() == m_region.height())
        return;
    const VisualState before = Capture();
    m_region = region;
    Report(Difference(before, Capture()));
}

void SelectionLayer::SetShowBorderAndHandles(bool show)
{
    Assign(m_showBorder, show);
}

void SelectionLayer::SetShowMask(bool show)
{
    Assign(m_showMask, show);
}

void SelectionLayer::SetGuidelineVerticals(const QVector<double>& xs)
{
    Assign(m_guideVerticals, xs);
}

void SelectionLayer::SetGuidelineHorizontals(const QVector<double>& ys)
{
    Assign(m_guideHorizontals, ys);
}

void SelectionLayer::SetCrosshair(const std::optional<QPointF>& centre)
{
    Assign(m_crosshair, centre);
}

void SelectionLayer::SetCrosshairSegmentsV(const std::optional<QByteArray>& segments)
{
    Assign(m_segmentsV, segments);
}

void SelectionLayer::SetCrosshairSegmentsH(const std::optional<QByteArray>& segments)
{
    Assign(m_segmentsH, segments);
}

void SelectionLayer::SetAimCursor(const std::optional<QPointF>& centre)
{
    Assign(m_aimCursor, centre);
}

void SelectionLayer::SetEffectRadiusPx(int radius)
{
    Assign(m_effectRadiusPx, radius);
}

void SelectionLayer::SetEffectShadow(bool shadow)
{
    Assign(m_effectShadow, shadow);
}

void SelectionLayer::SetEffectStrokePx(int stroke)
{
    Assign(m_effectStrokePx, stroke);
}

void SelectionLayer::SetEffectStrokeArgb(QRgb argb)
{
    Assign(m_effectStrokeArgb, argb);
}

void SelectionLayer::SetEffectsVisible(bool visible)
{
    Assign(m_effectsVisible, visible);
}

void SelectionLayer::SetScreenToDipScale(double scale)
{
    if (scale == m_screenToDip)
        return;
    m_screenToDip = scale;
    ReportFull();
}

void SelectionLayer::SetSelectionBorderStyle(const QString& style)
{
    if (style == m_borderStyle && style.isNull() == m_borderStyle.isNull())
        return;
    const VisualState before = Capture();
    m_borderStyle = style;
    Report(Difference(before, Capture()));
}

void SelectionLayer::SetSelectionBorderColorArgb(qint32 argb)
{
    Assign(m_borderArgb, argb);
}

void SelectionLayer::SetSelectionBorderThickness(int thickness)
{
    Assign(m_borderThickness, thickness);
}

void SelectionLayer::SetAutoHoverRegion(const QRectF& region)
{
    m_autoHoverRegion = region;
    const VisualState before = Capture();
    switch (m_glide.SetTarget(region)) {
    case HoverGlide::Change::Cleared:
    case HoverGlide::Change::Jumped:
        if (m_animationTimer)
            m_animationTimer->stop();
        Report(Difference(before, Capture()));
        break;
    case HoverGlide::Change::Glide:
        StartAnimationTimer();
        break;
    }
}

// ---- simple queries ----

double SelectionLayer::GetSelectionOuterOffset(int thickness)
{
    return thickness <= 0 ? 0.0 : thickness / 2.0 + 0.5;
}

double SelectionLayer::DipScale() const
{
    return m_screenToDip > 0 ? m_screenToDip : 1.0;
}

double SelectionLayer::EffectRadiusDip(double width, double height) const
{
    if (m_effectRadiusPx < 1)
        return 0;
    return std::min(m_effectRadiusPx * DipScale(), std::min(width, height) / 2.0);
}

QRectF SelectionLayer::NormalizeRegion(const QRectF& rect) const
{
    const double w = width(), h = height();
    const double x0 = std::clamp(rect.x(), 0.0, w), y0 = std::clamp(rect.y(), 0.0, h);
    const double x1 = std::clamp(rect.x() + rect.width(), 0.0, w);
    const double y1 = std::clamp(rect.y() + rect.height(), 0.0, h);
    return QRectF(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

// ---- hover glide ----

bool SelectionLayer::IsAnimating() const
{
    return m_animationTimer && m_animationTimer->isActive();
}

int SelectionLayer::AnimationIntervalMs() const
{
    return m_animationTimer ? m_animationTimer->interval() : 0;
}

void SelectionLayer::StartAnimationTimer()
{
    if (!m_animationTimer) {
        m_animationTimer = new QTimer(this);
        m_animationTimer->setTimerType(Qt::PreciseTimer);
        m_animationTimer->setInterval(HoverGlide::TickIntervalMs(Platform::MonitorHelper::GetMaxDisplayFrequency()));
        connect(m_animationTimer, &QTimer::timeout, this, &SelectionLayer::OnAnimationTick);
        m_animationTimer->start();
        return;
    }
    if (m_animationTimer->isActive())
        return;
    m_lastTick = Now();
    m_animationTimer->start();
}

void SelectionLayer::OnAnimationTick()
{
    const double now = Now();
    // The first tick has nothing to measure from: it counts as a long gap.
    const double dt = m_lastTick ? now - *m_lastTick : 1000.0;
    m_lastTick = now;
    const VisualState before = Capture();
    const bool running = m_glide.Step(dt);
    if (!running && m_animationTimer)
        m_animationTimer->stop();
    Report(Difference(before, Capture()));
}

// ---- invalidation ----

SelectionLayer::VisualState SelectionLayer::Capture() const
{
    VisualState state;
    const double w = width(), h = height();
    state.PathMode = m_pathOutline.has_value();
    const QRectF s = NormalizeRegion(m_region);
    const QRectF v = NormalizeRegion(m_glide.Current());
    state.HasRegion = HasArea(s);
    state.Displayed = state.HasRegion ? s : v;
    const QRectF& d = state.Displayed;
    state.Radius = EffectRadiusDip(d.width(), d.height());
    const bool fullScreen = d.width() >= w - 2 && d.height() >= h - 2 && d.x() <= 1 && d.y() <= 1;
    state.MaskDrawn = m_showMask && !fullScreen;
    state.WholeMask = state.MaskDrawn && !HasArea(d);

    const bool border = state.HasRegion && m_showBorder && m_borderThickness > 0;
    const bool hover = !state.HasRegion && HasArea(v);
    const bool effects = state.HasRegion && m_effectsVisible && (m_effectShadow || m_effectStrokePx > 0);
    double outer = 1, inner = 1;
    if (border) {
        outer = std::max(outer, GetSelectionOuterOffset(m_borderThickness));
        inner = std::max(inner, static_cast<double>(m_borderThickness));
    }
    if (hover) {
        outer = std::max(outer, 0.5 + HoverPenWidth / 2);
        inner = std::max(inner, HoverPenWidth);
    }
    if (effects) {
        const double scale = DipScale();
        outer = std::max(outer, std::max(0, m_effectStrokePx) * scale);
        if (m_effectShadow) {
            // The field reaches its pad beyond the edge, plus its rounding up
            // to whole field pixels.
            const int pad = std::max(0, m_effectStrokePx) + Core::Capture::SelectionShadowField::PadBeyondStroke;
            outer = std::max(outer, (pad + 2) * scale);
            const double rp = std::min(state.Radius / scale, std::min(d.width(), d.height()) / scale / 2);
            const auto layout = Core::Capture::SelectionShadowField::LayoutFor(d.width() / scale, d.height() / scale,
                                                                               rp, std::max(0, m_effectStrokePx));
            inner = std::max(inner, (2.0 * layout.BandWidth - pad + 2) * scale);
        }
    }
    state.OuterReach = outer + AntiAliasReach;
    state.InnerReach = inner + AntiAliasReach;
    state.OutlineKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                           .arg(border)
                           .arg(hover)
                           .arg(m_borderThickness)
                           .arg(m_borderArgb)
                           .arg(m_borderStyle.toLower())
                           .arg(effects)
                           .arg(m_effectShadow)
                           .arg(m_effectStrokePx)
                           .arg(m_effectStrokeArgb);
    if (!state.HasRegion && Usable(m_aimCursor))
        state.Aim = QPointF(std::clamp(m_aimCursor->x(), 0.0, w), std::clamp(m_aimCursor->y(), 0.0, h));
    if (!state.PathMode) {
        for (const double x : m_guideVerticals) {
            if (!std::isnan(x) && x >= 0 && x <= w)
                state.Verticals.append(x);
        }
        for (const double y : m_guideHorizontals) {
            if (!std::isnan(y) && y >= 0 && y <= h)
                state.Horizontals.append(y);
        }
        if (Usable(m_crosshair) && m_segmentsV && !m_segmentsV->isEmpty() && m_segmentsH && !m_segmentsH->isEmpty()) {
            state.Cross = QPointF(std::clamp(m_crosshair->x(), 0.0, w), std::clamp(m_crosshair->y(), 0.0, h));
            state.SegmentsV = *m_segmentsV;
            state.SegmentsH = *m_segmentsH;
        }
    }
    return state;
}

QRegion SelectionLayer::RectRing(const VisualState& state)
{
    const QRectF& d = state.Displayed;
    if (!HasArea(d))
        return {};
    const double o = state.OuterReach, i = state.InnerReach;
    QRegion ring(Outward(d.adjusted(-o, -o, o, o)));
    const QRect inside = Inward(d.adjusted(i, i, -i, -i));
    if (inside.isEmpty())
        return ring;
    ring -= QRegion(inside);
    // Rounded corners recede into the selection.
    const double corner = state.Radius + i;
    if (state.Radius > 0) {
        ring += Outward(QRectF(d.left(), d.top(), corner, corner));
        ring += Outward(QRectF(d.right() - corner, d.top(), corner, corner));
        ring += Outward(QRectF(d.left(), d.bottom() - corner, corner, corner));
        ring += Outward(QRectF(d.right() - corner, d.bottom() - corner, corner, corner));
    }
    return ring;
}

QRegion SelectionLayer::Difference(const VisualState& before, const VisualState& after) const
{
    const QRect all = rect();
    if (before.PathMode || after.PathMode || before.MaskDrawn != after.MaskDrawn)
        return all;

    QRegion region;
    const bool rectChanged = before.Displayed != after.Displayed || before.HasRegion != after.HasRegion ||
                             before.Radius != after.Radius || before.OutlineKey != after.OutlineKey ||
                             before.OuterReach != after.OuterReach || before.InnerReach != after.InnerReach;
    if (rectChanged) {
        region += RectRing(before);
        region += RectRing(after);
        if (after.MaskDrawn) {
            // The mask itself changes where one hole covers and the other not.
            const QRegion a = HasArea(before.Displayed) ? QRegion(Outward(before.Displayed)) : QRegion();
            const QRegion b = HasArea(after.Displayed) ? QRegion(Outward(after.Displayed)) : QRegion();
            region += a.xored(b);
        }
    }
    if (before.Aim != after.Aim) {
        for (const auto& aim : {before.Aim, after.Aim}) {
            if (aim)
                region += Outward(QRectF(aim->x() - AimReach, aim->y() - AimReach, 2 * AimReach, 2 * AimReach));
        }
    }
    const auto verticalStrip = [&](double x, double half) {
        return Outward(QRectF(x - half - AntiAliasReach, 0, 2 * (half + AntiAliasReach), height()));
    };
    const auto horizontalStrip = [&](double y, double half) {
        return Outward(QRectF(0, y - half - AntiAliasReach, width(), 2 * (half + AntiAliasReach)));
    };
    if (before.Verticals != after.Verticals) {
        for (const auto* list : {&before.Verticals, &after.Verticals}) {
            for (const double x : *list) {
                if (!before.Verticals.contains(x) || !after.Verticals.contains(x))
                    region += verticalStrip(x, GuidePenWidth / 2);
            }
        }
    }
    if (before.Horizontals != after.Horizontals) {
        for (const auto* list : {&before.Horizontals, &after.Horizontals}) {
            for (const double y : *list) {
                if (!before.Horizontals.contains(y) || !after.Horizontals.contains(y))
                    region += horizontalStrip(y, GuidePenWidth / 2);
            }
        }
    }
    if (before.Cross != after.Cross || before.SegmentsV != after.SegmentsV || before.SegmentsH != after.SegmentsH) {
        for (const auto& cross : {before.Cross, after.Cross}) {
            if (!cross)
                continue;
            region += verticalStrip(cross->x(), 0.5);
            region += horizontalStrip(cross->y(), 0.5);
        }
    }
    return region & all;
}

void SelectionLayer::Report(const QRegion& region)
{
    if (region.isEmpty())
        return;
    update(region);
    emit Invalidated(region);
}

void SelectionLayer::ReportFull()
{
    Report(QRegion(rect()));
}

void SelectionLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ReportFull();
}

// ---- rendering ----

std::optional<QRect> SelectionLayer::PlainMaskBoxOf(const VisualState& state, const QRect& bounds)
{
    if (state.PathMode || !state.MaskDrawn)
        return std::nullopt;
    if (state.WholeMask)
        return QRect();
    return Outward(state.Displayed) & bounds;
}

std::optional<QRect> SelectionLayer::PlainMaskBox() const
{
    return PlainMaskBoxOf(Capture(), rect());
}

void SelectionLayer::SetPlainMaskLaid(const QRect& box)
{
    m_plainMaskLaid = box;
    // Unused by the frame under way, it lapses with it.
    QMetaObject::invokeMethod(
        this, [this] { m_plainMaskLaid.reset(); }, Qt::QueuedConnection);
}

void SelectionLayer::paintEvent(QPaintEvent* event)
{
    // Good for one paint, and only for the mask it was laid for.
    const std::optional<QRect> laid = std::exchange(m_plainMaskLaid, std::nullopt);
    m_skipPlainMask = laid && (QRegion(rect()) - event->region()).isEmpty() && PlainMaskBox() == laid;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    Render(painter);
    m_skipPlainMask = false;
}

void SelectionLayer::Render(QPainter& painter)
{
    if (!painter.isActive())
        throw std::invalid_argument("context");
    if (!m_diagnostics.On) {
        RenderCore(painter);
        return;
    }
    const qint64 t0 = SteadyNs();
    RenderCore(painter);
    const qint64 t1 = SteadyNs();
    const double cost = (t1 - t0) / 1e6;
    Diagnostics& d = m_diagnostics;
    const bool first = d.Renders == 0;
    ++d.Renders;
    d.RenderTotalMs += cost;
    d.RenderMaxMs = std::max(d.RenderMaxMs, cost);
    const bool hasRegion = HasArea(NormalizeRegion(m_region));
    if (first || (hasRegion && !d.RegionReported)) {
        const QString line = QStringLiteral("PERF CaptureMask.Record entry=") + d.Entry + QStringLiteral(" first=") +
                             (first ? QStringLiteral("True") : QStringLiteral("False")) +
                             QStringLiteral(" hasRegion=") +
                             (hasRegion ? QStringLiteral("True") : QStringLiteral("False")) +
                             QStringLiteral(" sinceSession=") + Ms((t0 - d.SessionStartNs) / 1e6, 2) +
                             QStringLiteral("ms cost=") + Ms(cost, 3) + QStringLiteral("ms (撤幕后汇总，未测GPU上屏)");
        if (first)
            d.FirstPending = line;
        else
            d.SecondPending = line;
        if (hasRegion)
            d.RegionReported = true;
    }
}

void SelectionLayer::BeginRenderDiagnostics(qint64 sessionStartNs, const QString& entry)
{
    m_diagnostics = Diagnostics();
    m_diagnostics.On = AppLogger::IsVerbose();
    m_diagnostics.SessionStartNs = sessionStartNs;
    m_diagnostics.Entry = entry;
}

void SelectionLayer::FinishRenderDiagnostics()
{
    Diagnostics& d = m_diagnostics;
    if (!d.On)
        return;
    d.On = false;
    for (QString* pending : {&d.FirstPending, &d.SecondPending}) {
        if (!pending->isEmpty())
            AppLogger::Debug(*pending);
        pending->clear();
    }
    if (!AppLogger::IsVerbose())
        return;
    const auto average = [](double total, int count) { return total / (count < 2 ? 1 : count); };
    AppLogger::Debug(QStringLiteral("PERF CaptureMask.Summary entry=") + d.Entry + QStringLiteral(" records=") +
                     QString::number(d.Renders) + QStringLiteral(" recordAvg=") +
                     Ms(average(d.RenderTotalMs, d.Renders), 3) + QStringLiteral("ms recordMax=") +
                     Ms(d.RenderMaxMs, 3) + QStringLiteral("ms geometryBuilds=") + QString::number(d.GeometryBuilds) +
                     QStringLiteral(" geometryAvg=") + Ms(average(d.GeometryTotalMs, d.GeometryBuilds), 3) +
                     QStringLiteral("ms geometryMax=") + Ms(d.GeometryMaxMs, 3) +
                     QStringLiteral("ms (CPU绘制指令记录，不含GPU上屏)"));
}

void SelectionLayer::RenderCore(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pathOutline) {
        if (m_showMask && m_pathMask && !m_pathMask->isEmpty())
            painter.fillPath(*m_pathMask, SelectionVisuals::MaskBrush());
        if (const auto pen = GetBorderPen())
            painter.strokePath(*m_pathOutline, *pen);
        painter.restore();
        return;
    }

    const double w = width(), h = height();
    // QPainter rasterises a path over its whole extent whatever the clip: a
    // path the repaint does not reach is left out.
    const std::optional<QRegion> clip =
        painter.hasClipping() ? std::optional<QRegion>(painter.clipRegion()) : std::nullopt;
    const auto fillReached = [&](const QPainterPath& path, const QPointF& at, const QBrush& brush) {
        const QRectF bounds = path.boundingRect().translated(at);
        if (clip && !clip->intersects(
                        Outward(bounds.adjusted(-AntiAliasReach, -AntiAliasReach, AntiAliasReach, AntiAliasReach))))
            return;
        painter.translate(at);
        painter.fillPath(path, brush);
        painter.translate(-at);
    };
    const QRectF s = NormalizeRegion(m_region);
    const QRectF v = NormalizeRegion(m_glide.Current());
    const bool hasRegion = HasArea(s);
    const QRectF d = hasRegion ? s : v;
    const double r = EffectRadiusDip(d.width(), d.height());
    ShapeCache& shape = EnsureShape(d.width(), d.height(), r);
    const bool effects = hasRegion && m_effectsVisible && (m_effectShadow || m_effectStrokePx > 0);
    const bool fullScreen = d.width() >= w - 2 && d.height() >= h - 2 && d.x() <= 1 && d.y() <= 1;

    if (m_showMask && !fullScreen) {
        if (d.width() <= 0 || d.height() <= 0) {
            if (!m_skipPlainMask)
                painter.fillRect(QRectF(0, 0, w, h), SelectionVisuals::MaskBrush());
        } else {
            DrawMask(painter, shape, d, clip);
        }
    }

    DrawGuidelines(painter, w, h);

    if (!hasRegion) {
        if (HasArea(v)) {
            if (!shape.HoverStroke) {
                QPainterPathStroker stroker(HoverPen());
                shape.HoverStroke = stroker.createStroke(shape.BorderOutline);
            }
            fillReached(*shape.HoverStroke, d.topLeft(), HoverPen().brush());
        }
        DrawAimCursor(painter, w, h);
        painter.restore();
        return;
    }

    if (effects) {
        EnsureEffects(shape, d.width(), d.height(), r);
        painter.translate(d.x(), d.y());
        DrawShadowBands(painter, shape);
        painter.translate(-d.x(), -d.y());
        if (shape.Ring)
            fillReached(*shape.Ring, d.topLeft(), shape.RingBrush);
    }

    if (m_showBorder) {
        if (const auto pen = GetBorderPen()) {
            if (!shape.BorderStroke || shape.BorderStrokePen != *pen) {
                QPainterPathStroker stroker(*pen);
                shape.BorderStroke = stroker.createStroke(shape.BorderOutline);
                shape.BorderStrokePen = *pen;
            }
            fillReached(*shape.BorderStroke, d.topLeft(), pen->brush());
        }
    }
    painter.restore();
}

void SelectionLayer::DrawMask(QPainter& painter, const ShapeCache& shape, const QRectF& d,
                              const std::optional<QRegion>& clip)
{
    // The mask is drawn in pieces whose cost follows their own small area, not
    // the layer's: QPainter rasterises a path over its whole extent whatever
    // the clip. Plain pixel-aligned rectangles outside the hole's pixel box
    // (cut to the clip here), anti-aliased slivers between the box and the
    // hole, and at rounded corners the small pieces between the corner and
    // the arc.
    const QBrush& brush = SelectionVisuals::MaskBrush();
    const QRect box = Outward(d) & rect();
    const int iw = width(), ih = height();
    // Render hints only: a saved and restored state would make the painter
    // rebuild a complex clip for the next fill.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Rectangles are cut to the clip here: QPainter clips a fill against a
    // complex clip row by row over the fill's whole height.
    // Narrow fills are cut into short runs: QPainter hands a fill of many
    // rows to its worker threads, and for a thin column the hand-over costs
    // far more than the pixels (measured here: 64 rows at a time, forty times
    // faster).
    const auto fillRect = [&painter](const QRect& r, const QBrush& with) {
        if (r.width() > NarrowFill || r.height() <= FillRun) {
            painter.fillRect(r, with);
            return;
        }
        for (int y = r.top(); y <= r.bottom(); y += FillRun)
            painter.fillRect(QRect(r.left(), y, r.width(), std::min(FillRun, r.bottom() + 1 - y)), with);
    };
    const auto fill = [&](const QRect& piece, const QBrush& with) {
        if (piece.isEmpty())
            return;
        if (!clip) {
            fillRect(piece, with);
            return;
        }
        for (const QRect& part : QRegion(piece) & *clip)
            fillRect(part, with);
    };
    if (!m_skipPlainMask) {
        fill(QRect(0, 0, iw, box.top()), brush);
        fill(QRect(0, box.bottom() + 1, iw, ih - box.bottom() - 1), brush);
        fill(QRect(0, box.top(), box.left(), box.height()), brush);
        fill(QRect(box.right() + 1, box.top(), iw - box.right() - 1, box.height()), brush);
    }

    // The pixels of the box that the hole covers only in part, with the
    // coverage anti-aliasing would give them, as whole-pixel rectangles: the
    // rasteriser's cost per row would make the tall edges dear.
    struct Span
    {
        int From;
        int To; // inclusive
        double Coverage;
    };
    const auto spans = [](int first, int last, double lo, double hi) {
        const auto overlap = [lo, hi](int i) {
            return std::clamp(std::min(i + 1.0, hi) - std::max<double>(i, lo), 0.0, 1.0);
        };
        QVarLengthArray<Span, 3> result;
        result.append({first, first, overlap(first)});
        if (last > first + 1)
            result.append({first + 1, last - 1, 1.0});
        if (last > first)
            result.append({last, last, overlap(last)});
        return result;
    };
    const auto columns = spans(box.left(), box.right(), d.left(), d.right());
    const auto rows = spans(box.top(), box.bottom(), d.top(), d.bottom());
    const int maskAlpha = qAlpha(SelectionVisuals::MaskArgb);
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            const int alpha = static_cast<int>(std::lround(maskAlpha * (1.0 - column.Coverage * row.Coverage)));
            if (alpha <= 0)
                continue;
            fill(QRect(QPoint(column.From, row.From), QPoint(column.To, row.To)),
                 alpha == maskAlpha ? brush : QBrush(QColor(0, 0, 0, alpha)));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    const qsizetype n = shape.Outline.size() / 4;
    if (shape.Outline.size() <= 4 || n < 2)
        return;
    const qint64 g0 = m_diagnostics.On ? SteadyNs() : 0;
    // The outline runs clockwise from the top end of the left edge, one
    // corner arc after the other.
    const QPointF corners[] = {d.topLeft(), d.topRight(), d.bottomRight(), d.bottomLeft()};
    QPainterPath pieces;
    for (int c = 0; c < 4; ++c) {
        QPolygonF piece;
        piece.reserve(n + 1);
        piece << corners[c];
        for (qsizetype k = c * n; k < (c + 1) * n; ++k)
            piece << shape.Outline[k] + d.topLeft();
        const QRectF bounds =
            piece.boundingRect().adjusted(-AntiAliasReach, -AntiAliasReach, AntiAliasReach, AntiAliasReach);
        if (clip && !clip->intersects(Outward(bounds)))
            continue;
        pieces.addPolygon(piece);
        pieces.closeSubpath();
    }
    if (m_diagnostics.On) {
        const double cost = (SteadyNs() - g0) / 1e6;
        ++m_diagnostics.GeometryBuilds;
        m_diagnostics.GeometryTotalMs += cost;
        m_diagnostics.GeometryMaxMs = std::max(m_diagnostics.GeometryMaxMs, cost);
    }
    if (!pieces.isEmpty())
        painter.fillPath(pieces, brush);
}

std::optional<QPen> SelectionLayer::GetBorderPen()
{
    const int t = m_borderThickness;
    if (t <= 0)
        return std::nullopt;
    const QString style = m_borderStyle.isNull() ? QStringLiteral("Dashed") : m_borderStyle;
    if (m_borderPenBuilt && m_borderPenThickness == t && m_borderPenArgb == m_borderArgb &&
        m_borderPenStyle.compare(style, Qt::CaseInsensitive) == 0)
        return m_borderPen;
    m_borderPen = SelectionVisuals::BuildBorderPen(style, static_cast<QRgb>(m_borderArgb), t);
    m_borderPenBuilt = true;
    m_borderPenThickness = t;
    m_borderPenArgb = m_borderArgb;
    m_borderPenStyle = style;
    return m_borderPen;
}

SelectionLayer::ShapeCache& SelectionLayer::EnsureShape(double w, double h, double r)
{
    const double scale = DipScale();
    if (m_shape.Matches(w, h, r, scale))
        return m_shape;
    m_shape.Width = w;
    m_shape.Height = h;
    m_shape.Radius = r;
    m_shape.Scale = scale;
    m_shape.Ring.reset();
    m_shape.RingBrush = QBrush();
    m_shape.EffectValid = false;
    m_shape.BorderStroke.reset();
    m_shape.HoverStroke.reset();
    m_shape.FlushRetiredShadows();
    const auto radius = static_cast<float>(r);
    m_shape.Outline = SuperellipseCorners::BuildOutline(QRectF(0, 0, w, h), radius);
    const QRectF border = (w >= 2 && h >= 2) ? QRectF(-0.5, -0.5, w + 1, h + 1) : QRectF(0, 0, w, h);
    m_shape.BorderOutline = BuildClosedGeometry(SuperellipseCorners::BuildOutline(border, radius));
    return m_shape;
}

QPainterPath SelectionLayer::BuildClosedGeometry(const QPolygonF& points)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (points.size() > 1) {
        path.addPolygon(points);
        path.closeSubpath();
    }
    return path;
}

void SelectionLayer::DrawGuidelines(QPainter& painter, double w, double h) const
{
    for (const double x : m_guideVerticals) {
        if (!std::isnan(x) && x >= 0 && x <= w) {
            painter.setPen(GuidePen());
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        }
    }
    for (const double y : m_guideHorizontals) {
        if (!std::isnan(y) && y >= 0 && y <= h) {
            painter.setPen(GuidePen());
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        }
    }
    if (!Usable(m_crosshair) || !m_segmentsV || m_segmentsV->isEmpty() || !m_segmentsH || m_segmentsH->isEmpty())
        return;
    const double cx = std::clamp(m_crosshair->x(), 0.0, w), cy = std::clamp(m_crosshair->y(), 0.0, h);
    for (qsizetype i = 0; i < m_segmentsH->size() && CrosshairSegment * i < w; ++i) {
        painter.setPen(SegmentPen(m_segmentsH->at(i)));
        painter.drawLine(QPointF(CrosshairSegment * i, cy), QPointF(std::min(CrosshairSegment * (i + 1), w), cy));
    }
    for (qsizetype j = 0; j < m_segmentsV->size() && CrosshairSegment * j < h; ++j) {
        painter.setPen(SegmentPen(m_segmentsV->at(j)));
        painter.drawLine(QPointF(cx, CrosshairSegment * j), QPointF(cx, std::min(CrosshairSegment * (j + 1), h)));
    }
}

void SelectionLayer::DrawAimCursor(QPainter& painter, double w, double h) const
{
    if (!Usable(m_aimCursor))
        return;
    const double cx = std::clamp(m_aimCursor->x(), 0.0, w), cy = std::clamp(m_aimCursor->y(), 0.0, h);
    static constexpr int Directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const QPen* pen : {&AimOutlinePen(), &AimPen()}) {
        painter.setPen(*pen);
        for (const auto& direction : Directions) {
            const double dx = direction[0], dy = direction[1];
            painter.drawLine(QPointF(cx + 3.5 * dx, cy + 3.5 * dy), QPointF(cx + 12.5 * dx, cy + 12.5 * dy));
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(cx - 3, cy - 3, 6, 6));
    painter.setBrush(AccentBrush());
    painter.drawEllipse(QRectF(cx - 1.6, cy - 1.6, 3.2, 3.2));
}

} // namespace Ostrane::Controls
