#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core::Scripting {

// One parsed call of a script: the canonical lower-case method name (after
// alias mapping) and its arguments after normalisation. Everything else is
// derived from these two.
class ScriptCommand
{
public:
    ScriptCommand() = default;
    ScriptCommand(QString method, QStringList arguments);

    const QString& Method() const { return m_method; }
    const QStringList& Arguments() const { return m_arguments; }

    // One of the ten methods that pass named results from step to step.
    static bool IsWorkflowMethod(const QString& method);

    bool UsesWorkflow() const;
    bool IsOutput() const;
    bool ProducesResult() const;
    bool NeedsInput() const;

    // Absent (not empty) when the command takes no input or names none.
    std::optional<QString> InputName() const;
    std::optional<QString> ResultName() const;

    // The result name, or "#step" + (index + 1) for an unnamed result;
    // names may not contain "#", so the two never collide.
    QString ResultKey(int index) const;

    // False for commands that open a result window or start background
    // work: nothing may follow them in the same script.
    bool CanContinue() const;

    // For log lines only.
    QString ToString() const;

    friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;

private:
    std::optional<QString> ArgumentAt(int index) const;

    QString m_method;
    QStringList m_arguments;
};

} // namespace Ostrane::Core::Scripting
