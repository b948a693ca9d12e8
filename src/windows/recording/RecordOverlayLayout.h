#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace Ostrane::Windows {

// Where the recording overlay puts its parts, in window DIPs, and the
// countdown's ring. Pure functions, so they are checked without a window.
class RecordOverlayLayout
{
public:
    RecordOverlayLayout() = delete;

    static constexpr double FrameThickness = 2;
    static constexpr int MaxCountdownSeconds = 10;
    static constexpr double PillSize = 120;

    // 0 or less counts as 1 s, more than 10 s as 10.
    static int ClampCountdownSeconds(int seconds);
    // The remaining share of the countdown as path markup: a ring of radius
    // 52 round (60, 60), clockwise from the top; numbers in the C locale.
    static QString CountdownArcData(double fraction);
    // The number shown with this much time left.
    static QString CountdownText(int leftMs);

    // The frame just outside the region, with one DIP of clear space.
    static QRectF FrameRect(const QRectF& selection, double thickness = FrameThickness);
    // The disc centred on the region, never closer than 2 to the edges.
    static QPointF CountdownPillPosition(const QRectF& selection, const QSizeF& pill);
    // Above the region at its right edge; below it when the top is too close;
    // inside its top-left corner when below does not fit either.
    static QPointF BadgePosition(const QRectF& selection, const QSizeF& badge, double rootHeight);
    // Centred over the region's top edge, inside the region without room.
    static QPointF ToastPosition(const QRectF& selection, const QSizeF& toast);

    struct PreviewHole
    {
        QRectF Hole;
        double Radius = 0;
        bool Visible = false;
    };
    // The rounded hole round a preview plate in overlay DIPs. plate is in the
    // card's DIPs, cardScale its pixels per DIP; the positions are physical.
    static PreviewHole PreviewMaskHole(const QRectF& plate, double cardScale, double plateRadius, QPoint cardPosition,
                                       QPoint overlayPosition, double overlayScale, const QSizeF& overlaySize);
};

} // namespace Ostrane::Windows
