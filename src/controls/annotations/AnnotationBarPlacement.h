#pragma once

namespace Ostrane::Controls {

// Where the annotation toolbar puts its two bars and the arrow between
// them: the wider bar sets the width; a wider options bar pushes the icon
// bar right until their right edges meet; the options bar is centred under
// the active tool as far as that width allows, and the arrow points at the
// tool while keeping 7 px from the options bar's ends.
struct AnnotationBarPlacement
{
    static constexpr double ArrowHalfWidth = 7;

    double IconShift = 0;
    double OptionsLeft = 0;
    double ArrowX = 0;

    // toolCenter: the active tool's centre over the unshifted icon bar. An
    // options width of 0 means no options bar.
    static AnnotationBarPlacement Compute(double iconWidth, double optionsWidth, double toolCenter);
};

} // namespace Ostrane::Controls
