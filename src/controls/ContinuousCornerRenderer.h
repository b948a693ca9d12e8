#pragma once

#include "controls/CachedPathFill.h"
#include "themes/CornerRadius.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QSizeF>

namespace Ostrane::Controls {

// The filled outline and the border ring of one control, rebuilt only when
// its size, radii or border thickness change, and painted from images of
// their fills while those stay, made once for every renderer of the thread
// with the same geometry and colour.
class ContinuousCornerRenderer
{
public:
    // The outline of (0, 0, size); builds or reuses both geometries.
    const QPainterPath& Outline(const QSizeF& size, const CornerRadius& radii, const QMarginsF& thickness);

    // The ring between the outline and the inner outline (even-odd), as
    // built by the last Outline call.
    const QPainterPath& BorderGeometry() const { return m_border; }

    // Fill the geometries of the last Outline call.
    void FillOutline(QPainter& painter, const QBrush& brush) { m_fillImage.Fill(painter, m_fill, brush); }
    void FillBorder(QPainter& painter, const QBrush& brush) { m_borderImage.Fill(painter, m_border, brush); }

    // How many times the geometries were built.
    int BuildCount() const { return m_buildCount; }

private:
    bool Matches(const QSizeF& size, const CornerRadius& radii, const QMarginsF& thickness) const;

    bool m_built = false;
    QSizeF m_size;
    CornerRadius m_radii;
    QMarginsF m_thickness;
    QPainterPath m_fill;
    QPainterPath m_border;
    CachedPathFill m_fillImage{CachedPathFill::Sharing::Thread};
    CachedPathFill m_borderImage{CachedPathFill::Sharing::Thread};
    int m_buildCount = 0;
};

} // namespace Ostrane::Controls
