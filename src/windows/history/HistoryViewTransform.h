#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace Ostrane::Windows {

// How the history viewer shows its picture: turned clockwise about the
// picture's centre, scaled, then moved by the pan offset, with the centre
// on the viewport's centre.
struct HistoryViewTransform
{
    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 10.0;

    int Rotation = 0;
    double Zoom = 1.0;
    QPointF PanOffset;

    // Image pixels to viewport coordinates.
    QTransform Matrix(const QSize& image, const QSizeF& viewport) const;

    // The zoom that fits the turned picture in the viewport with room for
    // the tool bar, never above 1; none for an empty picture. A viewport
    // not laid out yet falls back to the window's size.
    static std::optional<double> FitZoom(QSizeF viewport, const QSize& image, int rotation, const QSizeF& window);
    // One wheel notch in or out, within MinZoom..MaxZoom.
    static double WheelZoom(double zoom, bool zoomIn);
    // 0, 90, 180 or 270.
    static int Rotated(int rotation, int degrees);
};

} // namespace Ostrane::Windows
