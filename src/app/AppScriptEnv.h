#pragma once

#include "app/App.h"
#include "core/scripting/IActionWorkflowEnv.h"
#include "core/scripting/IAsyncScriptEnv.h"
#include "core/scripting/IScriptEnv.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Services {
class ActionWorkflowContext;
}

namespace Ostrane::App {

// The shell's side of one script run: every call of the script becomes one
// step on the UI thread, and the step it leaves is what the executor awaits
// before the next call. Copying steps remember the clipboard's sequence
// number so that a later pin of the same run refuses a clipboard another
// program changed in between. Never reused for a second run.
class App::AppScriptEnv final : public Core::Scripting::IScriptEnv,
                                public Core::Scripting::IAsyncScriptEnv,
                                public Core::Scripting::IActionWorkflowEnv
{
public:
    // The clipboard as the steps use it: the change counter and an image
    // write (false when the clipboard refused it).
    struct Clipboard
    {
        std::function<quint32()> SequenceNumber;
        std::function<QCoro::Task<bool>(QImage image)> SetImageAsync;

        static Clipboard System();
    };
    using WorkflowContextFactory = std::function<std::unique_ptr<Services::ActionWorkflowContext>()>;

    AppScriptEnv(App& app, Gesture gesture, bool multiStep);
    AppScriptEnv(App& app, Gesture gesture, bool multiStep, Clipboard clipboard,
                 WorkflowContextFactory workflowFactory = {});
    ~AppScriptEnv() override;

    AppScriptEnv(const AppScriptEnv&) = delete;
    AppScriptEnv& operator=(const AppScriptEnv&) = delete;

    void ScreenShot(const std::optional<QString>& mode) override;
    void DirectScreenShot(int x, int y, int width, int height, const std::optional<QString>& mode) override;
    void PinFromClipboard() override;
    void DestroyAllPin() override;
    void ToggleAllStickers() override;
    void RestoreLastSticker() override;
    void ScreenRecord(const std::optional<QString>& mode) override;
    void Translate(const std::optional<QString>& mode) override;
    void Matting(const std::optional<QString>& mode) override;
    void RunWorkflowStep(const QString& method, const QStringList& arguments) override;

    QCoro::Task<bool> LastStepTask() override;

    // Disposes the workflow context, if one was made.
    void Dispose();

    bool Copied() const { return m_copied; }
    bool MultiStep() const { return m_multiStep; }

    // The part of the virtual screen (in frame pixels) that a direct grab
    // of (x, y, width, height) takes; empty when nothing of it is on screen.
    static QRect ClipToFrame(int x, int y, int width, int height, const QRect& virtualRect);

    // Mode words compare ignoring ASCII letter case only.
    static bool ModeIs(const std::optional<QString>& mode, QLatin1StringView word);

private:
    using Work = std::function<QCoro::Task<bool>()>;

    void Queue(Work work);
    void QueuePlain(std::function<void()> work);
    void FailStep(const QString& message) const;

    QCoro::Task<bool> ScreenShotStep(std::optional<QString> mode);
    QCoro::Task<bool> DirectScreenShotStep(int x, int y, int width, int height, std::optional<QString> mode);
    QCoro::Task<bool> CopyCropStep(QImage crop);
    QCoro::Task<bool> PinFromClipboardStep();
    QCoro::Task<bool> ScreenRecordStep(std::optional<QString> mode);
    QCoro::Task<bool> TranslateStep(std::optional<QString> mode);
    QCoro::Task<bool> MattingStep(std::optional<QString> mode);
    bool SaveCrop(const QImage& crop);
    void PinCrop(const QImage& crop, const QPoint& screenPoint, const QRect& clipped);

    App& m_app;
    Gesture m_gesture;
    const bool m_multiStep;
    Clipboard m_clipboard;
    WorkflowContextFactory m_workflowFactory;
    std::unique_ptr<Services::ActionWorkflowContext> m_workflow;
    std::optional<QCoro::Task<bool>> m_pending;
    // A step posted from another thread; awaited where the executor runs.
    std::optional<QFuture<bool>> m_pendingFuture;
    bool m_copied = false;
    quint32 m_copySequence = 0;
};

} // namespace Ostrane::App
