#pragma once

#include <QWidget>

class QPropertyAnimation;

namespace Ostrane::Windows {

// The seconds in the middle of the countdown disc. A new number pops
// (JumpTo) and then settles (AnimateTo): the scale eases out over 150 ms,
// the opacity fades linearly over 150 ms, both round the centre.
class RecordCountdownNumber final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double NumberScale READ NumberScale WRITE SetNumberScale)
    Q_PROPERTY(double NumberOpacity READ NumberOpacity WRITE SetNumberOpacity)

public:
    static constexpr int TransitionMs = 150;
    static constexpr double FontSize = 40;

    explicit RecordCountdownNumber(QWidget* parent = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    double NumberScale() const { return m_scale; }
    void SetNumberScale(double scale);
    double NumberOpacity() const { return m_opacity; }
    void SetNumberOpacity(double opacity);
    // Sets both at once, without a transition.
    void JumpTo(double scale, double opacity);
    void AnimateTo(double scale, double opacity);
    // Where the running transitions end.
    double TargetScale() const { return m_targetScale; }
    double TargetOpacity() const { return m_targetOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_scale = 1;
    double m_opacity = 1;
    double m_targetScale = 1;
    double m_targetOpacity = 1;
    QPropertyAnimation* m_scaleAnimation = nullptr;
    QPropertyAnimation* m_opacityAnimation = nullptr;
};

} // namespace Ostrane::Windows
