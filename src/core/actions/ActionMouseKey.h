#pragma once

#include <QString>

namespace Ostrane::Core {

// A key held as the prefix of a mouse binding, or the key of one keyboard
// event: virtual key, scan code and the extended flag.
struct ActionMouseKey
{
    quint32 VirtualKey = 0;
    quint32 ScanCode = 0;
    bool IsExtended = false;

    bool IsEmpty() const { return VirtualKey == 0 && ScanCode == 0 && !IsExtended; }
    bool IsValid() const;
    // The classic modifier bit the key itself holds (Shift 4, Ctrl 2, Alt 1, Win 8), else 0.
    quint32 ModifierMask() const;
    // A generic Shift, Ctrl or Alt without scan code stands for either side.
    bool Matches(const ActionMouseKey& other) const;
    // The key as the binding editor shows it: a fixed name, else the name in
    // the current layout, else "VK" and the code.
    QString ToString() const;

    friend bool operator==(const ActionMouseKey&, const ActionMouseKey&) = default;
};

} // namespace Ostrane::Core
