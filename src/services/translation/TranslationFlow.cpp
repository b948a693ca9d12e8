#include "services/translation/TranslationFlow.h"

#include "services/capture/CaptureSession.h"

#include <QStringList>

namespace Ostrane::Services {

QFuture<Core::ImageTranslationResult>
TranslationFlow::TranslateImageAsync(const QByteArray& png, std::shared_ptr<Core::TranslationService> service)
{
    if (!service) {
        return QtFuture::makeReadyFuture(
            Core::ImageTranslationResult::Fail(Core::ImageTranslationFailure::NotConfigured, NotConfiguredMessage));
    }
    return service->TranslateImageAsync(png);
}

QFuture<TranslationFlow::Recognition> TranslationFlow::RunOcrAsync(const QImage& bitmap)
{
    const QImage copy = bitmap.copy();
    return CaptureSession::GetSharedOcrService()
        ->ExtractLinesWithBoxesAsync(copy)
        .then([](const QList<Core::Capture::OcrLineRegion>& lines) {
            QStringList texts;
            for (const Core::Capture::OcrLineRegion& line : lines) {
                if (!line.Text.trimmed().isEmpty())
                    texts.append(line.Text);
            }
            Recognition result;
            result.Text = texts.join(QStringLiteral("\r\n"));
            if (result.Text.isEmpty())
                result.Message = QStringLiteral("未识别到文字");
            return result;
        })
        .onFailed([](const std::exception& exception) {
            Recognition result;
            result.Message = QStringLiteral("识别失败：") + QString::fromUtf8(exception.what());
            return result;
        });
}

} // namespace Ostrane::Services
