#include "services/capture/CaptureFeatureFlows.h"
#include "core/deps/ComponentNames.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/deps/DependencyGate.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/ai/AiVisionEntry.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/ICaptureFeatureWindows.h"
#include "services/translation/TranslationFlow.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <exception>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::ExceptionText;

namespace {

using Core::OcrComponent;

QMutex s_lock;
std::shared_ptr<ICaptureFeatureWindows> s_windows;

std::shared_ptr<ICaptureFeatureWindows> CurrentWindows()
{
    const QMutexLocker lock(&s_lock);
    return s_windows;
}

// Runs on the UI thread with the windows of that moment.
void Post(std::function<void(ICaptureFeatureWindows&)> work)
{
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [work = std::move(work)] {
        if (const std::shared_ptr<ICaptureFeatureWindows> windows = CurrentWindows())
            work(*windows);
    });
}

void PostToast(const QString& text)
{
    Post([text](ICaptureFeatureWindows& windows) { windows.ShowTopToast(text); });
}

void PostCloseThenToast(const QString& text)
{
    Post([text](ICaptureFeatureWindows& windows) {
        windows.ClosePendingToast();
        windows.ShowTopToast(text);
    });
}

void LogError(const QString& message, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        AppLogger::Error(message, exception);
    } catch (...) {
        AppLogger::Error(message + QStringLiteral("：") + ExceptionText(failure));
    }
}

bool Is(const QString& action, QLatin1StringView name)
{
    return action.compare(name, Qt::CaseInsensitive) == 0;
}

QByteArray EncodePng(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw std::runtime_error("PNG 编码失败");
    return bytes;
}

} // namespace

void CaptureFeatureFlows::SetWindows(std::shared_ptr<ICaptureFeatureWindows> windows)
{
    const QMutexLocker lock(&s_lock);
    s_windows = std::move(windows);
}

bool CaptureFeatureFlows::UsesToastOutput(const std::optional<QString>& mode, const QString& outputSetting)
{
    if (mode)
        return Is(*mode, QLatin1StringView("Toast"));
    return Is(outputSetting, QLatin1StringView("Clipboard"));
}

CaptureFeatureFlows::TranslateVariant CaptureFeatureFlows::ChooseTranslateVariant(const QString& confirmAction,
                                                                                  const Core::TranslationConfig& config)
{
    if (Is(confirmAction, QLatin1StringView("TranslateSilent")))
        return TranslateVariant::Silent;
    if (!config.IsValid())
        return TranslateVariant::Text;
    if (Is(confirmAction, QLatin1StringView("TranslateImageToImage")))
        return TranslateVariant::Picture;
    if (!Is(confirmAction, QLatin1StringView("TranslateImageToText")) && config.ImageToImage)
        return TranslateVariant::Picture;
    return TranslateVariant::Text;
}

bool CaptureFeatureFlows::ShouldAskPrompt(bool askForPrompt, bool useDefaultPrompt)
{
    return askForPrompt || !useDefaultPrompt;
}

