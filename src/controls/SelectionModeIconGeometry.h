#pragma once

#include <QPainterPath>

namespace Ostrane::Controls {

// The icons of the selection-mode bar on a 24 x 24 grid, even-odd so that
// the inner figures of the frame, the nib and the lasso are holes. Parsed
// once.
class SelectionModeIconGeometry
{
public:
    SelectionModeIconGeometry() = delete;

    static const QPainterPath& FullScreenIcon();
    static const QPainterPath& RectangleIcon();
    static const QPainterPath& PenIcon();
    static const QPainterPath& FreehandIcon();
    static const QPainterPath& CloseIcon();
};

} // namespace Ostrane::Controls
