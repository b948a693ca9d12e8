#pragma once

#include <QEvent>
#include <QWidget>

namespace Ostrane::Controls {

// When a styled control takes a variant switch: a shown control at once, a
// hidden one (a page not shown, a closed popup, a window off screen) when it
// is next shown or painted, so a switch costs what is on screen. Readers of
// a control's resolved look ask first whether a recolour waits.
class DeferredRecolour
{
public:
    // On a switch: true when control recolours now, else it waits.
    bool RunNow(const QWidget* control)
    {
        m_waiting = !control->isVisible();
        return !m_waiting;
    }

    // True once when a waiting recolour is due: the control is being shown
    // or painted (a hidden one renders too). The event's type is read first:
    // a control gets events while its members are still being made.
    bool DueOn(const QEvent* event)
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Paint) || !m_waiting)
            return false;
        m_waiting = false;
        return true;
    }

    bool Waiting() const { return m_waiting; }
    // The look was resolved anew: nothing waits.
    void Done() { m_waiting = false; }

private:
    bool m_waiting = false;
};

} // namespace Ostrane::Controls
