#pragma once

#include "controls/BrushGlide.h"

#include <QObject>

class QEvent;
class QWidget;

namespace Ostrane::Controls {

// The look the styles give a layout panel (a Grid or StackPanel) of a style
// key: a painted background, gliding over the "Transitions" value's
// "Background" duration, and the painted opacity. Made on the first class
// that gives either, owned by the panel; panels without classes cost
// nothing. UI thread only.
class PanelLook : public QObject
{
    Q_OBJECT

public:
    // Called from the panel's event(): restyles on a class change, new
    // ancestors' styles or a variant switch.
    static void Handle(QWidget* panel, const QString& styleKey, const QEvent* event);
    // Paints the background, if any, under the panel's children.
    static void Paint(QWidget* panel);
    static const PanelLook* Find(const QWidget* panel);

    ~PanelLook() override;

    QBrush Background() const { return m_background.Shown(); }
    const BrushGlide& BackgroundGlide() const { return m_background; }

private:
    PanelLook(QWidget* panel, QString styleKey);
    void Refresh(bool animate);

    QWidget* m_panel;
    QString m_styleKey;
    BrushGlide m_background;
};

} // namespace Ostrane::Controls
