#pragma once

#include <QPoint>

namespace Ostrane::Platform {

// One mouse event as the input hook judges it.
struct MouseHookEvent
{
    static constexpr quint32 WmMouseMove = 0x200;
    static constexpr quint32 WmLButtonDown = 0x201;
    static constexpr quint32 WmLButtonUp = 0x202;
    static constexpr quint32 WmLButtonDblClk = 0x203;
    static constexpr quint32 WmRButtonDown = 0x204;
    static constexpr quint32 WmRButtonUp = 0x205;
    static constexpr quint32 WmMButtonDown = 0x207;
    static constexpr quint32 WmMButtonUp = 0x208;
    static constexpr quint32 WmMouseWheel = 0x20A;
    static constexpr quint32 WmXButtonDown = 0x20B;
    static constexpr quint32 WmXButtonUp = 0x20C;
    static constexpr quint32 WmMouseHWheel = 0x20E;
    static constexpr quint32 FlagInjected = 0x1;

    quint32 Message = 0;
    QPoint Point;
    // High word: wheel delta or X-button number.
    quint32 MouseData = 0;
    quint32 Flags = 0;
    quint32 Time = 0;
    qint64 Extra = 0;

    bool IsInjected() const { return (Flags & FlagInjected) != 0; }
};

} // namespace Ostrane::Platform
