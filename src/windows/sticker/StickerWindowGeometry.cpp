// StickerWindow: scale, window rectangle in physical pixels, display areas
// and the placement that keeps visible content on a display.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "base/util/Numeric.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerFittedWindowRect.h"
#include "services/sticker/StickerGeometry.h"
#include "services/sticker/StickerWorkAreaCache.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerTextBlock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::FlagGuard;
using Core::SaturatingRoundToInt;
using Platform::NativeMethods;
using Services::StickerGeometry;

namespace {

qint64 NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

double StickerWindow::SafeScaling() const
{
    if (!m_opened && m_scalingPreset > 0)
        return m_scalingPreset;
    const double ratio = devicePixelRatioF();
    return ratio > 0 ? ratio : 1.0;
}

double StickerWindow::GetMaxScale() const
{
    return StickerGeometry::MaxScale(m_sourceWidth, m_sourceHeight, LayeredZoomUncapped());
}

double StickerWindow::DisplayWidthDipAt(double scale) const
{
    return StickerGeometry::DisplayDipAt(m_sourceWidth, scale, SafeScaling());
}

double StickerWindow::DisplayHeightDipAt(double scale) const
{
    return StickerGeometry::DisplayDipAt(m_sourceHeight, scale, SafeScaling());
}

Platform::NativeHandle StickerWindow::NativeWindow() const
{
    return testAttribute(Qt::WA_WState_Created) ? Platform::NativeHandle(internalWinId()) : 0;
}

bool StickerWindow::ReadWindowRect(QRect& rect) const
{
    const Platform::NativeHandle handle = NativeWindow();
    return handle && m_opened && NativeMethods::GetWindowRect(handle, rect);
}

QRect StickerWindow::WindowRectPx() const
{
    if (QRect rect; ReadWindowRect(rect))
        return rect;
    const double ratio = devicePixelRatioF();
    const QPoint origin = m_pendingOriginPx.value_or((QPointF(pos()) * ratio).toPoint());
    const QSize extent = m_pendingSizePx.value_or((QSizeF(size()) * ratio).toSize());
    return QRect(origin, extent);
}

QPoint StickerWindow::GetWindowOriginPx() const
{
    return WindowRectPx().topLeft();
}

bool StickerWindow::WriteWindowRect(const QRect& rect, quint32 flags)
{
    const bool moving = (flags & NativeMethods::SwpNoMove) == 0;
    const bool resizing = (flags & NativeMethods::SwpNoSize) == 0;
    const Platform::NativeHandle handle = NativeWindow();
    if (handle && m_opened && isVisible() &&
        NativeMethods::SetWindowPos(handle, 0, rect.x(), rect.y(), rect.width(), rect.height(), flags)) {
        if (QRect real; NativeMethods::GetWindowRect(handle, real))
            m_windowPx = real;
        if (m_boundingShaped)
            ApplyBoundingShape();
        LayOutChildren();
        return true;
    }
    // Not yet on screen: the rectangle is kept for the opening and Qt gets
    // its nearest logical one meanwhile.
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    if (moving) {
        m_pendingOriginPx = rect.topLeft();
        const QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const double screenRatio = screen ? screen->devicePixelRatio() : ratio;
        const QPoint screenOrigin = screen ? screen->geometry().topLeft() : QPoint();
        move(screenOrigin + (QPointF(rect.topLeft() - screenOrigin) / screenRatio).toPoint());
    }
    if (resizing) {
        m_pendingSizePx = rect.size();
        // Qt sends a change of size alone with the place it last heard of,
        // which a window manager's report from before it placed the window
        // can leave behind the window's own.
        if (QWindow* window = windowHandle(); window && isVisible() && window->position() != pos())
            window->setPosition(pos());
        QWidget::resize(int(std::ceil(rect.width() / ratio)), int(std::ceil(rect.height() / ratio)));
    }
    m_windowPx = QRect(m_pendingOriginPx.value_or(m_windowPx.topLeft()), m_pendingSizePx.value_or(m_windowPx.size()));
    LayOutChildren();
    return true;
}

void StickerWindow::ApplyWindowSizeDip(double widthDip, double heightDip, bool snapped)
{
    const double s = SafeScaling();
    const int w = snapped ? StickerGeometry::SnapStablePx(widthDip, s) : SaturatingRoundToInt(widthDip * s);
    const int h = snapped ? StickerGeometry::SnapStablePx(heightDip, s) : SaturatingRoundToInt(heightDip * s);
    WriteWindowRect(QRect(0, 0, std::max(1, w), std::max(1, h)),
                    NativeMethods::SwpNoMove | NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate);
    LayOutChildren();
}

void StickerWindow::ApplyWindowRectManaged(int x, int y, int width, int height, double)
{
    // Qt follows the native window by itself; only the booking is ours.
    m_windowPx = QRect(x, y, width, height);
    LayOutChildren();
}

QRectF StickerWindow::ContentRectDip() const
{
    const QRect window = WindowRectPx();
    const double s = SafeScaling();
    return QRectF(0, 0, std::max(0.0, window.width() / s - 2 * ShadowMarginDip),
                  std::max(0.0, window.height() / s - 2 * ShadowMarginDip));
}

void StickerWindow::LayOutChildren()
{
    if (!m_content)
        return;
    m_content->setGeometry(rect());
    RefreshRootClip();
    const QRectF root = ContentRectDip();
    for (const auto& name : {u"ShadowBorder"_qs, u"RootBorder"_qs, u"CardHighlightBorder"_qs,
                             u"ThumbIndicatorBorder"_qs, u"FloatOverlayLayer"_qs, u"TextDecorLayer"_qs}) {
        if (StickerLayer* layer = Layer(name))
            layer->Geometry = root;
    }
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    if (box && box->Visible) {
        const QSizeF natural = TextNaturalSize();
        const double ratio = natural.width() > 0 ? box->Geometry.width() / natural.width() : 1.0;
        QRectF area = box->Geometry.translated(QPointF(ShadowMarginDip, ShadowMarginDip) + m_thumbnailOffset);
        Layer(u"TextStickerContainer"_qs)->Geometry = box->Geometry;
        if (StickerLayer* swatch = Layer(u"StickerColorSwatch"_qs); swatch->Visible) {
            swatch->Geometry = QRectF(box->Geometry.topLeft(), QSizeF(box->Geometry.width(), 28 * ratio));
            area.setTop(area.top() + 28 * ratio);
        }
        QWidget* text = m_markdownViewer->isVisibleTo(this) ? static_cast<QWidget*>(m_markdownViewer)
                                                            : static_cast<QWidget*>(m_textBlock);
        if (text->isVisibleTo(this)) {
            text->setGeometry(area.toAlignedRect());
            // The text keeps its natural layout and is drawn at the zoom.
            if (auto* block = qobject_cast<Controls::SelectableDocumentBlock*>(text))
                block->SetViewScale(ratio);
            else
                m_markdownViewer->SetViewScale(ratio);
        }
    }
    m_content->update();
    RequestPinSync();
    m_annotation->OnStickerLayoutChanged();
}

void StickerWindow::ApplyScale(bool keepWindowSize)
{
    {
        const FlagGuard writing(m_geometryWriteInProgress);
        const double W = DisplayWidthDipAt(m_scale);
        const double H = DisplayHeightDipAt(m_scale);
        m_rasterScale = m_scale;
        m_visualRatio = 1;

        StickerLayer* image = Layer(u"StickerImage"_qs);
        image->Geometry = QRectF(image->Geometry.topLeft(), QSizeF(W, H));
        for (const auto& name : {u"ImageBackdrop"_qs, u"TranslatingOverlay"_qs, u"CheckerboardBg"_qs}) {
            if (StickerLayer* layer = Layer(name))
                layer->Geometry = image->Geometry;
        }
        StickerLayer* box = Layer(u"TextViewbox"_qs);
        double boxHeight = H;
        if (m_heightFollowsContent && m_sourceImage.isNull()) {
            const QSizeF natural = TextNaturalSize();
            boxHeight = natural.width() > 0 ? natural.height() * (W / natural.width()) : H;
        }
        box->Geometry = QRectF(0, 0, W, boxHeight);
        for (const auto& name : {u"StickerCanvas"_qs, u"StickerAnnotationLayer"_qs})
            Layer(name)->Geometry = QRectF(0, 0, W, H);

        if (!m_thumbnailMode) {
            m_thumbnailOffset = QPoint();
            if (!keepWindowSize) {
                const bool textBlockShown = m_textBlock->isVisibleTo(this);
                if (m_envelopeActive) {
                    // The gesture envelope keeps the window; its visual follows the new size.
                } else if (textBlockShown) {
                    ApplyWindowSizeDip(W + 2 * ShadowMarginDip, H + 2 * ShadowMarginDip, false);
                } else if (!m_heightFollowsContent || !m_sourceImage.isNull()) {
                    ApplyWindowSizeDip(W + 2 * ShadowMarginDip, H + 2 * ShadowMarginDip, true);
                } else {
                    ApplyWindowSizeDip(W + 2 * ShadowMarginDip, boxHeight + 2 * ShadowMarginDip, false);
                }
            }
        }
    }
    LayOutChildren();
    UpdateShadowCornerRadius();
    UpdateCardHighlightLayer();
}

void StickerWindow::ResizeWindowTopLeft(double w, double h)
{
    const double s = SafeScaling();
    const int wPx = StickerGeometry::SnapStablePx(w + 2 * ShadowMarginDip, s);
    const int hPx = StickerGeometry::SnapStablePx(h + 2 * ShadowMarginDip, s);
    const QPoint old = GetWindowOriginPx();
    int x = old.x(), y = old.y();
    const double m = ShadowMarginDip * s;
    const QRectF visible = GetVisibleContentInWindow(wPx, hPx, s, QRectF(m, m, w * s, h * s));
    StickerGeometry::ClampVisibleContentPosition(x, y, visible, s, GetStickerDisplayRects());
    const quint32 flags =
        QPoint(x, y) == old
            ? NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpNoMove
            : NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged;
    WriteWindowRect(QRect(x, y, wPx, hPx), flags);
    LayOutChildren();
}

QList<QRect> StickerWindow::GetStableWorkAreaRects()
{
    return Services::StickerWorkAreaCache::Shared().Stable(Platform::MonitorHelper::GetWorkAreaRects(), NowMs());
}

QList<QRect> StickerWindow::GetStickerDisplayRects()
{
    if (!UsesImageViewport())
        return GetStableWorkAreaRects();
    static QList<QRect> cached;
    static qint64 readAt = 0;
    static bool read = false;
    const qint64 now = NowMs();
    if (!read || now - readAt >= 300) {
        cached = Platform::MonitorHelper::GetMonitorRects();
        readAt = now;
        read = true;
    }
    return cached;
}

bool StickerWindow::UsesImageViewport() const
{
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    return !m_sourceImage.isNull() && !m_thumbnailMode && !m_canvasMode && image && image->Visible;
}

QRectF StickerWindow::GetVisibleSourceBounds(const QImage& bitmap)
{
    const int band = m_bakedShadowBand ? m_bakedBandWidth : 0;
    if (m_visibleBoundsBand == band && m_visibleBoundsBitmap.cacheKey() == bitmap.cacheKey() &&
        !m_visibleBoundsBitmap.isNull())
        return m_visibleBounds;
    m_visibleBoundsBitmap = bitmap;
    m_visibleBoundsBand = band;
    try {
        m_visibleBounds = StickerGeometry::VisibleSourceBounds(bitmap, band);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 屏幕边界读取透明外缘失败，保留图框 ") +
                        QString::fromUtf8(exception.what()));
        m_visibleBounds = QRectF(0, 0, bitmap.width(), bitmap.height());
    }
    return m_visibleBounds;
}

