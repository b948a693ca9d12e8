#include "core/translation/TranslationService.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "base/util/OperationCanceledError.h"
#include "core/net/HttpClient.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/TaskFuture.h"
#include "core/translation/TranslationLanguage.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "core/translation/providers/YoudaoTranslationProvider.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Ostrane::Core {

struct TranslationService::State
{
    TranslationConfig Config;
    std::shared_ptr<ITranslationProvider> Provider;
    Delay Wait;
};

namespace {

using StatePtr = std::shared_ptr<const TranslationService::State>;

TranslationService::ProviderFactory& Factory()
{
    static TranslationService::ProviderFactory factory;
    return factory;
}

// A provider's answer; one that ends without any is a failure of unknown kind.
template<typename T> QCoro::Task<T> Await(QFuture<T> future, std::stop_token cancel)
{
    QFuture<void> finished(future);
    co_await finished;
    if (future.resultCount() == 0) {
        ThrowIfCanceled(cancel);
        co_return T{};
    }
    co_return future.result();
}

QString Length(const QString& text)
{
    return QString::number(text.size());
}

QString KiB(qsizetype bytes)
{
    return QString::number(bytes >> 10);
}

IFreeTranslationProvider* FreeProvider(const TranslationService::State& state)
{
    if (!state.Provider || state.Provider->Kind() != TranslationProvider::BilibiliIndex)
        return nullptr;
    return dynamic_cast<IFreeTranslationProvider*>(state.Provider.get());
}

bool IsDocumentRateLimited(const QString& code)
{
    static const QStringList codes{u"54003"_qs, u"59004"_qs, u"411"_qs, u"1411"_qs, u"5411"_qs, u"RATE_LIMITED"_qs};
    return codes.contains(code);
}

bool IsSegmentRateLimited(const QString& code)
{
    static const QStringList codes{u"411"_qs, u"54003"_qs, u"59004"_qs, u"RATE_LIMITED"_qs};
    return codes.contains(code);
}

QCoro::Task<TextTranslationResult> TranslateTextTask(StatePtr state, QString text, QString source, QString target,
                                                     std::stop_token cancel)
{
    if (!state->Provider) {
        AppLogger::Warn(QStringLiteral("[翻译] 未发起：服务商未配置（字符 ") + Length(text) + QStringLiteral("）"));
        co_return TextTranslationResult::Fail(QStringLiteral("NOT_CONFIGURED"), QStringLiteral("未配置翻译服务商"));
    }
    QElapsedTimer watch;
    watch.start();
    const TextTranslationResult result =
        co_await Await(state->Provider->TranslateTextAsync(text, source, target, cancel), cancel);
    const QString elapsed = QString::number(watch.elapsed());
    const QString provider = ToString(state->Provider->Kind());
    if (result.Success) {
        AppLogger::Info(QStringLiteral("[翻译] 成功 provider=") + provider + QStringLiteral(" 字符=") + Length(text) +
                        QStringLiteral(" 译文=") + Length(result.Text) + QStringLiteral(" 耗时=") + elapsed +
                        QStringLiteral("ms"));
    } else {
        // The provider's message may quote the text: never logged.
        AppLogger::Warn(QStringLiteral("[翻译] 失败 provider=") + provider + QStringLiteral(" 字符=") + Length(text) +
                        QStringLiteral(" 耗时=") + elapsed + QStringLiteral("ms 错误码=") +
                        (result.ErrorCode.isEmpty() ? QStringLiteral("-") : result.ErrorCode) +
                        QStringLiteral(" 信息=[已脱敏]"));
    }
    co_return result;
}

QFuture<void> CanceledFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(OperationCanceledError()));
    promise.finish();
    return promise.future();
}

