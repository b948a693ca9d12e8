// StickerWindow: panning content larger than its window and resizing the
// sticker by its edges and corners.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerGeometry.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerSharedText.h"
#include "windows/sticker/StickerTextBlock.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace Ostrane::Windows {

using Platform::NativeMethods;
using Services::StickerGeometry;
using Services::StickerZoomMath;

namespace {

const QString ContentPanFrame = QStringLiteral("content-pan");
const QString EdgeResizeFrame = QStringLiteral("edge-resize");

} // namespace

// ---- viewport and content

QRectF StickerWindow::GetViewportRectPx() const
{
    const QRectF& v = m_envelopeViewport;
    if (m_envelopeActive && v.width() > 0 && v.height() > 0)
        return v;
    if (width() <= 0 || height() <= 0)
        return QRectF();
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRect window = WindowRectPx();
    return QRectF(window.x() + m, window.y() + m, std::max(1.0, window.width() - 2 * m),
                  std::max(1.0, window.height() - 2 * m));
}

QRectF StickerWindow::GetContentRectPx(const QRectF& v) const
{
    if (v.width() <= 0)
        return QRectF();
    if (m_envelopeActive && m_envelopeContent.width() > 0 && m_envelopeContent.height() > 0)
        return m_envelopeContent;
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    const StickerLayer* control = image && image->Visible ? image : Layer(u"TextViewbox"_qs);
    if (!control || control->Geometry.width() <= 0 || control->Geometry.height() <= 0)
        return QRectF();
    const double s = SafeScaling();
    const QRectF g = control->Geometry;
    return QRectF(g.x() * s + v.x(), g.y() * s + v.y(), g.width() * s, g.height() * s);
}

bool StickerWindow::CanPanContent() const
{
    if (m_locked || m_clickThrough || m_thumbnailMode || m_annotationMode || m_edgeResizeActive)
        return false;
    const QRectF v = GetViewportRectPx();
    if (v.width() <= 0)
        return false;
    const QRectF c = GetContentRectPx(v);
    if (StickerZoomMath::Overflows(c.width(), v.width()) || StickerZoomMath::Overflows(c.height(), v.height()))
        return true;
    return m_envelopeActive && c.width() > 0 && (c.width() < v.width() - 1 || c.height() < v.height() - 1);
}

QRectF StickerWindow::GetContentPanBounds(const QRectF& v) const
{
    QRectF p;
    for (const QRect& area : GetStableWorkAreaRects()) {
        const QRectF part = v.intersected(QRectF(area));
        if (!part.isEmpty())
            p = p.isNull() ? part : p.united(part);
    }
    if (p.isNull())
        return v;
    const QRectF c = m_envelopeContent;
    const bool ox = StickerZoomMath::Overflows(c.width(), v.width());
    const bool oy = StickerZoomMath::Overflows(c.height(), v.height());
    return QRectF(ox ? p.x() : v.x(), oy ? p.y() : v.y(), ox ? p.width() : v.width(), oy ? p.height() : v.height());
}

void StickerWindow::ClampContentIntoViewport()
{
    const QRectF& v = m_envelopeViewport;
    if (!m_envelopeActive || v.width() <= 0 || v.height() <= 0 || UsesImageViewport())
        return;
    const QRectF b = GetContentPanBounds(v);
    const QPointF old = m_envelopeContent.topLeft();
    const QPointF now(StickerZoomMath::ClampPanAxis(old.x(), m_envelopeContent.width(), b.x(), b.width()),
                      StickerZoomMath::ClampPanAxis(old.y(), m_envelopeContent.height(), b.y(), b.height()));
    m_envelopeContent.moveTopLeft(now);
    if (std::abs(now.x() - old.x()) < 1 && std::abs(now.y() - old.y()) < 1) {
        m_contentPulledBack = false;
    } else if (!m_contentPulledBack) {
        m_contentPulledBack = true;
        WheelDiag(QStringLiteral("内容收回视口：(%1,%2)→(%3,%4) 内容%5x%6 视口%7x%8@(%9,%10)")
                      .arg(FixedText(old.x(), 0), FixedText(old.y(), 0), FixedText(now.x(), 0), FixedText(now.y(), 0),
                           FixedText(m_envelopeContent.width(), 0), FixedText(m_envelopeContent.height(), 0),
                           FixedText(v.width(), 0), FixedText(v.height(), 0), FixedText(v.x(), 0))
                      .arg(FixedText(v.y(), 0)));
    }
}

// ---- pan drag

