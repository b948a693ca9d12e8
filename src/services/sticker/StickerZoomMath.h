#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// The arithmetic of a sticker's wheel zoom, fit to screen, content pan and
// edge resize that needs no window. Lengths are physical pixels (px) unless
// a name says DIP; s is px per DIP.
class StickerZoomMath
{
public:
    StickerZoomMath() = delete;

    static constexpr double MinWheelScale = 0.2;
    static constexpr double NotchRatio = 1.1;
    static constexpr double FineNotchRatio = 1.01;
    static constexpr double AnchorSlackPx = 10.0;
    static constexpr double EaseTimeConstantMs = 20.0;
    static constexpr double RelayoutBelowRatio = 0.8;
    static constexpr double EdgeBandDip = 20.0;
    static constexpr double ReflowStepPx = 12.0;

    // One wheel event: ×1.1 (×1.01 when fine) per notch; an ordinary event
    // counts as one notch whatever its size, a fine or raw one by its delta.
    static double WheelZoomRatio(double notches, bool fine, bool rawDelta);
    // Fine zoom: every bit of the binding held and nothing else but those
    // and Control (bits of BuiltinShortcutsStore::Modifier).
    static bool IsFineZoom(int heldModifiers, int bindingModifiers, int controlBit);

    // scale clamped to [0.2, maxScale]; when maxScale is below 0.2 (very
    // long sources) the range is the single value maxScale.
    static double ClampScale(double scale, double maxScale);

    // Whether a new wheel position re-anchors the zoom (more than 10 px away,
    // Manhattan).
    static bool AnchorMoves(const QPointF& anchor, const QPointF& candidate);

    // One step of the exponential ease (20 ms time constant) after dtMs;
    // snaps to the target within 0.2 %.
    static double EaseStep(double current, double target, double dtMs);

    // The content rectangle after a zoom about the anchor: the content point
    // under the anchor stays under it.
    static QRectF ZoomAbout(const QRectF& oldContent, const QPointF& anchor, double newWidth, double newHeight);

    // Edges 0..7 (reading order around the window, no centre).
    static bool EdgeDragsX(int edge) { return edge != 1 && edge != 6; }
    static bool EdgeDragsY(int edge) { return edge != 3 && edge != 4; }
    static bool EdgeDragsWest(int edge) { return edge == 0 || edge == 3 || edge == 5; }
    static bool EdgeDragsNorth(int edge) { return edge >= 0 && edge <= 2; }
    // The edge band under a point of the reference rectangle (DIP); corners
    // win over sides; -1 for none.
    static int EdgeAt(const QPointF& point, const QRectF& reference);
    // The uniform scale factor of an edge drag from the start size to the
    // target size: a corner projects onto the start diagonal.
    static double EdgeResizeFactor(int edge, double startWidth, double startHeight, double targetWidth,
                                   double targetHeight);
    // The target content size of an edge drag for a cursor position.
    struct EdgeDrag
    {
        int Edge = 7;
        QRectF Start; // start content rectangle
        QPointF Grab; // cursor minus the dragged side at the press
    };
    static QPointF FixedCorner(const EdgeDrag& drag);
    static void EdgeTargetSize(const EdgeDrag& drag, const QPoint& cursor, double& width, double& height);
    static QPointF GrabOffset(int edge, const QRectF& start, const QPoint& cursor);
    // Re-wrapping runs only once the width moved 12 px since the last wrap
    // (lastWidth NaN: none yet).
    static bool ReflowDue(double lastWidth, double targetWidth);

    // The content origin on one axis kept inside [start, start + length]:
    // larger content keeps covering it, smaller stays inside.
    static double ClampPanAxis(double origin, double contentLength, double boundStart, double boundLength);
    // Content overflows a viewport axis by more than 1 px.
    static bool Overflows(double contentLength, double viewportLength) { return contentLength > viewportLength + 1; }

    // The screen rectangle (px) of a hit rectangle (DIP, relative to the
    // window) that never cuts into it.
    static QRect HitRectToScreen(const QRectF& hitDip, double s, const QPoint& origin);
    // The same in window pixels, for the input region.
    static QRect HitRectToWindow(const QRectF& hitDip, double s);

    // The scale at which the whole source fits the work-area union less the
    // 16 DIP margins; none when there is no size.
    static std::optional<double> FitScale(int sourceWidth, int sourceHeight, const QRect& workAreaUnion, double s);
    // Fit never goes above the largest scale nor below 0.01.
    static double FitScaleClamped(double fit, double maxScale);
};

// The hit geometry of a sticker as published for other threads; immutable.
struct WheelHitThreadSafeSnapshot
{
    quint64 Hwnd = 0;
    bool HitTransparencyInstalled = false;
    bool WheelGestureActive = false;
    bool WheelVisualOverride = false;
    bool MousePenetration = false;
    bool IsClosed = false;
    bool IsVisible = false;
    double Scaling = 1.0;
    int WinOriginX = 0;
    int WinOriginY = 0;
    QRectF EffectiveHitRectDip;
    int ScreenHitLeftPx = 0;
    int ScreenHitTopPx = 0;
    int ScreenHitRightPx = 0;
    int ScreenHitBottomPx = 0;

    bool operator==(const WheelHitThreadSafeSnapshot&) const = default;
    QString ToString() const;

    // 0: the whole window takes input; 1: inside the hit rectangle; 2: outside
    // and passed through; 3: outside and swallowed. liveOrigin: the window's
    // origin read now, when it could be.
    int Describe(const QPoint& screenPoint, const std::optional<QPoint>& liveOrigin, QString& description) const;
};

} // namespace Ostrane::Services