QRectF StickerWindow::GetVisibleImageBounds(const QRectF& r)
{
    if (m_sourceImage.isNull())
        return r;
    const QRectF b = GetVisibleSourceBounds(m_sourceImage);
    if (b.isEmpty())
        return QRectF();
    const double fx = r.width() / m_sourceImage.width();
    const double fy = r.height() / m_sourceImage.height();
    return QRectF(r.x() + b.x() * fx, r.y() + b.y() * fy, b.width() * fx, b.height() * fy);
}

QRectF StickerWindow::GetVisibleContentInWindow(int winW, int winH, double s, const std::optional<QRectF>& override)
{
    const double m = ShadowMarginDip * s;
    const QRectF inner(m, m, std::max(1.0, winW - 2 * m), std::max(1.0, winH - 2 * m));
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    if (m_canvasMode || !image || !image->Visible)
        return inner;
    QRectF c;
    if (override) {
        c = *override;
    } else {
        const QRectF dip = image->Geometry.translated(ShadowMarginDip, ShadowMarginDip);
        c = QRectF(dip.x() * s, dip.y() * s, dip.width() * s, dip.height() * s);
        if (m_thumbnailMode)
            c.translate(m_thumbnailOffset.x() * s, m_thumbnailOffset.y() * s);
    }
    const QRectF v = GetVisibleImageBounds(c);
    if (!v.isEmpty()) {
        const QRectF both = v.intersected(inner);
        if (both.width() > 0 && both.height() > 0)
            return both;
    }
    return inner;
}

