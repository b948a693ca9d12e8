// Feeds arbitrary text to the script parser: it must never crash, hang or
// break its own contract (a result without a message, a message with a
// result, a validated script the plain parse refuses).
#include "core/scripting/ScriptExecutor.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

using Ostrane::Core::Scripting::ScriptCommand;
using Ostrane::Core::Scripting::ScriptExecutor;

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckCommand(const ScriptCommand& command, int index)
{
    Require(!command.ToString().isEmpty());
    Require(!command.ResultKey(index).isEmpty());
    if (command.UsesWorkflow()) {
        if (const auto input = command.InputName())
            Require(ScriptExecutor::IsResultName(*input));
        if (const auto result = command.ResultName())
            Require(ScriptExecutor::IsResultName(*result));
    }
}

void CheckScript(const QString& script)
{
    QList<ScriptCommand> plain;
    QString plainError;
    const bool parsed = ScriptExecutor::TryParse(script, plain, plainError, false);
    Require(parsed == plainError.isEmpty());
    Require(!parsed || !plain.isEmpty());
    for (int i = 0; i < plain.size(); ++i)
        CheckCommand(plain.at(i), i);

    QList<ScriptCommand> validated;
    QString validatedError;
    const bool valid = ScriptExecutor::TryParse(script, validated, validatedError, true);
    Require(valid == validatedError.isEmpty());
    Require(!valid || parsed);
    if (parsed)
        Require(validated == plain);

    QString method;
    QStringList arguments;
    if (!ScriptExecutor::TryGetSingleCall(script, method, arguments))
        Require(method.isEmpty() && arguments.isEmpty());
    for (const QString& argument : ScriptExecutor::ParseArgs(script))
        ScriptExecutor::ParseActionArg(argument);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    CheckScript(QString::fromUtf8(bytes, static_cast<qsizetype>(size)));
    // Raw UTF-16 too, for lone surrogates and characters UTF-8 input reaches rarely.
    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, static_cast<std::size_t>(units.size()) * sizeof(QChar));
    CheckScript(units);
    return 0;
}