QCoro::Task<TextTranslationResult> TranslateDocumentTask(StatePtr state, QString text, QString source, QString target,
                                                         IFreeTranslationProvider::PartialCallback onPartial,
                                                         std::stop_token cancel)
{
    ThrowIfCanceled(cancel);
    if (!state->Provider)
        co_return TextTranslationResult::Fail(QStringLiteral("NOT_CONFIGURED"), QStringLiteral("未启用翻译服务"));
    if (text.trimmed().isEmpty())
        co_return TextTranslationResult::Ok(QStringLiteral(""));

    IFreeTranslationProvider* free = FreeProvider(*state);
    // Set once anything reached the caller: a restarted stream must never follow.
    auto delivered = std::make_shared<std::atomic_bool>(false);
    IFreeTranslationProvider::PartialCallback deliver;
    if (onPartial) {
        // Runs on whatever thread the provider calls it from: continuations,
        // no awaiting.
        deliver = [onPartial, delivered, cancel](const TextTranslationResult& partial) -> QFuture<void> {
            if (cancel.stop_requested())
                return CanceledFuture();
            delivered->store(true);
            return onPartial(partial).then([cancel] { ThrowIfCanceled(cancel); });
        };
    }
    const auto request = [&]() -> QCoro::Task<TextTranslationResult> {
        if (free)
            co_return co_await Await(free->TranslateDocumentAsync(text, source, target, deliver, cancel), cancel);
        co_return co_await TranslateTextTask(state, text, source, target, cancel);
    };

    TextTranslationResult result = co_await request();
    ThrowIfCanceled(cancel);
    if (!result.Success && !delivered->load() && IsDocumentRateLimited(result.ErrorCode)) {
        co_await state->Wait(TranslationService::RetryDelay, cancel);
        result = co_await request();
        ThrowIfCanceled(cancel);
    }
    if (result.Success && result.Text.trimmed().isEmpty())
        result = TextTranslationResult::Fail(QStringLiteral("EMPTY_RESULT"), QStringLiteral("翻译服务未返回译文"));
    if (result.Success && !free && deliver) {
        QFuture<void> delivering = deliver(result);
        co_await delivering;
    }
    co_return result;
}

QCoro::Task<TextSegmentsTranslationResult> TranslateSegmentsTask(StatePtr state, QStringList segments, QString source,
                                                                 QString target, std::stop_token cancel)
{
    if (!state->Provider)
        co_return TextSegmentsTranslationResult::Fail(QStringLiteral("NOT_CONFIGURED"),
                                                      QStringLiteral("未启用翻译服务"));
    QStringList translations;
    qsizetype position = 0;
    if (IFreeTranslationProvider* free = FreeProvider(*state)) {
        while (position < segments.size()) {
            ThrowIfCanceled(cancel);
            QStringList batch;
            qsizetype chars = 0;
            while (batch.size() < TranslationService::FreeBatchSegments && position + batch.size() < segments.size()) {
                const QString& next = segments.at(position + batch.size());
                if (!batch.isEmpty() && chars + next.size() > TranslationService::FreeBatchChars)
                    break;
                batch.append(next);
                chars += next.size();
            }
            TextSegmentsTranslationResult result =
                co_await Await(free->TranslateSegmentsAsync(batch, source, target, cancel), cancel);
            if (!result.Success && result.ErrorCode == u"RATE_LIMITED") {
                co_await state->Wait(TranslationService::RetryDelay, cancel);
                result = co_await Await(free->TranslateSegmentsAsync(batch, source, target, cancel), cancel);
            }
            if (!result.Success)
                co_return result;
            translations.append(result.Translations);
            position += batch.size();
        }
        co_return TextSegmentsTranslationResult::Ok(translations);
    }
    for (; position < segments.size(); ++position) {
        if (position > 0)
            co_await state->Wait(TranslationService::SegmentSpacing, cancel);
        ThrowIfCanceled(cancel);
        const QString& segment = segments.at(position);
        TextTranslationResult result = co_await TranslateTextTask(state, segment, source, target, cancel);
        if (!result.Success && IsSegmentRateLimited(result.ErrorCode)) {
            co_await state->Wait(TranslationService::RetryDelay, cancel);
            result = co_await TranslateTextTask(state, segment, source, target, cancel);
        }
        ThrowIfCanceled(cancel);
        if (!result.Success || result.Text.trimmed().isEmpty()) {
            co_return TextSegmentsTranslationResult::Fail(
                result.ErrorCode.isEmpty() ? QStringLiteral("EMPTY_RESULT") : result.ErrorCode,
                result.ErrorMessage.isEmpty() ? QStringLiteral("翻译服务未返回对应译文") : result.ErrorMessage);
        }
        translations.append(result.Text);
    }
    co_return TextSegmentsTranslationResult::Ok(translations);
}

