#include "base/util/OperationCanceledError.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TaskFuture.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace Ostrane::Core {

namespace {

const QString UndecodableMessage = QStringLiteral("图片无法解码");
const QString NoTextMessage = QStringLiteral("未识别到文字");

void ThrowIfCanceled(const std::stop_token& cancel)
{
    if (cancel.stop_requested())
        throw OperationCanceledError();
}

// What the pool's pixel work gave; a cancellation travels as a flag, since
// the pool wraps whatever it throws.
struct Typeset
{
    bool Canceled = false;
    // Null unless the drawing failed.
    QString Error;
    QByteArray Png;
    int Skipped = 0;
};

Typeset RenderAndEncode(QImage bitmap, const LocalImageTranslation::Regions& regions, const QStringList& translations,
                        const QString& target, std::stop_token cancel)
{
    Typeset typeset;
    try {
        std::vector<quint32> pixels = LocalImageTranslation::ReadPixels(bitmap);
        LocalImageTranslation::WritePixels(bitmap, pixels);
        typeset.Skipped = LocalImageTranslation::Render(bitmap, pixels, regions, translations, target, cancel).Skipped;
    } catch (const OperationCanceledError&) {
        typeset.Canceled = true;
        return typeset;
    } catch (const std::exception& error) {
        typeset.Error = QString::fromUtf8(error.what());
        return typeset;
    }
    QBuffer buffer(&typeset.Png);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "PNG");
    return typeset;
}

QCoro::Task<ImageTranslationResult> Translate(QByteArray bytes, std::shared_ptr<const TranslationService> service,
                                              LocalImageTranslation::Recognizer recognize, std::stop_token cancel)
{
    QElapsedTimer timer;
    timer.start();
    ThrowIfCanceled(cancel);
    QFuture<QImage> decoding =
        QtConcurrent::run([bytes] { return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32); });
    const QImage bitmap = co_await decoding;
    if (bitmap.isNull())
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, UndecodableMessage);
    ThrowIfCanceled(cancel);

    QFuture<LocalImageTranslation::Regions> recognizing = recognize(bitmap);
    QFuture<void> recognized(recognizing);
    co_await recognized;
    const LocalImageTranslation::Regions lines =
        recognizing.resultCount() > 0 ? recognizing.result() : LocalImageTranslation::Regions{};
    LocalImageTranslation::Regions regions;
    QStringList segments;
    for (const Capture::OcrLineRegion& line : lines) {
        if (line.Text.trimmed().isEmpty())
            continue;
        regions.append(line);
        segments.append(line.Text);
    }
    if (regions.isEmpty())
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::NoText, NoTextMessage);
    ThrowIfCanceled(cancel);

    const TranslationConfig& config = service->Config();
    QFuture<TextSegmentsTranslationResult> translating =
        service->TranslateSegmentsAsync(segments, config.SourceLanguage, config.TargetLanguage, cancel);
    QFuture<void> translated(translating);
    co_await translated;
    ThrowIfCanceled(cancel);
    const TextSegmentsTranslationResult result =
        translating.resultCount() > 0 ? translating.result() : TextSegmentsTranslationResult{};
    if (!result.Success)
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, result.ErrorMessage);

    QFuture<Typeset> typesetting =
        QtConcurrent::run(RenderAndEncode, bitmap, regions, result.Translations, config.TargetLanguage, cancel);
    const Typeset typeset = co_await typesetting;
    if (typeset.Canceled)
        throw OperationCanceledError();
    if (!typeset.Error.isNull())
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, typeset.Error);
    co_return ImageTranslationResult::Ok(typeset.Png, {}, timer.elapsed(), typeset.Skipped);
}

} // namespace

QFuture<ImageTranslationResult> LocalImageTranslation::TranslateAsync(const QByteArray& bytes,
                                                                      std::shared_ptr<const TranslationService> service,
                                                                      Recognizer recognize, std::stop_token cancel)
{
    return ToFuture(Translate(bytes, std::move(service), std::move(recognize), std::move(cancel)));
}

} // namespace Ostrane::Core