void StickerWindow::BeginDragSemantics(const QPoint& start)
{
    StopZoomEase();
    m_panDragActive = CanPanContent();
    const QRectF v = GetViewportRectPx();
    if (m_panDragActive) {
        m_envelopeContent = GetContentRectPx(v);
        m_panPending = false;
        m_frames->Cancel(ContentPanFrame);
        m_dragStartPoint = start;
        m_panStartContent = m_envelopeContent.topLeft();
        m_dragStartWindow = GetWindowOriginPx();
        WheelDiag(QStringLiteral("平移起手：内容(%1x%2) 视口(%3x%4@%5,%6) 起点(%7,%8)")
                      .arg(FixedText(m_envelopeContent.width(), 0), FixedText(m_envelopeContent.height(), 0),
                           FixedText(v.width(), 0), FixedText(v.height(), 0), FixedText(v.x(), 0), FixedText(v.y(), 0),
                           FixedText(m_panStartContent.x(), 0), FixedText(m_panStartContent.y(), 0)));
        return;
    }
    const QRectF c = GetContentRectPx(v);
    if (c.width() > 0) {
        const double m = ShadowMarginDip * SafeScaling();
        WheelDiag(QStringLiteral("拖动起手（移窗口）：窗口(%1,%2) 内容(%3x%4@%5,%6) 视口(%7x%8)")
                      .arg(FixedText(v.x() - m, 0), FixedText(v.y() - m, 0), FixedText(c.width(), 0),
                           FixedText(c.height(), 0), FixedText(c.x(), 0), FixedText(c.y(), 0), FixedText(v.width(), 0),
                           FixedText(v.height(), 0)));
    }
}

void StickerWindow::ScheduleContentPanRaf(double x, double y)
{
    m_panTarget = QPointF(x, y);
    if (m_panPending)
        return;
    m_panPending = true;
    m_frames->Request(ContentPanFrame, [this] {
        m_panPending = false;
        if (!m_closed && m_panDragActive)
            ApplyContentPan(m_panTarget.x(), m_panTarget.y(), false);
    });
}

void StickerWindow::FlushPendingContentPan()
{
    m_frames->Cancel(ContentPanFrame);
    if (m_panPending) {
        m_panPending = false;
        ApplyContentPan(m_panTarget.x(), m_panTarget.y(), true);
    }
}

