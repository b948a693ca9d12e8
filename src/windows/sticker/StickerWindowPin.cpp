// The sticker's side of its layered pin surface: eligibility, the frame it
// describes to the surface, the pixel layers it hides while the surface
// draws, and the stacking rules against the floating tools.
#include "windows/sticker/StickerWindow.h"

#include "base/util/Numeric.h"
#include "controls/StickerShadowLayer.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11WindowOps.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerColorPickerWindow.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerRegistry.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Platform::NativeMethods;

namespace {

QString F0(double value)
{
    return QLocale().toString(value, 'f', 0);
}

} // namespace

bool StickerWindow::PinEligible() const
{
    if ((m_pin && m_pin->IsRefused()) || !m_opened || m_closed || m_sourceImage.isNull() || m_thumbnailMode)
        return false;
    if (m_canvasMode)
        return m_canvas->View() != nullptr;
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    return image && image->Visible;
}

bool StickerWindow::LayeredZoomUncapped() const
{
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    // Without a compositor the surface would be refused at its first sync.
    return !(m_pin && m_pin->IsRefused()) && !m_sourceImage.isNull() && image && image->Visible && !m_thumbnailMode &&
           LayeredPinSurface::CompositorAvailable();
}

bool StickerWindow::IsPinActive() const
{
    return m_pin && m_pin->IsActive();
}

void StickerWindow::InitLayeredPinSurface()
{
    if (!m_pin)
        m_pin = new StickerPinSync(*this);
    m_pin->Init();
}

void StickerWindow::RequestPinSync()
{
    if (m_pin)
        m_pin->RequestPinSync();
}

void StickerWindow::ForcePinResync()
{
    if (m_pin)
        m_pin->ForcePinResync();
}

void StickerWindow::SchedulePinWheelSettle()
{
    if (m_pin)
        m_pin->SchedulePinWheelSettle();
}

void StickerWindow::VerifyPinAlignmentOnInput()
{
    if (m_pin)
        m_pin->VerifyPinAlignmentOnInput();
}

QString StickerWindow::TakePinStats()
{
    return m_pin ? m_pin->TakePinStats() : QString();
}

void StickerWindow::DisposeLayeredPinSurface()
{
    if (m_pin)
        m_pin->Dispose();
}

quint8 StickerWindow::StickerOpacityAlpha() const
{
    return quint8(std::clamp(Core::SaturatingRoundToInt(m_stickerOpacity * 255), 0, 255));
}

void StickerWindow::SetAvaloniaPixelLayersHidden(bool hidden)
{
    // The sticker opacity dims the content view as one group, not per layer.
    for (const auto& name : {u"StickerImage"_qs, u"CheckerboardBg"_qs, u"ImageBackdrop"_qs})
        if (StickerLayer* layer = Layer(name))
            layer->Opacity = hidden ? 0.0 : 1.0;
    for (const auto& name : {u"CardHighlightBorder"_qs, u"CanvasBoard"_qs})
        if (StickerLayer* layer = Layer(name))
            layer->Opacity = hidden ? 0.0 : 1.0;
    if (StickerLayer* shadow = Layer(u"ShadowBorder"_qs))
        shadow->Opacity = hidden ? 0.0 : 1.0;
    m_content->update();
}