QCoro::Task<void> CaptureFeatureFlows::RecogniseAsync(QImage picture, std::optional<QString> mode,
                                                      QString outputSetting)
{
    if (const std::shared_ptr<ICaptureFeatureWindows> windows = CurrentWindows())
        windows->ShowPendingToast(OcrPendingToast);
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(OcrComponent);
        const bool ready = co_await ensure;
        if (ready) {
            QElapsedTimer stopwatch;
            stopwatch.start();
            const std::shared_ptr<Core::Capture::OcrLineRecognizer> engine = CaptureSession::GetSharedOcrService();
            QFuture<Core::Capture::OcrResultData> running = engine->ExtractFullResultAsync(picture);
            const Core::Capture::OcrResultData result = co_await running;
            const double seconds = static_cast<double>(stopwatch.nsecsElapsed()) / 1e9;
            if (!result.Text.trimmed().isEmpty()) {
                Core::UsageStatistics::RecordOcr();
                if (UsesToastOutput(mode, outputSetting)) {
                    Post([result, picture, seconds](ICaptureFeatureWindows& windows) {
                        // On the clipboard before the toast says so.
                        Core::ClipboardService::SetText(result.Text);
                        windows.ClosePendingToast();
                        windows.ShowOcrToast(result, picture, seconds);
                    });
                } else {
                    Post([result, picture, seconds](ICaptureFeatureWindows& windows) {
                        windows.ClosePendingToast();
                        windows.ShowOcrWindow(result, picture, seconds);
                    });
                }
            } else {
                PostCloseThenToast(result.Error ? OcrFailedPrefix + *result.Error : OcrNoText);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogError(QStringLiteral("后台 OCR 识别异常"), failure);
        PostCloseThenToast(OcrRetryToast);
    }
    Post([](ICaptureFeatureWindows& windows) { windows.ClosePendingToast(); });
}

QCoro::Task<void> CaptureFeatureFlows::TranslateSilentAsync(QImage picture, Core::TranslationConfig config)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(OcrComponent);
        if (co_await ensure) {
            const std::shared_ptr<Core::Capture::OcrLineRecognizer> engine = CaptureSession::GetSharedOcrService();
            QFuture<QList<Core::Capture::OcrLineRegion>> reading = engine->ExtractLinesWithBoxesAsync(picture);
            const QList<Core::Capture::OcrLineRegion> lines = co_await reading;
            if (lines.isEmpty()) {
                PostToast(OcrNoText);
            } else {
                const QString text = TranslationFlow::JoinOcrLines(lines);
                const auto service = std::make_shared<Core::TranslationService>(config);
                QFuture<Core::TextTranslationResult> translating = service->TranslateTextAsync(text, {});
                const Core::TextTranslationResult result = co_await translating;
                if (!result.Success) {
                    PostToast(TranslateFailedPrefix + result.ErrorMessage);
                } else {
                    Core::UsageStatistics::RecordTranslate();
                    Post([translated = result.Text](ICaptureFeatureWindows& windows) {
                        Core::ClipboardService::SetText(translated);
                        windows.ShowTopToast(TranslationCopiedToast);
                    });
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogError(QStringLiteral("静默剪贴板翻译异常"), failure);
        PostToast(TranslateFailedPrefix + ExceptionText(failure));
    }
}

QCoro::Task<void> CaptureFeatureFlows::TranslateToTextAsync(QImage picture,
                                                            std::shared_ptr<const Core::AppSettings> settings,
                                                            QRect anchor)
{
    std::exception_ptr failure;
    try {
        QFuture<void> running = TranslationFlow::RunOcrAndDispatchAsync(picture, std::move(settings), anchor);
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogError(QStringLiteral("后台翻译异常"), failure);
        PostToast(TranslateFailedPrefix + ExceptionText(failure));
    }
}

QCoro::Task<void> CaptureFeatureFlows::TranslateToPictureAsync(QImage picture, Core::TranslationConfig config,
                                                               QPoint screenPosition)
{
    const QImage source = picture.copy();
    std::shared_ptr<ITranslatingSticker> sticker;
    try {
        if (const std::shared_ptr<ICaptureFeatureWindows> windows = CurrentWindows())
            sticker = windows->OpenTranslatingSticker(picture, screenPosition);
        if (sticker && !sticker->TryTakeGate())
            AppLogger::Warn(QStringLiteral("[翻译] 新建贴图的闸门占用失败（不应发生），本次翻译仍继续"));
    } catch (...) {
        LogError(QStringLiteral("创建预览贴图失败"), std::current_exception());
        sticker.reset();
    }
    const auto hideOverlay = [sticker] {
        if (sticker && sticker->IsOpen())
            sticker->HideTranslatingOverlay();
    };

    std::exception_ptr failure;
    try {
        const QByteArray png = EncodePng(picture);
        const auto service = std::make_shared<Core::TranslationService>(config);
        QFuture<Core::ImageTranslationResult> translating = TranslationFlow::TranslateImageAsync(service, png);
        const Core::ImageTranslationResult result = co_await translating;
        QImage translated;
        if (result.Success && !result.ImageBytes.isEmpty()) {
            Core::UsageStatistics::RecordTranslate();
            translated = QImage::fromData(result.ImageBytes);
            if (translated.isNull())
                AppLogger::Error(QStringLiteral("解码翻译结果或创建原图/译文备份位图失败"));
        }
        if (translated.isNull()) {
            const QString message = result.UserMessage();
            Post([hideOverlay, message](ICaptureFeatureWindows& windows) {
                hideOverlay();
                windows.ShowTopToast(message);
            });
        } else {
            const QString message = result.UserMessage() + ToggleHint;
            Post([sticker, source, translated, screenPosition, message](ICaptureFeatureWindows& windows) {
                try {
                    if (!sticker) {
                        windows.PinPicture(translated, screenPosition);
                        return;
                    }
                    // Closed meanwhile: the translation goes with it.
                    if (!sticker->IsOpen())
                        return;
                    sticker->ShowTranslation(source, translated);
                    windows.ShowTopToast(message);
                } catch (const std::exception& exception) {
                    AppLogger::Error(QStringLiteral("替换翻译贴图失败"), exception);
                }
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogError(QStringLiteral("图片到图片翻译异常"), failure);
        const QString message = TranslateFailedPrefix + ExceptionText(failure);
        Post([hideOverlay, message](ICaptureFeatureWindows& windows) {
            hideOverlay();
            windows.ShowTopToast(message);
        });
    }
}

QCoro::Task<void> CaptureFeatureFlows::OpenAiVisionAsync(QImage picture, bool askForPrompt)
{
    std::exception_ptr failure;
    try {
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
        QString prompt;
        if (ShouldAskPrompt(askForPrompt, settings->AiUseDefaultPrompt)) {
            QCoro::Task<AiPromptInputResult> asking = AiVisionEntry::AskPromptAsync();
            const AiPromptInputResult answer = co_await asking;
            if (!answer.IsConfirmed)
                co_return;
            if (!answer.PromptText.trimmed().isEmpty())
                prompt = answer.PromptText;
        }
        if (!AiVisionEntry::Open(picture, prompt))
            AppLogger::Warn(QStringLiteral("CaptureSession: AI 识图窗口未接入"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        LogError(QStringLiteral("打开 AI 识图窗口异常"), failure);
}

} // namespace Ostrane::Services
