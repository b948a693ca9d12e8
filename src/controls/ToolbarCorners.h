#pragma once

#include "themes/CornerRadius.h"

#include <optional>

class QWidget;

namespace Ostrane::Controls {

// The toolbar button shape that a bar or option panel gives the buttons
// inside it: the tool-button radius for "tool", "toolIcon", "counterStyle"
// and "counterCell", the small radius for "swatch" (which wins). Buttons
// outside an including element keep the application-wide look.
class ToolbarCorners
{
public:
    ToolbarCorners() = delete;

    // Call once the element's buttons are in place.
    static void Include(QWidget* element);
    // The radius for a button inside an including element; none elsewhere or
    // for other classes.
    static std::optional<CornerRadius> RadiusFor(const QWidget* button);
};

} // namespace Ostrane::Controls
