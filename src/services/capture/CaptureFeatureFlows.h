#pragma once

#include "core/settings/AppSettings.h"
#include "core/translation/TranslationConfig.h"

#include <QCoroTask>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace Ostrane::Services {

class ICaptureFeatureWindows;

// What the overlay's recognition, translation and AI vision features do with
// the picture once the capture handed it on. Each flow owns its picture,
// catches its own failures and ends in a window, sticker or toast posted to
// the UI thread; the capture session may be gone meanwhile.
class CaptureFeatureFlows
{
public:
    CaptureFeatureFlows() = delete;

    enum class TranslateVariant
    {
        Silent,
        Text,
        Picture,
    };

    static inline const QString OcrPendingToast = QStringLiteral("正在识别文字...");
    static inline const QString OcrFailedPrefix = QStringLiteral("OCR 识别失败: ");
    static inline const QString OcrNoText = QStringLiteral("未识别到文字");
    static inline const QString OcrRetryToast = QStringLiteral("OCR 识别失败，请重试");
    static inline const QString TranslateFailedPrefix = QStringLiteral("翻译失败: ");
    static inline const QString TranslationCopiedToast = QStringLiteral("译文已复制到剪贴板");
    static inline const QString TranslatingText = QStringLiteral("翻译中…");
    static inline const QString ToggleHint = QStringLiteral("（再次点击可切换原文/译文）");

    // The application sets them once; without windows the flows only log.
    static void SetWindows(std::shared_ptr<ICaptureFeatureWindows> windows);

    // "Toast", or no mode with the output setting "Clipboard" (any case).
    static bool UsesToastOutput(const std::optional<QString>& mode, const QString& outputSetting);
    static TranslateVariant ChooseTranslateVariant(const QString& confirmAction, const Core::TranslationConfig& config);
    // Asked for, or the setting does not use the default prompt.
    static bool ShouldAskPrompt(bool askForPrompt, bool useDefaultPrompt);

    // Shows the pending toast first; it closes on every way out. UI thread.
    static QCoro::Task<void> RecogniseAsync(QImage picture, std::optional<QString> mode, QString outputSetting);
    static QCoro::Task<void> TranslateSilentAsync(QImage picture, Core::TranslationConfig config);
    // anchor: the selection in screen pixels.
    static QCoro::Task<void> TranslateToTextAsync(QImage picture, std::shared_ptr<const Core::AppSettings> settings,
                                                  QRect anchor);
    // A sticker at the position shows the picture until its translation replaces it.
    static QCoro::Task<void> TranslateToPictureAsync(QImage picture, Core::TranslationConfig config,
                                                     QPoint screenPosition);
    // The prompt card first when asked for or the setting says so.
    static QCoro::Task<void> OpenAiVisionAsync(QImage picture, bool askForPrompt);
};

} // namespace Ostrane::Services
