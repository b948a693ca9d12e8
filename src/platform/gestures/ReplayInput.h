#pragma once

#include <QtGlobal>

namespace Ostrane::Platform {

// One input to send on: a key or a mouse event, in the flags the input code
// shares. Extra carries the sender's marker.
struct ReplayInput
{
    enum class Kind
    {
        Mouse = 0,
        Keyboard = 1,
    };

    static constexpr quint32 KeyExtended = 0x1;
    static constexpr quint32 KeyUp = 0x2;
    static constexpr quint32 KeyScanCode = 0x8;

    static constexpr quint32 MouseMove = 0x1;
    static constexpr quint32 MouseLeftDown = 0x2;
    static constexpr quint32 MouseLeftUp = 0x4;
    static constexpr quint32 MouseRightDown = 0x8;
    static constexpr quint32 MouseRightUp = 0x10;
    static constexpr quint32 MouseMiddleDown = 0x20;
    static constexpr quint32 MouseMiddleUp = 0x40;
    static constexpr quint32 MouseXDown = 0x80;
    static constexpr quint32 MouseXUp = 0x100;
    static constexpr quint32 MouseWheel = 0x800;
    static constexpr quint32 MouseHWheel = 0x1000;
    static constexpr quint32 MouseVirtualDesk = 0x4000;
    static constexpr quint32 MouseAbsolute = 0x8000;
    static constexpr quint32 MousePlacement = MouseMove | MouseVirtualDesk | MouseAbsolute;
    static constexpr quint32 MouseDownFlags = MouseLeftDown | MouseRightDown | MouseMiddleDown | MouseXDown;
    static constexpr quint32 MouseUpFlags = MouseLeftUp | MouseRightUp | MouseMiddleUp | MouseXUp;

    Kind Type = Kind::Keyboard;
    // Keyboard
    quint16 VirtualKey = 0;
    quint16 Scan = 0;
    // Mouse: absolute 0..65535 over the virtual screen
    qint32 Dx = 0;
    qint32 Dy = 0;
    qint32 MouseData = 0;
    quint32 Flags = 0;
    quint32 Time = 0;
    qint64 Extra = 0;

    bool IsKeyboard() const { return Type == Kind::Keyboard; }
    // A key's identity: virtual key (low 16 bits), scan code (high 16), the
    // extended flag at bit 32 and bit 48 set. A mouse input's: 1 left,
    // 2 right, 3 middle, 4 and 5 the X buttons, 0 anything else.
    qint64 Identity() const;
    bool IsRelease() const;
    // The release that pairs with this press; keeps Extra.
    ReplayInput MatchingRelease() const;

    friend bool operator==(const ReplayInput&, const ReplayInput&) = default;
};

} // namespace Ostrane::Platform
