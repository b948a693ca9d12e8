#pragma once

#include "core/capture/ocr/OcrLineRegion.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QRect>

#include <memory>
#include <stop_token>

namespace Ostrane::Services {

class ITranslationFlowWindows;

// The ways a picture is translated from the UI: picture to picture (the
// provider's picture translation, or recognised and typeset here for the
// free provider) and picture to text (recognised, then the translation
// popup beside the selection). Keeps nothing between calls.
class TranslationFlow
{
public:
    TranslationFlow() = delete;

    static inline const QString NotConfiguredMessage = QStringLiteral("翻译服务未配置或不可用");
    static inline const QString ComponentMissingMessage = QStringLiteral("OCR 组件尚未就绪，已取消图片翻译");
    static inline const QString NoTextToast = QStringLiteral("未识别到文字");
    static inline const QString NotValidToast =
        QStringLiteral("请在设置中启用 bilibili-index，或配置所选翻译服务的密钥");
    static inline const QString RecognitionFailedPrefix = QStringLiteral("识别失败：");
    static inline const QString TranslationFailedPrefix = QStringLiteral("翻译失败：");
    static inline const QString RecognitionErrorLog = QStringLiteral("TranslationFlow 后台 OCR 异常");
    static inline const QString DispatchErrorLog = QStringLiteral("TranslationFlow.DispatchOcrText 异常");

    // Where the popup and the toasts go; the application sets them.
    static void SetWindows(std::shared_ptr<ITranslationFlowWindows> windows);

    // Picture bytes to a translated picture. The free provider recognises
    // and typesets locally once the recognition component is there; a
    // service without a provider fails as NotConfigured. Ends with
    // OperationCanceledError when the token fires. Started on the UI thread.
    static QFuture<Core::ImageTranslationResult> TranslateImageAsync(std::shared_ptr<Core::TranslationService> service,
                                                                     const QByteArray& bytes,
                                                                     std::stop_token cancel = {});

    // Recognises a copy of the bitmap on the shared engine and hands the
    // text to DispatchOcrText; recognition errors end in a toast. Completes
    // normally once the flow has ended. Started on the UI thread.
    static QFuture<void> RunOcrAndDispatchAsync(const QImage& bitmap, std::shared_ptr<const Core::AppSettings> settings,
                                                const QRect& anchor);

    // Opens the popup for a recognised text, or says why not. UI thread.
    static void DispatchOcrText(const QString& text, const Core::AppSettings& settings, const QRect& anchor);

    // The provider's name for the windows' engine badge; "" without one.
    static QString GetEngineName(const Core::TranslationConfig& config);
    // The lines' texts, one per line.
    static QString JoinOcrLines(const QList<Core::Capture::OcrLineRegion>& lines);

private:
    static QCoro::Task<Core::ImageTranslationResult>
    TranslateImageTask(std::shared_ptr<Core::TranslationService> service, QByteArray bytes, std::stop_token cancel);
    static QCoro::Task<void> RunOcrAndDispatchTask(QImage bitmap, std::shared_ptr<const Core::AppSettings> settings,
                                                   QRect anchor);
    static void ShowTopToast(const QString& text);
};

} // namespace Ostrane::Services
