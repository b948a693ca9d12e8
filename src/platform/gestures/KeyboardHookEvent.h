#pragma once

#include <QString>

namespace Ostrane::Platform {

// One keyboard event as the input hook judges it. Messages and flags keep
// the numbering the rest of the input code shares.
struct KeyboardHookEvent
{
    static constexpr qint64 WmKeyDown = 0x100;
    static constexpr qint64 WmKeyUp = 0x101;
    static constexpr qint64 WmSysKeyDown = 0x104;
    static constexpr qint64 WmSysKeyUp = 0x105;
    static constexpr quint32 FlagExtended = 0x1;
    static constexpr quint32 FlagInjected = 0x10;

    qint64 Message = 0;
    quint32 Key = 0;
    quint32 Scan = 0;
    quint32 Flags = 0;
    quint32 Time = 0;
    qint64 Extra = 0;

    bool IsPress() const { return Message == WmKeyDown || Message == WmSysKeyDown; }
    bool IsRelease() const { return Message == WmKeyUp || Message == WmSysKeyUp; }
    bool IsInjected() const { return (Flags & FlagInjected) != 0; }
    bool IsExtended() const { return (Flags & FlagExtended) != 0; }

    QString ToString() const;

    friend bool operator==(const KeyboardHookEvent&, const KeyboardHookEvent&) = default;
};

} // namespace Ostrane::Platform
