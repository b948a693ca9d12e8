#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>

namespace Ostrane::Controls {

// One outer shadow of a box: offset, blur radius and spread in
// device-independent pixels.
struct BoxShadow
{
    double OffsetX = 0;
    double OffsetY = 0;
    double Blur = 0;
    double Spread = 0;
    QColor Color;

    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

using BoxShadows = QList<BoxShadow>;

} // namespace Ostrane::Controls

Q_DECLARE_METATYPE(Ostrane::Controls::BoxShadows)