bool StickerWindow::ApplyContentPan(double tx, double ty, bool force)
{
    QRectF v = GetViewportRectPx();
    if (v.width() <= 0)
        return false;
    const double s = SafeScaling();
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    const double cw = m_envelopeContent.width();
    const double ch = m_envelopeContent.height();
    if (UsesImageViewport()) {
        const QPointF before = m_envelopeContent.topLeft();
        QElapsedTimer timer;
        timer.start();
        m_envelopeContent.moveTopLeft(QPointF(tx, ty));
        ApplyFittedWindowRectCore();
        v = GetViewportRectPx();
        SetWheelGestureVisual((m_envelopeContent.x() - v.x()) / s, (m_envelopeContent.y() - v.y()) / s, laid.width(),
                              laid.height(), force);
        SampleDragPanFrame(timer.nsecsElapsed() / 1e6);
        return m_envelopeContent.topLeft() != before;
    }
    const bool ox = StickerZoomMath::Overflows(cw, v.width());
    const bool oy = StickerZoomMath::Overflows(ch, v.height());
    if (!ox || !oy) {
        const QPoint window = GetWindowOriginPx();
        const int x = ox ? window.x() : m_dragStartWindow.x() + Core::SaturatingRoundToInt(tx - m_panStartContent.x());
        const int y = oy ? window.y() : m_dragStartWindow.y() + Core::SaturatingRoundToInt(ty - m_panStartContent.y());
        ApplyDragMove(QPoint(x, y));
        v = GetViewportRectPx();
        if (v.width() <= 0)
            return false;
    }
    const QRectF b = GetContentPanBounds(v);
    const QPointF old = m_envelopeContent.topLeft();
    const QPointF next(StickerZoomMath::ClampPanAxis(tx, cw, b.x(), b.width()),
                       StickerZoomMath::ClampPanAxis(ty, ch, b.y(), b.height()));
    if (next == old) {
        if (force)
            SetWheelGestureVisual((old.x() - v.x()) / s, (old.y() - v.y()) / s, laid.width(), laid.height(), true);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    m_envelopeContent.moveTopLeft(next);
    SetWheelGestureVisual((next.x() - v.x()) / s, (next.y() - v.y()) / s, laid.width(), laid.height(), force);
    SampleDragPanFrame(timer.nsecsElapsed() / 1e6);
    return true;
}

// ---- drag statistics

void StickerWindow::SampleDragEvent()
{
    const qint64 now = NowNs();
    if (m_dragStats.LastEventNs != 0) {
        const double gap = (now - m_dragStats.LastEventNs) / 1e6;
        m_dragStats.EventGapSum += gap;
        m_dragStats.EventGapMax = std::max(m_dragStats.EventGapMax, gap);
    }
    m_dragStats.LastEventNs = now;
    ++m_dragStats.Events;
}

void StickerWindow::SampleDragWindowMove(double ms)
{
    ++m_dragStats.Moves;
    m_dragStats.MoveSum += ms;
    m_dragStats.MoveMax = std::max(m_dragStats.MoveMax, ms);
}

void StickerWindow::SampleDragPanFrame(double ms)
{
    const qint64 now = NowNs();
    if (m_dragStats.LastPanNs != 0)
        m_dragStats.PanGapSum += (now - m_dragStats.LastPanNs) / 1e6;
    m_dragStats.LastPanNs = now;
    ++m_dragStats.PanFrames;
    m_dragStats.PanSum += ms;
    m_dragStats.PanMax = std::max(m_dragStats.PanMax, ms);
}

void StickerWindow::LogDragSegment(const QString& reason)
{
    const DragStats& d = m_dragStats;
    if (d.Events == 0)
        return;
    const auto mean = [](double sum, int divisor) { return divisor >= 1 ? sum / divisor : 0.0; };
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    const double s = SafeScaling();
    const QRectF v = GetViewportRectPx();
    WheelDiag(QStringLiteral("拖拽段采证[%1]：事件=%2 间隔均=%3ms 最大=%4ms｜挪窗=%5 均=%6ms 最大=%7ms｜挪内容=%8 "
                             "均=%9ms 最大=%10ms 帧距均=%11ms｜画面=%12x%13 视口=%14x%15")
                  .arg(reason)
                  .arg(d.Events)
                  .arg(FixedText(mean(d.EventGapSum, d.Events - 1), 1), FixedText(d.EventGapMax, 1))
                  .arg(d.Moves)
                  .arg(FixedText(mean(d.MoveSum, d.Moves), 3), FixedText(d.MoveMax, 2))
                  .arg(d.PanFrames)
                  .arg(FixedText(mean(d.PanSum, d.PanFrames), 3), FixedText(d.PanMax, 2),
                       FixedText(mean(d.PanGapSum, d.PanFrames - 1), 1), FixedText(image.width() * s, 0),
                       FixedText(image.height() * s, 0), FixedText(v.width(), 0), FixedText(v.height(), 0)) +
              TakePinStats());
    m_dragStats = DragStats{};
}

// ---- edge resize

int StickerWindow::GetWindowEdgeAt(const QPointF& point, Qt::CursorShape& cursor) const
{
    const int edge = StickerZoomMath::EdgeAt(point, GetFittedClientRectDip());
    static constexpr Qt::CursorShape Cursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,  Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeHorCursor,  Qt::SizeBDiagCursor,
                                                  Qt::SizeVerCursor,   Qt::SizeFDiagCursor};
    if (edge >= 0)
        cursor = Cursors[edge];
    return edge;
}

QString StickerWindow::FormatEdgeSizeText() const
{
    if (m_edgeResizeActive && m_edgeReflow)
        return QStringLiteral("行宽 %1 px").arg(m_sourceWidth);
    return QStringLiteral("%1×%2 %3%")
        .arg(Core::SaturatingRoundToInt(m_sourceWidth * m_scale))
        .arg(Core::SaturatingRoundToInt(m_sourceHeight * m_scale))
        .arg(Core::SaturatingRoundToInt(m_scale * 100));
}

