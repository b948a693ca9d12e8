// StickerWindow: thumbnail mode, in which the window shrinks around the part
// of the picture under the pointer without moving the picture, and the
// corner drag that picks another part and frame size.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerGeometry.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::RoundHalfEven;
using Core::SaturatingRoundToInt;
using Platform::NativeMethods;
using Services::StickerGeometry;

namespace {

constexpr double ThumbnailMaxDip = 150.0;
constexpr double MinFrameDip = 60.0;
constexpr double CornerOutsideDip = 2.0;
constexpr double CornerInsideDip = 18.0;
const QString ThumbnailFrame = QStringLiteral("thumbnail");
const QString CornerFrame = QStringLiteral("thumbCorner");
constexpr quint32 MoveSizeFlags =
    NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate | NativeMethods::SwpFrameChanged;

// The layers that show the picture and move with the viewport offset.
const QStringList& ContentLayers()
{
    static const QStringList names = {u"StickerImage"_qs,       u"ImageBackdrop"_qs,    u"CheckerboardBg"_qs,
                                      u"TranslatingOverlay"_qs, u"TextViewbox"_qs,      u"TextStickerContainer"_qs,
                                      u"StickerColorSwatch"_qs, u"StickerCanvas"_qs,    u"StickerAnnotationLayer"_qs,
                                      u"TextDecorLayer"_qs,     u"TranslateDotLayer"_qs};
    return names;
}

QString F(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

QString ThumbnailRectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(F(r.left()), F(r.top()), F(r.right()), F(r.bottom()));
}

} // namespace

void StickerWindow::UpdateTransforms()
{
    for (const QString& name : ContentLayers()) {
        if (StickerLayer* layer = Layer(name))
            layer->Translate = m_thumbnailOffset;
    }
    LayOutChildren();
    UpdateCardHighlightLayer();
    if (m_content)
        m_content->update();
}

void StickerWindow::SetRootClip(const std::optional<QRectF>& frame)
{
    m_dragFrameClip = frame;
    RefreshRootClip();
}

void StickerWindow::RefreshRootClip()
{
    // RootBorder holds every layer but the halo and the thumbnail frame; the
    // picture shifted under a thumbnail shows only inside it.
    std::optional<QRectF> clip = m_dragFrameClip;
    if (!clip && m_thumbnailMode)
        clip = ContentRectDip();
    for (StickerLayer* layer : m_layers->All()) {
        if (layer->Name != u"ShadowBorder"_qs && layer->Name != u"ThumbIndicatorBorder"_qs)
            layer->Clip = clip;
    }
    if (m_content)
        m_content->update();
}