QCoro::Task<ImageTranslationResult> TranslateImageTask(StatePtr state, QByteArray bytes, QString source, QString target,
                                                       std::stop_token cancel)
{
    const std::shared_ptr<ITranslationProvider>& provider = state->Provider;
    if (!provider) {
        AppLogger::Warn(QStringLiteral("[翻译] 图片未发起：服务商未配置"));
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::NotConfigured,
                                               QStringLiteral("未配置翻译服务商"));
    }
    if (bytes.isEmpty())
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, QStringLiteral("图片数据为空"));
    const TranslationProvider kind = provider->Kind();
    if (kind == TranslationProvider::BilibiliIndex)
        co_return co_await Await(provider->TranslateImageAsync(bytes, source, target, cancel), cancel);
    if (kind == TranslationProvider::Baidu && TranslationService::IsBaiduImageUnsupported(target)) {
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::LanguageUnsupported,
                                               QStringLiteral("百度图片翻译不支持目标语言 ") +
                                                   TranslationLanguage::GetDisplayName(target));
    }

    std::optional<QByteArray> upload = bytes;
    if (bytes.size() > TranslationService::UploadLimitBytes) {
        // Decoding and encoding a large picture is pool work.
        QFuture<std::optional<QByteArray>> preparing =
            QtConcurrent::run([bytes] { return TranslationService::PrepareUploadBytes(bytes); });
        upload = co_await preparing;
    }
    if (!upload) {
        co_return ImageTranslationResult::Fail(ImageTranslationFailure::TooLarge,
                                               QStringLiteral("降采样后仍超过产商上限（原图 ") + KiB(bytes.size()) +
                                                   QStringLiteral("KB）"));
    }

    int attempts = 0;
    ImageTranslationResult result;
    for (;;) {
        ++attempts;
        result = co_await Await(provider->TranslateImageAsync(*upload, source, target, cancel), cancel);
        if (result.Failure != ImageTranslationFailure::RateLimited || attempts >= 2)
            break;
        AppLogger::Warn(QStringLiteral("[翻译] 图片被限流，") +
                        QString::number(TranslationService::RetryDelay.count()) + QStringLiteral("ms 后重试一次"));
        co_await state->Wait(TranslationService::RetryDelay, cancel);
    }

    const QString name = ToString(kind);
    const QString uploaded = KiB(upload->size());
    if (result.Success) {
        const QString original = upload->size() != bytes.size()
                                     ? QStringLiteral("（原图 ") + KiB(bytes.size()) + QStringLiteral("KB）")
                                     : QString();
        AppLogger::Info(QStringLiteral("[翻译] 图片成功 provider=") + name + QStringLiteral(" 上传=") + uploaded +
                        QStringLiteral("KB") + original + QStringLiteral(" 成品=") + KiB(result.ImageBytes.size()) +
                        QStringLiteral("KB 语种=") +
                        (result.DetectedLanguage.isEmpty() ? QStringLiteral("-") : result.DetectedLanguage) +
                        QStringLiteral(" 尝试=") + QString::number(attempts) + QStringLiteral(" 耗时=") +
                        QString::number(result.ElapsedMs) + QStringLiteral("ms"));
    } else {
        AppLogger::Warn(QStringLiteral("[翻译] 图片失败 provider=") + name + QStringLiteral(" 类别=") +
                        ToString(result.Failure) + QStringLiteral(" 尝试=") + QString::number(attempts) +
                        QStringLiteral(" 上传=") + uploaded + QStringLiteral("KB 耗时=") +
                        QString::number(result.ElapsedMs) + QStringLiteral("ms 信息=[已脱敏]"));
    }
    co_return result;
}

QCoro::Task<ImageTranslationResult> TranslateConfiguredImageTask(StatePtr state, QByteArray bytes,
                                                                 std::stop_token cancel)
{
    const TranslationConfig& config = state->Config;
    const ImageTranslationResult first =
        co_await TranslateImageTask(state, bytes, config.SourceLanguage, config.TargetLanguage, cancel);
    const QString detected = first.DetectedLanguage;
    if (!first.Success || detected.isEmpty() || !LanguageDetector::IsSameLanguage(detected, config.TargetLanguage) ||
        LanguageDetector::IsSameLanguage(detected, config.SecondaryTargetLanguage))
        co_return first;
    AppLogger::Info(QStringLiteral("[翻译] 图片：图上文字属 ") + detected +
                    QStringLiteral("，与目标语言同族，改用次级目标语言 ") + config.SecondaryTargetLanguage +
                    QStringLiteral(" 重发"));
    const ImageTranslationResult second =
        co_await TranslateImageTask(state, bytes, detected, config.SecondaryTargetLanguage, cancel);
    co_return second.Success ? second : first;
}

} // namespace

TranslationService::TranslationService(TranslationConfig config, Delay delay)
{
    auto state = std::make_shared<State>();
    state->Provider = CreateProvider(config);
    state->Config = std::move(config);
    state->Wait = delay ? std::move(delay) : Delay(&TranslationService::WaitAsync);
    m_state = std::move(state);
}

const TranslationConfig& TranslationService::Config() const
{
    return m_state->Config;
}

