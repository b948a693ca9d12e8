#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace Ostrane::Services {

// The arithmetic of a sticker's canvas that needs no window: the board inside
// the window's margin, pictures kept reachable on it, the grip, the corner
// zones of a Ctrl resize, resize and zoom frames, and the merged bitmap's size.
// Board coordinates are DIP from the board's top-left corner, which lies 16
// DIP right of and below the window's; screen lengths are physical pixels
// (px); s is px per DIP. Rounding is half to even.
class CanvasLayout
{
public:
    CanvasLayout() = delete;

    static constexpr double MarginDip = 16.0;
    static constexpr double KeepVisibleDip = 24.0;
    static constexpr double FirstPictureShare = 0.9;
    static constexpr double GripMaxWidthDip = 64.0;
    static constexpr double GripMaxHeightDip = 24.0;
    static constexpr double GripMaxTopDip = 8.0;
    static constexpr double CornerZoneDip = 12.0;
    static constexpr double CornerSlackDip = 4.0;
    static constexpr double MinWindowDip = 72.0;
    static constexpr double MinBoardZoom = 0.1;
    static constexpr double MaxBoardZoom = 5.0;
    static constexpr double MinBoardSideDip = 40.0;
    static constexpr double MinPictureScale = 0.02;
    static constexpr double MinPictureSideDip = 20.0;
    static constexpr double MaxScreenPxPerBitmapPx = 5.0;
    static constexpr double PinAlignSlackPx = 1.5;

    // The board for a window client area: less the margin on each side, at
    // least 1 by 1.
    static QSizeF BoardForClient(const QSizeF& clientDip);

    // The first picture: the sticker image (L, T, w, h on the board) shrunk
    // to 90% about its own centre.
    static QRectF FirstPictureRect(const QRectF& image);
    // A kept picture scaled with its board when the canvas is entered again.
    static QRectF RescaleToBoard(const QRectF& picture, const QSizeF& oldBoard, const QSizeF& newBoard);

    // Moves a picture so that at least 24 DIP of it (all of it when smaller)
    // stays on the board in each direction; the size is unchanged.
    static QRectF ClampPicture(const QRectF& picture, const QSizeF& board);

    // The topmost (last) rectangle containing the point, edges included; -1
    // for none.
    static int HitPicture(const QList<QRectF>& stack, const QPointF& point);

    // The window-move grip, centred at the top of the board.
    static QRectF GripRect(const QSizeF& board);

    // The corner whose zone holds a point (window DIP): 0 top-left, 2
    // top-right, 5 bottom-left, 7 bottom-right; -1 for none.
    static int ResizeCornerAt(const QPointF& windowDip, const QSizeF& board);

    // A Ctrl corner drag: the window follows the dragged corner, the opposite
    // one stays, and the pictures keep their screen places. Every frame is
    // computed from the state at the press so rounding does not accumulate.
    struct ResizeStart
    {
        int Corner = 7;
        QRectF WindowPx;        // origin and size (DIP size times s) at the press
        QPointF PressPx;        // pointer at the press
        QList<QRectF> Pictures; // picture rectangles at the press, list order
    };
    struct ResizeFrame
    {
        bool Unchanged = false; // the window already has this rectangle
        QRect WindowPx;
        QSizeF Board;
        QList<QRectF> Pictures; // clamped to the new board
    };
    // workArea: the union of the displays' work areas; currentWindowPx: the
    // window's origin and its DIP size times s now.
    static ResizeFrame ResizeTo(const ResizeStart& start, const QPointF& currentPx, double s, const QRect& workArea,
                                const QRectF& currentWindowPx);

    // The board zoom range for a board of base size: down to 10% or the zoom
    // keeping both sides at 40 DIP (never above 100%), up to 500% or what the
    // work area holds.
    struct ZoomRange
    {
        double Min = MinBoardZoom;
        double Max = MaxBoardZoom;
    };
    static ZoomRange BoardZoomRange(const QSizeF& baseBoard, const QRect& workArea, double s);

    // The whole board zoomed by factor about an anchor (window DIP).
    struct BoardZoom
    {
        bool Changed = false;
        double Zoom = 1.0;
        QRect WindowPx;
        QSizeF Board;
        double Kx = 1.0, Ky = 1.0; // new board size over the old one
    };
    static BoardZoom ZoomBoard(double zoom, double factor, const QSizeF& baseBoard, const QSizeF& board,
                               const QPoint& originPx, const QPointF& anchorDip, const QRect& workArea, double s);
    // A picture scaled with its board (X, width by kx; Y, height by ky).
    static QRectF ScalePicture(const QRectF& picture, double kx, double ky);

    // One wheel step on a picture: zoomed by ratio about the pointer (board
    // DIP) within 20 DIP per side (at least 2%) and 5 screen px per bitmap
    // px; a picture already outside that range is never pushed further out.
    // The result is clamped to the board.
    static QRectF ZoomPicture(const QRectF& picture, const QSize& bitmap, double ratio, const QPointF& pointer,
                              double s, const QSizeF& board);

    // The merged board's pixel size: round(board * s), at least 1 by 1.
    static QSize MergeSize(const QSizeF& board, double s);

    // A picture's place on screen for the layered surface.
    static QRectF PinPictureRect(const QPoint& windowOriginPx, const QRectF& picture, double s);
    // The board's place on screen (image, clip, shadow body and checkerboard).
    static QRectF PinContentRect(const QPoint& windowOriginPx, const QSizeF& board, double s);
    // Whether the native window has caught up with the managed size.
    static bool PinSizeAligned(const QSizeF& windowDip, const QSize& nativePx, double s);
};

} // namespace Ostrane::Services
