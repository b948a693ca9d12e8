#include "services/sticker/CanvasLayout.h"

#include "base/util/Numeric.h"
#include "services/sticker/StickerGeometry.h"
#include "services/sticker/StickerZoomMath.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using Core::SaturatingRoundToInt;

namespace {

// std::clamp with lo > hi is undefined; the low bound wins here.
double ClampLow(double value, double lo, double hi)
{
    return std::max(lo, std::min(value, hi));
}

} // namespace

QSizeF CanvasLayout::BoardForClient(const QSizeF& clientDip)
{
    return {std::max(1.0, clientDip.width() - 2 * MarginDip), std::max(1.0, clientDip.height() - 2 * MarginDip)};
}

QRectF CanvasLayout::FirstPictureRect(const QRectF& image)
{
    const double share = FirstPictureShare;
    const double rest = 1.0 - share;
    const double x = share * image.x() + rest * (image.x() + image.width() / 2);
    const double y = share * image.y() + rest * (image.y() + image.height() / 2);
    return {x, y, share * image.width(), share * image.height()};
}

QRectF CanvasLayout::RescaleToBoard(const QRectF& picture, const QSizeF& oldBoard, const QSizeF& newBoard)
{
    const double kx = oldBoard.width() > 0 ? newBoard.width() / oldBoard.width() : 1.0;
    const double ky = oldBoard.height() > 0 ? newBoard.height() / oldBoard.height() : 1.0;
    return ScalePicture(picture, kx, ky);
}

QRectF CanvasLayout::ClampPicture(const QRectF& picture, const QSizeF& board)
{
    const double keepX = std::min({KeepVisibleDip, picture.width(), board.width()});
    const double keepY = std::min({KeepVisibleDip, picture.height(), board.height()});
    const double x = ClampLow(picture.x(), keepX - picture.width(), board.width() - keepX);
    const double y = ClampLow(picture.y(), keepY - picture.height(), board.height() - keepY);
    return {x, y, picture.width(), picture.height()};
}

int CanvasLayout::HitPicture(const QList<QRectF>& stack, const QPointF& point)
{
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const QRectF& r = stack[i];
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom())
            return int(i);
    }
    return -1;
}

QRectF CanvasLayout::GripRect(const QSizeF& board)
{
    const double width = std::min(GripMaxWidthDip, std::max(1.0, board.width() - 8));
    const double height = std::min(GripMaxHeightDip, std::max(1.0, board.height() - 4));
    const double top = std::min(GripMaxTopDip, (board.height() - height) * 0.5);
    return {(board.width() - width) / 2, top, width, height};
}

int CanvasLayout::ResizeCornerAt(const QPointF& windowDip, const QSizeF& board)
{
    const double a = windowDip.x() - MarginDip;
    const double b = windowDip.y() - MarginDip;
    const double w = board.width();
    const double h = board.height();
    if (a < -CornerSlackDip || b < -CornerSlackDip || a > w + CornerSlackDip || b > h + CornerSlackDip)
        return -1;
    const bool west = a <= w / 2;
    const bool north = b <= h / 2;
    const double cx = west ? 0 : w;
    const double cy = north ? 0 : h;
    if (std::abs(a - cx) > std::min(CornerZoneDip, w / 2) || std::abs(b - cy) > std::min(CornerZoneDip, h / 2))
        return -1;
    return 7 - 2 * int(west) - 5 * int(north);
}

CanvasLayout::ResizeFrame CanvasLayout::ResizeTo(const ResizeStart& start, const QPointF& currentPx, double s,
                                                 const QRect& workArea, const QRectF& currentWindowPx)
{
    const bool west = StickerZoomMath::EdgeDragsWest(start.Corner);
    const bool north = StickerZoomMath::EdgeDragsNorth(start.Corner);
    const double dx = currentPx.x() - start.PressPx.x();
    const double dy = currentPx.y() - start.PressPx.y();
    const QRectF& r = start.WindowPx;

    // A window already below the minimum may keep its size but not shrink.
    const int stableMin = StickerGeometry::SnapStablePx(MinWindowDip, s);
    const int minW = std::min(stableMin, SaturatingRoundToInt(r.width()));
    const int minH = std::min(stableMin, SaturatingRoundToInt(r.height()));
    const int maxW = std::max(minW, workArea.width());
    const int maxH = std::max(minH, workArea.height());
    const int width = std::clamp(SaturatingRoundToInt(r.width() + (west ? -dx : dx)), minW, maxW);
    const int height = std::clamp(SaturatingRoundToInt(r.height() + (north ? -dy : dy)), minH, maxH);
    const int left = SaturatingRoundToInt(west ? r.x() + r.width() - width : r.x());
    const int top = SaturatingRoundToInt(north ? r.y() + r.height() - height : r.y());

    ResizeFrame frame;
    frame.WindowPx = QRect(left, top, width, height);
    frame.Unchanged = std::abs(currentWindowPx.width() - width) <= 0.01 &&
                      std::abs(currentWindowPx.height() - height) <= 0.01 && currentWindowPx.x() == left &&
                      currentWindowPx.y() == top;
    frame.Board = QSizeF(width / s - 2 * MarginDip, height / s - 2 * MarginDip);
    const double shiftX = (r.x() - left) / s;
    const double shiftY = (r.y() - top) / s;
    frame.Pictures.reserve(start.Pictures.size());
    for (const QRectF& p : start.Pictures)
        frame.Pictures.append(ClampPicture(p.translated(shiftX, shiftY), frame.Board));
    return frame;
}

