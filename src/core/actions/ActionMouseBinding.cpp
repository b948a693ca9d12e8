#include "core/actions/ActionMouseBinding.h"

#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/scripting/ScriptCommand.h"
#include "core/scripting/ScriptExecutor.h"
#include "platform/input/KeyChord.h"

namespace Ostrane::Core {

namespace {

bool Parses(const QString& script, QList<Scripting::ScriptCommand>& commands)
{
    QString error;
    return Scripting::ScriptExecutor::TryParse(script, commands, error, true) && !commands.isEmpty();
}

} // namespace

bool ActionMouseBinding::IsSupported(const ActionDefinition& action)
{
    if (!action.HasMouseBinding())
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
    const Scripting::ScriptCommand& first = commands.first();
    if (first.Method() == u"captureimage")
        return true;
    if (commands.size() > 1)
        return false;
    const QString option = first.Arguments().isEmpty() ? QString() : first.Arguments().first().toLower();
    const QString& method = first.Method();
    if (method == u"screenshot" || method == u"screenshotandedit" || method == u"screenrecord" ||
        method == u"quickrecord")
        return true;
    if (method == u"translate") {
        static const QStringList Regional{u""_qs,        u"image"_qs,       u"screen"_qs,       u"silent"_qs,
                                          u"capture"_qs, u"imagetotext"_qs, u"imagetoimage"_qs, u"clipboardsilent"_qs};
        return Regional.contains(option);
    }
    if (method == u"matting")
        return option != u"sticker" && option != u"pin";
    return false;
}

quint32 ActionMouseBinding::EffectiveModifiers(const ActionDefinition& action)
{
    return action.MouseModifiers & ~action.MousePrefixKey.ModifierMask();
}

bool ActionMouseBinding::Conflicts(const ActionDefinition& a, const ActionDefinition& b)
{
    if (!a.HasMouseBinding() || !b.HasMouseBinding() || a.MouseButton != b.MouseButton ||
        EffectiveModifiers(a) != EffectiveModifiers(b))
        return false;
    if (!a.MousePrefixKey.IsEmpty())
        return a.MousePrefixKey.Matches(b.MousePrefixKey);
    return b.MousePrefixKey.IsEmpty();
}

QString ActionMouseBinding::Format(const ActionDefinition& action)
{
    if (!action.HasMouseBinding())
        return QStringLiteral("未绑定");
    QString text;
    const quint32 modifiers = EffectiveModifiers(action);
    if (modifiers & Platform::KeyChord::Shift)
        text += QStringLiteral("Shift＋");
    if (modifiers & Platform::KeyChord::Ctrl)
        text += QStringLiteral("Ctrl＋");
    if (modifiers & Platform::KeyChord::Alt)
        text += QStringLiteral("Alt＋");
    if (modifiers & Platform::KeyChord::Win)
        text += QStringLiteral("Win＋");
    if (action.MousePrefixKey.IsValid())
        text += action.MousePrefixKey.ToString() + QStringLiteral("＋");
    static const char16_t* const Buttons[] = {u"左键", u"右键", u"中键", u"X1", u"X2"};
    text += QString::fromUtf16(Buttons[action.MouseButton - 1]);
    text += action.MouseTrigger == ActionDefinition::TriggerDrag ? QStringLiteral("拖动") : QStringLiteral("点击");
    return text;
}

} // namespace Ostrane::Core
