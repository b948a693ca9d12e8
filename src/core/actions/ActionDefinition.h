#pragma once

#include "core/actions/ActionMouseKey.h"

#include <QString>

namespace Ostrane::Core {

// One user action with its hotkey and mouse binding.
struct ActionDefinition
{
    static constexpr int TriggerClick = 0;
    static constexpr int TriggerDrag = 1;

    QString Id;
    QString Name;
    QString Script;
    bool BuiltIn = false;
    bool Enabled = true;
    quint32 HotKeyModifiers = 0;
    quint32 HotKeyVirtualKey = 0;
    quint32 MouseModifiers = 0;
    int MouseButton = 0;
    int MouseTrigger = TriggerClick;
    ActionMouseKey MousePrefixKey;

    ActionDefinition Clone() const { return *this; }
};

} // namespace Ostrane::Core
