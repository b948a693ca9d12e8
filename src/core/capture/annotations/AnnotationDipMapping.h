#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace Ostrane::Core::Capture::Annotations {

// Image pixels to a view's device-independent units: one translation by the
// view's origin and one uniform scale.
struct AnnotationDipMapping
{
    QPoint Origin;
    double Scale = 1.0;

    QPointF ToDip(FloatPoint point) const { return {(point.X - Origin.x()) * Scale, (point.Y - Origin.y()) * Scale}; }
    // Both corners mapped on their own, then normalised.
    QRectF ToDip(const FloatRect& rect) const
    {
        return QRectF(ToDip(FloatPoint(rect.X, rect.Y)), ToDip(FloatPoint(rect.X + rect.Width, rect.Y + rect.Height)))
            .normalized();
    }
    double Length(double imagePixels) const { return imagePixels * Scale; }
    QTransform Transform() const { return QTransform(Scale, 0, 0, Scale, -Origin.x() * Scale, -Origin.y() * Scale); }

    friend bool operator==(const AnnotationDipMapping&, const AnnotationDipMapping&) = default;
};

} // namespace Ostrane::Core::Capture::Annotations
