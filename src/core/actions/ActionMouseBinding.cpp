#include "core/actions/ActionMouseBinding.h"

#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/scripting/ScriptCommand.h"
#include "core/scripting/ScriptExecutor.h"
#include "platform/input/KeyChord.h"

namespace Ostrane::Core {

namespace {

bool HasUsableBinding(const ActionDefinition& action)
{
    if ((action.MouseModifiers & ~Platform::KeyChord::ClassicMask) != 0 || action.MouseButton < 1 ||
        action.MouseButton > 5 || action.MouseTrigger < ActionDefinition::TriggerClick ||
        action.MouseTrigger > ActionDefinition::TriggerDrag)
        return false;
    if (action.MousePrefixKey.IsValid())
        return true;
    return action.MousePrefixKey.IsEmpty() && action.MouseModifiers != 0;
}

bool Parses(const QString& script, QList<Scripting::ScriptCommand>& commands)
{
    QString error;
    return Scripting::ScriptExecutor::TryParse(script, commands, error, true) && !commands.isEmpty();
}

} // namespace

bool ActionMouseBinding::IsSupported(const ActionDefinition& action)
{
    if (!HasUsableBinding(action))
        return false;
    if (action.MouseTrigger == ActionDefinition::TriggerDrag)
        return SupportsDrag(action.Script);
    QList<Scripting::ScriptCommand> commands;
    return Parses(action.Script, commands);
}

bool ActionMouseBinding::SupportsDrag(const QString& script)
{
    QList<Scripting::ScriptCommand> commands;
    if (!Parses(script, commands))
        return false;
    // The interactive captures, which follow the gesture while the button is held.
    const QString& first = commands.first().Method();
    return first == u"screenshot" || first == u"captureimage";
}

quint32 ActionMouseBinding::EffectiveModifiers(const ActionDefinition& action)
{
    return action.MouseModifiers & ~action.MousePrefixKey.ModifierMask();
}

bool ActionMouseBinding::Conflicts(const ActionDefinition& a, const ActionDefinition& b)
{
    if (!HasUsableBinding(a) || !HasUsableBinding(b) || a.MouseButton != b.MouseButton ||
        EffectiveModifiers(a) != EffectiveModifiers(b))
        return false;
    if (a.MousePrefixKey.IsEmpty() && b.MousePrefixKey.IsEmpty())
        return true;
    return !a.MousePrefixKey.IsEmpty() && !b.MousePrefixKey.IsEmpty() && a.MousePrefixKey.Matches(b.MousePrefixKey);
}

} // namespace Ostrane::Core
