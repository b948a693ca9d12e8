#include "app/AppScriptEnv.h"

#include "app/AppWorkflowHost.h"
#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/DirectSaveName.h"
#include "core/capture/ImageExportService.h"
#include "core/capture/ScreenCapturer.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/InvalidOperationError.h"
#include "services/actions/ActionWorkflowContext.h"
#include "services/recording/RecordFlow.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRestoreService.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QPromise>

#include <algorithm>

namespace Ostrane::App {
namespace {

using Core::AppLogger;
using Core::DirectSaveName;
using Platform::InvalidOperationError;
using Platform::UiDispatcher;

bool HasDesktopLifetime()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void Toast(const QString& text)
{
    Windows::StickerToastWindow::ShowAtTopCore(text, true);
}

QCoro::Task<bool> Completed(bool value)
{
    co_return value;
}

QCoro::Task<bool> RunWork(std::function<QCoro::Task<bool>()> work)
{
    co_return co_await work();
}

QCoro::Task<void> CompleteFrom(std::function<QCoro::Task<bool>()> work, std::shared_ptr<QPromise<bool>> promise)
{
    try {
        const bool result = co_await work();
        promise->addResult(result);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

// Ends once the UI thread has run what was posted before at the priority's turn.
QCoro::Task<void> AfterQueuedWork(UiDispatcher::Priority priority)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    if (!UiDispatcher::Post(priority, [promise] { promise->finish(); }))
        co_return;
    co_await done;
}

// The services these steps reach that are not part of this build yet; each
// names itself in the step's failure.
[[noreturn]] void Unavailable(const QString& what)
{
    throw InvalidOperationError(what + QStringLiteral("尚不可用"));
}

} // namespace

App::AppScriptEnv::Clipboard App::AppScriptEnv::Clipboard::System()
{
    Clipboard clipboard;
    clipboard.SequenceNumber = [] { return Platform::Win32Clipboard::GetClipboardSequenceNumber(); };
    clipboard.SetImageAsync = [](QImage image) -> QCoro::Task<bool> {
        co_return co_await Core::ClipboardService::SetImageAsyncCore(image, true);
    };
    return clipboard;
}

App::AppScriptEnv::AppScriptEnv(App& app, Gesture gesture, bool multiStep)
    : AppScriptEnv(app, std::move(gesture), multiStep, Clipboard::System())
{}

App::AppScriptEnv::AppScriptEnv(App& app, Gesture gesture, bool multiStep, Clipboard clipboard,
                                WorkflowContextFactory workflowFactory)
    : m_app(app)
    , m_gesture(std::move(gesture))
    , m_multiStep(multiStep)
    , m_clipboard(std::move(clipboard))
    , m_workflowFactory(std::move(workflowFactory))
{
    if (!m_workflowFactory)
        m_workflowFactory = [this] {
            return std::make_unique<Services::ActionWorkflowContext>(std::make_shared<AppWorkflowHost>(m_app),
                                                                     m_gesture);
        };
}

App::AppScriptEnv::~AppScriptEnv() = default;

bool App::AppScriptEnv::ModeIs(const std::optional<QString>& mode, QLatin1StringView word)
{
    if (!mode || mode->size() != word.size())
        return false;
    for (qsizetype index = 0; index < word.size(); ++index) {
        const char16_t given = mode->at(index).unicode();
        const char16_t wanted = static_cast<unsigned char>(word.at(index).toLatin1());
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(given) != lower(wanted))
            return false;
    }
    return true;
}

QRect App::AppScriptEnv::ClipToFrame(int x, int y, int width, int height, const QRect& virtualRect)
{
    // In 64 bits: the script's numbers may lie anywhere in the 32-bit range.
    const qint64 left = qint64{x} - virtualRect.left();
    const qint64 top = qint64{y} - virtualRect.top();
    const qint64 right = std::min<qint64>(left + width, virtualRect.width());
    const qint64 bottom = std::min<qint64>(top + height, virtualRect.height());
    const qint64 clippedLeft = std::max<qint64>(left, 0);
    const qint64 clippedTop = std::max<qint64>(top, 0);
    if (right - clippedLeft < 1 || bottom - clippedTop < 1)
        return {};
    return QRect(static_cast<int>(clippedLeft), static_cast<int>(clippedTop), static_cast<int>(right - clippedLeft),
                 static_cast<int>(bottom - clippedTop));
}

void App::AppScriptEnv::Queue(Work work)
{
    m_pending.reset();
    m_pendingFuture.reset();
    if (UiDispatcher::IsUiThread()) {
        m_pending.emplace(RunWork(std::move(work)));
        return;
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_pendingFuture = promise->future();
    UiDispatcher::Post(UiDispatcher::Priority::Default,
                       [work = std::move(work), promise] { (void)CompleteFrom(work, promise); });
}

void App::AppScriptEnv::QueuePlain(std::function<void()> work)
{
    Queue([work = std::move(work)] {
        work();
        return Completed(true);
    });
}

void App::AppScriptEnv::FailStep(const QString& message) const
{
    throw InvalidOperationError(message);
}

QCoro::Task<bool> App::AppScriptEnv::LastStepTask()
{
    if (m_pendingFuture) {
        const QFuture<bool> future = *std::exchange(m_pendingFuture, std::nullopt);
        co_return co_await future;
    }
    if (!m_pending)
        co_return true;
    QCoro::Task<bool> step = std::move(*m_pending);
    m_pending.reset();
    co_return co_await step;
}

void App::AppScriptEnv::Dispose()
{
    if (m_workflow)
        m_workflow->Dispose();
}

// ScreenShot

void App::AppScriptEnv::ScreenShot(const std::optional<QString>& mode)
{
    Queue([this, mode] { return ScreenShotStep(mode); });
}

QCoro::Task<bool> App::AppScriptEnv::ScreenShotStep(std::optional<QString> mode)
{
    // Only a copy is checked afterwards; a plain capture starts without
    // asking the clipboard first.
    const bool copying = ModeIs(mode, QLatin1StringView("Copy"));
    const quint32 before = copying ? m_clipboard.SequenceNumber() : 0;
    const bool result = co_await m_app.RunCaptureAsync(mode, m_gesture, {});
    if (result && copying) {
        const quint32 after = m_clipboard.SequenceNumber();
        if (after == before)
            FailStep(QStringLiteral("本次截图没有复制，后续步骤已停止。"));
        m_copied = true;
        m_copySequence = after;
    }
    co_return result;
}

// DirectScreenShot

void App::AppScriptEnv::DirectScreenShot(int x, int y, int width, int height, const std::optional<QString>& mode)
{
    Queue([this, x, y, width, height, mode] { return DirectScreenShotStep(x, y, width, height, mode); });
}

QCoro::Task<bool> App::AppScriptEnv::DirectScreenShotStep(int x, int y, int width, int height,
                                                          std::optional<QString> mode)
{
    try {
        QImage crop;
        QRect clipped;
        {
            Core::Capture::CapturedFrame frame = Core::Capture::ScreenCapturer().CaptureVirtualScreen();
            const QRect part = ClipToFrame(x, y, width, height, frame.VirtualRect());
            if (part.isEmpty())
                FailStep(QStringLiteral("截图区域不在屏幕内。"));
            crop = frame.FullScreen().copy(part);
            clipped = part.translated(frame.VirtualRect().topLeft());
            frame.Dispose();
        }

        if (ModeIs(mode, QLatin1StringView("Pin")) || ModeIs(mode, QLatin1StringView("Sticker"))) {
            PinCrop(crop, QPoint(x, y), clipped);
            co_return true;
        }
        if (ModeIs(mode, QLatin1StringView("Save")))
            co_return SaveCrop(crop);
        if (ModeIs(mode, QLatin1StringView("Matting")) || ModeIs(mode, QLatin1StringView("MattingGeneral")) ||
            ModeIs(mode, QLatin1StringView("MattingPortrait"))) {
            PinCrop(crop, QPoint(x, y), clipped);
            std::optional<Core::MattingModelType> model;
            if (ModeIs(mode, QLatin1StringView("MattingGeneral")))
                model = Core::MattingModelType::General;
            else if (ModeIs(mode, QLatin1StringView("MattingPortrait")))
                model = Core::MattingModelType::Portrait;
            // The sticker only carries the cut-out: it goes when it does not keep it.
            if (Windows::StickerWindow* sticker = Windows::StickerFocusManager::Focused())
                sticker->Cutout().ExecuteMatting(model, std::nullopt, true);
            co_return true;
        }
        co_return co_await CopyCropStep(std::move(crop));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("DirectScreenShot 异常"), exception);
        throw;
    }
}

void App::AppScriptEnv::PinCrop(const QImage& crop, const QPoint& screenPoint, const QRect& clipped)
{
    const std::optional<QString> historyId = Core::CaptureHistoryStore::TryRecord(
        crop, Core::CaptureHistorySource::Sticker, std::nullopt, Core::AppSettings::Current().get());
    auto* sticker = new Windows::StickerWindow(crop);
    if (historyId)
        sticker->SetHistoryId(*historyId);
    sticker->SetStickerScreenPosition(screenPoint);
    sticker->show();
    sticker->raise();
    sticker->activateWindow();
    Windows::StickerFocusManager::SetFocus(sticker);
    AppLogger::Info(QStringLiteral("DirectScreenShot: Created sticker at ") + Core::RectLogText(clipped));
}

bool App::AppScriptEnv::SaveCrop(const QImage& crop)
{
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    const QString folder = DirectSaveName::Folder(settings->SaveDirectory);
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(QStringLiteral("无法创建保存目录：") + folder).toStdString());
    const QString path = DirectSaveName::UniquePath(
        folder, DirectSaveName::FileName(settings->FileNameTemplate, QDateTime::currentDateTime()));
    Core::Capture::ImageExportService::Save(crop, path);
    AppLogger::Info(QStringLiteral("DirectScreenShot: Saved image to ") + path);
    if (settings->ShowSaveNotification)
        Toast(QStringLiteral("已保存到：") + path);
    return true;
}

