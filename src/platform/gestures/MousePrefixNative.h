#pragma once

#include "platform/gestures/KeyboardHookEvent.h"
#include "platform/gestures/MouseHookEvent.h"
#include "platform/native/NativeHandle.h"
#include "platform/gestures/ReplayInput.h"

#include <QRect>
#include <QString>

namespace Ostrane::Platform {

// Building the inputs that replay held-back events, and the input context a
// replay must still find when it is delivered.
class MousePrefixNative
{
public:
    MousePrefixNative() = delete;

    // Where typed input goes: the active window, its focus, the owning thread
    // and the keyboard layout. All zero when it cannot be read or the window
    // is in a modal move, size or menu loop.
    struct Context
    {
        NativeHandle Foreground = 0;
        NativeHandle Focus = 0;
        quint32 Thread = 0;
        quint64 Layout = 0;

        bool IsEmpty() const { return Foreground == 0 && Focus == 0 && Thread == 0 && Layout == 0; }
        QString ToString() const;
        friend bool operator==(const Context&, const Context&) = default;
    };

    // A keyboard input; sent by scan code unless there is none or the key is
    // Cancel, Pause or Print Screen.
    static ReplayInput Keyboard(const KeyboardHookEvent& event, bool release);
    // A mouse input at the event's point over the given virtual screen; a
    // message that is no button or wheel gives an input with no flags.
    static ReplayInput Mouse(const MouseHookEvent& event, const QRect& virtualScreen);
    static QPoint AbsoluteMouse(QPoint point, const QRect& virtualScreen);
    // The pixel an absolute input lands on.
    static QPoint FromAbsolute(qint32 dx, qint32 dy, const QRect& virtualScreen);
};

} // namespace Ostrane::Platform
