#include "core/scripting/ScriptExecutor.h"

#include "base/logging/AppLogger.h"
#include "core/scripting/IActionWorkflowEnv.h"
#include "core/scripting/IAsyncScriptEnv.h"
#include "core/scripting/IScriptEnv.h"
#include "core/scripting/ScriptInteger.h"
#include "core/scripting/ScriptMethodTable.h"
#include "core/scripting/ScriptStepError.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Ostrane::Core::Scripting {

namespace {

constexpr QStringView CallPrefix = u"Tamrix.";
constexpr qsizetype MaxResultNameLength = 64;

char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool StartsWithAsciiIgnoreCase(QStringView text, QStringView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i].unicode()) != AsciiLower(prefix[i].unicode()))
            return false;
    }
    return true;
}

bool IsQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

bool IsComment(QStringView trimmed)
{
    return trimmed.startsWith(u"//");
}

// Every line, empty ones included, so that line numbers count them all.
QList<QStringView> SplitLines(QStringView script)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(script.mid(start, i - start));
        i += (c == u'\r' && i + 1 < script.size() && script[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    lines.append(script.mid(start));
    return lines;
}

// The single non-comment piece of a text split at CR and LF, or nothing
// when there is none or more than one.
std::optional<QStringView> SingleCallText(QStringView text)
{
    std::optional<QStringView> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        const QStringView piece = text.mid(start, i - start).trimmed();
        start = i + 1;
        if (piece.isEmpty() || IsComment(piece))
            continue;
        if (found)
            return std::nullopt;
        found = piece;
    }
    return found;
}

// Outside quotes, parentheses and ";" would start a nested or second call.
bool IsPlainArgumentText(QStringView text)
{
    QChar quote;
    bool quoted = false;
    for (const QChar c : text) {
        if (quoted) {
            if (c == quote)
                quoted = false;
        } else if (IsQuote(c)) {
            quoted = true;
            quote = c;
        } else if (c == u'(' || c == u')' || c == u';') {
            return false;
        }
    }
    return !quoted;
}

QString Unquote(QStringView piece)
{
    if (piece.size() >= 2 && IsQuote(piece.front()) && piece.back() == piece.front())
        return piece.mid(1, piece.size() - 2).toString();
    return piece.toString();
}

QString NumberedMessage(int number, QStringView text)
{
    return u"第 "_qs + QString::number(number) + text;
}

void MapAlias(QString& method, QStringList& arguments)
{
    if (method == u"screenshotandedit") {
        method = u"screenshot"_qs;
    } else if (method == u"closeallstickers") {
        method = u"destroyallpin"_qs;
    } else if (method == u"toggleallpin") {
        method = u"toggleallstickers"_qs;
    } else if (method == u"quickrecord") {
        method = u"screenrecord"_qs;
        if (arguments.isEmpty())
            arguments = QStringList{u"Quick"_qs};
    }
}

// Rewrites option words to the ones the environment expects; runs after the
// method table has accepted the call.
void NormaliseOption(const QString& method, QStringList& arguments)
{
    if (method == u"screenshot") {
        if (!arguments.isEmpty() && arguments.first().toLower() == u"sticker")
            arguments.first() = u"Pin"_qs;
        return;
    }
    if (method != u"translate")
        return;
    if (arguments.isEmpty()) {
        arguments = QStringList{u"Screen"_qs};
        return;
    }
    const QString option = arguments.first().toLower();
    if (option.isEmpty() || option == u"capture")
        arguments.first() = u"Screen"_qs;
    else if (option == u"image")
        arguments.first() = u"ImageToImage"_qs;
    else if (option == u"clipboardsilent")
        arguments.first() = u"Silent"_qs;
    else if (option == u"text")
        arguments.first() = u"Clipboard"_qs;
    else if (option == u"pin")
        arguments.first() = u"Sticker"_qs;
}

bool IsAbsentOrResultName(const std::optional<QString>& name)
{
    return !name || ScriptExecutor::IsResultName(*name);
}

bool FirstArgumentIsImage(const ScriptCommand& command)
{
    return !command.Arguments().isEmpty() && command.Arguments().first().toLower() == u"image";
}

QString WorkflowStepMessage(const ScriptCommand& command, int step, QHash<QString, ActionContentKind>& results,
                            QString& mostRecent)
{
    if (!command.UsesWorkflow()) {
        const QString& method = command.Method();
        if (method == u"toggleallstickers" || method == u"destroyallpin" || method == u"restorelaststicker")
            return {};
        return u"此操作会单独启动一项功能，不能混入内容流程。请用步骤编辑选择处理或输出操作。"_qs;
    }

    ActionContentKind inputKind = ActionContentKind::None;
    if (command.NeedsInput()) {
        const QString name = command.InputName().value_or(mostRecent);
        if (name.isEmpty())
            return u"请先获取内容，再选择模块的输入。"_qs;
        const auto found = results.constFind(name);
        if (found == results.constEnd())
            return u"找不到结果「"_qs + name + u"」，请引用此前模块已产生的结果。"_qs;
        inputKind = *found;
        if (!ScriptExecutor::AcceptsInput(command, inputKind)) {
            const QString kindText = inputKind == ActionContentKind::Image ? u"图片"_qs : u"文字"_qs;
            return u"输入「"_qs + name + u"」是"_qs + kindText + u"，与此模块所需类型不匹配。"_qs;
        }
    }

    if (command.ProducesResult()) {
        const QString key = command.ResultKey(step - 1);
        if (results.contains(key))
            return u"结果名称「"_qs + key + u"」已使用，请为每个结果起不同名称。"_qs;
        results.insert(key, ScriptExecutor::ContentAfter(command, inputKind));
        mostRecent = key;
    }
    return {};
}

