// StickerWindow: wheel zoom inside the gesture envelope, the zoom ease, the
// commit of the envelope's window rectangle, fit to screen, the opacity
// wheel and the hit-test transparency of the envelope's empty parts.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "base/util/Numeric.h"
#include "controls/StickerShadowLayer.h"
#include "core/diagnostics/LeftClickSentinel.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/sticker/StickerFittedWindowRect.h"
#include "services/sticker/StickerGeometry.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerSharedText.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QWheelEvent>

#include <cmath>
#include <mutex>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::FlagGuard;
using Platform::NativeMethods;
using Platform::UiDispatcher;
using Platform::WindowHelper;
using Services::StickerGeometry;
using Services::StickerZoomMath;

namespace {

const QString WheelApplyFrame = QStringLiteral("wheel-apply");
const QString ZoomEaseFrame = QStringLiteral("zoom-ease");
const QString UncloakFrame = QStringLiteral("uncloak");

constexpr quint32 CommitFlags =
    NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged;

class NativeRectOps final : public Services::StickerWindowRectOps
{
public:
    bool SetWindowPos(quint64 window, int x, int y, int width, int height, quint32 flags) override
    {
        return NativeMethods::SetWindowPos(window, 0, x, y, width, height, flags);
    }
    bool GetWindowRect(quint64 window, QRect& rect) override { return NativeMethods::GetWindowRect(window, rect); }
    int LastError() override { return int(NativeMethods::GetLastError()); }
};

// The published hit snapshots of all stickers by native window, for the
// left-click sentinel's thread.
struct HitSnapshotDirectory
{
    std::mutex Lock;
    QHash<quint64, std::weak_ptr<StickerWindow::HitSnapshotSlot>> Slots;

    static HitSnapshotDirectory& Shared()
    {
        static HitSnapshotDirectory directory;
        return directory;
    }
};

QString ZoomRectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2)%3x%4")
        .arg(FixedText(r.x(), 0), FixedText(r.y(), 0), FixedText(r.width(), 0), FixedText(r.height(), 0));
}

int ModifierBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::AltModifier)
        bits |= Core::BuiltinShortcutsStore::Modifier::Alt;
    if (modifiers & Qt::ControlModifier)
        bits |= Core::BuiltinShortcutsStore::Modifier::Control;
    if (modifiers & Qt::ShiftModifier)
        bits |= Core::BuiltinShortcutsStore::Modifier::Shift;
    if (modifiers & Qt::MetaModifier)
        bits |= 8;
    return bits;
}

} // namespace

// ---- clock and window-rectangle access

void StickerWindow::SetFrameClock(std::function<qint64()> nowNs)
{
    m_clock = std::move(nowNs);
}

void StickerWindow::SetWindowRectOps(std::shared_ptr<Services::StickerWindowRectOps> ops)
{
    m_rectOps = std::move(ops);
}

qint64 StickerWindow::NowNs() const
{
    if (m_clock)
        return m_clock();
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.nsecsElapsed();
}

// ---- wheel input

double StickerWindow::WheelZoomRatio(double delta, Qt::KeyboardModifiers modifiers, bool rawDelta, int fineBinding)
{
    const bool fine = StickerZoomMath::IsFineZoom(ModifierBits(modifiers), fineBinding,
                                                  Core::BuiltinShortcutsStore::Modifier::Control);
    return StickerZoomMath::WheelZoomRatio(delta, fine, rawDelta);
}

void StickerWindow::wheelEvent(QWheelEvent* event)
{
    if (!OnRootPointerWheelChanged(event))
        QWidget::wheelEvent(event);
}

bool StickerWindow::OnRootPointerWheelChanged(QWheelEvent* event)
{
    event->accept();
    if (m_canvasMode && m_canvas->HandleWheel(*event)) {
        BringStickerToFront();
        return true;
    }
    const bool isImage = Layer(u"StickerImage"_qs)->Visible && !m_sourceImage.isNull();
    WheelDiag(QStringLiteral("滚轮抵达 locked=%1 pen=%2 thumb=%3 isImg=%4")
                  .arg(m_locked ? u"True"_qs : u"False"_qs, m_clickThrough ? u"True"_qs : u"False"_qs,
                       m_thumbnailMode ? u"True"_qs : u"False"_qs, isImage ? u"True"_qs : u"False"_qs));
    if (m_locked || m_clickThrough) {
        event->ignore();
        return false;
    }
    BringStickerToFront();
    // Qt's xcb plugin turns the vertical wheel into a horizontal one while
    // Alt is held; the notch is still the user's vertical turn.
    int raw = event->angleDelta().y();
    if (raw == 0 && (event->modifiers() & Qt::AltModifier))
        raw = event->angleDelta().x();
    const double notches = raw / 120.0;
    if (!m_annotationMode && TryHandleOpacityWheel(notches, event->modifiers()))
        return true;
    if (m_annotationMode) {
        // A turn the annotations do not take zooms, after they are baked.
        if (m_annotation->Wheel(raw, event->modifiers()))
            return true;
        FinalizeAnnotationForGeometryChange(QStringLiteral("滚轮缩放"));
    }
    if (m_thumbnailMode)
        return true;
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    const QString path = isImage                                     ? u"图片覆写"_qs
                         : (box->Visible && !m_heightFollowsContent) ? u"文本覆写"_qs
                                                                     : u"文本resize"_qs;
    WheelDiag(QStringLiteral("滚轮入口 路径=%1 scale=%2").arg(path, FixedText(m_scale, 3)));
    if (notches == 0)
        return true;
    if (m_shortcutRevision != Core::BuiltinShortcutsStore::ChangeVersion())
        RefreshCloudShortcuts();
    const auto fine = m_keyMap.constFind(u"sticker.finezoom"_qs);
    const int fineBinding =
        fine != m_keyMap.cend() && fine->Modifiers != 0 ? fine->Modifiers : Core::BuiltinShortcutsStore::Modifier::Alt;
    m_pendingWheelRatio *= WheelZoomRatio(notches, event->modifiers(), false, fineBinding);
    UpdateWheelGestureAnchor(event->position());
    m_lastWheelPosDip = event->position();
    m_wheelFallback = path == u"文本resize"_qs;
    ScheduleWheelApplyRaf();
    return true;
}

