#pragma once

#include "core/actions/ActionDefinition.h"
#include "core/scripting/ActionContentKind.h"
#include "core/scripting/ScriptCommand.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// One choice of an operation: menu label, one call line and a hint.
struct ActionStepOption
{
    QString Label;
    QString Script;
    QString Description;

    friend bool operator==(const ActionStepOption&, const ActionStepOption&) = default;
};

struct ActionStepOperation
{
    QString Name;
    // Caption of the option picker; may be empty.
    QString OptionLabel;
    QList<ActionStepOption> Options;

    friend bool operator==(const ActionStepOperation&, const ActionStepOperation&) = default;
};

// One step of the step editor.
struct ActionStepChoice
{
    ActionStepOperation Operation;
    ActionStepOption Option;
    std::optional<QString> InputName;
    std::optional<QString> ResultName;

    friend bool operator==(const ActionStepChoice&, const ActionStepChoice&) = default;
};

// A named result that a later step may take as input.
struct ActionResultReference
{
    QString Name;
    Scripting::ActionContentKind Kind = Scripting::ActionContentKind::None;
    int Position = 0;

    // "1. 原图 · 图片".
    QString Label() const;
};

// The vocabulary of the step editor and the action list: the workflow
// modules, the one-call operations that older scripts use, and the
// conversion between script text and steps.
class ActionStepCatalog
{
public:
    ActionStepCatalog() = delete;

    static const QList<ActionStepOperation>& DirectOperations();
    static const QList<ActionStepOperation>& Modules();

    static ActionStepChoice Default();
    // The first command of the option's script, read without validation.
    static Scripting::ScriptCommand Command(const ActionStepOption& option);

    static QString BuildCall(const ActionStepChoice& step);
    static QString BuildScript(const QList<ActionStepChoice>& steps);

    static QList<ActionResultReference> ResultsBefore(const QList<ActionStepChoice>& steps, int count);
    static QList<ActionResultReference> InputsFor(const ActionStepOption& option,
                                                  const QList<ActionResultReference>& references);
    static bool OptionAvailable(const ActionStepOption& option, const QList<ActionResultReference>& references);
    static ActionStepChoice Create(const ActionStepOperation& operation, const ActionStepOption& option,
                                   const QList<ActionStepChoice>& steps, int count,
                                   const std::optional<QString>& preferredInput);

    static QString ResultLabel(const Scripting::ScriptCommand& command);
    static QString UniqueResultName(const QString& base, const QList<ActionStepChoice>& steps,
                                    const QSet<QString>* reserved);

    // Reads a script as steps; scripts of direct commands are converted
    // first. False (and no steps) when it cannot be shown as steps.
    static bool TryRead(const QString& script, QList<ActionStepChoice>& steps);
    // Turns direct commands into unnamed workflow commands, each taking the
    // latest result.
    static bool ConvertLegacy(const QList<Scripting::ScriptCommand>& commands,
                              QList<Scripting::ScriptCommand>& converted);

    static QString Describe(const ActionStepChoice& step);
    // One line for the action list; "高级指令" when it cannot be described.
    static QString Summary(const QString& script);

    // The script text to run for the action: a custom multi-line script of
    // steps runs as its rebuilt workflow, everything else as stored.
    static QString ExecutionScript(const ActionDefinition& action);
};

} // namespace Ostrane::Core
