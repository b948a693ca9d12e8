#pragma once

#include "core/actions/ActionDefinition.h"

#include <QString>

namespace Tamrix::Test {

// Actions as the gesture tests bind them: a mouse binding or a lead-key
// chord whose script starts a capture.
inline Ostrane::Core::ActionDefinition MouseAction(const QString& id, quint32 modifiers, int button = 1,
                                                   int trigger = 0)
{
    Ostrane::Core::ActionDefinition action;
    action.Id = id;
    action.Name = id;
    action.Script = QStringLiteral("Tamrix.screenShot();");
    action.MouseModifiers = modifiers;
    action.MouseButton = button;
    action.MouseTrigger = trigger;
    return action;
}

inline Ostrane::Core::ActionDefinition ChordAction(const QString& id, quint32 modifiers, quint32 key)
{
    Ostrane::Core::ActionDefinition action;
    action.Id = id;
    action.Name = id;
    action.Script = QStringLiteral("Tamrix.screenShot();");
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    return action;
}

} // namespace Tamrix::Test