void StickerWindow::UpdateWheelGestureAnchor(const QPointF& windowPosDip)
{
    const double s = SafeScaling();
    const QPoint origin = GetWindowOriginPx();
    const QPointF candidate(origin.x() + s * windowPosDip.x(), origin.y() + s * windowPosDip.y());
    if (StickerZoomMath::AnchorMoves(m_wheelAnchor, candidate)) {
        m_wheelAnchor = candidate;
        StopZoomEase();
    }
}

void StickerWindow::ScheduleWheelApplyRaf()
{
    if (m_frames->IsPending(WheelApplyFrame))
        return;
    const quint64 generation = m_applyGeneration;
    m_frames->Request(WheelApplyFrame, [this, generation] {
        if (m_closed || generation != m_applyGeneration)
            return;
        ApplyWheelZoomAccumulated();
    });
}

void StickerWindow::ApplyWheelZoomAccumulated()
{
    const double ratio = std::exchange(m_pendingWheelRatio, 1.0);
    ++m_applyGeneration;
    m_frames->Cancel(WheelApplyFrame);
    if (ratio == 1.0 || m_locked || m_clickThrough || m_thumbnailMode)
        return;
    const qint64 now = NowNs();
    double gap = std::numeric_limits<double>::quiet_NaN();
    if (m_wheelStats.LastFrameNs >= 0) {
        gap = (now - m_wheelStats.LastFrameNs) / 1e6;
        m_wheelStats.GapSum += gap;
        m_wheelStats.GapMax = std::max(m_wheelStats.GapMax, gap);
        if (gap > 25)
            ++m_wheelStats.GapsOver25;
    }
    m_wheelStats.LastFrameNs = now;
    if (m_wheelFallback) {
        ApplyWheelResizeFallback(m_lastWheelPosDip, ratio);
    } else {
        const QPointF anchor = std::isnan(m_wheelAnchor.x()) ? QPointF(GetWindowOriginPx()) : m_wheelAnchor;
        HandleWheelZoomEnvelope(anchor.x(), anchor.y(), ratio);
    }
    const double spent = (NowNs() - now) / 1e6;
    m_wheelStats.ApplySum += spent;
    m_wheelStats.ApplyMax = std::max(m_wheelStats.ApplyMax, spent);
    if (m_wheelStats.Frames++ == 0)
        m_wheelStats.HaloBuildsBase = Controls::StickerShadowLayer::BuildCount();
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    WheelDiag(
        QStringLiteral("缩放帧#%1 耗时=%2ms 间隔=%3ms 阴影重建=0 排版(%4x%5) 源图(%6x%7) scale=%8 栅格档=%9 "
                       "倍率=%10 路径=%11 锚点(%12,%13) 内容%14 视口%15")
            .arg(m_wheelStats.Frames)
            .arg(FixedText(spent, 2), FixedText(gap, 2), FixedText(image.width(), 0), FixedText(image.height(), 0))
            .arg(m_sourceWidth)
            .arg(m_sourceHeight)
            .arg(FixedText(m_scale, 3), FixedText(m_rasterScale, 3), FixedText(m_visualRatio, 3),
                 m_wheelFallback ? u"resize兜底"_qs : u"覆写"_qs, FixedText(m_wheelAnchor.x(), 0),
                 FixedText(m_wheelAnchor.y(), 0), ZoomRectText(m_envelopeContent), ZoomRectText(m_envelopeViewport)));
    SchedulePinWheelSettle();
}

// ---- the envelope step

void StickerWindow::HandleWheelZoomEnvelope(double anchorX, double anchorY, double ratio)
{
    SyncTextSurfaceBeforeGesture();
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRect window = WindowRectPx();
    StickerLayer* image = Layer(u"StickerImage"_qs);
    double oldW = image->Geometry.width();
    double oldH = image->Geometry.height();
    if (std::isnan(oldW))
        oldW = DisplayWidthDipAt(m_scale);
    if (std::isnan(oldH))
        oldH = DisplayHeightDipAt(m_scale);
    QRectF old(window.x() + m + s * image->Geometry.x(), window.y() + m + s * image->Geometry.y(), oldW * s, oldH * s);
    if (m_gestureOpen && m_envelopeContent.width() > 0)
        old = m_envelopeContent;

    const double newScale = StickerZoomMath::ClampScale(m_scale * ratio, GetMaxScale());
    if (newScale == m_scale)
        return;
    ActivateWheelEnvelope(window.x() + m, window.y() + m, window.width() - 2 * m, window.height() - 2 * m);
    ++m_applyGeneration;
    m_scale = newScale;

    double newW = DisplayWidthDipAt(newScale);
    double newH = DisplayHeightDipAt(newScale);
    double laidW = image->Geometry.width();
    const double laidH = image->Geometry.height();
    const double prospective = laidW > 0 ? newW / laidW : 1.0;
    const double before = m_easeCurrent;
    const bool relayout = m_sourceImage.isNull() || m_thumbnailMode || laidW <= 0 || laidH <= 0 ||
                          prospective < StickerZoomMath::RelayoutBelowRatio;
    if (relayout) {
        {
            const FlagGuard writing(m_geometryWriteInProgress);
            ApplyScale(true);
        }
        newW = image->Geometry.width();
        newH = image->Geometry.height();
        laidW = newW;
        ++m_wheelStats.Relayouts;
    }
    m_envelopeContent = StickerZoomMath::ZoomAbout(old, QPointF(anchorX, anchorY), newW * s, newH * s);
    m_visualRatio = laidW > 0 ? newW / laidW : 1.0;
    PinGestureLayers();
    EnsureFittedWindowRect();
    const double start = relayout && prospective > 0 ? before / prospective : before;
    BeginZoomEase(start, m_visualRatio, anchorX, anchorY);
}

