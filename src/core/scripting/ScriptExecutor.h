#pragma once

#include "core/scripting/ActionContentKind.h"
#include "core/scripting/ScriptCommand.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core::Scripting {

class IScriptEnv;

// The one gate for every script (actions, command line, command pipe): one
// "Tamrix.method(arguments);" call per line, with "//" comments. Parses,
// checks that the named results of a workflow fit together, and runs the
// commands one at a time against a script environment. Keeps no state.
class ScriptExecutor
{
public:
    ScriptExecutor() = delete;

    // Parses the whole script into a new list. On failure the error holds the
    // message of the first failing line (the list keeps the commands before
    // it); on success it is empty. validate adds the workflow check and
    // the rule that only the last command may open a window or start
    // background work.
    static bool TryParse(const QString& script, QList<ScriptCommand>& commands, QString& error, bool validate);

    // Recognises one call (the method in lower case, before alias mapping).
    // On failure the method is empty and there are no arguments.
    static bool TryGetSingleCall(const QString& line, QString& method, QStringList& arguments);

    // Splits the text between the parentheses at commas outside quotes.
    static QStringList ParseArgs(const QString& text);

    // Trims an argument of a direct command and drops a leading
    // "ShotAction." or "RecordAction.".
    static QString ParseActionArg(const QString& text);

    static bool IsResultName(const QString& name);

    // Parses with validation (a parse error throws std::invalid_argument with
    // its message, before any step starts), then starts each command and
    // awaits its outcome before the next. true when every step completed,
    // false when a step ended without a result; a failing step throws
    // ScriptStepError with the failure as its nested cause. The environment
    // must outlive the returned task.
    static QCoro::Task<bool> ExecuteAsync(QString script, IScriptEnv& environment);

    // Starts one direct command; an unknown method starts nothing.
    static void ExecuteMethod(const QString& method, const QStringList& arguments, IScriptEnv& environment);

    // Every workflow input exists, was produced earlier and has a kind the
    // command takes; result names are unique; only the sticker commands
    // that neither read nor make content may stand between the steps.
    static bool ValidateWorkflow(const QList<ScriptCommand>& commands, QString& error);

    static bool AcceptsInput(const ScriptCommand& command, ActionContentKind kind);
    static ActionContentKind ContentAfter(const ScriptCommand& command, ActionContentKind inputKind);
};

} // namespace Ostrane::Core::Scripting
