#pragma once

#include <QString>

#include <functional>

class QEvent;
class QWheelEvent;
class QWidget;

namespace Ostrane::Controls {

class ContinuousBorder;
class StyledPath;
class Slider;
class StyledButton;
class TextBlock;

// The small pieces the tool option strips are made of, built alike
// everywhere.
class ToolOptionParts
{
public:
    ToolOptionParts() = delete;

    // A "secondary" label, margin 1,0,3,0 unless given.
    static TextBlock* Label(const QString& text, const QString& toolTip = {}, int leftMargin = 1);
    // A "compactSlider" 76 wide, ticks of 1, snapping on.
    static Slider* CompactSlider(double minimum, double maximum, double value);
    // A slider that only holds a value, changed by the wheel over a host.
    static Slider* HiddenSlider(double minimum, double maximum, double value);
    // The value beside a slider: 28 high, centred, weight 600.
    static TextBlock* ValueText(const QString& text);
    // A 1 by 16 separator with 4 on either side.
    static QWidget* Separator();
    // A "toolIcon" button with a tool tip and an icon.
    static StyledButton* ModeButton(const QString& toolTip, StyledPath* icon);
    // A chevron pointing down, 8 by 8, not stretched.
    static StyledPath* Chevron();
    // A slider's value as a value text shows it: rounded half to even, in
    // the current culture.
    static QString RoundedText(double value);
    // The sign of a wheel event's vertical delta: the pixel delta of a
    // touchpad, else the angle; 0 when there is none.
    static int WheelDirection(const QWheelEvent& event);
    // One wheel step on a slider: the value rounded half to even plus the
    // sign of the delta, within the range. A zero delta does nothing.
    static void StepSlider(Slider* slider, double delta);
    // A wheel event over a host goes to step with its direction and is
    // consumed; a zero delta is left to the parent. Other events: false.
    static bool RouteWheel(QEvent* event, const std::function<void(double)>& step);
    // Two mode buttons: the first "active" for 0, the second for 1, neither
    // for any other value.
    static void MarkMode(StyledButton* first, StyledButton* second, int value);
    // A filled icon of the theme's icon brush, stretched into 16 by 16.
    static StyledPath* FilledIcon(const QString& markup);
};

} // namespace Ostrane::Controls