QCoro::Task<bool> App::AppScriptEnv::CopyCropStep(QImage crop)
{
    const bool copied = co_await m_clipboard.SetImageAsync(crop);
    crop = QImage();
    if (!copied)
        co_return false;
    m_copied = true;
    m_copySequence = m_clipboard.SequenceNumber();
    Toast(QStringLiteral("已复制到剪贴板"));
    co_return true;
}

// Stickers

void App::AppScriptEnv::PinFromClipboard()
{
    Queue([this] { return PinFromClipboardStep(); });
}

QCoro::Task<bool> App::AppScriptEnv::PinFromClipboardStep()
{
    if (m_copied && m_clipboard.SequenceNumber() != m_copySequence)
        FailStep(QStringLiteral("剪贴板内容已变化，已停止以免贴错内容。"));
    if (!m_multiStep && m_app.CaptureOverlayVisible()) {
        m_app.HandleQuickSticker();
        co_return true;
    }
    const auto openStickers = [] { return HasDesktopLifetime() ? App::StickerWindows().size() : qsizetype(0); };
    const qsizetype before = openStickers();
    if (m_multiStep || !Core::AppSettings::Current()->StickerGrabSelectedText) {
        m_app.PinFromClipboardContent();
    } else {
        if (m_app.TextGrabRunning())
            co_return false;
        co_await m_app.GrabSelectedTextThenPinAsync();
        // The pin itself was posted at default priority; this runs after it.
        co_await AfterQueuedWork(UiDispatcher::Priority::Background);
    }
    if (openStickers() <= before)
        FailStep(QStringLiteral("剪贴板中没有可贴图的内容。"));
    co_return true;
}

