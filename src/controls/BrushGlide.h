#pragma once

#include <QBrush>

class QVariantAnimation;
class QWidget;

namespace Ostrane::Controls {

// A painted brush and its glide toward a new target: a solid target is
// reached over the given milliseconds, linearly, from the colour shown
// (a clear start fades in from the target's hue); anything else at once.
// The animation is made on the first glide, owned by the painted widget.
class BrushGlide
{
public:
    const QBrush& Shown() const { return m_shown; }
    const QBrush& Target() const { return m_target; }
    const QVariantAnimation* Animation() const { return m_animation; }

    // Glides when durationMs is positive, else jumps; painted repaints on
    // every step.
    void MoveTo(QWidget* painted, const QBrush& target, int durationMs);
    // Shows target at once, stopping a running glide.
    void Jump(const QBrush& target);

private:
    QBrush m_shown;
    QBrush m_target;
    QVariantAnimation* m_animation = nullptr; // the painted widget's child
};

} // namespace Ostrane::Controls