void StickerWindow::ApplyDragMove(const QPoint& requested)
{
    if (requested == m_lastDragTarget)
        return;
    m_lastDragTarget = requested;
    QPoint target = requested;
    const QPoint origin = GetWindowOriginPx();
    const double s = SafeScaling();
    QRect rect;
    const bool native = ReadWindowRect(rect);
    if (native && rect.width() > 0 && rect.height() > 0) {
        const QRectF visible = GetVisibleContentInWindow(rect.width(), rect.height(), s);
        int x = target.x(), y = target.y();
        StickerGeometry::ClampVisibleContentPosition(x, y, visible, s, GetStickerDisplayRects());
        target = QPoint(x, y);
    }
    if (target == origin)
        return;
    QPoint landed = target;
    if (native) {
        // With the layered surface both windows move in one flush.
        const QPoint d = target - origin;
        if (!IsPinActive() || !m_pin->Surface()->MoveWithOwner(target.x(), target.y(), d.x(), d.y())) {
            NativeMethods::SetWindowPos(NativeWindow(), 0, target.x(), target.y(), 0, 0,
                                        NativeMethods::SwpNoSize | NativeMethods::SwpNoZOrder |
                                            NativeMethods::SwpNoActivate);
        }
        QRect real;
        if (!NativeMethods::GetWindowRect(NativeWindow(), real)) {
            m_lastDragTarget = QPoint(NoTarget, NoTarget);
            ForcePinResync();
            return;
        }
        m_windowPx = real;
        if (real.topLeft() != target) {
            m_lastDragTarget = QPoint(NoTarget, NoTarget);
            WheelDiag(QStringLiteral("拖动落地不一致：请求(%1,%2) 实际(%3,%4)，按实际记账并重对齐")
                          .arg(target.x())
                          .arg(target.y())
                          .arg(real.x())
                          .arg(real.y()));
            // The surface went with the request: bring it to the real place.
            ForcePinResync();
            landed = real.topLeft();
        }
    } else {
        WriteWindowRect(QRect(target, QSize(1, 1)),
                        NativeMethods::SwpNoSize | NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate);
    }
    const QPointF d = QPointF(landed - origin);
    if (d.isNull())
        return;
    m_envelopeContent.translate(d);
    if (m_envelopeActive)
        m_envelopeViewport.translate(d);
    UpdateHitRegion();
}