CanvasLayout::ZoomRange CanvasLayout::BoardZoomRange(const QSizeF& baseBoard, const QRect& workArea, double s)
{
    ZoomRange range;
    range.Min = std::min(
        1.0, std::max({MinBoardZoom, MinBoardSideDip / baseBoard.width(), MinBoardSideDip / baseBoard.height()}));
    double max = MaxBoardZoom;
    if (workArea.width() > 0 && workArea.height() > 0) {
        max = std::min({MaxBoardZoom, (workArea.width() / s - 2 * MarginDip) / baseBoard.width(),
                        (workArea.height() / s - 2 * MarginDip) / baseBoard.height()});
    }
    range.Max = std::max(range.Min, max);
    return range;
}

CanvasLayout::BoardZoom CanvasLayout::ZoomBoard(double zoom, double factor, const QSizeF& baseBoard,
                                                const QSizeF& board, const QPoint& originPx, const QPointF& anchorDip,
                                                const QRect& workArea, double s)
{
    BoardZoom result;
    result.Zoom = zoom;
    const ZoomRange range = BoardZoomRange(baseBoard, workArea, s);
    const double z = std::clamp(zoom * factor, range.Min, range.Max);
    if (std::abs(z - zoom) < 1e-6)
        return result;

    const int width = StickerGeometry::SnapStablePx(z * baseBoard.width() + 2 * MarginDip, s);
    const int height = StickerGeometry::SnapStablePx(z * baseBoard.height() + 2 * MarginDip, s);
    result.Board = QSizeF(width / s - 2 * MarginDip, height / s - 2 * MarginDip);
    result.Kx = result.Board.width() / board.width();
    result.Ky = result.Board.height() / board.height();

    // The board scales about the anchor.
    const double ax = originPx.x() + s * anchorDip.x();
    const double ay = originPx.y() + s * anchorDip.y();
    const double margin = MarginDip * s;
    const int left = SaturatingRoundToInt((1 - result.Kx) * ax + (originPx.x() + margin) * result.Kx - margin);
    const int top = SaturatingRoundToInt((1 - result.Ky) * ay + (originPx.y() + margin) * result.Ky - margin);
    result.WindowPx = QRect(left, top, width, height);
    result.Zoom = z;
    result.Changed = true;
    return result;
}

QRectF CanvasLayout::ScalePicture(const QRectF& picture, double kx, double ky)
{
    return {picture.x() * kx, picture.y() * ky, picture.width() * kx, picture.height() * ky};
}

QRectF CanvasLayout::ZoomPicture(const QRectF& picture, const QSize& bitmap, double ratio, const QPointF& pointer,
                                 double s, const QSizeF& board)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0 || picture.width() <= 0)
        return ClampPicture(picture, board);
    const double current = picture.width() / bitmap.width();
    const double minScale =
        std::max({MinPictureScale, MinPictureSideDip / bitmap.width(), MinPictureSideDip / bitmap.height()});
    const double lo = std::min(minScale, current);
    const double hi = std::max(current, std::max(minScale, MaxScreenPxPerBitmapPx / s));
    const double k = std::clamp(current * ratio, lo, hi) / current;
    const QRectF zoomed(k * picture.x() + (1 - k) * pointer.x(), k * picture.y() + (1 - k) * pointer.y(),
                        k * picture.width(), k * picture.height());
    return ClampPicture(zoomed, board);
}

QSize CanvasLayout::MergeSize(const QSizeF& board, double s)
{
    return {std::max(1, SaturatingRoundToInt(board.width() * s)),
            std::max(1, SaturatingRoundToInt(board.height() * s))};
}

QRectF CanvasLayout::PinPictureRect(const QPoint& windowOriginPx, const QRectF& picture, double s)
{
    return {windowOriginPx.x() + (MarginDip + picture.x()) * s, windowOriginPx.y() + (MarginDip + picture.y()) * s,
            picture.width() * s, picture.height() * s};
}

QRectF CanvasLayout::PinContentRect(const QPoint& windowOriginPx, const QSizeF& board, double s)
{
    return {windowOriginPx.x() + MarginDip * s, windowOriginPx.y() + MarginDip * s, board.width() * s,
            board.height() * s};
}

bool CanvasLayout::PinSizeAligned(const QSizeF& windowDip, const QSize& nativePx, double s)
{
    return std::abs(windowDip.width() * s - nativePx.width()) <= PinAlignSlackPx &&
           std::abs(windowDip.height() * s - nativePx.height()) <= PinAlignSlackPx;
}

} // namespace Ostrane::Services