bool StickerWindow::TryBuildPinFrame(PinFrame& f, QString& reason)
{
    if (m_canvasMode)
        return m_canvas->TryBuildCanvasPinFrame(f, reason);
    f = PinFrame{};
    QRect win;
    const Platform::NativeHandle handle = NativeWindow();
    if (!handle || !NativeMethods::GetWindowRect(handle, win)) {
        reason = QStringLiteral("取不到窗口矩形");
        return false;
    }
    const double t = SafeScaling();
    if (!m_envelopeActive) {
        const double mw = width() * t, mh = height() * t;
        if (std::abs(mw - win.width()) > 1.5 || std::abs(mh - win.height()) > 1.5) {
            reason = QStringLiteral("托管(%1x%2)与原生(%3x%4)尺寸不一致")
                         .arg(F0(mw), F0(mh))
                         .arg(win.width())
                         .arg(win.height());
            return false;
        }
    }
    const double originX = win.x() + ShadowMarginDip * t;
    const double originY = win.y() + ShadowMarginDip * t;
    const double cw = std::max(0.0, win.width() / t - 2 * ShadowMarginDip);
    const double ch = std::max(0.0, win.height() / t - 2 * ShadowMarginDip);
    if (cw <= 0 || ch <= 0) {
        reason = QStringLiteral("窗口尺寸不足一圈阴影边距");
        return false;
    }
    const double z = m_content->ZoomScale() > 0 ? m_content->ZoomScale() : 1.0;
    const QPointF o = m_content->ZoomOrigin();
    const auto mapX = [&](double x) { return ((x - o.x()) * z + o.x()) * t + originX; };
    const auto mapY = [&](double y) { return ((y - o.y()) * z + o.y()) * t + originY; };
    const auto mapLength = [&](double d) { return d * t * z; };

    const StickerLayer* image = Layer(u"StickerImage"_qs);
    const QRectF imageDip = image ? image->Geometry : QRectF();
    if (imageDip.width() <= 0 || imageDip.height() <= 0) {
        reason = QStringLiteral("图片尺寸尚未量出");
        return false;
    }
    // The thumbnail viewport shifts the picture's layers (zero otherwise).
    const QPointF shift = image->Translate;
    f.ImageX = mapX(shift.x() + imageDip.x());
    f.ImageY = mapY(shift.y() + imageDip.y());
    f.ImageW = mapLength(imageDip.width());
    f.ImageH = mapLength(imageDip.height());
    f.Downscale = m_displayImage.width() > f.ImageW + 0.5 || m_displayImage.height() > f.ImageH + 0.5;

    // The visible region: the content box, or at the desktop's edge the
    // window's own edge so the picture fills the shadow margin there.
    const double boxL = mapX(0), boxT = mapY(0), boxR = mapX(cw), boxB = mapY(ch);
    double clipL = std::max(boxL, double(win.left()));
    double clipT = std::max(boxT, double(win.top()));
    double clipR = std::min(boxR, double(win.x() + win.width()));
    double clipB = std::min(boxB, double(win.y() + win.height()));
    int beyond = 0;
    const std::optional<QList<Platform::MonitorInfoEx>> monitors = NativeMethods::GetMonitors();
    if (!monitors || monitors->isEmpty()) {
        beyond = 1 | 2 | 4 | 8;
    } else {
        for (const Platform::MonitorInfoEx& monitor : *monitors)
            beyond |= PinSurfacePlan::GetPinShadowEdges(win, monitor.Monitor);
    }
    const double margin = ShadowMarginDip * t;
    const double winR = win.x() + win.width(), winB = win.y() + win.height();
    if (f.ImageX < boxL - 1)
        clipL = (beyond & 1) ? std::max(clipL, win.x() + margin) : win.x();
    if (f.ImageY < boxT - 1)
        clipT = (beyond & 2) ? std::max(clipT, win.y() + margin) : win.y();
    if (f.ImageX + f.ImageW > boxR + 1)
        clipR = (beyond & 4) ? std::min(clipR, winR - margin) : winR;
    if (f.ImageY + f.ImageH > boxB + 1)
        clipB = (beyond & 8) ? std::min(clipB, winB - margin) : winB;
    f.ClipL = clipL;
    f.ClipT = clipT;
    f.ClipR = clipR;
    f.ClipB = clipB;
    f.WindowL = win.x();
    f.WindowT = win.y();
    f.WindowR = winR;
    f.WindowB = winB;

    if (const StickerLayer* shadow = Layer(u"ShadowBorder"_qs);
        shadow && m_shadowLayer && m_shadowLayer->IsShadowEnabled()) {
        const QRectF card = shadow->Geometry.width() > 0 && shadow->Geometry.height() > 0 ? shadow->Geometry : imageDip;
        f.HasHalo = true;
        f.CardX = mapX(card.x());
        f.CardY = mapY(card.y());
        f.CardW = mapLength(card.width());
        f.CardH = mapLength(card.height());
        f.HaloInset = m_shadowLayer->Inset() * t * z;
        f.HaloRadius = m_shadowLayer->CornerRadius() * t * z;
        f.HaloStroke = m_shadowLayer->StrokeWidth() * t * z;
        // The halo's reach and softness do not zoom.
        f.HaloExtent = Controls::StickerShadowLayer::ExtentDip * t;
        f.HaloSigma = Controls::StickerShadowLayer::SigmaDip * t;
        f.HaloArgb = m_shadowLayer->ShadowColor().rgba();
    }

    if (const StickerLayer* checker = Layer(u"CheckerboardBg"_qs); checker && checker->Visible) {
        const QRectF r = (checker->Geometry.isEmpty() ? imageDip : checker->Geometry).translated(checker->Translate);
        const Themes::ThemeResolver& themes = Themes::ThemeResolver::Instance();
        f.HasChecker = true;
        f.CheckerX = mapX(r.x());
        f.CheckerY = mapY(r.y());
        f.CheckerW = mapLength(r.width());
        f.CheckerH = mapLength(r.height());
        f.CheckerBgArgb =
            themes.ResolveColor(this, u"OztCheckerboardBgColor"_qs).value_or(QColor(0xF7, 0xF8, 0xFA)).rgba();
        f.CheckerTileArgb =
            themes.ResolveColor(this, u"OztCheckerboardTileColor"_qs).value_or(QColor(0xE9, 0xEC, 0xF8)).rgba();
        f.CheckerCell = std::max(1, Core::SaturatingRoundToInt(8 * t * z));
    }

    if (const StickerLayer* backdrop = Layer(u"ImageBackdrop"_qs);
        backdrop && backdrop->Visible && backdrop->Background.style() == Qt::SolidPattern) {
        QColor colour = backdrop->Background.color();
        // The sticker opacity reaches the surface once, as its constant
        // alpha; the backdrop brush itself is fully opaque.
        const int alpha = colour.alpha();
        if (alpha != 0) {
            const QRectF r =
                (backdrop->Geometry.isEmpty() ? imageDip : backdrop->Geometry).translated(backdrop->Translate);
            colour.setAlpha(alpha);
            f.HasTint = true;
            f.TintX = mapX(r.x());
            f.TintY = mapY(r.y());
            f.TintW = mapLength(r.width());
            f.TintH = mapLength(r.height());
            f.TintArgb = colour.rgba();
        }
    }

    if (m_bakedShadowBand && m_bakedBandWidth > 0 && (m_focused || m_locked || m_clickThrough) && !m_thumbnailMode) {
        const double d = m_sourceWidth > 0 && imageDip.width() > 0 ? imageDip.width() / m_sourceWidth : m_scale / t;
        const double s = m_bakedBandWidth * d;
        const double bodyW = imageDip.width() - 2 * s;
        const double bodyH = imageDip.height() - 2 * s;
        if (bodyW > 0 && bodyH > 0) {
            f.HasHighlight = true;
            f.HighlightX = mapX(shift.x() + imageDip.x() + s);
            f.HighlightY = mapY(shift.y() + imageDip.y() + s);
            f.HighlightW = mapLength(bodyW);
            f.HighlightH = mapLength(bodyH);
            f.HighlightRadius =
                std::min(std::max(double(m_bakedCard.RadiusPx) * d, 0.0), std::min(bodyW, bodyH) / 2) * t * z;
            f.HighlightStroke = m_bakedCard.StrokePx * d * t * z;
            f.HighlightArgb = m_clickThrough ? 0xFF1FBF3A : m_locked ? 0xFFFF8A00 : 0xFF0A6CFF;
        }
    }
    f.ConstantAlpha = StickerOpacityAlpha();
    reason.clear();
    return true;
}

Platform::NativeHandle StickerWindow::ActiveFloatingToolHwnd()
{
    if (const Platform::NativeHandle overlay = CaptureWindow::ActiveOverlayHwnd())
        return overlay;
    return StickerColorPickerWindow::ActivePickerHwnd();
}

void StickerWindow::BringStickerToFront()
{
    const Platform::NativeHandle handle = NativeWindow();
    if (m_closed || !isVisible() || !handle)
        return;
    if (Platform::X11::XcbConnection* connection = NativeMethods::ThreadConnection()) {
        Platform::X11::X11WindowOps::Raise(*connection, static_cast<xcb_window_t>(handle));
        if (m_pin && m_pin->Surface())
            m_pin->Surface()->SyncZOrder();
        // The window manager cannot be told to stop below a tool: the tool
        // goes back on top instead.
        if (const Platform::NativeHandle tool = ActiveFloatingToolHwnd())
            Platform::X11::X11WindowOps::Raise(*connection, static_cast<xcb_window_t>(tool));
    }
}

void StickerWindow::RefreshAllAlphaBacking()
{
    for (StickerWindow* sticker : StickerRegistry::Open()) {
        sticker->ApplyShadow();
        sticker->RequestPinSync();
    }
}

} // namespace Ostrane::Windows
