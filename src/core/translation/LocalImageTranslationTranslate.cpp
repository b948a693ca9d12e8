#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TaskFuture.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace Ostrane::Core {

namespace {

using Regions = LocalImageTranslation::Regions;

const QString TranslateLogTag = QStringLiteral("[本机图片翻译] ");
const QString DecodeStage = QStringLiteral("解码");
const QString OcrStage = QStringLiteral("OCR");
const QString NetworkStage = QStringLiteral("联网翻译");
const QString BackfillStage = QStringLiteral("本机回填");
const QString EncodeStage = QStringLiteral("PNG编码");

// Qt maps quality 80 to zlib level 1: on a 4K page a quarter faster than the
// default level, for a file a sixth larger.
constexpr int PngQuality = 80;

class ImageDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PngEncodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void ThrowIfTranslateCanceled(const std::stop_token& cancel)
{
    if (cancel.stop_requested())
        throw OperationCanceledError();
}

bool TooManyPixels(const QSize& size)
{
    return static_cast<qint64>(size.width()) * static_cast<qint64>(size.height()) > LocalImageTranslation::MaxPixels;
}

// The result of a finished future; its error when it ended with one.
template<typename T> T ResultOf(QFuture<T>& future)
{
    future.waitForFinished();
    if (future.resultCount() == 0)
        throw std::runtime_error("the task ended without a result");
    return future.result();
}

// What one run owns: the working bitmap and its pixel array. Only one job
// touches it at a time; the coroutine awaits each job before the next.
struct Work
{
    QImage Bitmap;
    std::vector<quint32> Pixels;
};

// Decodes into a fresh 32-bit bitmap of the same size (so the file's
// resolution never reaches the fonts) and its pixel array. False when the
// picture has too many pixels; refused from the header when it tells the size.
bool Decode(const QByteArray& bytes, Work& work)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream);
    // Enough for the largest accepted picture at 64 bits a pixel.
    reader.setAllocationLimit(static_cast<int>(LocalImageTranslation::MaxPixels * 8 / (1024 * 1024)) + 1);
    const QSize declared = reader.size();
    if (declared.isValid() && TooManyPixels(declared))
        return false;
    QImage decoded = reader.read();
    if (decoded.isNull())
        throw ImageDecodeError(reader.errorString().toStdString());
    if (TooManyPixels(decoded.size()))
        return false;
    // In place for the common 32-bit formats.
    decoded.convertTo(QImage::Format_ARGB32);
    work.Pixels = LocalImageTranslation::ReadPixels(decoded);
    const QSize size = decoded.size();
    decoded = QImage();
    work.Bitmap = QImage(size, QImage::Format_ARGB32);
    if (work.Bitmap.isNull())
        throw std::bad_alloc();
    LocalImageTranslation::WritePixels(work.Bitmap, work.Pixels);
    return true;
}

bool IsOpaque(const QImage& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(bitmap.constScanLine(y));
        const bool opaque =
            std::all_of(row, row + bitmap.width(), [](quint32 pixel) { return (pixel >> 24) == 0xFFu; });
        if (!opaque)
            return false;
    }
    return true;
}

// An opaque picture goes out as RGB: a quarter less to filter and deflate.
QByteArray EncodePng(QImage& bitmap)
{
    if (IsOpaque(bitmap))
        bitmap.convertTo(QImage::Format_RGB32);
    QByteArray png;
    QBuffer stream(&png);
    stream.open(QIODevice::WriteOnly);
    QImageWriter writer(&stream, "png");
    writer.setQuality(PngQuality);
    if (!writer.write(bitmap))
        throw PngEncodeError(writer.errorString().toStdString());
    return png;
}

// Where the failure was caught, for the log.
QString CallStack()
{
    std::array<void*, 48> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    const std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames.data(), count), std::free);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols.get()[i]));
    return lines.join(u'\n');
}