void StickerWindow::ActivateWheelEnvelope(double x, double y, double width, double height)
{
    if (m_gestureOpen)
        return;
    m_gestureOpen = true;
    m_envelopeActive = true;
    m_envelopeViewport = QRectF(x, y, width, height);
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    const double s = SafeScaling();
    m_envelopeContent = QRectF(x + image.x() * s, y + image.y() * s, image.width() * s, image.height() * s);
    m_visualRatio = 1;
    m_contentPulledBack = false;
    InstallWheelHitTransparency();
    WheelDiag(QStringLiteral("手势激活 视口初始=%1x%2").arg(FixedText(width, 0), FixedText(height, 0)));
}

void StickerWindow::ReleaseWheelEnvelopeSizing()
{
    // Text stickers size their window from the scale here, never from Qt's
    // size hints, so there is no ownership to hand back.
}

void StickerWindow::SyncTextSurfaceBeforeGesture()
{
    if (!m_sourceImage.isNull() || m_gestureOpen || m_envelopeActive || m_closed)
        return;
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    if (!box->Visible)
        return;
    const QSizeF natural = TextNaturalSize();
    if (natural.width() < 1 || natural.height() < 1)
        return;
    const double s = SafeScaling();
    const int w = Core::SaturatingRoundToInt(natural.width() * s);
    const int h = Core::SaturatingRoundToInt(natural.height() * s);
    if (std::abs(w - m_sourceWidth) < 2 && std::abs(h - m_sourceHeight) < 2 && !m_heightFollowsContent)
        return;
    WheelDiag(QStringLiteral("文本贴图起手同步收口 (%1x%2)→(%3x%4) 捕获中=%5")
                  .arg(m_sourceWidth)
                  .arg(m_sourceHeight)
                  .arg(w)
                  .arg(h)
                  .arg(m_heightFollowsContent ? u"True"_qs : u"False"_qs));
    m_sourceWidth = w;
    m_sourceHeight = h;
    m_heightFollowsContent = false;
    ApplyScale(false);
}

void StickerWindow::PinGestureLayers()
{
    const double s = SafeScaling();
    const double v = m_visualRatio > 0 ? m_visualRatio : 1.0;
    const QRectF& c = m_envelopeContent;
    const QPointF a = std::isnan(m_wheelAnchor.x()) ? c.center() : m_wheelAnchor;
    const double x = (a.x() + (c.x() - a.x()) / v - m_envelopeViewport.x()) / s;
    const double y = (a.y() + (c.y() - a.y()) / v - m_envelopeViewport.y()) / s;
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    SetWheelGestureVisual(x, y, image.width(), image.height(), false);
    if (v != 1) {
        m_hitRectDip = QRectF((c.x() - m_envelopeViewport.x()) / s, (c.y() - m_envelopeViewport.y()) / s,
                              c.width() / s + 2 * ShadowMarginDip, c.height() / s + 2 * ShadowMarginDip);
        UpdateHitRegion();
    }
}

void StickerWindow::SetWheelGestureVisual(double x, double y, double width, double height, bool force)
{
    const QRectF bounds(x, y, width, height);
    Layer(u"StickerImage"_qs)->Geometry = bounds;
    for (const auto& name : {u"StickerCanvas"_qs, u"StickerAnnotationLayer"_qs, u"TextViewbox"_qs}) {
        StickerLayer* layer = Layer(name);
        if (layer && (layer->Visible || force))
            layer->Geometry.moveTopLeft(QPointF(x, y));
    }
    for (const auto& name : {u"ImageBackdrop"_qs, u"TranslatingOverlay"_qs, u"CheckerboardBg"_qs}) {
        StickerLayer* layer = Layer(name);
        if (layer && (layer->Visible || force))
            layer->Geometry = bounds;
    }
    Layer(u"ShadowBorder"_qs)->Geometry = bounds;
    if (StickerLayer* highlight = Layer(u"CardHighlightBorder"_qs); highlight->Visible || force)
        highlight->Geometry = bounds;
    m_hitRectDip = QRectF(x, y, width + 2 * ShadowMarginDip, height + 2 * ShadowMarginDip);
    LayOutChildren();
    UpdateCardHighlightLayer();
    UpdateHitRegion();
}

void StickerWindow::RepinWheelVisualForNewContentSize(double oldW, double oldH, double newW, double newH,
                                                      bool ensureFitted)
{
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    QPointF origin = m_envelopeViewport.topLeft();
    if (QRect window; ReadWindowRect(window))
        origin = QPointF(window.x() + m, window.y() + m);
    if (std::isnan(oldW))
        oldW = DisplayWidthDipAt(m_scale);
    if (std::isnan(oldH))
        oldH = DisplayHeightDipAt(m_scale);
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    const QPointF centre(s * image->Geometry.x() + origin.x() + oldW * s / 2,
                         s * image->Geometry.y() + origin.y() + oldH * s / 2);
    m_envelopeContent = QRectF(centre.x() - newW * s / 2, centre.y() - newH * s / 2, newW * s, newH * s);
    SetWheelGestureVisual((m_envelopeContent.x() - m_envelopeViewport.x()) / s,
                          (m_envelopeContent.y() - m_envelopeViewport.y()) / s, newW, newH, false);
    StopZoomEase();
    if (ensureFitted)
        EnsureFittedWindowRect();
}

void StickerWindow::EnsureFittedWindowRect()
{
    if (!m_envelopeActive || !FittedWindowRectDiffers(SafeScaling()))
        return;
    ApplyFittedWindowRectCore();
}

// ---- zoom ease

