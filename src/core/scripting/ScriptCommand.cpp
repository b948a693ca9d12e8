#include "core/scripting/ScriptCommand.h"

namespace Ostrane::Core::Scripting {

namespace {

bool IsOneOf(const QString& method, std::initializer_list<QStringView> names)
{
    for (const QStringView name : names) {
        if (method == name)
            return true;
    }
    return false;
}

bool IsCopyPinOrSave(const QString& argument)
{
    const QString word = argument.toLower();
    return word == u"copy" || word == u"pin" || word == u"save";
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

ScriptCommand::ScriptCommand(QString method, QStringList arguments)
    : m_method(std::move(method))
    , m_arguments(std::move(arguments))
{}

bool ScriptCommand::IsWorkflowMethod(const QString& method)
{
    return IsOneOf(method, {u"captureimage", u"readclipboard", u"recognizeresult", u"translateresult", u"mattingresult",
                            u"visionresult", u"copyresult", u"pinresult", u"saveresult", u"showresult"});
}

bool ScriptCommand::UsesWorkflow() const
{
    return IsWorkflowMethod(m_method);
}

bool ScriptCommand::IsOutput() const
{
    return IsOneOf(m_method, {u"copyresult", u"pinresult", u"saveresult", u"showresult", u"visionresult"});
}

bool ScriptCommand::ProducesResult() const
{
    return IsOneOf(m_method,
                   {u"captureimage", u"readclipboard", u"recognizeresult", u"translateresult", u"mattingresult"});
}

bool ScriptCommand::NeedsInput() const
{
    return UsesWorkflow() && !IsOneOf(m_method, {u"captureimage", u"readclipboard"});
}

std::optional<QString> ScriptCommand::InputName() const
{
    if (!NeedsInput())
        return std::nullopt;
    // These three take an option word first.
    const bool optionFirst = IsOneOf(m_method, {u"translateresult", u"mattingresult", u"visionresult"});
    return ArgumentAt(optionFirst ? 1 : 0);
}

std::optional<QString> ScriptCommand::ResultName() const
{
    if (!ProducesResult())
        return std::nullopt;
    if (m_method == u"captureimage")
        return ArgumentAt(0);
    if (IsOneOf(m_method, {u"readclipboard", u"recognizeresult"}))
        return ArgumentAt(1);
    return ArgumentAt(2);
}

QString ScriptCommand::ResultKey(int index) const
{
    return ResultName().value_or(u"#step"_qs + QString::number(index + 1));
}

bool ScriptCommand::CanContinue() const
{
    if (UsesWorkflow())
        return true;
    if (IsOneOf(m_method, {u"pinfromclipboard", u"destroyallpin", u"toggleallstickers", u"restorelaststicker"}))
        return true;
    if (m_method == u"screenshot")
        return m_arguments.size() == 1 && IsCopyPinOrSave(m_arguments.at(0));
    if (m_method == u"directscreenshot") {
        if (m_arguments.size() == 4)
            return true;
        return m_arguments.size() == 5 && (m_arguments.at(4).isEmpty() || IsCopyPinOrSave(m_arguments.at(4)));
    }
    return false;
}

QString ScriptCommand::ToString() const
{
    return u"ScriptCommand { Method = "_qs + m_method + u", Arguments = ["_qs + m_arguments.join(u", "_qs) +
           u"], UsesWorkflow = "_qs + BoolText(UsesWorkflow()) + u", IsOutput = "_qs + BoolText(IsOutput()) +
           u", ProducesResult = "_qs + BoolText(ProducesResult()) + u", NeedsInput = "_qs + BoolText(NeedsInput()) +
           u", InputName = "_qs + InputName().value_or(QString()) + u", ResultName = "_qs +
           ResultName().value_or(QString()) + u", CanContinue = "_qs + BoolText(CanContinue()) + u" }"_qs;
}

std::optional<QString> ScriptCommand::ArgumentAt(int index) const
{
    if (index < m_arguments.size())
        return m_arguments.at(index);
    return std::nullopt;
}

} // namespace Ostrane::Core::Scripting