void App::AppScriptEnv::DestroyAllPin()
{
    QueuePlain([] {
        if (!HasDesktopLifetime())
            return;
        for (Windows::StickerWindow* sticker : App::StickerWindows())
            sticker->close();
    });
}

void App::AppScriptEnv::ToggleAllStickers()
{
    QueuePlain([] {
        const QList<Windows::StickerWindow*> stickers = App::StickerWindows();
        const bool anyVisible =
            std::any_of(stickers.begin(), stickers.end(), [](const QWidget* sticker) { return sticker->isVisible(); });
        for (Windows::StickerWindow* sticker : stickers)
            sticker->setVisible(!anyVisible);
    });
}

void App::AppScriptEnv::RestoreLastSticker()
{
    QueuePlain([this] {
        const qsizetype before = App::StickerWindows().size();
        Windows::StickerRestoreService::RestoreLast();
        if (!HasDesktopLifetime() || App::StickerWindows().size() <= before)
            FailStep(QStringLiteral("没有恢复出贴图，后续步骤已停止。"));
    });
}

// Recording

void App::AppScriptEnv::ScreenRecord(const std::optional<QString>& mode)
{
    Queue([this, mode] { return ScreenRecordStep(mode); });
}

QCoro::Task<bool> App::AppScriptEnv::ScreenRecordStep(std::optional<QString> mode)
{
    if (Services::RecordFlow::IsRunning()) {
        Services::RecordFlow::RequestComplete();
        QCoro::Task<Core::RecordFlowOutcome> finishing = Services::RecordFlow::WaitFinishAsync();
        const Core::RecordFlowOutcome outcome = co_await std::move(finishing);
        co_return outcome == Core::RecordFlowOutcome::Completed;
    }
    const bool quick = ModeIs(mode, QLatin1StringView("Quick")) || ModeIs(mode, QLatin1StringView("Fast")) ||
                       ModeIs(mode, QLatin1StringView("RecordQuick")) || ModeIs(mode, QLatin1StringView("QuickRecord"));
    co_return co_await m_app.RunCaptureAsync(quick ? QStringLiteral("RecordQuick") : QStringLiteral("Record"),
                                             m_gesture, {});
}