void StickerWindow::ApplyZoomEffect()
{
    const QSizeF root = ContentRectDip().size();
    m_content->SetZoom(m_easeCurrent, QPointF(m_zoomOrigin.x() * root.width(), m_zoomOrigin.y() * root.height()));
    // The halo keeps its reach on screen while the content is magnified.
    m_shadowLayer->SetParentScale(m_easeCurrent);
    RequestPinSync();
}

void StickerWindow::BeginZoomEase(double from, double target, double anchorX, double anchorY)
{
    const double s = SafeScaling();
    const double vw = m_envelopeViewport.width() / s;
    const double vh = m_envelopeViewport.height() / s;
    if (vw <= 0 || vh <= 0) {
        m_easeTarget = target;
        return;
    }
    m_zoomOrigin = QPointF(std::clamp((anchorX - m_envelopeViewport.x()) / s / vw, 0.0, 1.0),
                           std::clamp((anchorY - m_envelopeViewport.y()) / s / vh, 0.0, 1.0));
    m_easeTarget = target;
    m_easeCurrent = std::clamp(from, 0.05, 20.0);
    ApplyZoomEffect();
    if (!m_easeRunning)
        m_lastEaseTickNs = NowNs();
    m_easeRunning = true;
    ScheduleZoomEaseRaf();
}

void StickerWindow::ScheduleZoomEaseRaf()
{
    if (m_frames->IsPending(ZoomEaseFrame) || m_closed)
        return;
    m_frames->Request(ZoomEaseFrame, [this] { TickZoomEase(); });
}

void StickerWindow::TickZoomEase()
{
    if (!m_easeRunning)
        return;
    if (m_closed) {
        m_easeRunning = false;
        return;
    }
    const qint64 now = NowNs();
    const double dt = (now - m_lastEaseTickNs) / 1e6;
    m_lastEaseTickNs = now;
    ++m_wheelStats.EaseTicks;
    m_wheelStats.EaseDtSum += dt;
    m_wheelStats.EaseDtMax = std::max(m_wheelStats.EaseDtMax, dt);
    if (dt > 20)
        ++m_wheelStats.EaseOver20;
    m_easeCurrent = StickerZoomMath::EaseStep(m_easeCurrent, m_easeTarget, dt);
    ApplyZoomEffect();
    if (m_easeCurrent != m_easeTarget)
        ScheduleZoomEaseRaf();
    else
        m_easeRunning = false;
}

void StickerWindow::StopZoomEase()
{
    m_easeRunning = false;
    m_frames->Cancel(ZoomEaseFrame);
    m_easeCurrent = m_easeTarget;
    ApplyZoomEffect();
    SettleZoomRaster();
}

void StickerWindow::SettleZoomRaster()
{
    if (!m_envelopeActive || m_rasterScale == m_scale || m_closed)
        return;
    const QRectF content = m_envelopeContent;
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        ApplyScale(true);
    }
    m_envelopeContent = content;
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    if (QRect window; ReadWindowRect(window))
        m_envelopeViewport = QRectF(window.x() + m, window.y() + m, window.width() - 2 * m, window.height() - 2 * m);
    m_easeCurrent = m_easeTarget = 1;
    ApplyZoomEffect();
    PinGestureLayers();
}

// ---- resize fallback

void StickerWindow::ApplyWheelResizeFallback(const QPointF& position, double ratio)
{
    StopZoomEase();
    const double newScale = StickerZoomMath::ClampScale(m_scale * ratio, GetMaxScale());
    if (newScale == m_scale)
        return;
    const double s = SafeScaling();
    const double oldW = DisplayWidthDipAt(m_scale), oldH = DisplayHeightDipAt(m_scale);
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        m_scale = newScale;
        ApplyScale(true);
        const double newW = DisplayWidthDipAt(newScale), newH = DisplayHeightDipAt(newScale);
        const double rx = std::clamp((position.x() - ShadowMarginDip) / oldW, 0.0, 1.0);
        const double ry = std::clamp((position.y() - ShadowMarginDip) / oldH, 0.0, 1.0);
        const double dx = position.x() - (rx * newW + ShadowMarginDip);
        const double dy = position.y() - (ry * newH + ShadowMarginDip);
        const int w = StickerGeometry::SnapStablePx(newW + 2 * ShadowMarginDip, s);
        const int h = StickerGeometry::SnapStablePx(newH + 2 * ShadowMarginDip, s);
        const QPoint origin = GetWindowOriginPx();
        int x = origin.x() + Core::SaturatingRoundToInt(s * dx);
        int y = origin.y() + Core::SaturatingRoundToInt(s * dy);
        StickerGeometry::ClampVisibleContentPosition(x, y, GetVisibleContentInWindow(w, h, s), s,
                                                     GetStickerDisplayRects());
        WheelDiag(QStringLiteral("文本resize(fallback): 窗口→%1x%2 位移(%3,%4)")
                      .arg(w)
                      .arg(h)
                      .arg(x - origin.x())
                      .arg(y - origin.y()));
        QRect current;
        const bool cloak = NativeWindow() && (!ReadWindowRect(current) || current.size() != QSize(w, h));
        if (cloak)
            SetWheelResizeCloak(true);
        WriteWindowRect(QRect(x, y, std::max(1, w), std::max(1, h)), CommitFlags);
        if (cloak)
            ScheduleWheelUncloak();
    }
    SaveArchiveSnapshot();
}