const std::shared_ptr<ITranslationProvider>& TranslationService::Provider() const
{
    return m_state->Provider;
}

std::shared_ptr<ITranslationProvider> TranslationService::CreateProvider(const TranslationConfig& config)
{
    if (!config.IsValid())
        return nullptr;
    try {
        if (Factory())
            return Factory()(config);
        switch (config.Provider) {
        case TranslationProvider::Baidu:
            return std::make_shared<BaiduTranslationProvider>(config.AppId, config.SecretKey,
                                                              &Net::HttpClient::Shared(), config.TimeoutMs);
        case TranslationProvider::Youdao:
            return std::make_shared<YoudaoTranslationProvider>(config.AppId, config.SecretKey,
                                                               &Net::HttpClient::Shared(), config.TimeoutMs);
        case TranslationProvider::BilibiliIndex:
            return std::make_shared<BilibiliIndexTranslationProvider>(&Net::HttpClient::Shared(), config.TimeoutMs);
        default:
            break;
        }
        return nullptr;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("TranslationService.CreateProvider 异常"), exception);
        return nullptr;
    }
}

void TranslationService::SetProviderFactory(ProviderFactory factory)
{
    Factory() = std::move(factory);
}

QCoro::Task<void> TranslationService::WaitAsync(std::chrono::milliseconds span, std::stop_token cancel)
{
    ThrowIfCanceled(cancel);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto done = std::make_shared<std::atomic_bool>(false);
    const auto finish = [promise, done] {
        if (!done->exchange(true))
            promise->finish();
    };
    QFuture<void> waited = promise->future();
    QTimer::singleShot(span, finish);
    const std::stop_callback onCancel(cancel, finish);
    co_await waited;
    ThrowIfCanceled(cancel);
}

QFuture<std::pair<bool, QString>> TranslationService::ValidateAsync(std::stop_token cancel) const
{
    if (!m_state->Provider)
        return QtFuture::makeReadyFuture(
            std::pair<bool, QString>(false, QStringLiteral("请在设置中启用 bilibili-index，或配置所选翻译服务的密钥")));
    return m_state->Provider->ValidateAsync(std::move(cancel));
}

QFuture<TextTranslationResult> TranslationService::TranslateTextAsync(const QString& text, std::stop_token cancel) const
{
    const TranslationConfig& config = m_state->Config;
    const ResolvedLanguages pair = LanguageDetector::ResolveLanguages(
        text, config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
    return TranslateTextAsync(text, pair.From, pair.To, std::move(cancel));
}

QFuture<TextTranslationResult> TranslationService::TranslateTextAsync(const QString& text, const QString& source,
                                                                      const QString& target,
                                                                      std::stop_token cancel) const
{
    return ToFuture(TranslateTextTask(m_state, text, source, target, std::move(cancel)));
}

QFuture<TextTranslationResult> TranslationService::TranslateDocumentAsync(const QString& text,
                                                                          std::stop_token cancel) const
{
    const TranslationConfig& config = m_state->Config;
    const ResolvedLanguages pair = LanguageDetector::ResolveLanguages(
        text, config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
    return TranslateDocumentAsync(text, pair.From, pair.To, {}, std::move(cancel));
}

QFuture<TextTranslationResult>
TranslationService::TranslateDocumentAsync(const QString& text, const QString& source, const QString& target,
                                           IFreeTranslationProvider::PartialCallback onPartial,
                                           std::stop_token cancel) const
{
    return ToFuture(TranslateDocumentTask(m_state, text, source, target, std::move(onPartial), std::move(cancel)));
}

QFuture<TextSegmentsTranslationResult> TranslationService::TranslateSegmentsAsync(const QStringList& segments,
                                                                                  const QString& source,
                                                                                  const QString& target,
                                                                                  std::stop_token cancel) const
{
    return ToFuture(TranslateSegmentsTask(m_state, segments, source, target, std::move(cancel)));
}

QFuture<ImageTranslationResult> TranslationService::TranslateImageAsync(const QByteArray& bytes,
                                                                        std::stop_token cancel) const
{
    return ToFuture(TranslateConfiguredImageTask(m_state, bytes, std::move(cancel)));
}

QFuture<ImageTranslationResult> TranslationService::TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                                        const QString& target,
                                                                        std::stop_token cancel) const
{
    return ToFuture(TranslateImageTask(m_state, bytes, source, target, std::move(cancel)));
}

QList<TranslationSourceSpan> TranslationService::SplitSentences(const QString& text)
{
    static const QString terminators = QStringLiteral("。！？!?；;.");
    static const QString closing = QStringLiteral("\u3002\uFF01\uFF1F!?\"'\u201D\u2019\u300D\u300F)\uFF09]\u3011");
    static const QStringList abbreviations{u"Mr"_qs, u"Mrs"_qs, u"Ms"_qs, u"Dr"_qs, u"Prof"_qs, u"vs"_qs, u"etc"_qs};
    QList<TranslationSourceSpan> spans;
    const int length = static_cast<int>(text.size());
    int start = 0;
    const auto add = [&](int end) {
        while (start < end && text.at(start).isSpace())
            ++start;
        while (end > start && text.at(end - 1).isSpace())
            --end;
        if (end > start)
            spans.append({start, end - start});
    };
    const auto endsSentence = [&](int i) {
        if (text.at(i) != u'.')
            return true;
        if (i > 0 && i + 1 < length && text.at(i - 1).isDigit() && text.at(i + 1).isDigit())
            return false;
        int wordStart = i;
        while (wordStart > start && text.at(wordStart - 1).isLetter())
            --wordStart;
        const QString word = text.mid(wordStart, i - wordStart);
        for (const QString& abbreviation : abbreviations) {
            if (word.compare(abbreviation, Qt::CaseInsensitive) == 0)
                return false;
        }
        if (i + 1 < length && (text.at(i + 1).isLetter() || text.at(i + 1).isDigit()))
            return false;
        return !(word.size() == 1 && word.at(0).isUpper());
    };
    int i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            add(i);
            start = i + 1;
            ++i;
            continue;
        }
        if (!terminators.contains(c) || !endsSentence(i)) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < length && closing.contains(text.at(end)))
            ++end;
        add(end);
        start = end;
        i = end;
    }
    add(length);
    return spans;
}