// Translation and matting

void App::AppScriptEnv::Translate(const std::optional<QString>& mode)
{
    Queue([this, mode] { return TranslateStep(mode); });
}

QCoro::Task<bool> App::AppScriptEnv::TranslateStep(std::optional<QString> mode)
{
    try {
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
        if (!settings->ToTranslationConfig().IsValid()) {
            CancelGesture(m_gesture);
            Toast(QStringLiteral("请先在设置中配置翻译服务 API 密钥"));
            co_return false;
        }
        const auto capture = [this](const QString& captureMode) {
            return m_app.RunCaptureAsync(captureMode, m_gesture, {});
        };
        if (!mode || mode->isEmpty() || ModeIs(mode, QLatin1StringView("Screen")) ||
            ModeIs(mode, QLatin1StringView("Capture")))
            co_return co_await capture(QStringLiteral("Translate"));
        if (ModeIs(mode, QLatin1StringView("ImageToImage")) || ModeIs(mode, QLatin1StringView("Image")))
            co_return co_await capture(QStringLiteral("TranslateImageToImage"));
        if (ModeIs(mode, QLatin1StringView("ImageToText")))
            co_return co_await capture(QStringLiteral("TranslateImageToText"));
        if (ModeIs(mode, QLatin1StringView("Silent")) || ModeIs(mode, QLatin1StringView("ClipboardSilent")))
            co_return co_await capture(QStringLiteral("TranslateSilent"));
        if (ModeIs(mode, QLatin1StringView("Clipboard")) || ModeIs(mode, QLatin1StringView("Text"))) {
            const std::optional<QString> text = Core::ClipboardService::TryGetText();
            if (!text || text->trimmed().isEmpty()) {
                Toast(QStringLiteral("剪贴板中没有文本"));
                co_return false;
            }
            Unavailable(QStringLiteral("文本翻译窗口"));
        }
        if (ModeIs(mode, QLatin1StringView("Sticker")) || ModeIs(mode, QLatin1StringView("Pin"))) {
            if (!Windows::StickerFocusManager::Focused()) {
                Toast(QStringLiteral("没有焦点贴图可翻译"));
                co_return false;
            }
            Unavailable(QStringLiteral("贴图翻译"));
        }
        co_return true;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("AppScriptEnv.Translate 异常"), exception);
        throw;
    }
}

void App::AppScriptEnv::Matting(const std::optional<QString>& mode)
{
    Queue([this, mode] { return MattingStep(mode); });
}

QCoro::Task<bool> App::AppScriptEnv::MattingStep(std::optional<QString> mode)
{
    try {
        if (ModeIs(mode, QLatin1StringView("Sticker")) || ModeIs(mode, QLatin1StringView("Pin"))) {
            Windows::StickerWindow* sticker = Windows::StickerFocusManager::Focused();
            if (!sticker) {
                Toast(QStringLiteral("没有焦点贴图可抠图"));
                co_return false;
            }
            sticker->Cutout().ExecuteMatting(std::nullopt, std::nullopt, false);
            co_return true;
        }
        QString captureMode = QStringLiteral("Matting");
        if (ModeIs(mode, QLatin1StringView("Portrait")) || ModeIs(mode, QLatin1StringView("MattingPortrait")))
            captureMode = QStringLiteral("MattingPortrait");
        else if (ModeIs(mode, QLatin1StringView("General")) || ModeIs(mode, QLatin1StringView("MattingGeneral")))
            captureMode = QStringLiteral("MattingGeneral");
        co_return co_await m_app.RunCaptureAsync(captureMode, m_gesture, {});
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("AppScriptEnv.Matting 异常"), exception);
        throw;
    }
}

// Workflow

void App::AppScriptEnv::RunWorkflowStep(const QString& method, const QStringList& arguments)
{
    Queue([this, method, arguments] {
        if (!m_workflow)
            m_workflow = m_workflowFactory();
        return m_workflow->RunAsync(method, arguments);
    });
}

} // namespace Ostrane::App