void StickerWindow::FlushWheelFrameStats(const QString& source)
{
    WheelStats& st = m_wheelStats;
    if (st.Frames == 0)
        return;
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    // No collector runs here: the gen-2 count is 0 by construction.
    WheelDiag(QStringLiteral("缩放段采证[%1]：帧数=%2 总耗时=%3ms 均=%4ms 最大=%5ms 间隔均=%6ms 最大=%7ms 超25ms=%8 "
                             "阴影重建=%18 Gen2=0 缓动帧=%9 步长均=%10ms 最大=%11ms 超20ms(60Hz掉拍)=%12 "
                             "排版(%13x%14) 真排版=%15/%16 倍率=%17")
                  .arg(source)
                  .arg(st.Frames)
                  .arg(FixedText(st.ApplySum, 2), FixedText(st.ApplySum / st.Frames, 3), FixedText(st.ApplyMax, 2),
                       FixedText(st.Frames > 1 ? st.GapSum / (st.Frames - 1) : 0, 1), FixedText(st.GapMax, 1))
                  .arg(st.GapsOver25)
                  .arg(st.EaseTicks)
                  .arg(FixedText(st.EaseTicks > 0 ? st.EaseDtSum / st.EaseTicks : 0, 1), FixedText(st.EaseDtMax, 1))
                  .arg(st.EaseOver20)
                  .arg(FixedText(image.width(), 0), FixedText(image.height(), 0))
                  .arg(st.Relayouts)
                  .arg(st.Frames)
                  .arg(FixedText(m_visualRatio, 3))
                  .arg(Controls::StickerShadowLayer::BuildCount() - st.HaloBuildsBase) +
              TakePinStats());
    st = WheelStats{};
}

// ---- commit

void StickerWindow::CommitWheelGesture(const QString& source)
{
    if (!m_envelopeActive || m_closed)
        return;
    if (m_annotationMode) {
        WheelDiag(QStringLiteral("收口推迟（标注中，来源=") + source +
                  QStringLiteral("）：窗口已逐格贴合，推迟的只是退出覆写与最终收口，交给下一次非手势时机落定"));
        return;
    }
    m_gestureOpen = false;
    m_wheelAnchor = QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    ++m_applyGeneration;
    m_frames->Cancel(WheelApplyFrame);
    StopZoomEase();
    FlushWheelFrameStats(source);
    m_pendingWheelRatio = 1;
    m_wheelFallback = false;

    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QList<QRect> displays = GetStickerDisplayRects();
    const auto fit = Services::StickerFittedWindowRect::Compute(BuildFitInput(s, displays));
    const QRect L = fit.Window;
    m_envelopeContent.translate(fit.Shift);
    const QRect work = StickerGeometry::WorkAreaBounds(displays);
    const bool largerThanWork =
        (work.width() > 0 && work.width() < L.width()) || (work.height() > 0 && work.height() < L.height());
    const double vw = L.width() - 2 * m;
    const double vh = L.height() - 2 * m;
    if (!UsesImageViewport() && vw > 0 && vh > 0) {
        const QRectF b = GetContentPanBounds(QRectF(L.x() + m, L.y() + m, vw, vh));
        const QPointF old = m_envelopeContent.topLeft();
        m_envelopeContent.moveTo(StickerZoomMath::ClampPanAxis(old.x(), m_envelopeContent.width(), b.x(), b.width()),
                                 StickerZoomMath::ClampPanAxis(old.y(), m_envelopeContent.height(), b.y(), b.height()));
        if (m_envelopeContent.topLeft() != old)
            WheelDiag(QStringLiteral("提交夹窗后内容收回视口：(%1,%2)→(%3,%4) 新视口(%5x%6@%7,%8)")
                          .arg(FixedText(old.x(), 0), FixedText(old.y(), 0), FixedText(m_envelopeContent.x(), 0),
                               FixedText(m_envelopeContent.y(), 0), FixedText(vw, 0), FixedText(vh, 0),
                               FixedText(L.x() + m, 0), FixedText(L.y() + m, 0)));
    }
    QRect current;
    const bool readable = NativeWindow() && ReadWindowRect(current);
    const bool same = readable && current == L;
    const bool keep = vw > 0 && vh > 0 &&
                      (StickerZoomMath::Overflows(m_envelopeContent.width(), vw) ||
                       StickerZoomMath::Overflows(m_envelopeContent.height(), vh));
    if (!keep)
        m_envelopeActive = false;
    WheelDiag(QStringLiteral("提交收口[%1]：图片物理(%2x%3) 窗口→(%4,%5) %6x%7%8%9%10")
                  .arg(source, FixedText(m_envelopeContent.width(), 0), FixedText(m_envelopeContent.height(), 0))
                  .arg(L.x())
                  .arg(L.y())
                  .arg(L.width())
                  .arg(L.height())
                  .arg(largerThanWork ? u"（内容大于工作区，窗口已夹进一屏；越出部分拖动平移查看）"_qs : QString(),
                       keep ? u"（内容大于视口，保留覆写态以承载平移偏移）"_qs : QString(),
                       same ? u"（矩形未变，跳过 resize）"_qs : QString()));
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    if (same) {
        if (keep) {
            m_envelopeViewport = QRectF(L.x() + m, L.y() + m, vw, vh);
            SetWheelGestureVisual((m_envelopeContent.x() - m_envelopeViewport.x()) / s,
                                  (m_envelopeContent.y() - m_envelopeViewport.y()) / s, laid.width(), laid.height(),
                                  false);
        } else {
            UninstallWheelHitTransparencyIfShrunk(L.width(), L.height());
            ResetWheelVisualOverride();
            ReleaseWheelEnvelopeSizing();
        }
    } else {
        const bool sizeChanges = !readable || current.size() != L.size();
        {
            const FlagGuard writing(m_geometryWriteInProgress);
            const bool cloak = sizeChanges;
            if (cloak)
                SetWheelResizeCloak(true);
            if (NativeWindow())
                ApplyCommitRect(L.x(), L.y(), L.width(), L.height(), 0, source);
            if (cloak)
                ScheduleWheelUncloak();
            if (keep) {
                m_envelopeViewport = QRectF(L.x() + m, L.y() + m, vw, vh);
                SetWheelGestureVisual((m_envelopeContent.x() - m_envelopeViewport.x()) / s,
                                      (m_envelopeContent.y() - m_envelopeViewport.y()) / s, laid.width(), laid.height(),
                                      false);
            } else {
                ResetWheelVisualOverride();
            }
            if (!NativeWindow())
                WriteWindowRect(L, CommitFlags);
            ApplyWindowRectManaged(L.x(), L.y(), L.width(), L.height(), s);
        }
        if (!keep)
            ReleaseWheelEnvelopeSizing();
    }
    SaveArchiveSnapshot();
}

