#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Ostrane::Windows {

// Small icons drawn from 24-unit vector path data (the SVG path syntax).
class OcrIconGeometry
{
public:
    OcrIconGeometry() = delete;

    static constexpr int ViewBoxSize = 24;
    static inline const QString MenuIconClass = QStringLiteral("menuIcon");

    // The path filled with fill, uniformly stretched and centred; the style
    // class "menuIcon" is 16 x 16, any other 24 x 24. A null icon when the
    // path data cannot be read.
    static QIcon CreateIcon(const QString& pathData, const QString& styleClass, const QColor& fill);
};

} // namespace Ostrane::Windows
