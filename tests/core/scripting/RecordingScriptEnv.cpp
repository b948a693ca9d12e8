#include "RecordingScriptEnv.h"

#include <QCoroFuture>

#include <stdexcept>

namespace {

QString Quoted(const QString& text)
{
    return u"'"_qs + text + u"'"_qs;
}

QString ModeText(const std::optional<QString>& mode)
{
    return mode ? Quoted(*mode) : u"null"_qs;
}

} // namespace

void RecordingScriptEnv::ScreenShot(const std::optional<QString>& mode)
{
    Start(u"ScreenShot("_qs + ModeText(mode) + u")"_qs);
}

void RecordingScriptEnv::DirectScreenShot(int x, int y, int width, int height, const std::optional<QString>& mode)
{
    Start(u"DirectScreenShot(%1, %2, %3, %4, %5)"_qs.arg(x).arg(y).arg(width).arg(height).arg(ModeText(mode)));
}

void RecordingScriptEnv::PinFromClipboard()
{
    Start(u"PinFromClipboard()"_qs);
}

void RecordingScriptEnv::DestroyAllPin()
{
    Start(u"DestroyAllPin()"_qs);
}

void RecordingScriptEnv::ToggleAllStickers()
{
    Start(u"ToggleAllStickers()"_qs);
}

void RecordingScriptEnv::RestoreLastSticker()
{
    Start(u"RestoreLastSticker()"_qs);
}

void RecordingScriptEnv::ScreenRecord(const std::optional<QString>& mode)
{
    Start(u"ScreenRecord("_qs + ModeText(mode) + u")"_qs);
}

void RecordingScriptEnv::Translate(const std::optional<QString>& mode)
{
    Start(u"Translate("_qs + ModeText(mode) + u")"_qs);
}

void RecordingScriptEnv::Matting(const std::optional<QString>& mode)
{
    Start(u"Matting("_qs + ModeText(mode) + u")"_qs);
}

QCoro::Task<bool> RecordingScriptEnv::LastStepTask()
{
    const QString outcome = m_lastOutcome;
    if (outcome == u"pending")
        co_return co_await Pending;
    if (outcome.startsWith(u"fail:"))
        throw std::runtime_error(outcome.mid(5).toStdString());
    co_return outcome == u"true";
}

void RecordingScriptEnv::Start(const QString& call)
{
    Calls.append(call);
    const QString outcome = Outcomes.value(Calls.size() - 1, u"true"_qs);
    if (outcome.startsWith(u"throw:"))
        throw std::runtime_error(outcome.mid(6).toStdString());
    m_lastOutcome = outcome;
}

void RecordingWorkflowScriptEnv::RunWorkflowStep(const QString& method, const QStringList& arguments)
{
    QStringList parts{method};
    for (const QString& argument : arguments)
        parts.append(Quoted(argument));
    Start(u"RunWorkflowStep("_qs + parts.join(u", "_qs) + u")"_qs);
}
