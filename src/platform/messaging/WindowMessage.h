#pragma once

#include "platform/native/NativeHandle.h"

#include <xcb/xcb.h>

namespace Ostrane::Platform {

// One message that reached a message-only window: posted messages, timer
// ticks and the X events of its pump thread's connection.
struct WindowMessage
{
    static constexpr quint32 WmQuit = 0x0012;
    static constexpr quint32 WmTimer = 0x0113; // WParam: the timer id
    static constexpr quint32 WmUser = 0x0400;
    // An X event; Event points at it, WParam holds its response type without
    // the sent-event bit.
    static constexpr quint32 WmXEvent = WmUser + 0x100;

    NativeHandle Hwnd = 0;
    quint32 Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    // Valid only while the handlers run; null unless Msg is WmXEvent.
    const xcb_generic_event_t* Event = nullptr;
};

} // namespace Ostrane::Platform