bool TranslationService::IsBaiduImageUnsupported(const QString& code)
{
    return code == u"zh-CHT" || code == u"th" || code == u"vi" || code == u"ar";
}

std::optional<QByteArray> TranslationService::PrepareUploadBytes(const QByteArray& bytes)
{
    if (bytes.size() <= UploadLimitBytes)
        return bytes;
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The reader refuses a picture beyond its allocation limit before
        // allocating it.
        QImageReader reader(&buffer);
        const QImage picture = reader.read();
        if (picture.isNull())
            throw std::runtime_error("图片无法解码：" + reader.errorString().toStdString());
        float scale = 1.0f;
        QByteArray jpeg = EncodeJpeg(picture, scale);
        const int smallerSide = std::min(picture.width(), picture.height());
        while (jpeg.size() > UploadLimitBytes) {
            if (scale * static_cast<float>(smallerSide) < 30.0f)
                return std::nullopt;
            scale *= 0.8f;
            jpeg = EncodeJpeg(picture, scale);
        }
        AppLogger::Info(QStringLiteral("[翻译] 图片超产商上限，已转 JPEG 上传：") + QString::number(picture.width()) +
                        QStringLiteral("×") + QString::number(picture.height()) + QStringLiteral(" → ") +
                        KiB(jpeg.size()) + QStringLiteral("KB（缩放 ") + QString::number(scale, 'f', 2) +
                        QStringLiteral("）"));
        return jpeg;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("TranslationService.PrepareUploadBytes 重编码失败"), exception);
        return std::nullopt;
    }
}

QByteArray TranslationService::EncodeJpeg(const QImage& bitmap, float scale)
{
    static const bool hasJpeg = QImageWriter::supportedImageFormats().contains("jpeg");
    if (!hasJpeg)
        throw std::runtime_error("系统缺少 JPEG 编码器");
    const int width = std::max(1, SaturatingRoundToInt(bitmap.width() * static_cast<double>(scale)));
    const int height = std::max(1, SaturatingRoundToInt(bitmap.height() * static_cast<double>(scale)));

    // Transparent parts become white.
    QImage opaque(bitmap.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, bitmap);
    }
    opaque = opaque.convertToFormat(QImage::Format_RGB888);
    QImage scaled(width, height, QImage::Format_RGB888);
    const cv::Mat source(opaque.height(), opaque.width(), CV_8UC3, opaque.bits(),
                         static_cast<size_t>(opaque.bytesPerLine()));
    cv::Mat target(height, width, CV_8UC3, scaled.bits(), static_cast<size_t>(scaled.bytesPerLine()));
    cv::resize(source, target, target.size(), 0, 0, cv::INTER_CUBIC);

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(85);
    if (!writer.write(scaled))
        throw std::runtime_error("JPEG 编码失败：" + writer.errorString().toStdString());
    return encoded;
}

} // namespace Ostrane::Core
