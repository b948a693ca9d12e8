#pragma once

#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"

#include <QFuture>
#include <QImage>

#include <memory>

namespace Ostrane::Services {

// The translation pipelines a picture goes through.
class TranslationFlow
{
public:
    TranslationFlow() = delete;

    static inline const QString NotConfiguredMessage = QStringLiteral("翻译服务未配置或不可用");

    // PNG bytes to the service's picture translation with the configured
    // languages. A service without a provider fails as NotConfigured.
    static QFuture<Core::ImageTranslationResult> TranslateImageAsync(const QByteArray& png,
                                                                     std::shared_ptr<Core::TranslationService> service);

    // What recognising a picture for translation gave: the text, or the
    // message to show instead.
    struct Recognition
    {
        QString Text;
        QString Message;
    };
    // Recognises its own copy of the picture on the shared engine: the
    // lines joined by CR LF, "未识别到文字" without text, "识别失败：" and the
    // error on failure.
    static QFuture<Recognition> RunOcrAsync(const QImage& bitmap);
};

} // namespace Ostrane::Services