void StickerWindow::ToggleThumbnailMode()
{
    if (m_closed)
        return;
    m_textSelection->HideFloatElements();
    EndStickerDrag(QStringLiteral("切换缩略图"));
    FinalizeAnnotationForGeometryChange(QStringLiteral("缩略图切换"));
    if (m_envelopeActive)
        CommitWheelGesture(QStringLiteral("缩略图切换"));
    m_geometryWriteInProgress = true;
    try {
        const double s = SafeScaling();
        const double w = DisplayWidthDipAt(m_scale);
        const double h = DisplayHeightDipAt(m_scale);
        const QRect window = WindowRectPx();
        if (m_thumbnailMode) {
            m_thumbnailMode = false;
            const QPoint target(SaturatingRoundToInt(s * m_thumbnailOffset.x() + window.x()),
                                SaturatingRoundToInt(s * m_thumbnailOffset.y() + window.y()));
            ThumbDiag(QStringLiteral("退出请求：DPI=%1 窗口(%2,%3) 偏移(%4,%5) → 目标(%6,%7) %8x%9DIP")
                          .arg(F(s, 2))
                          .arg(window.x())
                          .arg(window.y())
                          .arg(F(m_thumbnailOffset.x(), 2), F(m_thumbnailOffset.y(), 2))
                          .arg(target.x())
                          .arg(target.y())
                          .arg(F(w + 32), F(h + 32)));
            ApplyThumbnailStateImmediate(target, w + 2 * ShadowMarginDip, h + 2 * ShadowMarginDip, 0, 0);
        } else {
            m_thumbnailMode = true;
            m_thumbnailSizeGiven = false;
            if (QRect native; ReadWindowRect(native))
                m_preThumbOrigin = QPointF(native.left() + ShadowMarginDip * s, native.top() + ShadowMarginDip * s);
            ApplyScale(true);

            const double windowW = window.width() / s;
            const double windowH = window.height() / s;
            double rx = 0.5, ry = 0.5;
            bool inside = false;
            QPoint cursor;
            const bool haveCursor = NativeMethods::GetCursorPos(cursor);
            if (haveCursor) {
                const double dx = (cursor.x() - window.x()) / s;
                const double dy = (cursor.y() - window.y()) / s;
                inside = dx >= 0 && dx <= windowW && dy >= 0 && dy <= windowH;
                if (inside) {
                    rx = std::clamp((dx - ShadowMarginDip) / std::max(1.0, windowW - 2 * ShadowMarginDip), 0.0, 1.0);
                    ry = std::clamp((dy - ShadowMarginDip) / std::max(1.0, windowH - 2 * ShadowMarginDip), 0.0, 1.0);
                }
            }
            if (!inside)
                rx = ry = 0.5;
            const double cw = std::min(ThumbnailMaxDip, w);
            const double ch = std::min(ThumbnailMaxDip, h);
            double vx = w > cw ? std::clamp(cw * 0.5 - w * rx, cw - w, 0.0) : 0.0;
            double vy = h > ch ? std::clamp(ch * 0.5 - h * ry, ch - h, 0.0) : 0.0;
            const double ix = window.x() - s * vx;
            const double iy = window.y() - s * vy;
            const QPoint target(SaturatingRoundToInt(ix), SaturatingRoundToInt(iy));
            vx += (ix - RoundHalfEven(ix)) / s;
            vy += (iy - RoundHalfEven(iy)) / s;
            ThumbDiag(
                QStringLiteral("进入请求：DPI=%1 光标(%2,%3) 窗口(%4,%5) 窗口尺寸=%6x%7DIP 图=%8x%9DIP 鼠标在内=%10 "
                               "比例=(%11,%12) 客户区=%13x%14 偏移=(%15,%16) 理想=(%17,%18) 目标=(%19,%20)")
                    .arg(F(s, 2))
                    .arg(haveCursor ? cursor.x() : 0)
                    .arg(haveCursor ? cursor.y() : 0)
                    .arg(window.x())
                    .arg(window.y())
                    .arg(F(windowW), F(windowH), F(w), F(h), inside ? u"是"_qs : u"否"_qs, F(rx, 3), F(ry, 3), F(cw),
                         F(ch))
                    .arg(F(vx, 3), F(vy, 3), F(ix), F(iy))
                    .arg(target.x())
                    .arg(target.y()));
            ApplyThumbnailStateImmediate(target, cw + 2 * ShadowMarginDip, ch + 2 * ShadowMarginDip, vx, vy);
        }
        StickerToastWindow::ShowAtTopCore(
            m_thumbnailMode ? QStringLiteral("已进入缩略图模式") : QStringLiteral("已退出缩略图模式"), true);
        ApplyShadow();
        UpdateContextMenuState();
        SaveArchiveSnapshot();
    } catch (const std::exception& exception) {
        Core::AppLogger::Warn(QStringLiteral("StickerWindow: 切换缩略图失败: ") + QString::fromUtf8(exception.what()));
    }
    if (!m_thumbApplyPending)
        m_geometryWriteInProgress = false;
}

