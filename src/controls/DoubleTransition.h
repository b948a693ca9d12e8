#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

#include <functional>

namespace Ostrane::Controls {

// One animated number of a control: while installed, a new target glides
// from the current value over the duration; otherwise it is taken at once.
// Every value it takes is handed to the apply callback.
class DoubleTransition : public QObject
{
    Q_OBJECT

public:
    DoubleTransition(int durationMs, QEasingCurve easing, std::function<void(double)> apply, QObject* parent = nullptr);

    double Value() const { return m_value; }
    double Target() const { return m_target; }
    bool IsInstalled() const { return m_installed; }
    bool IsRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

    void Install() { m_installed = true; }
    // Later glides take this long; a running one keeps its own.
    void SetDuration(int durationMs);
    // Stops a running glide where it stands.
    void Remove();
    void SetTarget(double target);
    // Jumps to value, also while installed.
    void Jump(double value);

private:
    void Apply(double value);

    QVariantAnimation m_animation;
    std::function<void(double)> m_apply;
    double m_value = 0;
    double m_target = 0;
    int m_duration = 0;
    bool m_installed = false;
};

} // namespace Ostrane::Controls
