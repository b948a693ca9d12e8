#include "platform/gestures/ReplayInput.h"

namespace Ostrane::Platform {

qint64 ReplayInput::Identity() const
{
    if (IsKeyboard()) {
        qint64 id = qint64(VirtualKey) | (qint64(Scan) << 16) | (qint64(1) << 48);
        if ((Flags & KeyExtended) != 0)
            id |= qint64(1) << 32;
        return id;
    }
    if ((Flags & (MouseLeftDown | MouseLeftUp)) != 0)
        return 1;
    if ((Flags & (MouseRightDown | MouseRightUp)) != 0)
        return 2;
    if ((Flags & (MouseMiddleDown | MouseMiddleUp)) != 0)
        return 3;
    if ((Flags & (MouseXDown | MouseXUp)) != 0)
        return MouseData + 3;
    return 0;
}

bool ReplayInput::IsRelease() const
{
    if (IsKeyboard())
        return (Flags & KeyUp) != 0;
    return (Flags & MouseUpFlags) != 0;
}

ReplayInput ReplayInput::MatchingRelease() const
{
    ReplayInput release = *this;
    if (IsKeyboard()) {
        release.Flags |= KeyUp;
        return release;
    }
    quint32 flags = Flags & MousePlacement;
    if ((Flags & MouseLeftDown) != 0)
        flags |= MouseLeftUp;
    if ((Flags & MouseRightDown) != 0)
        flags |= MouseRightUp;
    if ((Flags & MouseMiddleDown) != 0)
        flags |= MouseMiddleUp;
    if ((Flags & MouseXDown) != 0)
        flags |= MouseXUp;
    release.Flags = flags;
    return release;
}

} // namespace Ostrane::Platform
