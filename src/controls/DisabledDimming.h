#pragma once

class QWidget;

namespace Ostrane::Controls {

// Draws a panel at the opacity its styles give while it is disabled (the
// class "dimWhenDisabled": 0.35), and fully opaque while enabled.
class DisabledDimming
{
public:
    DisabledDimming() = delete;

    static void Attach(QWidget* panel);
    // The opacity the panel is drawn at now.
    static double OpacityOf(const QWidget* panel);
};

} // namespace Ostrane::Controls