bool StickerWindow::BeginEdgeResize(int edge)
{
    if (m_edgeResizeActive) {
        WheelDiag(QStringLiteral("拖边起手前发现上一手势未收口（edge=%1）→ 先收口").arg(m_edge));
        EndEdgeResize();
    }
    FinalizeAnnotationForGeometryChange(QStringLiteral("拖边缩放"));
    StopZoomEase();
    SyncTextSurfaceBeforeGesture();
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRect window = WindowRectPx();
    const QRectF viewport(window.x() + m, window.y() + m, window.width() - 2 * m, window.height() - 2 * m);
    QRectF start = viewport;
    if (m_envelopeActive && m_envelopeContent.width() > 0 && m_envelopeContent.height() > 0)
        start = m_envelopeContent;
    if (start.width() <= 0 || start.height() <= 0)
        return false;
    m_edgeResizeActive = true;
    m_edge = edge;
    m_edgeImageRule = Layer(u"StickerImage"_qs)->Visible && !m_sourceImage.isNull();
    m_edgeReflow = !m_edgeImageRule && StickerZoomMath::EdgeDragsX(edge) && IsReflowableTextSticker() &&
                   !m_heightFollowsContent && Core::AppSettings::Load()->StickerResizeReflowsText;
    if (m_edgeReflow) {
        const double wrap =
            m_markdownViewer->isVisibleTo(this) ? m_markdownViewer->MaxTextWidth() : m_textBlock->MaxTextWidth();
        const QSizeF desired = TextNaturalSize();
        m_edgeReflow = wrap >= 1 && desired.width() >= 1 && desired.height() >= 1;
        if (m_edgeReflow) {
            m_naturalTextWidth = desired.width();
            m_chromeWidth = std::max(0.0, desired.width() - wrap);
        }
    }
    m_lastReflowWidth = std::numeric_limits<double>::quiet_NaN();
    m_reflows = m_reflowUnchanged = m_reflowInvalid = m_reflowOverLimit = 0;
    m_reflowMeasureMs = m_reflowMeasureMax = 0;
    m_edgeEnvelopePath = m_edgeImageRule || (Layer(u"TextViewbox"_qs)->Visible && !m_heightFollowsContent);
    m_edgeDrag.Edge = edge;
    m_edgeDrag.Start = start;
    m_edgeStartScale = m_scale;
    QPoint cursor;
    m_edgeDrag.Grab =
        NativeMethods::GetCursorPos(cursor) ? StickerZoomMath::GrabOffset(edge, start, cursor) : QPointF(0, 0);
    m_edgeFrames = 0;
    if (m_edgeEnvelopePath)
        ActivateWheelEnvelope(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    UpdateEdgeSizeIndicator((start.x() - viewport.x()) / s, (start.y() - viewport.y()) / s, start.width() / s,
                            start.height() / s, FormatEdgeSizeText());
    grabMouse();
    WheelDiag(QStringLiteral("拖边开始：edge=%1 尺寸算法=%2落地=%3 DPI=%4内容(%5,%6 %7x%8) scale=%9")
                  .arg(edge)
                  .arg(m_edgeReflow      ? u"文本重排"_qs
                       : m_edgeImageRule ? u"图片"_qs
                                         : u"统一缩放"_qs,
                       m_edgeEnvelopePath ? u"覆写通路"_qs : u"逐格resize"_qs, FixedText(s, 2), FixedText(start.x(), 0),
                       FixedText(start.y(), 0), FixedText(start.width(), 0), FixedText(start.height(), 0),
                       FixedText(m_scale, 3)));
    return true;
}

void StickerWindow::ScheduleEdgeResizeRaf()
{
    if (m_frames->IsPending(EdgeResizeFrame))
        return;
    m_frames->Request(EdgeResizeFrame, [this] {
        if (m_edgeResizeActive)
            ApplyEdgeResizeFrame();
    });
}

void StickerWindow::ApplyEdgeResizeFrame()
{
    QPoint cursor;
    if (!NativeMethods::GetCursorPos(cursor))
        return;
    double tw = 0, th = 0;
    StickerZoomMath::EdgeTargetSize(m_edgeDrag, cursor, tw, th);
    ++m_edgeFrames;
    if (m_edgeReflow) {
        if (!StickerZoomMath::ReflowDue(m_lastReflowWidth, tw) || !ReflowTextStickerTo(tw))
            return;
        m_lastReflowWidth = tw;
        const bool writing = m_geometryWriteInProgress;
        m_geometryWriteInProgress = true;
        ApplyScale(true);
        ApplyEnvelopeResizeFrame(StickerZoomMath::EdgeDragsWest(m_edge), m_edge <= 2, FormatEdgeSizeText());
        m_geometryWriteInProgress = writing;
        return;
    }
    const double k =
        StickerZoomMath::EdgeResizeFactor(m_edge, m_edgeDrag.Start.width(), m_edgeDrag.Start.height(), tw, th);
    const double scale = StickerZoomMath::ClampScale(m_edgeStartScale * k, GetMaxScale());
    if (scale == m_scale)
        return;
    m_scale = scale;
    const QString text = FormatEdgeSizeText();
    const bool writing = m_geometryWriteInProgress;
    m_geometryWriteInProgress = true;
    ApplyScale(true);
    if (m_edgeEnvelopePath)
        ApplyEnvelopeResizeFrame(StickerZoomMath::EdgeDragsWest(m_edge), StickerZoomMath::EdgeDragsNorth(m_edge), text);
    else
        ApplyEdgeResizeTextFrame(text);
    m_geometryWriteInProgress = writing;
}

void StickerWindow::ApplyEnvelopeResizeFrame(bool west, bool north, const QString& text)
{
    const double s = SafeScaling();
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    const QPointF fixed = StickerZoomMath::FixedCorner(m_edgeDrag);
    const double cw = laid.width() * s, ch = laid.height() * s;
    m_envelopeContent =
        QRectF(west ? fixed.x() - cw : m_edgeDrag.Start.x(), north ? fixed.y() - ch : m_edgeDrag.Start.y(), cw, ch);
    const QRectF& v = m_envelopeViewport;
    const double x = (m_envelopeContent.x() - v.x()) / s, y = (m_envelopeContent.y() - v.y()) / s;
    SetWheelGestureVisual(x, y, laid.width(), laid.height(), false);
    EnsureFittedWindowRect();
    UpdateEdgeSizeIndicator((m_envelopeContent.x() - m_envelopeViewport.x()) / s,
                            (m_envelopeContent.y() - m_envelopeViewport.y()) / s, laid.width(), laid.height(), text);
}

void StickerWindow::ApplyEdgeResizeTextFrame(const QString& text)
{
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const double cw = DisplayWidthDipAt(m_scale), ch = DisplayHeightDipAt(m_scale);
    const int w = std::max(1, StickerGeometry::SnapStablePx(cw + 2 * ShadowMarginDip, s));
    const int h = std::max(1, StickerGeometry::SnapStablePx(ch + 2 * ShadowMarginDip, s));
    const QPointF fixed = StickerZoomMath::FixedCorner(m_edgeDrag);
    const double left = StickerZoomMath::EdgeDragsWest(m_edge) ? fixed.x() - (w - 2 * m) : m_edgeDrag.Start.x();
    const double top = StickerZoomMath::EdgeDragsNorth(m_edge) ? fixed.y() - (h - 2 * m) : m_edgeDrag.Start.y();
    int x = Core::SaturatingRoundToInt(left - m), y = Core::SaturatingRoundToInt(top - m);
    StickerGeometry::ClampVisibleContentPosition(x, y, GetVisibleContentInWindow(w, h, s), s, GetStickerDisplayRects());
    QRect current;
    const bool cloak = NativeWindow() && (!ReadWindowRect(current) || current.size() != QSize(w, h));
    if (cloak)
        SetWheelResizeCloak(true);
    WriteWindowRect(QRect(x, y, w, h),
                    NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged);
    if (cloak)
        ScheduleWheelUncloak();
    UpdateEdgeSizeIndicator(0, 0, cw, ch, text);
}

void StickerWindow::UpdateEdgeSizeIndicator(double x, double y, double width, double height, const QString& text)
{
    StickerLayer* indicator = Layer(u"EdgeSizeIndicator"_qs);
    if (!indicator)
        return;
    indicator->Visible = true;
    indicator->Geometry = QRectF(x, y, width, height);
    indicator->Paint = [text](QPainter& painter, const StickerLayer& layer) {
        painter.fillRect(layer.Geometry, QColor(0, 0, 0, 0x40));
        painter.setPen(Qt::white);
        painter.drawText(layer.Geometry, Qt::AlignCenter, text);
    };
    m_content->update();
}

bool StickerWindow::IsReflowableTextSticker() const
{
    if (Layer(u"StickerColorSwatch"_qs)->Visible)
        return false;
    return m_textBlock->isVisibleTo(this) || m_markdownViewer->isVisibleTo(this);
}

bool StickerWindow::ReflowTextStickerTo(double target)
{
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    if (!box || !box->Visible)
        return false;
    const double s = SafeScaling();
    const double k = 1 / (std::max(0.01, m_scale) * s);
    double maxW = 0, maxH = 0;
    StickerGeometry::WorkAreaSurfaceLimit(s, StickerGeometry::WorkAreaBounds(GetStableWorkAreaRects()), maxW, maxH);
    const double width = std::clamp(m_naturalTextWidth + (target - m_edgeDrag.Start.width()) * k, 120 * k,
                                    std::max(120 * k, std::min(16000.0, std::max(120.0, maxW)) * k));
    const bool markdown = m_markdownViewer->isVisibleTo(this);
    const double oldWrap = markdown ? m_markdownViewer->MaxTextWidth() : m_textBlock->MaxTextWidth();
    const auto wrapAt = [this, markdown](double wrapWidth) {
        if (markdown)
            m_markdownViewer->SetMaxTextWidth(wrapWidth);
        else
            m_textBlock->SetMaxTextWidth(wrapWidth);
    };
    const bool fitted = m_sourceWidth <= maxW + 1 && m_sourceHeight <= maxH + 1;
    wrapAt(std::max(1.0, width - m_chromeWidth));
    QElapsedTimer timer;
    timer.start();
    const QSizeF desired = TextNaturalSize();
    const double ms = timer.nsecsElapsed() / 1e6;
    ++m_reflows;
    m_reflowMeasureMs += ms;
    m_reflowMeasureMax = std::max(m_reflowMeasureMax, ms);
    if (desired.width() < 1 || desired.height() < 1) {
        ++m_reflowInvalid;
        return false;
    }
    const int w = Core::SaturatingRoundToInt(s * desired.width());
    const int h = Core::SaturatingRoundToInt(s * desired.height());
    if (w == m_sourceWidth && h == m_sourceHeight) {
        ++m_reflowUnchanged;
        return false;
    }
    if (fitted && (w > maxW + 1 || h > maxH + 1)) {
        // A wrap that makes fitting text larger than the screen is refused.
        ++m_reflowOverLimit;
        if (oldWrap >= 1)
            wrapAt(oldWrap);
        return false;
    }
    m_sourceWidth = w;
    m_sourceHeight = h;
    return true;
}

void StickerWindow::RefreshTextStickerSnapshotAfterReflow()
{
    if (m_sourceImage.isNull())
        return;
    try {
        QImage snapshot = SnapshotTextSticker();
        if (snapshot.isNull())
            return;
        QImage old = std::exchange(m_sourceImage, snapshot);
        m_visibleBoundsBitmap = QImage();
        // The old picture goes later, once nothing paints it any more.
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [old]() mutable { old = QImage(); });
        const QSizeF box = Layer(u"TextStickerContainer"_qs)->Geometry.size();
        WheelDiag(QStringLiteral("重排后重拍快照 %1x%2 容器DIP=%3x%4×DPI%5=%6x%7")
                      .arg(snapshot.width())
                      .arg(snapshot.height())
                      .arg(FixedText(box.width(), 1), FixedText(box.height(), 1), FixedText(SafeScaling(), 2))
                      .arg(snapshot.width())
                      .arg(snapshot.height()));
    } catch (const std::exception& exception) {
        Core::AppLogger::Warn(QStringLiteral("StickerWindow: 重排后重拍快照失败: ") +
                              QString::fromUtf8(exception.what()));
    }
}

