#pragma once

#include <QObject>

class QWidget;

namespace Ostrane::Controls {

// Thin grips over the edges and corners of a frameless window: a left press
// on one starts the window manager's resize from that edge (ignored without
// a window manager, and while the window is maximised or full screen). The
// grips stay on top of the window's content and follow its size.
class WindowResizeGrips final : public QObject
{
    Q_OBJECT

public:
    static constexpr int Thickness = 5;

    explicit WindowResizeGrips(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget* m_window;
    QList<QWidget*> m_grips;
};

} // namespace Ostrane::Controls
