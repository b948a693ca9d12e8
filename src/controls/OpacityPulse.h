#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace Ostrane::Controls {

// A styled "Animation" of a widget's opacity: from one value to another
// over a duration, back again with the direction "Alternate", repeated
// ("IterationCount" "INFINITE" for without end). It runs only while the
// widget is visible, so hidden placeholders cost nothing. Owned by the
// widget.
class OpacityPulse : public QObject
{
    Q_OBJECT

public:
    // The widget's pulse, made on first use; none removes it.
    static void Apply(QWidget* widget, const QVariantMap& animation);
    static OpacityPulse* Of(const QWidget* widget);

    bool IsRunning() const;
    double Opacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpacityPulse(QWidget* widget, const QVariantMap& animation);
    void Configure(const QVariantMap& animation);
    void Follow();

    QWidget* m_widget;
    QPointer<QGraphicsOpacityEffect> m_effect;
    QVariantAnimation* m_animation;
};

} // namespace Ostrane::Controls