void StickerWindow::ApplyThumbnailStateImmediate(const QPoint& position, double widthDip, double heightDip, double vx,
                                                 double vy)
{
    const double s = SafeScaling();
    const int pw = std::max(1, StickerGeometry::SnapStablePx(widthDip, s));
    const int ph = std::max(1, StickerGeometry::SnapStablePx(heightDip, s));
    const quint64 generation = ++m_thumbApplyGeneration;
    m_thumbApplyPending = true;
    m_geometryWriteInProgress = true;
    m_frames->Request(ThumbnailFrame, [this, generation, position, pw, ph, vx, vy, s] {
        if (generation != m_thumbApplyGeneration)
            return;
        m_thumbnailOffset = QPointF(vx, vy);
        UpdateTransforms();
        int x = position.x(), y = position.y();
        StickerGeometry::ClampVisibleContentPosition(x, y, GetVisibleContentInWindow(pw, ph, s), s,
                                                     GetStickerDisplayRects());
        WriteWindowRect(QRect(x, y, pw, ph), MoveSizeFlags);
        if (QRect measured; ReadWindowRect(measured)) {
            const double driftX = measured.left() + (vx + ShadowMarginDip) * s - m_preThumbOrigin.x();
            const double driftY = measured.top() + (vy + ShadowMarginDip) * s - m_preThumbOrigin.y();
            ThumbDiag((m_thumbnailMode ? u"进入"_qs : u"退出"_qs) +
                      QStringLiteral("应用：目标(%1,%2 %3x%4) 实测(%5,%6 %7x%8) 匹配=%9 漂移=(%10,%11) 偏移=(%12,%13)")
                          .arg(x)
                          .arg(y)
                          .arg(pw)
                          .arg(ph)
                          .arg(measured.x())
                          .arg(measured.y())
                          .arg(measured.width())
                          .arg(measured.height())
                          .arg(measured == QRect(x, y, pw, ph) ? u"是"_qs : u"否"_qs, F(driftX, 2), F(driftY, 2),
                               F(vx, 3), F(vy, 3)));
        }
        m_thumbApplyPending = false;
        m_geometryWriteInProgress = false;
        if (!m_thumbnailMode) {
            ApplyScale(true);
            UpdateTransforms();
        }
        UpdateHitRegion();
    });
}

std::optional<int> StickerWindow::GetThumbCornerAt(const QPointF& p) const
{
    const double s = SafeScaling();
    const QRect window = WindowRectPx();
    const double x = p.x() - ShadowMarginDip, y = p.y() - ShadowMarginDip;
    const double bw = window.width() / s - 2 * ShadowMarginDip;
    const double bh = window.height() / s - 2 * ShadowMarginDip;
    if (bw <= 0 || bh <= 0)
        return std::nullopt;
    const bool left = -CornerOutsideDip <= x && x < CornerInsideDip;
    const bool right = bw - CornerInsideDip < x && x <= bw + CornerOutsideDip;
    const bool top = -CornerOutsideDip <= y && y < CornerInsideDip;
    const bool bottom = bh - CornerInsideDip < y && y <= bh + CornerOutsideDip;
    if (left && top)
        return 0;
    if (right && top)
        return 2;
    if (left && bottom)
        return 5;
    if (right && bottom)
        return 7;
    return std::nullopt;
}