std::optional<QString> ArgumentOrNone(const QStringList& arguments, qsizetype index)
{
    if (index < arguments.size())
        return arguments.at(index);
    return std::nullopt;
}

} // namespace

bool ScriptExecutor::TryParse(const QString& script, QList<ScriptCommand>& commands, QString& error, bool validate)
{
    commands = QList<ScriptCommand>();
    error = QString();

    const QList<QStringView> lines = SplitLines(script);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index + 1);
        const QStringView trimmed = lines.at(index).trimmed();
        if (trimmed.isEmpty() || IsComment(trimmed))
            continue;

        QString method;
        QStringList arguments;
        if (!TryGetSingleCall(lines.at(index).toString(), method, arguments)) {
            error = NumberedMessage(lineNumber, u" 行格式不正确，请每行写一个 Tamrix 操作。");
            return false;
        }
        MapAlias(method, arguments);
        const bool workflow = ScriptCommand::IsWorkflowMethod(method);
        if (!workflow) {
            for (QString& argument : arguments)
                argument = ParseActionArg(argument);
        }
        if (!ScriptMethodTable::Accepts(method, arguments)) {
            error = NumberedMessage(lineNumber, u" 行的操作或选项无法识别，请使用步骤编辑选择操作。");
            return false;
        }
        NormaliseOption(method, arguments);

        ScriptCommand command(method, arguments);
        if (workflow && !(IsAbsentOrResultName(command.InputName()) && IsAbsentOrResultName(command.ResultName()))) {
            error = NumberedMessage(lineNumber, u" 行的结果名称不能为空，且不能包含引号、逗号、换行或 #。");
            return false;
        }
        commands.append(std::move(command));
    }

    if (commands.isEmpty()) {
        error = u"请至少添加一个操作步骤。"_qs;
        return false;
    }
    if (!validate)
        return true;

    const bool usesWorkflow =
        std::any_of(commands.cbegin(), commands.cend(), [](const ScriptCommand& c) { return c.UsesWorkflow(); });
    if (usesWorkflow && !ValidateWorkflow(commands, error))
        return false;
    for (qsizetype index = 0; index + 1 < commands.size(); ++index) {
        if (!commands.at(index).CanContinue()) {
            error =
                NumberedMessage(static_cast<int>(index + 1), u" 步会打开结果窗口或启动后台处理，请将它放在最后一步。");
            return false;
        }
    }
    return true;
}

bool ScriptExecutor::TryGetSingleCall(const QString& line, QString& method, QStringList& arguments)
{
    method = QString();
    arguments = QStringList();

    const std::optional<QStringView> single = SingleCallText(line);
    if (!single)
        return false;
    QStringView call = *single;
    if (call.endsWith(u';'))
        call = call.chopped(1).trimmed();
    if (!StartsWithAsciiIgnoreCase(call, CallPrefix) || !call.endsWith(u')'))
        return false;

    const qsizetype open = call.indexOf(u'(', CallPrefix.size());
    if (open < 0 || open == CallPrefix.size())
        return false;
    const QStringView inner = call.mid(open + 1, call.size() - open - 2);
    if (!IsPlainArgumentText(inner))
        return false;

    method = call.mid(CallPrefix.size(), open - CallPrefix.size()).trimmed().toString().toLower();
    arguments = ParseArgs(inner.toString());
    return true;
}

QStringList ScriptExecutor::ParseArgs(const QString& text)
{
    QStringList arguments;
    if (text.trimmed().isEmpty())
        return arguments;

    const QStringView view(text);
    QChar quote;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= view.size(); ++i) {
        if (i == view.size() || (!quoted && view[i] == u',')) {
            arguments.append(Unquote(view.mid(start, i - start).trimmed()));
            start = i + 1;
        } else if (quoted) {
            if (view[i] == quote)
                quoted = false;
        } else if (IsQuote(view[i])) {
            quoted = true;
            quote = view[i];
        }
    }
    return arguments;
}

QString ScriptExecutor::ParseActionArg(const QString& text)
{
    QStringView argument = QStringView(text).trimmed();
    for (const QStringView prefix : {QStringView(u"ShotAction."), QStringView(u"RecordAction.")}) {
        if (StartsWithAsciiIgnoreCase(argument, prefix)) {
            argument = argument.mid(prefix.size());
            break;
        }
    }
    return argument.toString();
}