// The failure result for an error; a cancellation is passed on.
ImageTranslationResult Failed(const std::exception_ptr& failure, const QString& stage, qint64 elapsedMs)
{
    QString type = QStringLiteral("未知");
    QString message = LocalImageTranslation::ProcessingFailedMessage;
    try {
        std::rethrow_exception(failure);
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const Platform::InvalidOperationError& error) {
        type = ExceptionTypeName(error);
        message = error.Message();
    } catch (const std::exception& error) {
        type = ExceptionTypeName(error);
    } catch (...) {
    }
    AppLogger::Warn(TranslateLogTag + QStringLiteral("失败 阶段=") + stage + QStringLiteral(" 类型=") + type +
                    QStringLiteral(" 总计=") + QString::number(elapsedMs) + QStringLiteral("ms"));
    AppLogger::Warn(TranslateLogTag + QStringLiteral("调用位置=") + CallStack());
    return LocalImageTranslation::Fail(message);
}

// Keeps the tile's lines that carry text and are not already kept, in
// bitmap pixels.
void Accept(Regions& kept, const Regions& lines, int x, int y, const QSize& size)
{
    const QRectF whole(0, 0, size.width(), size.height());
    for (const Capture::OcrLineRegion& line : lines) {
        if (line.Confidence < LocalImageTranslation::MinConfidence || line.Text.trimmed().isEmpty())
            continue;
        const QRectF box = line.Bounds.translated(x, y).intersected(whole);
        if (box.width() < LocalImageTranslation::MinLineExtent || box.height() < LocalImageTranslation::MinLineExtent)
            continue;
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const Capture::OcrLineRegion& other) {
            return other.Text == line.Text &&
                   LocalImageTranslation::Overlap(other.Bounds, box) > LocalImageTranslation::DuplicateOverlap;
        });
        if (seen)
            continue;
        Capture::OcrLineRegion region;
        region.Text = line.Text;
        region.Confidence = line.Confidence;
        region.Bounds = box;
        region.Index = static_cast<int>(kept.size());
        region.Points = LocalImageTranslation::Shift(line.Points, x, y);
        region.CharEdges = LocalImageTranslation::ShiftX(line.CharEdges, x);
        kept.append(std::move(region));
    }
}

QCoro::Task<Regions> RecognizeTiled(QImage bitmap, LocalImageTranslation::Recognizer recognize, std::stop_token cancel)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    const bool tiled =
        width > LocalImageTranslation::WholeWidthLimit || height > LocalImageTranslation::WholeHeightLimit;
    const int tile = tiled ? LocalImageTranslation::TileSize : std::max(width, height);
    const int step = std::max(1, tile - LocalImageTranslation::TileOverlap);
    Regions kept;
    for (int y = 0;;) {
        for (int x = 0;;) {
            ThrowIfTranslateCanceled(cancel);
            const QRect rect(x, y, std::min(tile, width - x), std::min(tile, height - y));
            QFuture<Regions> recognizing;
            if (rect == bitmap.rect()) {
                recognizing = recognize(bitmap);
            } else {
                QFuture<QImage> copying = QtConcurrent::run([bitmap, rect] { return bitmap.copy(rect); });
                QFuture<void> copied(copying);
                co_await copied;
                const QImage piece = ResultOf(copying);
                copying = QFuture<QImage>();
                if (piece.isNull())
                    throw std::bad_alloc();
                recognizing = recognize(piece);
            }
            QFuture<void> recognized(recognizing);
            co_await recognized;
            Accept(kept, ResultOf(recognizing), x, y, bitmap.size());
            if (x + tile >= width)
                break;
            x += step;
        }
        if (y + tile >= height)
            break;
        y += step;
    }
    ThrowIfTranslateCanceled(cancel);
    std::stable_sort(kept.begin(), kept.end(), [](const Capture::OcrLineRegion& a, const Capture::OcrLineRegion& b) {
        if (a.Bounds.top() != b.Bounds.top())
            return a.Bounds.top() < b.Bounds.top();
        return a.Bounds.left() < b.Bounds.left();
    });
    co_return kept;
}

