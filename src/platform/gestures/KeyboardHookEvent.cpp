#include "platform/gestures/KeyboardHookEvent.h"

namespace Ostrane::Platform {

QString KeyboardHookEvent::ToString() const
{
    return QStringLiteral("KeyboardHookEvent { Message = %1, Key = %2, Scan = %3, Flags = %4, Time = %5, Extra = %6 }")
        .arg(Message)
        .arg(Key)
        .arg(Scan)
        .arg(Flags)
        .arg(Time)
        .arg(Extra);
}

} // namespace Ostrane::Platform