bool ScriptExecutor::IsResultName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > MaxResultNameLength || name != name.trimmed())
        return false;
    for (const QChar c : name) {
        if (c == u'\'' || c == u'"' || c == u',' || c == u'\r' || c == u'\n' || c == u'#')
            return false;
    }
    return true;
}

QCoro::Task<bool> ScriptExecutor::ExecuteAsync(QString script, IScriptEnv& environment)
{
    QList<ScriptCommand> commands;
    QString parseError;
    if (!TryParse(script, commands, parseError, true))
        throw std::invalid_argument(parseError.toStdString());

    auto* asyncEnvironment = dynamic_cast<IAsyncScriptEnv*>(&environment);
    for (qsizetype index = 0; index < commands.size(); ++index) {
        const ScriptCommand& command = commands.at(index);
        const int step = static_cast<int>(index + 1);
        AppLogger::Debug(u"ScriptExecutor.ExecuteAsync: step "_qs + QString::number(step) + u", "_qs +
                         command.ToString());
        bool outcome = true;
        try {
            if (command.UsesWorkflow()) {
                auto* workflowEnvironment = dynamic_cast<IActionWorkflowEnv*>(&environment);
                if (!workflowEnvironment)
                    throw std::runtime_error(u"当前环境不支持组合动作。"_qs.toStdString());
                workflowEnvironment->RunWorkflowStep(command.Method(), command.Arguments());
            } else {
                ExecuteMethod(command.Method(), command.Arguments(), environment);
            }
            // An environment without pending steps finishes each call in place.
            if (asyncEnvironment)
                outcome = co_await asyncEnvironment->LastStepTask();
        } catch (const std::exception& failure) {
            throw ScriptStepError(NumberedMessage(step, u" 步未完成：") + QString::fromUtf8(failure.what()));
        }
        if (!outcome)
            co_return false;
    }
    co_return true;
}

void ScriptExecutor::ExecuteMethod(const QString& method, const QStringList& arguments, IScriptEnv& environment)
{
    QStringList normalised;
    normalised.reserve(arguments.size());
    for (const QString& argument : arguments)
        normalised.append(ParseActionArg(argument));
    const std::optional<QString> first = ArgumentOrNone(normalised, 0);

    const QString name = method.toLower();
    if (name == u"screenshot" || name == u"screenshotandedit") {
        environment.ScreenShot(first);
    } else if (name == u"directscreenshot") {
        if (normalised.size() < 4)
            return;
        const auto number = [&normalised](qsizetype index) {
            return ScriptInteger::Parse(normalised.at(index)).value_or(0);
        };
        environment.DirectScreenShot(number(0), number(1), number(2), number(3), ArgumentOrNone(normalised, 4));
    } else if (name == u"pinfromclipboard") {
        environment.PinFromClipboard();
    } else if (name == u"destroyallpin" || name == u"closeallstickers") {
        environment.DestroyAllPin();
    } else if (name == u"toggleallstickers" || name == u"toggleallpin") {
        environment.ToggleAllStickers();
    } else if (name == u"restorelaststicker") {
        environment.RestoreLastSticker();
    } else if (name == u"translate") {
        environment.Translate(first);
    } else if (name == u"matting") {
        environment.Matting(first);
    } else if (name == u"screenrecord") {
        environment.ScreenRecord(first);
    } else if (name == u"quickrecord") {
        environment.ScreenRecord(u"Quick"_qs);
    }
}

bool ScriptExecutor::ValidateWorkflow(const QList<ScriptCommand>& commands, QString& error)
{
    error = QString();
    QHash<QString, ActionContentKind> results;
    QString mostRecent;
    for (qsizetype index = 0; index < commands.size(); ++index) {
        const int step = static_cast<int>(index + 1);
        const QString message = WorkflowStepMessage(commands.at(index), step, results, mostRecent);
        if (!message.isEmpty()) {
            error = NumberedMessage(step, u" 步：") + message;
            return false;
        }
    }
    return true;
}

bool ScriptExecutor::AcceptsInput(const ScriptCommand& command, ActionContentKind kind)
{
    if (!command.NeedsInput())
        return kind == ActionContentKind::None;
    const QString& method = command.Method();
    const bool image = kind == ActionContentKind::Image;
    const bool text = kind == ActionContentKind::Text;
    if (method == u"translateresult")
        return FirstArgumentIsImage(command) ? image : (image || text);
    if (method == u"showresult")
        return text;
    if (method == u"copyresult" || method == u"pinresult" || method == u"saveresult")
        return image || text;
    // recognizeresult, mattingresult, visionresult
    return image;
}

ActionContentKind ScriptExecutor::ContentAfter(const ScriptCommand& command, ActionContentKind inputKind)
{
    const QString& method = command.Method();
    if (method == u"captureimage")
        return ActionContentKind::Image;
    if (method == u"readclipboard" || method == u"translateresult")
        return FirstArgumentIsImage(command) ? ActionContentKind::Image : ActionContentKind::Text;
    if (method == u"recognizeresult")
        return ActionContentKind::Text;
    if (method == u"mattingresult")
        return inputKind;
    return ActionContentKind::None;
}

} // namespace Ostrane::Core::Scripting