void StickerWindow::ClampOversizedWindowIntoWorkArea()
{
    if (m_closed || m_thumbnailMode || m_envelopeActive)
        return;
    QRect r;
    if (!ReadWindowRect(r))
        return;
    const QList<QRect> displays = GetStickerDisplayRects();
    const QRect a = StickerGeometry::WorkAreaBounds(displays);
    if (a.width() <= 0 || a.height() <= 0 || (a.width() >= r.width() && a.height() >= r.height()))
        return;
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const QRectF image = Layer(u"StickerImage"_qs)->Geometry;
    if (UsesImageViewport()) {
        ActivateWheelEnvelope(r.left() + m, r.top() + m, r.width() - 2 * m, r.height() - 2 * m);
        m_envelopeContent = QRectF(r.left() + m, r.top() + m, image.width() * s, image.height() * s);
        ApplyFittedWindowRectCore(displays);
        m_gestureOpen = false;
        return;
    }
    int w = std::max(1, StickerGeometry::SnapStablePhysical(std::min(a.width(), r.width()), s));
    int h = std::max(1, StickerGeometry::SnapStablePhysical(std::min(a.height(), r.height()), s));
    int x = r.left(), y = r.top();
    StickerGeometry::ClampVisibleContentPosition(x, y, GetVisibleContentInWindow(w, h, s), s, displays);
    const double contentW = image.width() * s, contentH = image.height() * s;
    if ((w >= r.width() && h >= r.height()) || contentW <= 0 || contentH <= 0)
        return;
    WheelDiag(QStringLiteral("新建超屏收口：窗口(%1x%2 = %3MPx)→(%4,%5)%6x%7 工作区(%8x%9) 内容(%10x%11) "
                             "保留全部像素，越出部分拖动平移查看")
                  .arg(r.width())
                  .arg(r.height())
                  .arg(r.width() * double(r.height()) / 1000000.0, 0, 'f', 1)
                  .arg(x)
                  .arg(y)
                  .arg(w)
                  .arg(h)
                  .arg(a.width())
                  .arg(a.height())
                  .arg(contentW, 0, 'f', 0)
                  .arg(contentH, 0, 'f', 0));
    const FlagGuard writing(m_geometryWriteInProgress);
    ActivateWheelEnvelope(x + m, y + m, w - 2 * m, h - 2 * m);
    m_gestureOpen = false;
    m_envelopeContent = QRectF(x + m, y + m, contentW, contentH);
    WriteWindowRect(QRect(x, y, w, h),
                    NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged);
    if (QRect real; ReadWindowRect(real)) {
        x = real.x();
        y = real.y();
        w = real.width();
        h = real.height();
        m_envelopeViewport = QRectF(x + m, y + m, w - 2 * m, h - 2 * m);
        m_envelopeContent.moveTopLeft(QPointF(x + m, y + m));
    }
    ApplyWindowRectManaged(x, y, w, h, s);
    TrackWindowPositionForOscillation(x, y, QStringLiteral("新建超屏收口"));
}

