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
    bool IsBuiltin = false;
    bool Enabled = true;
    quint32 HotKeyModifiers = 0;
    quint32 HotKeyVirtualKey = 0;
    quint32 MouseModifiers = 0;
    int MouseButton = 0;
    int MouseTrigger = TriggerClick;
    ActionMouseKey MousePrefixKey;

    // Whether the mouse fields form a binding the global service can take:
    // a button held with modifiers or a valid prefix key, a known trigger.
    bool HasMouseBinding() const;

    ActionDefinition Clone() const { return *this; }

    // "custom." and a new GUID as 32 lowercase hex digits.
    static QString NewCustomId();
};

} // namespace Ostrane::Core