void StickerWindow::ApplyCommitRect(int x, int y, int width, int height, int attempt, const QString& source)
{
    if (!m_rectOps)
        m_rectOps = std::make_shared<NativeRectOps>();
    const quint64 handle = NativeWindow();
    const bool called = m_rectOps->SetWindowPos(handle, x, y, width, height, CommitFlags);
    QRect real;
    const bool landed = called && m_rectOps->GetWindowRect(handle, real) && real.size() == QSize(width, height);
    if (landed) {
        if (m_boundingShaped)
            ApplyBoundingShape();
        if (attempt > 0)
            WheelDiag(QStringLiteral("提交落定重发成功[%1]：第 %2 次尝试 %3x%4")
                          .arg(source)
                          .arg(attempt + 1)
                          .arg(width)
                          .arg(height));
        UninstallWheelHitTransparencyIfShrunk(width, height);
        return;
    }
    const QString error = StickerGeometry::DescribeWin32Error(m_rectOps->LastError());
    const QString request = QStringLiteral("请求(%1,%2,%3,%4) SetWindowPos=%5 err=%6")
                                .arg(x)
                                .arg(y)
                                .arg(width)
                                .arg(height)
                                .arg(called ? u"True"_qs : u"False"_qs, error);
    if (attempt >= 2) {
        WheelDiag(QStringLiteral("提交落定失败[%1]：%2 已重发 %3 次仍未落地（窗口停在信封视口，越出部分拿不到像素）")
                      .arg(source, request)
                      .arg(attempt));
        RestoreWheelEnvelopeAfterFailedCommit(source);
        return;
    }
    WheelDiag(QStringLiteral("提交落定被忽略[%1]：%2 → 下一消息循环重发").arg(source, request));
    const QPointer<StickerWindow> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Default, [self, x, y, width, height, attempt, source] {
        if (!self || self->m_closed) {
            WheelDiag(QStringLiteral("提交落定重发放弃[") + source + QStringLiteral("]：窗口已关闭"));
            return;
        }
        if (self->m_envelopeActive) {
            WheelDiag(QStringLiteral("提交落定重发放弃[") + source + QStringLiteral("]：新手势已接管窗口矩形"));
            return;
        }
        if (!self->NativeWindow()) {
            WheelDiag(QStringLiteral("提交落定重发放弃[") + source + QStringLiteral("]：取不到窗口句柄"));
            return;
        }
        self->ApplyCommitRect(x, y, width, height, attempt + 1, source);
    });
}

void StickerWindow::RestoreWheelEnvelopeAfterFailedCommit(const QString& source)
{
    if (m_closed || m_envelopeActive || !NativeWindow())
        return;
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRectF& v = m_envelopeViewport;
    if (v.width() <= 0 || v.height() <= 0) {
        WheelDiag(QStringLiteral("信封保留[%1]：收缩失败且信封簿记为空（%2x%3），无法撤销退出信封")
                      .arg(source, FixedText(v.width(), 0), FixedText(v.height(), 0)));
        return;
    }
    const int left = Core::SaturatingRoundToInt(v.x() - m);
    const int top = Core::SaturatingRoundToInt(v.y() - m);
    const int width = Core::SaturatingRoundToInt(v.width() + 2 * m);
    const int height = Core::SaturatingRoundToInt(v.height() + 2 * m);
    m_gestureOpen = true;
    m_envelopeActive = true;
    m_pendingWheelRatio = 1;
    m_wheelFallback = false;
    ClampContentIntoViewport();
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    SetWheelGestureVisual((m_envelopeContent.x() - v.x()) / s, (m_envelopeContent.y() - v.y()) / s, laid.width(),
                          laid.height(), false);
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        ApplyWindowRectManaged(left, top, width, height, s);
    }
    InstallWheelHitTransparency();
    WheelDiag(QStringLiteral("手势态保留[%1]：收口 resize 未落地 → 撤销退出覆写（窗口回到 %2x%3，"
                             "视觉覆写重新挂上）；命中穿透全程在位，点击/滚轮照旧放行；下一次非手势时机重试收口")
                  .arg(source)
                  .arg(width)
                  .arg(height));
}

void StickerWindow::UninstallWheelHitTransparencyIfShrunk(int width, int height)
{
    if (!m_hitTransparencyInstalled || !NativeWindow())
        return;
    if (QRect rect; ReadWindowRect(rect) && rect.size() == QSize(width, height))
        UninstallWheelHitTransparency();
}

void StickerWindow::ResetWheelVisualOverride()
{
    m_rasterScale = m_scale;
    m_visualRatio = 1;
    m_easeRunning = false;
    m_frames->Cancel(ZoomEaseFrame);
    m_easeCurrent = m_easeTarget = 1;
    ApplyZoomEffect();
    StickerLayer* image = Layer(u"StickerImage"_qs);
    for (const auto& name : {u"StickerImage"_qs, u"StickerCanvas"_qs, u"StickerAnnotationLayer"_qs, u"TextViewbox"_qs,
                             u"ImageBackdrop"_qs, u"TranslatingOverlay"_qs, u"CheckerboardBg"_qs}) {
        if (StickerLayer* layer = Layer(name))
            layer->Geometry.moveTopLeft(QPointF(0, 0));
    }
    const double w = std::isnan(image->Geometry.width()) ? 0 : image->Geometry.width();
    const double h = std::isnan(image->Geometry.height()) ? 0 : image->Geometry.height();
    m_hitRectDip = QRectF(0, 0, w + 2 * ShadowMarginDip, h + 2 * ShadowMarginDip);
    LayOutChildren();
    UpdateHitRegion();
}

