#pragma once

#include "controls/DoubleTransition.h"

#include <QObject>

#include <optional>

class QPainter;
class QWidget;

namespace Ostrane::Controls {

class StyleValues;

// The opacity the styles give a control, painted by the control itself: its
// painter starts at this opacity times its ancestors', so a dimmed panel
// dims every control inside it that paints itself, without an offscreen
// pass per child. A "Transitions" value naming "Opacity" glides to a new
// value over its duration, linearly; the first value is taken at once.
// A layered opacity is still and painted by layers (OpacityLayer): the
// widget and the controls inside each paint themselves whole into a picture
// that is drawn at it, so that where they do not overlap they blend as the
// widget drawn whole at that opacity would. Owned by the widget. UI thread
// only.
class StyledOpacity : public QObject
{
    Q_OBJECT

public:
    ~StyledOpacity() override;

    static const StyledOpacity* Find(const QWidget* widget);
    // The rules' opacity (none: 1) and its transition (0 ms: none). A widget
    // that is opaque and fades nothing gets nothing made.
    static void Apply(QWidget* widget, std::optional<double> opacity, int transitionMs);
    // The "Opacity" and "Transitions" of the values.
    static void Apply(QWidget* widget, const StyleValues& values);
    // A still opacity painted by layers; 1 removes a layered one.
    static void ApplyLayered(QWidget* widget, double opacity);
    // The milliseconds a "Transitions" value gives property; 0: none.
    static int TransitionMs(const std::optional<QVariant>& transitions, const QString& property);
    // What widget paints at: its own opacity times its ancestors'.
    static double Effective(const QWidget* widget);
    // The layered opacities among them, and the others.
    static double Layered(const QWidget* widget);
    static double Unlayered(const QWidget* widget);
    // For initPainter: the painter starts at the effective opacity.
    static void InitPainter(const QWidget* widget, QPainter* painter);

    double Value() const { return m_transition.Value(); }
    double Target() const { return m_transition.Target(); }
    bool IsRunning() const { return m_transition.IsRunning(); }
    bool IsLayered() const { return m_layered; }

private:
    explicit StyledOpacity(QWidget* widget);
    void Set(double opacity, int transitionMs);
    void SetLayered(bool layered);

    QWidget* m_widget;
    DoubleTransition m_transition;
    bool m_layered = false;
};

} // namespace Ostrane::Controls
