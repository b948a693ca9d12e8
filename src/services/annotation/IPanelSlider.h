#pragma once

#include <QMetaObject>

#include <functional>

class QObject;

namespace Ostrane::Services {

// A slider of a tool panel as logic outside the controls drives it: read,
// set (clamped to the range, notifying only on a real change) and follow.
// UI thread.
class IPanelSlider
{
public:
    virtual ~IPanelSlider() = default;

    virtual double Value() const = 0;
    virtual double Minimum() const = 0;
    virtual double Maximum() const = 0;
    virtual void SetValue(double value) = 0;
    // Whether the user holds the pointer on it (thumb or track) right now.
    virtual bool IsPointerHeld() const = 0;
    // Counts the user's presses on it, so the changes of one drag can be told
    // from those of the next.
    virtual quint64 PressCount() const = 0;
    // Calls handler with the new value after each change, for as long as
    // context lives.
    virtual QMetaObject::Connection OnValueChanged(QObject* context, std::function<void(double)> handler) = 0;
};

} // namespace Ostrane::Services