Services::StickerFitInput StickerWindow::BuildFitInput(double s, const QList<QRect>& displays)
{
    Services::StickerFitInput in;
    in.Scaling = s;
    in.Content = m_envelopeContent;
    in.Viewport = m_envelopeViewport;
    in.Anchor = m_wheelAnchor;
    in.EnvelopeActive = m_envelopeActive;
    in.GestureOpen = m_gestureOpen;
    in.PanDragActive = m_panDragActive;
    in.UsesImageViewport = UsesImageViewport();
    in.EdgeResizeActive = m_edgeResizeActive;
    in.EdgeWest = m_edge >= 0 && Services::StickerZoomMath::EdgeDragsWest(m_edge);
    in.EdgeNorth = Services::StickerZoomMath::EdgeDragsNorth(m_edge);
    in.Displays = displays;
    in.VisibleContent = [this, s](int w, int h, const QRectF& content) {
        return GetVisibleContentInWindow(w, h, s, content);
    };
    in.VisibleImage = [this](const QRectF& content) { return GetVisibleImageBounds(content); };
    return in;
}

bool StickerWindow::FittedWindowRectDiffers(double s)
{
    const auto fit = Services::StickerFittedWindowRect::Compute(BuildFitInput(s, GetStickerDisplayRects()));
    QRect current;
    if (!NativeWindow() || !ReadWindowRect(current))
        return true;
    return current != fit.Window || !fit.Shift.isNull();
}

