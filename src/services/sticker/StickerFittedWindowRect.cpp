#include "services/sticker/StickerFittedWindowRect.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {
namespace {

using Core::SaturatingRoundToInt;

double Fraction(double anchor, double start, double length)
{
    if (!(length > 0))
        return 0.5;
    const double f = std::clamp((anchor - start) / length, 0.0, 1.0);
    return std::isnan(f) ? 0.5 : f;
}

StickerFitResult ImageViewportPath(const StickerFitInput& in, const QRect& u, double m)
{
    const double s = in.Scaling;
    StickerFitResult result;
    double tx = in.Content.x(), ty = in.Content.y(), tw = in.Content.width(), th = in.Content.height();

    QRectF visible = in.VisibleImage ? in.VisibleImage(QRectF(0, 0, tw, th)) : QRectF();
    if (!(visible.width() > 0) || !(visible.height() > 0))
        visible = QRectF(0, 0, tw, th);
    const int xi = SaturatingRoundToInt(tx), yi = SaturatingRoundToInt(ty);
    int cx = xi, cy = yi;
    StickerGeometry::ClampVisibleContentPosition(cx, cy, visible, s, in.Displays);
    result.Shift = QPointF(double(cx) - xi, double(cy) - yi);
    result.Clamped = !result.Shift.isNull();
    tx += result.Shift.x();
    ty += result.Shift.y();

    const QRectF& v = in.Viewport;
    if (in.GestureOpen && !in.PanDragActive && v.width() > 0 && v.height() > 0) {
        const double left = std::min(tx, v.x()), top = std::min(ty, v.y());
        const double right = std::max(tx + tw, v.x() + v.width()), bottom = std::max(ty + th, v.y() + v.height());
        tx = left;
        ty = top;
        tw = right - left;
        th = bottom - top;
    }
    StickerGeometry::FitImageViewportAxis(tx, tw, u.x(), u.width(), m, tx, tw);
    StickerGeometry::FitImageViewportAxis(ty, th, u.y(), u.height(), m, ty, th);
    const double margins = 2 * StickerGeometry::ShadowMarginDip;
    result.Window = QRect(SaturatingRoundToInt(tx - m), SaturatingRoundToInt(ty - m),
                          std::min(std::max(1, StickerGeometry::SnapStablePx(tw / s + margins, s)), u.width()),
                          std::min(std::max(1, StickerGeometry::SnapStablePx(th / s + margins, s)), u.height()));
    return result;
}

StickerFitResult GeneralPath(const StickerFitInput& in, const QRect& u, double m)
{
    const double s = in.Scaling;
    const QRectF& c = in.Content;
    const QRectF& v = in.Viewport;
    const double cx = c.x(), cy = c.y(), cw = c.width(), ch = c.height();
    double tx = cx, ty = cy, tw = cw, th = ch;

    if (in.GestureOpen && !in.EdgeResizeActive) {
        const double b = in.LayeredActive ? 0.0 : StickerFittedWindowRect::GrowthHeadroom;
        if (cw <= v.width() && ch <= v.height()) {
            tx = v.x();
            ty = v.y();
            tw = v.width();
            th = v.height();
        } else {
            const double fx = Fraction(in.Anchor.x(), cx, cw);
            const double fy = Fraction(in.Anchor.y(), cy, ch);
            const double left = std::min(cx - b * cw * fx, v.x());
            const double right = std::max(cx + cw * (1 + b * (1 - fx)), v.x() + v.width());
            const double top = std::min(cy - b * ch * fy, v.y());
            const double bottom = std::max(cy + ch * (1 + b * (1 - fy)), v.y() + v.height());
            tx = left;
            ty = top;
            tw = right - left;
            th = bottom - top;
        }
    }

    if (in.EnvelopeActive && !in.EdgeResizeActive && u.width() > 0 && u.height() > 0) {
        const double availW = std::max(1.0, u.width() - 2 * m);
        const double availH = std::max(1.0, u.height() - 2 * m);
        if (v.width() > 0 && (cw > availW + 1 || (!in.GestureOpen && cw > v.width() + 1))) {
            tx = v.x();
            tw = std::min(in.GestureOpen ? tw : v.width(), availW);
        }
        if (v.height() > 0 && (ch > availH + 1 || (!in.GestureOpen && ch > v.height() + 1))) {
            ty = v.y();
            th = std::min(in.GestureOpen ? th : v.height(), availH);
        }
        if (!in.GestureOpen || in.PanDragActive) {
            if (cw > availW + 1)
                StickerGeometry::FitVisibleOverflowAxis(cx, cw, u.x() + m, availW, tx, tw);
            if (ch > availH + 1)
                StickerGeometry::FitVisibleOverflowAxis(cy, ch, u.y() + m, availH, ty, th);
        }
    }

    const double margins = 2 * StickerGeometry::ShadowMarginDip;
    int x = SaturatingRoundToInt(tx - m), y = SaturatingRoundToInt(ty - m);
    int w = std::max(1, StickerGeometry::SnapStablePx(tw / s + margins, s));
    int h = std::max(1, StickerGeometry::SnapStablePx(th / s + margins, s));
    if (in.EdgeResizeActive && in.EdgeResizeReflow)
        StickerGeometry::ClampRectKeepPinnedEdge(x, y, w, h, in.EdgeWest, in.EdgeNorth, u);

    const int x0 = x, y0 = y;
    bool clamped = false;
    const QRectF contentInWindow(cx - x0, cy - y0, cw, ch);
    StickerGeometry::ClampRectToWorkArea(
        x, y, w, h, s, clamped,
        [&](int width, int height) {
            return in.VisibleContent ? in.VisibleContent(width, height, contentInWindow) : contentInWindow;
        },
        in.Displays);
    StickerFitResult result;
    result.Window = QRect(x, y, w, h);
    result.Clamped = clamped;
    result.Shift = QPointF(double(x) - x0, double(y) - y0);
    return result;
}

} // namespace

StickerFitResult StickerFittedWindowRect::Compute(const StickerFitInput& input)
{
    const double m = StickerGeometry::ShadowMarginDip * input.Scaling;
    const QRect u = StickerGeometry::WorkAreaBounds(input.Displays);
    if (input.UsesImageViewport && !input.EdgeResizeActive && u.width() >= 1 && u.height() >= 1)
        return ImageViewportPath(input, u, m);
    return GeneralPath(input, u, m);
}

} // namespace Ostrane::Services
