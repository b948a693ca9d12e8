#pragma once

class QWidget;

namespace Ostrane::Controls {

class Slider;

// Makes a press anywhere on a slider's track (not on its thumb) move the
// value straight to that point and keep following the drag, snapped to
// ticks when the slider snaps. It sees each press before the slider does;
// only the left button of an enabled slider takes part, so the right
// button stays with the slider.
class SliderTrackTapBehavior
{
public:
    SliderTrackTapBehavior() = delete;

    // True wires the slider once; false detaches nothing.
    static void SetMoveToPoint(Slider* slider, bool on);
    static bool MoveToPoint(const Slider* slider);
    static bool IsWired(const Slider* slider);
    static bool IsDragging(const Slider* slider);
};

} // namespace Ostrane::Controls