void StickerWindow::ApplyFittedWindowRectCore(const std::optional<QList<QRect>>& displaysArg)
{
    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    const auto fit =
        Services::StickerFittedWindowRect::Compute(BuildFitInput(s, displaysArg.value_or(GetStickerDisplayRects())));
    QRect window = fit.Window;
    QPointF shift = fit.Shift;
    bool clamped = fit.Clamped;

    QRect before;
    const bool readBefore = ReadWindowRect(before);
    if (readBefore && before == window && shift.isNull())
        return;
    const FlagGuard writing(m_geometryWriteInProgress);
    if (NativeWindow() && (!readBefore || before != window)) {
        NativeMethods::SetWindowPos(NativeWindow(), 0, window.x(), window.y(), window.width(), window.height(),
                                    NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate |
                                        NativeMethods::SwpFrameChanged);
        QRect real;
        if (NativeMethods::GetWindowRect(NativeWindow(), real) && real != window) {
            WheelDiag(QStringLiteral("贴合落定被忽略：请求(%1) 实际(%2) → 簿记改按真实值")
                          .arg(RectText(window), RectText(real)));
            window = real;
            shift = QPointF();
            clamped = false;
        }
    }
    ApplyWindowRectManaged(window.x(), window.y(), window.width(), window.height(), s);
    m_envelopeViewport = QRectF(window.x() + m, window.y() + m, window.width() - 2 * m, window.height() - 2 * m);
    m_envelopeContent.translate(shift);
    WheelDiag(QStringLiteral("贴合对齐：窗口→(%1) 前=%2 视口%3x%4 内容%5x%6@(%7,%8)%9")
                  .arg(RectText(window), readBefore ? RectText(before) : u"取不到"_qs)
                  .arg(m_envelopeViewport.width(), 0, 'f', 0)
                  .arg(m_envelopeViewport.height(), 0, 'f', 0)
                  .arg(m_envelopeContent.width(), 0, 'f', 0)
                  .arg(m_envelopeContent.height(), 0, 'f', 0)
                  .arg(m_envelopeContent.x(), 0, 'f', 0)
                  .arg(m_envelopeContent.y(), 0, 'f', 0)
                  .arg(clamped ? u"（位置被工作区钳制搬动）"_qs : QString()));
    TrackWindowPositionForOscillation(window.x(), window.y(), QStringLiteral("贴合对齐"));
    // Pulling the content back right after a clamp would move the window
    // again: the two would chase each other.
    if (clamped)
        WheelDiag(QStringLiteral("贴合对齐：位置被工作区钳制搬动（→%1,%2），本帧跳过内容回灌以切断振荡环")
                      .arg(window.x())
                      .arg(window.y()));
    else
        ClampContentIntoViewport();
    // The viewport moved under the content: place the layers again.
    if (m_envelopeActive)
        PinGestureLayers();
}

void StickerWindow::TrackWindowPositionForOscillation(int x, int y, const QString& source)
{
    if (!m_positionTrack.Track(QPoint(x, y), NowMs()))
        return;
    const QRect union_ = StickerGeometry::WorkAreaBounds(GetStableWorkAreaRects());
    WheelDiag(QStringLiteral("位置振荡[%1]：%2ms 内改位 %3 次、仅 %4 个不同落点 轨迹=%5 工作区=%6 内容%7x%8@(%9,%10) "
                             "覆写=%11 手势=%12 拖动=%13 拖边=%14")
                  .arg(source)
                  .arg(Services::StickerPositionTrack::WindowMs)
                  .arg(m_positionTrack.Entries().size())
                  .arg(m_positionTrack.DistinctPositions())
                  .arg(m_positionTrack.TrackText(), RectText(union_))
                  .arg(m_envelopeContent.width(), 0, 'f', 0)
                  .arg(m_envelopeContent.height(), 0, 'f', 0)
                  .arg(m_envelopeContent.x(), 0, 'f', 0)
                  .arg(m_envelopeContent.y(), 0, 'f', 0)
                  .arg(m_envelopeActive)
                  .arg(m_gestureOpen)
                  .arg(m_windowDrag)
                  .arg(m_edgeResizeActive));
}

QRectF StickerWindow::GetFittedClientRectDip() const
{
    const double s = SafeScaling();
    const QRectF& c = m_envelopeContent;
    if (m_envelopeActive && c.width() > 0 && c.height() > 0) {
        const QPoint o = GetWindowOriginPx();
        return QRectF((c.x() - o.x()) / s - ShadowMarginDip, (c.y() - o.y()) / s - ShadowMarginDip,
                      c.width() / s + 2 * ShadowMarginDip, c.height() / s + 2 * ShadowMarginDip);
    }
    const QRect window = WindowRectPx();
    return QRectF(0, 0, window.width() / s, window.height() / s);
}

} // namespace Ostrane::Windows
