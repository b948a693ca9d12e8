#pragma once

#include "platform/gestures/GlobalInputBackend.h"

#include <QList>

namespace Tamrix::Test {

// Key presses and releases in the input code's own terms.
inline Ostrane::Platform::ReplayInput KeyDown(quint32 virtualKey, qint64 marker)
{
    Ostrane::Platform::ReplayInput input;
    input.VirtualKey = quint16(virtualKey);
    input.Extra = marker;
    return input;
}

inline Ostrane::Platform::ReplayInput KeyUp(quint32 virtualKey, qint64 marker)
{
    Ostrane::Platform::ReplayInput input = KeyDown(virtualKey, marker);
    input.Flags = Ostrane::Platform::ReplayInput::KeyUp;
    return input;
}

// Sends the keys through the backend's own sender (XTest on X), each marked.
inline int SendThrough(Ostrane::Platform::GlobalInputBackend& backend,
                       const QList<Ostrane::Platform::ReplayInput>& inputs)
{
    int sent = 0;
    backend.RunOnInputThread([&] { sent = backend.Send(inputs); }, 3000);
    return sent;
}

} // namespace Tamrix::Test