void StickerWindow::EndEdgeResize()
{
    if (!m_edgeResizeActive)
        return;
    m_edgeResizeActive = false;
    m_frames->Cancel(EdgeResizeFrame);
    releaseMouse();
    if (StickerLayer* indicator = Layer(u"EdgeSizeIndicator"_qs))
        indicator->Visible = false;
    m_content->update();
    if (m_edgeReflow)
        RefreshTextStickerSnapshotAfterReflow();
    WheelDiag(QStringLiteral("拖边结束：scale=%1 尺寸算法=%2几何通路=%3 源图=%4x%5")
                  .arg(FixedText(m_scale, 3), m_edgeReflow ? u"已重排（改版宽）"_qs : u"统一比例"_qs,
                       m_edgeEnvelopePath ? u"覆写（窗口已逐格贴合）"_qs : u"布局驱动"_qs)
                  .arg(m_sourceWidth)
                  .arg(m_sourceHeight));
    if (m_edgeReflow)
        WheelDiag(
            QStringLiteral("拖边采证：帧数=%1 重排=%2 累计%3ms 单帧最大%4ms 回退(尺寸未变%5/实测非法%6/越过上限%7)")
                .arg(m_edgeFrames)
                .arg(m_reflows)
                .arg(FixedText(m_reflowMeasureMs, 2), FixedText(m_reflowMeasureMax, 2))
                .arg(m_reflowUnchanged)
                .arg(m_reflowInvalid)
                .arg(m_reflowOverLimit));
    m_edgeReflow = false;
    m_edge = -1;
    SaveArchiveSnapshot();
    SchedulePinWheelSettle();
}

} // namespace Ostrane::Windows
