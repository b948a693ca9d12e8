#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

namespace Ostrane::Services {

// The arithmetic of a sticker window that needs no window: units, stable
// pixel counts, display areas and the placement rule that keeps visible
// content on a display. Lengths are physical pixels (px) unless a name says
// DIP; s is px per DIP. Rounding is half to even; double-to-int conversions
// truncate toward zero and saturate.
class StickerGeometry
{
public:
    StickerGeometry() = delete;

    static constexpr double ShadowMarginDip = 16.0;
    static constexpr double MinContentDip = 20.0;
    static constexpr double MaxScaleLimit = 5.0;
    static constexpr double MaxContentPx = 16000.0;
    static constexpr double KeepVisibleDip = 32.0;

    // round(d * s), lowered (at most 8 steps) to a count that survives the
    // DIP round trip: truncate((n / s) * s) == n.
    static int SnapStablePx(double lengthDip, double s);
    static int SnapStablePhysical(int px, double s);

    // max(20, round(source * k) / s).
    static double DisplayDipAt(int sourceLength, double scale, double s);
    static double MaxScale(int sourceWidth, int sourceHeight, bool uncapped);

    // Union of the rectangles; (0, 0, 0, 0) for none.
    static QRect WorkAreaBounds(const QList<QRect>& rects);

    // Moves (x, y) the least distance so that min(32 s, visible, display)
    // of the visible rectangle (relative to (x, y)) stays on some display.
    static void ClampVisibleContentPosition(int& x, int& y, const QRectF& visible, double s,
                                            const QList<QRect>& displays);

    // The window size, fitting into the union of the displays, and its
    // origin kept on a display. visibleIn gives the visible content of a
    // window of that size (px, relative to its origin). moved: the origin
    // changed.
    using VisibleContentFn = std::function<QRectF(int width, int height)>;
    static void ClampRectToWorkArea(int& x, int& y, int& width, int& height, double s, bool& moved,
                                    const VisibleContentFn& visibleIn, const QList<QRect>& displays);

    static void FitImageViewportAxis(double start, double length, double areaStart, double areaLength, double margin,
                                     double& outStart, double& outLength);
    static void FitVisibleOverflowAxis(double contentStart, double contentLength, double areaStart, double areaLength,
                                       double& start, double& length);
    static void ClampRectKeepPinnedEdge(int& x, int& y, int& width, int& height, bool west, bool north,
                                        const QRect& bounds);

    // Largest content size the work-area union allows; +inf per axis
    // without one.
    static void WorkAreaSurfaceLimit(double s, const QRect& workAreaUnion, double& maxWidth, double& maxHeight);

    // Whether any pixel of the strip has a non-zero alpha; buffer is reused.
    static bool StripHasVisiblePixels(const QImage& bitmap, const QRect& strip, QByteArray& buffer);
    // The part of the bitmap that is not transparent, inset by the baked
    // band; opaque bitmaps are not scanned.
    static QRectF VisibleSourceBounds(const QImage& bitmap, int band);

    // Whether a point (DIP on the text block) lies right of its line's text
    // (trailing white space counted) or below the last line. Each line is
    // (width including trailing white space, height).
    static bool IsPointInBlankSpace(const QList<QSizeF>& lines, double x, double y);

    static QString DescribeWin32Error(int code);
};

} // namespace Ostrane::Services
