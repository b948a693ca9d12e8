#pragma once

#include "platform/native/NativeHandle.h"

namespace Ostrane::Platform::X11 {

// The topmost guards of the process. They live on one message-only window
// of their own: its connection watches every guarded window for a lost
// above state and for its destruction, and its timer checks them every
// 1000 ms. A guarded unmanaged (override-redirect) window is only put back
// over windows of other clients, never over its own client's popups.
class TopmostGuards
{
public:
    TopmostGuards() = delete;

    static constexpr int CheckIntervalMs = 1000;

    // False when the window cannot be watched (it does not exist).
    static bool Add(NativeHandle window);
    static bool Remove(NativeHandle window);
    static bool Contains(NativeHandle window);
    // Periodic checks done so far, so a caller can wait for the next one.
    static quint64 CheckCount();
};

} // namespace Ostrane::Platform::X11
