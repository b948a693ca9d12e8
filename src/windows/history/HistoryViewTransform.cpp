#include "windows/history/HistoryViewTransform.h"

#include <algorithm>

namespace Ostrane::Windows {

QTransform HistoryViewTransform::Matrix(const QSize& image, const QSizeF& viewport) const
{
    QTransform transform;
    transform.translate(viewport.width() / 2.0 + PanOffset.x(), viewport.height() / 2.0 + PanOffset.y());
    transform.scale(Zoom, Zoom);
    transform.rotate(Rotation);
    transform.translate(-image.width() / 2.0, -image.height() / 2.0);
    return transform;
}

std::optional<double> HistoryViewTransform::FitZoom(QSizeF viewport, const QSize& image, int rotation,
                                                    const QSizeF& window)
{
    if (viewport.width() <= 0)
        viewport.setWidth(window.width() > 0 ? window.width() : 1000.0);
    if (viewport.height() <= 0)
        viewport.setHeight(window.height() > 0 ? window.height() - 36.0 : 700.0);
    const bool sideways = rotation == 90 || rotation == 270;
    const double w = sideways ? image.height() : image.width();
    const double h = sideways ? image.width() : image.height();
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const double zoom = std::min((viewport.width() - 48.0) / w, (viewport.height() - 80.0) / h);
    return std::clamp(std::min(zoom, 1.0), MinZoom, 1.0);
}

double HistoryViewTransform::WheelZoom(double zoom, bool zoomIn)
{
    return std::clamp(zoom * (zoomIn ? 1.15 : 0.85), MinZoom, MaxZoom);
}

int HistoryViewTransform::Rotated(int rotation, int degrees)
{
    int turned = (rotation + degrees) % 360;
    if (turned < 0)
        turned += 360;
    return turned;
}

} // namespace Ostrane::Windows
