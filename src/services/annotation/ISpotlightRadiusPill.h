#pragma once

#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QObject;

namespace Ostrane::Services {

// The corner-radius pill shown over a selected spotlight or rectangle, as the
// editing classes see it; the pill widget implements it. UI thread.
class ISpotlightRadiusPill
{
public:
    virtual ~ISpotlightRadiusPill() = default;

    // Shows a radius (0..200) without raising RadiusChanged.
    virtual void SetRadius(double radius) = 0;
    // The visible capsule in the pill's own coordinates.
    virtual QRectF PillBounds() const = 0;
    // The user holds the fine adjustment of its value.
    virtual bool IsFineAdjusting() const = 0;
    // Ends a fine adjustment at once, before the pill is hidden.
    virtual void CollapseFine() = 0;

    virtual bool IsPillVisible() const = 0;
    virtual void HidePill() = 0;
    // Shows the pill and measures it at once.
    virtual QSizeF ShowAndMeasure() = 0;
    // The pill's top-left inside the host's pill area, DIPs.
    virtual void PlaceAt(QPointF topLeft) = 0;

    // Runs handler with the new radius on every user change, until context
    // is destroyed.
    virtual QMetaObject::Connection OnRadiusChanged(QObject* context, std::function<void(double)> handler) = 0;
};

} // namespace Ostrane::Services