void StickerWindow::SetWheelResizeCloak(bool on)
{
    if (!NativeWindow())
        return;
    // Hidden by an opacity of 0, which only a compositor honours.
    Services::WindowPresentationHelper::TrySetCloaked(this, on);
    if (on) {
        m_cloakStartNs = NowNs();
    } else if (m_cloakStartNs != 0) {
        WheelDiag(QStringLiteral("cloak 揭开：整窗隐匿 %1ms（60Hz 下一帧 16.7ms，超 1 帧即可感知）")
                      .arg(FixedText((NowNs() - m_cloakStartNs) / 1e6, 1)));
        m_cloakStartNs = 0;
    }
}

void StickerWindow::ScheduleWheelUncloak()
{
    m_content->update();
    m_frames->Request(UncloakFrame, [this] {
        if (m_closed)
            return;
        m_frames->Request(UncloakFrame, [this] {
            if (!m_closed)
                SetWheelResizeCloak(false);
        });
    });
}

// ---- one-step gestures: presets and fit to screen

QRect StickerWindow::ViewportSourceRectPx() const
{
    const double m = ShadowMarginDip * SafeScaling();
    const QRect window = WindowRectPx();
    return QRect(Core::SaturatingRoundToInt(window.x() + m), Core::SaturatingRoundToInt(window.y() + m),
                 Core::SaturatingRoundToInt(window.width() - 2 * m),
                 Core::SaturatingRoundToInt(window.height() - 2 * m));
}

void StickerWindow::ApplyStickerScaleAnchored(double scale, const QString& reason)
{
    FinalizeAnnotationForGeometryChange(reason);
    if (m_edgeResizeActive)
        EndEdgeResize();
    SyncTextSurfaceBeforeGesture();
    const QRectF old = Layer(u"StickerImage"_qs)->Geometry;
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRect window = WindowRectPx();
    ActivateWheelEnvelope(window.x() + m, window.y() + m, window.width() - 2 * m, window.height() - 2 * m);
    m_scale = scale;
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        ApplyScale(true);
    }
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    RepinWheelVisualForNewContentSize(old.width(), old.height(), laid.width(), laid.height(), false);
    WheelDiag(QStringLiteral("%1 scale=%2 内容物理(%3x%4) 源图=%5x%6")
                  .arg(reason, FixedText(m_scale, 3), FixedText(m_envelopeContent.width(), 0),
                       FixedText(m_envelopeContent.height(), 0))
                  .arg(m_sourceWidth)
                  .arg(m_sourceHeight));
    CommitWheelGesture(reason);
}

bool StickerWindow::TryComputeFitScaleToWorkArea(double& fit)
{
    fit = 1;
    const auto scale = StickerZoomMath::FitScale(
        m_sourceWidth, m_sourceHeight, StickerGeometry::WorkAreaBounds(Platform::MonitorHelper::GetWorkAreaRects()),
        SafeScaling());
    if (!scale)
        return false;
    fit = *scale;
    return true;
}

void StickerWindow::FitStickerToWorkArea()
{
    double fit = 1;
    if (m_locked || m_thumbnailMode || m_closed || !TryComputeFitScaleToWorkArea(fit))
        return;
    FinalizeAnnotationForGeometryChange(QStringLiteral("适配屏幕"));
    if (m_edgeResizeActive)
        EndEdgeResize();
    SyncTextSurfaceBeforeGesture();
    const double scale = StickerZoomMath::FitScaleClamped(fit, GetMaxScale());
    const QRectF old = Layer(u"StickerImage"_qs)->Geometry;
    const QRect viewport = ViewportSourceRectPx();
    ActivateWheelEnvelope(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    m_scale = scale;
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        ApplyScale(true);
    }
    const QRectF laid = Layer(u"StickerImage"_qs)->Geometry;
    RepinWheelVisualForNewContentSize(old.width(), old.height(), laid.width(), laid.height(), false);
    WheelDiag(QStringLiteral("适配屏幕 scale=%1（fit=%2）内容物理(%3x%4) 源图=%5x%6")
                  .arg(FixedText(m_scale, 3), FixedText(fit, 3), FixedText(m_envelopeContent.width(), 0),
                       FixedText(m_envelopeContent.height(), 0))
                  .arg(m_sourceWidth)
                  .arg(m_sourceHeight));
    CommitWheelGesture(QStringLiteral("适配屏幕"));
}

// ---- hit-test transparency

QRectF StickerWindow::GetEffectiveHitRectDip() const
{
    QRectF r = m_hitRectDip;
    if (r.width() <= 0 || r.height() <= 0) {
        const QRect window = WindowRectPx();
        const double s = SafeScaling();
        r = window.width() > 0 && window.height() > 0 ? QRectF(0, 0, window.width() / s, window.height() / s)
                                                      : QRectF(0, 0, 1, 1);
    }
    if (m_annotationMode) {
        for (const auto& name : {u"SpotlightRadiusPillHost"_qs, u"CounterPillHost"_qs}) {
            const StickerLayer* pill = Layer(name);
            if (pill && pill->Visible && pill->Geometry.width() > 0 && pill->Geometry.height() > 0)
                r = r.united(pill->Geometry.translated(ShadowMarginDip, ShadowMarginDip));
        }
    }
    return r;
}

bool StickerWindow::IsScreenPointInteractive(int x, int y) const
{
    const double s = SafeScaling();
    const QPoint o = GetWindowOriginPx();
    const QRectF r = GetEffectiveHitRectDip();
    const QPointF p((x - o.x()) / s, (y - o.y()) / s);
    return r.x() <= p.x() && p.x() <= r.x() + r.width() && r.y() <= p.y() && p.y() <= r.y() + r.height();
}

