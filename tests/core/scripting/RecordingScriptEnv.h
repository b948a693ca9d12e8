#pragma once

#include "core/scripting/IActionWorkflowEnv.h"
#include "core/scripting/IAsyncScriptEnv.h"
#include "core/scripting/IScriptEnv.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// A script environment without workflow support that writes down every call
// the executor makes, as "Operation(arguments)", and answers each started
// operation with the next of its scripted outcomes.
class RecordingScriptEnv : public Ostrane::Core::Scripting::IScriptEnv, public Ostrane::Core::Scripting::IAsyncScriptEnv
{
public:
    // One word per started operation, in order (missing ones read "true"):
    // "true", "false", "fail:<text>" (the step's outcome fails with text),
    // "throw:<text>" (the operation itself throws), "pending" (the outcome
    // is Pending).
    QStringList Outcomes;
    QFuture<bool> Pending;
    QStringList Calls;

    void ScreenShot(const std::optional<QString>& mode) override;
    void DirectScreenShot(int x, int y, int width, int height, const std::optional<QString>& mode) override;
    void PinFromClipboard() override;
    void DestroyAllPin() override;
    void ToggleAllStickers() override;
    void RestoreLastSticker() override;
    void ScreenRecord(const std::optional<QString>& mode) override;
    void Translate(const std::optional<QString>& mode) override;
    void Matting(const std::optional<QString>& mode) override;

    QCoro::Task<bool> LastStepTask() override;

protected:
    void Start(const QString& call);

private:
    QString m_lastOutcome = QStringLiteral("true");
};

// The same with workflow steps.
class RecordingWorkflowScriptEnv : public RecordingScriptEnv, public Ostrane::Core::Scripting::IActionWorkflowEnv
{
public:
    void RunWorkflowStep(const QString& method, const QStringList& arguments) override;
};