QStringList TextsOf(const Regions& regions)
{
    QStringList texts;
    texts.reserve(regions.size());
    for (const Capture::OcrLineRegion& region : regions)
        texts.append(region.Text);
    return texts;
}

// The texts without repetitions, in first-occurrence order.
QStringList DistinctTexts(const QStringList& texts)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            distinct.append(text);
        }
    }
    return distinct;
}

// The translation of every region's own text.
QStringList PerRegion(const QStringList& texts, const QStringList& distinct, const QStringList& translations)
{
    if (translations.size() < distinct.size())
        throw std::out_of_range("fewer translations than distinct texts");
    QHash<QString, QString> byText;
    for (qsizetype i = 0; i < distinct.size(); ++i)
        byText.insert(distinct.at(i), translations.at(i));
    QStringList perRegion;
    perRegion.reserve(texts.size());
    for (const QString& text : texts)
        perRegion.append(byText.value(text));
    return perRegion;
}

QCoro::Task<ImageTranslationResult> Translate(QByteArray bytes, std::shared_ptr<const TranslationService> service,
                                              LocalImageTranslation::Recognizer recognize, std::stop_token cancel)
{
    QElapsedTimer clock;
    clock.start();
    QString stage = DecodeStage;
    ThrowIfTranslateCanceled(cancel);
    std::exception_ptr failure;
    try {
        auto work = std::make_shared<Work>();
        QFuture<bool> decoding = QtConcurrent::run([work, bytes] { return Decode(bytes, *work); });
        bytes = QByteArray();
        QFuture<void> decoded(decoding);
        co_await decoded;
        if (!ResultOf(decoding))
            co_return LocalImageTranslation::Fail(LocalImageTranslation::TooManyPixelsMessage);
        const QSize size = work->Bitmap.size();
        const qint64 decodeMark = clock.elapsed();

        stage = OcrStage;
        Regions regions;
        {
            QCoro::Task<Regions> recognizing = RecognizeTiled(work->Bitmap, recognize, cancel);
            regions = co_await recognizing;
        }
        const qint64 ocrMark = clock.elapsed();
        if (regions.isEmpty())
            co_return ImageTranslationResult::Fail(ImageTranslationFailure::NoText, QString());

        const QStringList texts = TextsOf(regions);
        const TranslationConfig& config = service->Config();
        const ResolvedLanguages pair = LanguageDetector::ResolveLanguages(
            texts.join(u'\n'), config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
        const QStringList distinct = DistinctTexts(texts);
        stage = NetworkStage;
        QFuture<TextSegmentsTranslationResult> translating =
            service->TranslateSegmentsAsync(distinct, pair.From, pair.To, cancel);
        QFuture<void> translated(translating);
        co_await translated;
        const qint64 translateMark = clock.elapsed();
        ThrowIfTranslateCanceled(cancel);
        const TextSegmentsTranslationResult segments = ResultOf(translating);
        if (!segments.Success) {
            AppLogger::Warn(TranslateLogTag + QStringLiteral("翻译未完成 区域=") + QString::number(regions.size()) +
                            QStringLiteral(" 去重=") + QString::number(distinct.size()) + QStringLiteral(" OCR=") +
                            QString::number(ocrMark - decodeMark) + QStringLiteral("ms 联网=") +
                            QString::number(translateMark - ocrMark) + QStringLiteral("ms"));
            co_return LocalImageTranslation::Fail(segments.ErrorMessage.isEmpty()
                                                      ? LocalImageTranslation::TranslationFailedMessage
                                                      : segments.ErrorMessage);
        }
        const QStringList translations = PerRegion(texts, distinct, segments.Translations);

        stage = BackfillStage;
        QFuture<LocalImageTranslation::RenderCounts> rendering =
            QtConcurrent::run([work, regions, translations, target = pair.To, cancel] {
                const LocalImageTranslation::RenderCounts counts =
                    LocalImageTranslation::Render(work->Bitmap, work->Pixels, regions, translations, target, cancel);
                std::vector<quint32>().swap(work->Pixels);
                return counts;
            });
        QFuture<void> rendered(rendering);
        co_await rendered;
        const LocalImageTranslation::RenderCounts counts = ResultOf(rendering);
        ThrowIfTranslateCanceled(cancel);
        if (counts.Skipped == regions.size()) {
            AppLogger::Warn(TranslateLogTag + QStringLiteral("失败 阶段=本机回填 区域=") +
                            QString::number(regions.size()) + QStringLiteral(" 全部放不下"));
            co_return LocalImageTranslation::Fail(LocalImageTranslation::NothingFitsMessage);
        }

        stage = EncodeStage;
        QFuture<QByteArray> encoding = QtConcurrent::run([work] {
            QByteArray png = EncodePng(work->Bitmap);
            work->Bitmap = QImage();
            return png;
        });
        QFuture<void> encoded(encoding);
        co_await encoded;
        const QByteArray png = ResultOf(encoding);
        const qint64 total = clock.elapsed();
        AppLogger::Info(TranslateLogTag + QStringLiteral("完成 尺寸=") + QString::number(size.width()) + u'x' +
                        QString::number(size.height()) + QStringLiteral(" 区域=") + QString::number(regions.size()) +
                        QStringLiteral(" 去重=") + QString::number(distinct.size()) + QStringLiteral(" 扩展排版=") +
                        QString::number(counts.Expanded) + QStringLiteral(" 跳过=") + QString::number(counts.Skipped) +
                        QStringLiteral(" 解码=") + QString::number(decodeMark) + QStringLiteral("ms OCR=") +
                        QString::number(ocrMark - decodeMark) + QStringLiteral("ms 联网=") +
                        QString::number(translateMark - ocrMark) + QStringLiteral("ms 回填编码=") +
                        QString::number(total - translateMark) + QStringLiteral("ms 总计=") + QString::number(total) +
                        QStringLiteral("ms"));
        co_return ImageTranslationResult::Ok(png, pair.From, total, counts.Skipped);
    } catch (const OperationCanceledError&) {
        throw;
    } catch (...) {
        failure = UnwrapPoolFailure(std::current_exception());
    }
    co_return Failed(failure, stage, clock.elapsed());
}

} // namespace