Qt::CursorShape StickerWindow::ThumbCornerCursor(int corner)
{
    return corner == 0 || corner == 7 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

void StickerWindow::StartThumbCornerDrag(int corner)
{
    const double s = SafeScaling();
    m_cornerDragActive = true;
    m_thumbnailSizeGiven = true;
    m_dragCorner = corner;
    m_dragWindowEnlarged = false;
    QRect window;
    if (!ReadWindowRect(window)) {
        const QPoint origin = GetWindowOriginPx();
        window = QRect(origin,
                       QSize(Core::SaturatingTruncateToInt(width() * s), Core::SaturatingTruncateToInt(height() * s)));
    }
    const double m = ShadowMarginDip * s;
    const double cl = window.x() + m, ct = window.y() + m;
    const double cr = window.x() + window.width() - m, cb = window.y() + window.height() - m;
    const double bw = (cr - cl) / s, bh = (cb - ct) / s;
    const QSizeF picture = Layer(u"StickerImage"_qs)->Geometry.size();
    const double iw = picture.width(), ih = picture.height();
    const QPointF before = m_thumbnailOffset;
    double vx = iw > bw ? std::clamp(m_thumbnailOffset.x(), bw - iw, 0.0) : std::min(m_thumbnailOffset.x(), 0.0);
    double vy = ih > bh ? std::clamp(m_thumbnailOffset.y(), bh - ih, 0.0) : std::min(m_thumbnailOffset.y(), 0.0);
    if (QPointF(vx, vy) != before) {
        m_thumbnailOffset = QPointF(vx, vy);
        UpdateTransforms();
    }
    const double left = cl + vx * s, top = ct + vy * s;
    m_frozenImage = QRectF(QPointF(left, top), QPointF(left + iw * s, top + ih * s));
    m_startFrame = m_currentFrame = QRectF(QPointF(cl, ct), QPointF(cr, cb));
    m_minFrame = QSizeF(std::min(MinFrameDip, iw) * s, std::min(MinFrameDip, ih) * s);
    QPoint cursor;
    if (NativeMethods::GetCursorPos(cursor))
        m_cornerGrab = QPointF(cursor.x() - (corner == 0 || corner == 5 ? cl : cr),
                               cursor.y() - (corner == 0 || corner == 2 ? ct : cb));
    else
        m_cornerGrab = QPointF();
    ThumbDiag(QStringLiteral("拖角开始：edge=%1 DPI=%2 起始框=%3 冻结图=%4 偏移=(%5,%6)")
                  .arg(corner)
                  .arg(F(s, 2), ThumbnailRectText(m_startFrame), ThumbnailRectText(m_frozenImage), F(vx, 2), F(vy, 2)));
}

void StickerWindow::ScheduleThumbCornerRaf()
{
    if (m_cornerFramePending)
        return;
    m_cornerFramePending = true;
    m_frames->Request(CornerFrame, [this] {
        m_cornerFramePending = false;
        if (!m_cornerDragActive)
            return;
        if (!m_dragWindowEnlarged)
            ApplyThumbDragWindow();
        UpdateThumbFrame();
    });
}

void StickerWindow::ApplyThumbDragWindow()
{
    const double s = SafeScaling();
    const int x = Core::SaturatingTruncateToInt(std::floor(m_frozenImage.left() - ShadowMarginDip * s));
    const int y = Core::SaturatingTruncateToInt(std::floor(m_frozenImage.top() - ShadowMarginDip * s));
    const int pw = std::max(1, StickerGeometry::SnapStablePx(m_frozenImage.width() / s + 2 * ShadowMarginDip + 2, s));
    const int ph = std::max(1, StickerGeometry::SnapStablePx(m_frozenImage.height() / s + 2 * ShadowMarginDip + 2, s));
    WriteWindowRect(QRect(x, y, pw, ph), MoveSizeFlags);
    m_thumbnailOffset = QPointF((m_frozenImage.left() - (x + ShadowMarginDip * s)) / s,
                                (m_frozenImage.top() - (y + ShadowMarginDip * s)) / s);
    UpdateTransforms();
    m_dragWindowOrigin = QPoint(x, y);
    m_dragWindowEnlarged = true;
    m_thumbFrameMargin = QMarginsF();
    ThumbDiag(QStringLiteral("拖角放大态：窗口(%1,%2 %3x%4) 偏移=(%5,%6)")
                  .arg(x)
                  .arg(y)
                  .arg(pw)
                  .arg(ph)
                  .arg(F(m_thumbnailOffset.x(), 2), F(m_thumbnailOffset.y(), 2)));
}

void StickerWindow::UpdateThumbFrame()
{
    QPoint c;
    if (!NativeMethods::GetCursorPos(c))
        return;
    const double s = SafeScaling();
    double left = m_startFrame.left(), top = m_startFrame.top();
    double right = m_startFrame.right(), bottom = m_startFrame.bottom();
    const double minW = m_minFrame.width(), minH = m_minFrame.height();
    const bool movesLeft = m_dragCorner == 0 || m_dragCorner == 5;
    const bool movesTop = m_dragCorner == 0 || m_dragCorner == 2;
    const double r0 = m_startFrame.right(), l0 = m_startFrame.left();
    const double b0 = m_startFrame.bottom(), t0 = m_startFrame.top();
    if (movesLeft)
        left = std::clamp(c.x() - m_cornerGrab.x(), std::min(m_frozenImage.left(), r0 - minW), r0 - minW);
    else
        right = std::clamp(c.x() - m_cornerGrab.x(), l0 + minW, std::max(m_frozenImage.right(), l0 + minW));
    if (movesTop)
        top = std::clamp(c.y() - m_cornerGrab.y(), std::min(m_frozenImage.top(), b0 - minH), b0 - minH);
    else
        bottom = std::clamp(c.y() - m_cornerGrab.y(), t0 + minH, std::max(m_frozenImage.bottom(), t0 + minH));
    m_currentFrame = QRectF(QPointF(left, top), QPointF(right, bottom));

    const double fx = (left - m_dragWindowOrigin.x()) / s, fy = (top - m_dragWindowOrigin.y()) / s;
    const double fw = (right - left) / s, fh = (bottom - top) / s;
    SetRootClip(QRectF(fx - ShadowMarginDip, fy - ShadowMarginDip, fw, fh));
    const QRect window = WindowRectPx();
    const double ww = window.width() / s, wh = window.height() / s;
    m_thumbFrameMargin = QMarginsF(fx - ShadowMarginDip, fy - ShadowMarginDip, ww - ShadowMarginDip - (fx + fw),
                                   wh - ShadowMarginDip - (fy + fh));
    if (m_content)
        m_content->update();
}

void StickerWindow::EndThumbCornerDrag()
{
    unsetCursor();
    const double s = SafeScaling();
    if (m_dragWindowEnlarged) {
        const int pw = std::max(1, StickerGeometry::SnapStablePx(m_currentFrame.width() / s + 2 * ShadowMarginDip, s));
        const int ph = std::max(1, StickerGeometry::SnapStablePx(m_currentFrame.height() / s + 2 * ShadowMarginDip, s));
        int x = SaturatingRoundToInt(m_currentFrame.left() - ShadowMarginDip * s);
        int y = SaturatingRoundToInt(m_currentFrame.top() - ShadowMarginDip * s);
        const int x0 = x, y0 = y;
        const QRectF placement = m_frozenImage.translated(-x, -y);
        StickerGeometry::ClampVisibleContentPosition(x, y, GetVisibleContentInWindow(pw, ph, s, placement), s,
                                                     GetStickerDisplayRects());
        m_frozenImage.translate(x - x0, y - y0);
        WriteWindowRect(QRect(x, y, pw, ph), MoveSizeFlags);
        m_thumbnailOffset = QPointF((m_frozenImage.left() - (x + ShadowMarginDip * s)) / s,
                                    (m_frozenImage.top() - (y + ShadowMarginDip * s)) / s);
        UpdateTransforms();
        SetRootClip(std::nullopt);
        m_thumbFrameMargin = QMarginsF();
        if (QRect measured; ReadWindowRect(measured)) {
            ThumbDiag(
                QStringLiteral("拖角结束：窗口(%1,%2 %3x%4) 取景框=%5x%6 漂移=(%7,%8) 偏移=(%9,%10)")
                    .arg(measured.x())
                    .arg(measured.y())
                    .arg(measured.width())
                    .arg(measured.height())
                    .arg(F(m_currentFrame.width()), F(m_currentFrame.height()),
                         F(measured.x() + ShadowMarginDip * s + m_thumbnailOffset.x() * s - m_frozenImage.left(), 2),
                         F(measured.y() + ShadowMarginDip * s + m_thumbnailOffset.y() * s - m_frozenImage.top(), 2),
                         F(m_thumbnailOffset.x(), 2), F(m_thumbnailOffset.y(), 2)));
        }
    }
    m_cornerDragActive = false;
    UpdateHitRegion();
    SaveArchiveSnapshot();
}

} // namespace Ostrane::Windows