void StickerWindow::UpdateHitRegion()
{
    const double s = SafeScaling();
    const QRectF r = GetEffectiveHitRectDip();
    const QPoint o = GetWindowOriginPx();
    const quint64 handle = NativeWindow();
    if (m_hitTransparencyInstalled && handle && !m_clickThrough) {
        // X asks no predicate per click: the input region is the predicate.
        m_hitTransparencyInstalled = WindowHelper::MakeSelectiveHitTestTransparent(handle, [this] {
            return QRegion(StickerZoomMath::HitRectToWindow(GetEffectiveHitRectDip(), SafeScaling()));
        });
    }
    if (m_boundingShaped && handle) {
        // Without a compositor only the shape is drawn: it follows the
        // content inside an envelope, the card otherwise.
        if (m_envelopeActive && m_hitRectDip.width() > 0 && m_hitRectDip.height() > 0)
            WindowHelper::SetBoundingRegion(
                handle,
                QRegion(StickerZoomMath::HitRectToWindow(
                    m_hitRectDip.adjusted(ShadowMarginDip, ShadowMarginDip, -ShadowMarginDip, -ShadowMarginDip), s)));
        else
            ApplyBoundingShape();
    }
    auto snapshot = std::make_shared<HitSnapshot>();
    snapshot->Hwnd = handle;
    snapshot->HitTransparencyInstalled = m_hitTransparencyInstalled;
    snapshot->WheelGestureActive = m_gestureOpen;
    snapshot->WheelVisualOverride = m_envelopeActive;
    snapshot->MousePenetration = m_clickThrough;
    snapshot->IsClosed = m_closed;
    snapshot->IsVisible = isVisible();
    snapshot->Scaling = s;
    snapshot->WinOriginX = o.x();
    snapshot->WinOriginY = o.y();
    snapshot->EffectiveHitRectDip = r;
    const QRect screen = StickerZoomMath::HitRectToScreen(r, s, o);
    snapshot->ScreenHitLeftPx = screen.x();
    snapshot->ScreenHitTopPx = screen.y();
    snapshot->ScreenHitRightPx = screen.x() + screen.width();
    snapshot->ScreenHitBottomPx = screen.y() + screen.height();
    m_hitSnapshot->store(std::move(snapshot));
    if (m_clickThrough)
        PublishPenetrationTargets();
    if (handle) {
        HitSnapshotDirectory& directory = HitSnapshotDirectory::Shared();
        const std::lock_guard guard(directory.Lock);
        if (!directory.Slots.contains(handle) || directory.Slots.value(handle).expired()) {
            directory.Slots.insert(handle, m_hitSnapshot);
            static std::once_flag judgeInstalled;
            std::call_once(judgeInstalled, [] { Services::LeftClickSentinel::SetWindowJudge(&JudgeSentinelPress); });
        }
    }
}

void StickerWindow::InstallWheelHitTransparency()
{
    const quint64 handle = NativeWindow();
    if (!handle) {
        AppLogger::Write(u"WARN"_qs, u"StickerWindow: 命中穿透未安装——取不到窗口句柄，透明区将吞掉鼠标点击"_qs);
        return;
    }
    m_hitTransparencyInstalled = WindowHelper::MakeSelectiveHitTestTransparent(
        handle, [this] { return QRegion(StickerZoomMath::HitRectToWindow(GetEffectiveHitRectDip(), SafeScaling())); });
    // Click-through keeps the whole window transparent; the envelope's
    // region comes back when it is switched off.
    if (m_clickThrough)
        WindowHelper::SetWholeWindowClickThrough(handle, true);
    UpdateHitRegion();
    if (!m_hitTransparencyInstalled)
        AppLogger::Write(u"WARN"_qs, QStringLiteral("StickerWindow: 命中穿透安装失败 hwnd=%1 窗=%2x%3DIP —— "
                                                    "透明区将吞掉鼠标点击")
                                         .arg(handle)
                                         .arg(width())
                                         .arg(height()));
}

void StickerWindow::UninstallWheelHitTransparency()
{
    if (const quint64 handle = NativeWindow())
        WindowHelper::ReleaseSelectiveHitTestTransparent(handle);
    m_hitTransparencyInstalled = false;
    UpdateHitRegion();
}

int StickerWindow::DescribeWheelHit(int x, int y, QString& description) const
{
    const std::shared_ptr<const HitSnapshot> snapshot = m_hitSnapshot->load();
    if (!snapshot) {
        description = QStringLiteral("快照未就绪（窗口尚未完成初始化）");
        return 0;
    }
    std::optional<QPoint> live;
    if (snapshot->Hwnd) {
        const QRect bounds = WindowHelper::GetWindowBounds(snapshot->Hwnd);
        if (!bounds.isEmpty())
            live = bounds.topLeft();
    }
    return snapshot->Describe(QPoint(x, y), live, description);
}

bool StickerWindow::JudgeSentinelPress(quint64 window, const QPoint& point)
{
    std::shared_ptr<HitSnapshotSlot> slot;
    {
        HitSnapshotDirectory& directory = HitSnapshotDirectory::Shared();
        const std::lock_guard guard(directory.Lock);
        const auto it = directory.Slots.find(window);
        if (it == directory.Slots.end())
            return true;
        slot = it->lock();
        if (!slot) {
            directory.Slots.erase(it);
            return true;
        }
    }
    const std::shared_ptr<const HitSnapshot> snapshot = slot->load();
    if (!snapshot)
        return true;
    std::optional<QPoint> live;
    if (const QRect bounds = WindowHelper::GetWindowBounds(window); !bounds.isEmpty())
        live = bounds.topLeft();
    QString description;
    switch (snapshot->Describe(point, live, description)) {
    case 2:
        return false;
    case 3:
        AppLogger::Warn(QStringLiteral("⚠ 信封透明区正在吃点击（本该放行却没人放行）：") + description);
        return true;
    default:
        return true;
    }
}

} // namespace Ostrane::Windows