QFuture<ImageTranslationResult> LocalImageTranslation::TranslateAsync(const QByteArray& bytes,
                                                                      std::shared_ptr<const TranslationService> service,
                                                                      Recognizer recognize, std::stop_token cancel)
{
    return ToFuture(Translate(bytes, std::move(service), std::move(recognize), std::move(cancel)));
}

QFuture<LocalImageTranslation::Regions>
LocalImageTranslation::RecognizeTiledAsync(const QImage& bitmap, Recognizer recognize, std::stop_token cancel)
{
    return ToFuture(RecognizeTiled(bitmap, std::move(recognize), std::move(cancel)));
}

std::optional<QList<QPointF>> LocalImageTranslation::Shift(const std::optional<QList<QPointF>>& points, double dx,
                                                           double dy)
{
    if (!points)
        return std::nullopt;
    QList<QPointF> moved;
    moved.reserve(points->size());
    for (const QPointF& point : *points)
        moved.append(point + QPointF(dx, dy));
    return moved;
}

std::optional<QList<float>> LocalImageTranslation::ShiftX(const std::optional<QList<float>>& values, double dx)
{
    if (!values)
        return std::nullopt;
    QList<float> moved;
    moved.reserve(values->size());
    for (const float value : *values)
        moved.append(static_cast<float>(value + dx));
    return moved;
}

ImageTranslationResult LocalImageTranslation::Fail(const QString& message)
{
    return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, message);
}

} // namespace Ostrane::Core
