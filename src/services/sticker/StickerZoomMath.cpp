#include "services/sticker/StickerZoomMath.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

QString Number(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

double StickerZoomMath::WheelZoomRatio(double notches, bool fine, bool rawDelta)
{
    const double exponent = (fine || rawDelta) ? notches : double((notches > 0) - (notches < 0));
    return std::pow(fine ? FineNotchRatio : NotchRatio, exponent);
}

bool StickerZoomMath::IsFineZoom(int held, int binding, int controlBit)
{
    if (binding == 0)
        return false;
    return (held & binding) == binding && (held & ~(binding | controlBit)) == 0;
}

double StickerZoomMath::ClampScale(double scale, double maxScale)
{
    const double low = std::min(MinWheelScale, maxScale);
    const double high = std::max(low, maxScale);
    return std::clamp(scale, low, high);
}

bool StickerZoomMath::AnchorMoves(const QPointF& anchor, const QPointF& candidate)
{
    if (std::isnan(anchor.x()) || std::isnan(anchor.y()))
        return true;
    return std::abs(candidate.y() - anchor.y()) + std::abs(candidate.x() - anchor.x()) > AnchorSlackPx;
}

double StickerZoomMath::EaseStep(double current, double target, double dtMs)
{
    double next = current + (target - current) * (1 - std::exp(-std::max(1.0, dtMs) / EaseTimeConstantMs));
    if (std::abs(next - target) < 0.002 * std::max(1.0, std::abs(target)))
        next = target;
    return next;
}

QRectF StickerZoomMath::ZoomAbout(const QRectF& old, const QPointF& anchor, double newWidth, double newHeight)
{
    const double kx = old.width() > 0 ? newWidth / old.width() : 1.0;
    const double ky = old.height() > 0 ? newHeight / old.height() : 1.0;
    return QRectF((1 - kx) * anchor.x() + kx * old.x(), (1 - ky) * anchor.y() + ky * old.y(), newWidth, newHeight);
}

int StickerZoomMath::EdgeAt(const QPointF& point, const QRectF& reference)
{
    const double a = point.x() - reference.x();
    const double c = point.y() - reference.y();
    const double w = reference.width();
    const double h = reference.height();
    if (a < 0 || c < 0 || a > w || c > h)
        return -1;
    const bool left = a < EdgeBandDip;
    const bool right = a > w - EdgeBandDip;
    const bool top = c < EdgeBandDip;
    const bool bottom = c > h - EdgeBandDip;
    if (top && left)
        return 0;
    if (top && right)
        return 2;
    if (bottom && left)
        return 5;
    if (bottom && right)
        return 7;
    if (top)
        return 1;
    if (bottom)
        return 6;
    if (left)
        return 3;
    if (right)
        return 4;
    return -1;
}

double StickerZoomMath::EdgeResizeFactor(int edge, double sw, double sh, double tw, double th)
{
    if (EdgeDragsX(edge) && EdgeDragsY(edge)) {
        const double diagonal = sw * sw + sh * sh;
        return diagonal > 0 ? (th * sh + tw * sw) / diagonal : 1.0;
    }
    if (EdgeDragsX(edge))
        return sw > 0 ? tw / sw : 1.0;
    return sh > 0 ? th / sh : 1.0;
}

QPointF StickerZoomMath::FixedCorner(const EdgeDrag& d)
{
    return QPointF(EdgeDragsWest(d.Edge) ? d.Start.x() + d.Start.width() : d.Start.x(),
                   EdgeDragsNorth(d.Edge) ? d.Start.y() + d.Start.height() : d.Start.y());
}

QPointF StickerZoomMath::GrabOffset(int edge, const QRectF& s, const QPoint& cursor)
{
    const double side = EdgeDragsX(edge) && !EdgeDragsWest(edge) ? s.x() + s.width() : s.x();
    const double top = EdgeDragsY(edge) && !EdgeDragsNorth(edge) ? s.y() + s.height() : s.y();
    return QPointF(cursor.x() - side, cursor.y() - top);
}

void StickerZoomMath::EdgeTargetSize(const EdgeDrag& d, const QPoint& cursor, double& width, double& height)
{
    const QPointF fixed = FixedCorner(d);
    width = d.Start.width();
    height = d.Start.height();
    if (EdgeDragsX(d.Edge)) {
        const double x = cursor.x() - d.Grab.x();
        width = std::max(1.0, EdgeDragsWest(d.Edge) ? fixed.x() - x : x - fixed.x());
    }
    if (EdgeDragsY(d.Edge)) {
        const double y = cursor.y() - d.Grab.y();
        height = std::max(1.0, EdgeDragsNorth(d.Edge) ? fixed.y() - y : y - fixed.y());
    }
}

bool StickerZoomMath::ReflowDue(double lastWidth, double targetWidth)
{
    return std::isnan(lastWidth) || std::abs(targetWidth - lastWidth) >= ReflowStepPx;
}

double StickerZoomMath::ClampPanAxis(double origin, double contentLength, double boundStart, double boundLength)
{
    const double a = boundStart;
    const double b = boundStart + boundLength - contentLength;
    return std::clamp(origin, std::min(a, b), std::max(a, b));
}

QRect StickerZoomMath::HitRectToWindow(const QRectF& r, double s)
{
    const int left = int(std::floor(r.x() * s));
    const int top = int(std::floor(r.y() * s));
    const int right = int(std::ceil((r.x() + r.width()) * s));
    const int bottom = int(std::ceil((r.y() + r.height()) * s));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRect StickerZoomMath::HitRectToScreen(const QRectF& r, double s, const QPoint& origin)
{
    return HitRectToWindow(r, s).translated(origin);
}

std::optional<double> StickerZoomMath::FitScale(int sourceWidth, int sourceHeight, const QRect& area, double s)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return std::nullopt;
    const double m = 16.0 * s;
    const double w = area.width() - 2 * m;
    const double h = area.height() - 2 * m;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return std::min(w / sourceWidth, h / sourceHeight);
}

double StickerZoomMath::FitScaleClamped(double fit, double maxScale)
{
    return std::max(0.01, std::min(fit, maxScale));
}

QString WheelHitThreadSafeSnapshot::ToString() const
{
    const QRectF& r = EffectiveHitRectDip;
    return QStringLiteral("WheelHitThreadSafeSnapshot { Hwnd = %1, HitTransparencyInstalled = %2, "
                          "WheelGestureActive = %3, WheelVisualOverride = %4, MousePenetration = %5, "
                          "IsClosed = %6, IsVisible = %7, Scaling = %8, WinOriginX = %9, WinOriginY = %10, "
                          "EffectiveHitRectDip = %11, %12, %13, %14, ScreenHitLeftPx = %15, ScreenHitTopPx = %16, "
                          "ScreenHitRightPx = %17, ScreenHitBottomPx = %18 }")
        .arg(Hwnd)
        .arg(Bool(HitTransparencyInstalled), Bool(WheelGestureActive), Bool(WheelVisualOverride),
             Bool(MousePenetration), Bool(IsClosed), Bool(IsVisible), Number(Scaling))
        .arg(WinOriginX)
        .arg(WinOriginY)
        .arg(Number(r.x()), Number(r.y()), Number(r.width()), Number(r.height()))
        .arg(ScreenHitLeftPx)
        .arg(ScreenHitTopPx)
        .arg(ScreenHitRightPx)
        .arg(ScreenHitBottomPx);
}

int WheelHitThreadSafeSnapshot::Describe(const QPoint& point, const std::optional<QPoint>& liveOrigin,
                                         QString& description) const
{
    QPoint origin(WinOriginX, WinOriginY);
    if (Hwnd != 0 && liveOrigin)
        origin = *liveOrigin;
    const double s = Scaling > 0 ? Scaling : 1.0;
    const QPointF p((point.x() - origin.x()) / s, (point.y() - origin.y()) / s);
    const QRectF& r = EffectiveHitRectDip;
    const bool inside = r.x() <= p.x() && p.x() <= r.x() + r.width() && r.y() <= p.y() && p.y() <= r.y() + r.height();
    const QString rect = WheelVisualOverride ? QStringLiteral("(%1,%2)%3x%4DIP")
                                                   .arg(r.x(), 0, 'f', 0)
                                                   .arg(r.y(), 0, 'f', 0)
                                                   .arg(r.width(), 0, 'f', 0)
                                                   .arg(r.height(), 0, 'f', 0)
                                             : QStringLiteral("不适用");
    description = QStringLiteral("覆写态=%1 命中矩形=%2 该点窗口内DIP=(%3,%4) 在命中矩形内=%5 穿透子类化在位=%6")
                      .arg(YesNo(WheelVisualOverride), rect)
                      .arg(p.x(), 0, 'f', 1)
                      .arg(p.y(), 0, 'f', 1)
                      .arg(YesNo(inside), YesNo(HitTransparencyInstalled));
    if (!WheelVisualOverride)
        return 0;
    if (inside)
        return 1;
    return HitTransparencyInstalled ? 2 : 3;
}

} // namespace Ostrane::Services
