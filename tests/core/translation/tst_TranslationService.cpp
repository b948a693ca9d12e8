#include "base/util/OperationCanceledError.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <QCoroTask>

#include <zlib.h>

using Ostrane::Core::BaiduTranslationProvider;
using Ostrane::Core::IFreeTranslationProvider;
using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TextSegmentsTranslationResult;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Core::TranslationSourceSpan;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;

Q_DECLARE_METATYPE(TranslationProvider)
Q_DECLARE_METATYPE(TextTranslationResult)
Q_DECLARE_METATYPE(QList<TranslationSourceSpan>)

namespace {

// A provider of any kind whose answers the test scripts in order; the last
// answer of each list repeats. It records what it was sent.
class ScriptedProvider final : public ITranslationProvider, public IFreeTranslationProvider
{
public:
    struct Sent
    {
        QString Text, Source, Target;
    };

    TranslationProvider ProviderKind = TranslationProvider::Baidu;
    QList<TextTranslationResult> TextAnswers{TextTranslationResult::Ok(u"译文"_qs)};
    QList<ImageTranslationResult> ImageAnswers{ImageTranslationResult::Ok(QByteArray(4096, 'p'), u"en"_qs, 80)};
    QList<TextSegmentsTranslationResult> SegmentAnswers;
    // Snapshots the free service streams before its answer.
    QList<TextTranslationResult> Snapshots;

    QList<Sent> TextRequests;
    QList<Sent> ImageRequests;
    QList<QByteArray> ImageBytes;
    QList<qsizetype> Batches;
    int DocumentRequests = 0;

    TranslationProvider Kind() const override { return ProviderKind; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source, const QString& target,
                                                      std::stop_token) override
    {
        TextRequests.append({text, source, target});
        return QtFuture::makeReadyFuture(Next(TextAnswers));
    }
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                        const QString& target, std::stop_token) override
    {
        ImageRequests.append({{}, source, target});
        ImageBytes.append(bytes);
        return QtFuture::makeReadyFuture(Next(ImageAnswers));
    }
    QFuture<TextSegmentsTranslationResult> TranslateSegmentsAsync(const QStringList& batch, const QString&,
                                                                  const QString&, std::stop_token) override
    {
        Batches.append(batch.size());
        if (!SegmentAnswers.isEmpty())
            return QtFuture::makeReadyFuture(Next(SegmentAnswers));
        QStringList translations;
        for (const QString& segment : batch)
            translations.append(segment.toUpper());
        return QtFuture::makeReadyFuture(TextSegmentsTranslationResult::Ok(translations));
    }
    QFuture<TextTranslationResult> TranslateDocumentAsync(const QString& text, const QString& source,
                                                          const QString& target, PartialCallback onPartial,
                                                          std::stop_token) override
    {
        ++DocumentRequests;
        TextRequests.append({text, source, target});
        const TextTranslationResult answer = Next(TextAnswers);
        QFuture<void> streamed = QtFuture::makeReadyFuture();
        if (onPartial) {
            for (const TextTranslationResult& snapshot : Snapshots)
                streamed = streamed.then([onPartial, snapshot] { onPartial(snapshot).waitForFinished(); });
        }
        return streamed.then([answer] { return answer; });
    }

private:
    template<typename T> static T Next(QList<T>& answers)
    {
        return answers.size() > 1 ? answers.takeFirst() : answers.constFirst();
    }
};

TranslationConfig Config(TranslationProvider provider)
{
    TranslationConfig config;
    config.Provider = provider;
    config.AppId = u"app-id"_qs;
    config.SecretKey = u"secret"_qs;
    return config;
}

template<typename T> T Result(const QFuture<T>& future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        qFatal("the operation did not finish");
    return future.result();
}

// A picture that compresses badly, as PNG bytes padded to exactly this size.
QByteArray NoisePng(qsizetype size)
{
    QImage noise(1000, 1160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG", 0);
    if (bytes.size() > size)
        qFatal("noise picture larger than asked");
    // Readers stop at the end chunk; the padding after it is never read.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A PNG whose header claims 30000 x 30000 pixels, padded to this size.
QByteArray HugePng(qsizetype size)
{
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // The IHDR chunk: length at 8, type at 12, width and height at 16, CRC at 29.
    const auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    };
    put(16, 30000);
    put(20, 30000);
    put(29, crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17));
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QCoro::Task<void> WaitAnHour(std::stop_token cancel, bool* canceled, bool* done)
{
    try {
        co_await TranslationService::WaitAsync(std::chrono::hours(1), cancel);
    } catch (const OperationCanceledError&) {
        *canceled = true;
    }
    *done = true;
}

} // namespace

class tst_TranslationService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_provider = std::make_shared<ScriptedProvider>();
        m_waits.clear();
        TranslationService::SetProviderFactory([this](const TranslationConfig&) { return m_provider; });
    }

    void cleanup() { TranslationService::SetProviderFactory({}); }

    void withoutProviderNothingIsSent()
    {
        TranslationService::SetProviderFactory({});
        const TranslationService service{TranslationConfig()};
        QVERIFY(!service.Provider());
        const LogWatch log;

        const TextTranslationResult text = Result(service.TranslateTextAsync(u"hello"_qs, {}));
        QCOMPARE(text.ErrorCode, u"NOT_CONFIGURED"_qs);
        QCOMPARE(text.ErrorMessage, u"未配置翻译服务商"_qs);
        QVERIFY(log.Contains(u"WARN"_qs, u"[翻译] 未发起：服务商未配置（字符 5）"_qs));

        const TextTranslationResult document = Result(service.TranslateDocumentAsync(u"hello"_qs));
        QCOMPARE(document.ErrorCode, u"NOT_CONFIGURED"_qs);
        QCOMPARE(document.ErrorMessage, u"未启用翻译服务"_qs);
        const TextSegmentsTranslationResult segments =
            Result(service.TranslateSegmentsAsync({u"a"_qs}, u"en"_qs, u"zh"_qs));
        QCOMPARE(segments.ErrorMessage, u"未启用翻译服务"_qs);

        const ImageTranslationResult picture = Result(service.TranslateImageAsync(QByteArray(10, 'x')));
        QCOMPARE(picture.Failure, ImageTranslationFailure::NotConfigured);
        QCOMPARE(picture.ErrorMessage, u"未配置翻译服务商"_qs);
        QVERIFY(log.Contains(u"WARN"_qs, u"[翻译] 图片未发起：服务商未配置"_qs));

        const auto [valid, message] = Result(service.ValidateAsync());
        QVERIFY(!valid);
        QCOMPARE(message, u"请在设置中启用 bilibili-index，或配置所选翻译服务的密钥"_qs);
        QVERIFY(m_provider->TextRequests.isEmpty());
    }

    void textUsesTheResolvedPair()
    {
        const TranslationService service(Config(TranslationProvider::Baidu));
        const LogWatch log;
        const TextTranslationResult result = Result(service.TranslateTextAsync(u"你好世界"_qs, {}));
        QCOMPARE(result.Text, u"译文"_qs);
        QCOMPARE(m_provider->TextRequests.size(), 1);
        QCOMPARE(m_provider->TextRequests[0].Source, u"zh"_qs);
        QCOMPARE(m_provider->TextRequests[0].Target, u"en"_qs);
        QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 成功 provider=Baidu 字符=4 译文=2 耗时="_qs));
    }

    void blankDocumentSucceedsWithoutRequest()
    {
        const TranslationService service(Config(TranslationProvider::Youdao), Recorder());
        int calls = 0;
        const TextTranslationResult result =
            Result(service.TranslateDocumentAsync(u"   "_qs, u"auto"_qs, u"zh"_qs, Counter(calls)));
        QVERIFY(result.Success);
        QCOMPARE(result.Text, u""_qs);
        QVERIFY(result.DetectedLanguage.isNull());
        QCOMPARE(calls, 0);
        QVERIFY(m_provider->TextRequests.isEmpty());
    }

    void documentRetriesOnceWhileNothingWasDelivered_data()
    {
        QTest::addColumn<TranslationProvider>("provider");
        QTest::addColumn<QList<TextTranslationResult>>("answers");
        QTest::addColumn<int>("snapshots");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("deliveries");

        const auto ok = TextTranslationResult::Ok(u"译文"_qs);
        const auto limited = [](const QString& code) { return TextTranslationResult::Fail(code, u"频繁"_qs); };
        QTest::newRow("youdao 411 then success")
            << TranslationProvider::Youdao << QList{limited(u"411"_qs), ok} << 0 << 2 << QString() << 1;
        QTest::newRow("never a third attempt")
            << TranslationProvider::Baidu << QList{limited(u"54003"_qs)} << 0 << 2 << u"54003"_qs << 0;
        QTest::newRow("other codes are not retried")
            << TranslationProvider::Baidu << QList{limited(u"52001"_qs)} << 0 << 1 << u"52001"_qs << 0;
        QTest::newRow("codes compare exactly")
            << TranslationProvider::Baidu << QList{limited(u"rate_limited"_qs)} << 0 << 1 << u"rate_limited"_qs << 0;
        QTest::newRow("blank success") << TranslationProvider::Baidu << QList{TextTranslationResult::Ok(u" "_qs)} << 0
                                       << 1 << u"EMPTY_RESULT"_qs << 0;
        QTest::newRow("free stream that delivered is not retried")
            << TranslationProvider::BilibiliIndex << QList{limited(u"RATE_LIMITED"_qs), ok} << 1 << 1
            << u"RATE_LIMITED"_qs << 1;
        QTest::newRow("free stream retried before any delivery")
            << TranslationProvider::BilibiliIndex << QList{limited(u"RATE_LIMITED"_qs), ok} << 0 << 2 << QString() << 0;
    }

    void documentRetriesOnceWhileNothingWasDelivered()
    {
        QFETCH(TranslationProvider, provider);
        QFETCH(QList<TextTranslationResult>, answers);
        QFETCH(int, snapshots);
        QFETCH(int, requests);
        QFETCH(QString, code);
        QFETCH(int, deliveries);
        m_provider->ProviderKind = provider;
        m_provider->TextAnswers = answers;
        for (int i = 0; i < snapshots; ++i)
            m_provider->Snapshots.append(TextTranslationResult::Ok(u"部分"_qs, {}, {{0, 3, 0, 2}}));
        const TranslationService service(Config(provider), Recorder());

        int calls = 0;
        const TextTranslationResult result =
            Result(service.TranslateDocumentAsync(u"Hello. World."_qs, u"en"_qs, u"zh"_qs, Counter(calls)));
        QCOMPARE(m_provider->TextRequests.size(), requests);
        QCOMPARE(result.ErrorCode, code);
        QCOMPARE(result.Success, code.isEmpty());
        QCOMPARE(calls, deliveries);
        QCOMPARE(m_waits, requests == 2 ? QList<qint64>{1500} : QList<qint64>{});
        if (code == u"EMPTY_RESULT")
            QCOMPARE(result.ErrorMessage, u"翻译服务未返回译文"_qs);
    }

    void canceledDocumentEndsCanceled()
    {
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());
        std::stop_source cancel;
        cancel.request_stop();
        QFuture<TextTranslationResult> result =
            service.TranslateDocumentAsync(u"Hello"_qs, u"en"_qs, u"zh"_qs, {}, cancel.get_token());
        QVERIFY(QTest::qWaitFor([&] { return result.isFinished(); }));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, result.waitForFinished());
        QVERIFY(m_provider->TextRequests.isEmpty());
    }

    void waitEndsWhenTheTokenFires()
    {
        std::stop_source cancel;
        bool canceled = false;
        bool done = false;
        WaitAnHour(cancel.get_token(), &canceled, &done);
        QVERIFY(!done);
        cancel.request_stop();
        QVERIFY(QTest::qWaitFor([&done] { return done; }));
        QVERIFY(canceled);
    }

    void segmentsOneRequestEach_data()
    {
        QTest::addColumn<QList<TextTranslationResult>>("answers");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        const auto ok = [](const QString& text) { return TextTranslationResult::Ok(text); };
        QTest::newRow("three segments spaced")
            << QList{ok(u"一"_qs), ok(u"二"_qs), ok(u"三"_qs)} << QList<qint64>{1100, 1100} << QString() << QString();
        QTest::newRow("blank second translation") << QList{ok(u"一"_qs), ok(u" "_qs)} << QList<qint64>{1100}
                                                  << u"EMPTY_RESULT"_qs << u"翻译服务未返回对应译文"_qs;
        QTest::newRow("failure keeps its code and message")
            << QList{TextTranslationResult::Fail(u"52001"_qs, u"超时"_qs)} << QList<qint64>{} << u"52001"_qs
            << u"超时"_qs;
        QTest::newRow("rate limited segment sent again")
            << QList{ok(u"一"_qs), TextTranslationResult::Fail(u"411"_qs, QString()), ok(u"二"_qs), ok(u"三"_qs)}
            << QList<qint64>{1100, 1500, 1100} << QString() << QString();
    }

    void segmentsOneRequestEach()
    {
        QFETCH(QList<TextTranslationResult>, answers);
        QFETCH(QList<qint64>, waits);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_provider->TextAnswers = answers;
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());

        const TextSegmentsTranslationResult result =
            Result(service.TranslateSegmentsAsync({u"one"_qs, u"two"_qs, u"three"_qs}, u"en"_qs, u"zh"_qs));
        QCOMPARE(m_waits, waits);
        QCOMPARE(result.ErrorCode, code);
        QCOMPARE(result.ErrorMessage, message);
        if (code.isEmpty()) {
            QCOMPARE(result.Translations, (QStringList{u"一"_qs, u"二"_qs, u"三"_qs}));
            QCOMPARE(m_provider->TextRequests.constLast().Text, u"three"_qs);
        } else {
            QVERIFY(result.Translations.isEmpty());
        }
    }

    void keyedProvidersAreMadeFromTheirConfiguration_data()
    {
        QTest::addColumn<TranslationProvider>("provider");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("made");
        QTest::newRow("Baidu") << TranslationProvider::Baidu << u"secret"_qs << true;
        QTest::newRow("Youdao") << TranslationProvider::Youdao << u"secret"_qs << true;
        QTest::newRow("blank secret") << TranslationProvider::Youdao << u"  "_qs << false;
    }

    void keyedProvidersAreMadeFromTheirConfiguration()
    {
        QFETCH(TranslationProvider, provider);
        QFETCH(QString, secret);
        QFETCH(bool, made);
        TranslationService::SetProviderFactory({});
        TranslationConfig config = Config(provider);
        config.SecretKey = secret;

        const std::shared_ptr<ITranslationProvider> created = TranslationService::CreateProvider(config);
        QCOMPARE(bool(created), made);
        if (made)
            QCOMPARE(created->Kind(), provider);
    }

    void baiduSegmentsReachTheServerSpaced()
    {
        LoopbackHttpServer server;
        for (const char* dst : {"\u4e00", "\u4e8c", "\u4e09"})
            server.Enqueue(
                LoopbackHttpServer::Reply::Body(200, QByteArray("{\"trans_result\":[{\"dst\":\"") + dst + "\"}]}"));
        TranslationService::SetProviderFactory([&server](const TranslationConfig& config) {
            return std::make_shared<BaiduTranslationProvider>(config.AppId, config.SecretKey, nullptr, config.TimeoutMs,
                                                              server.Url(QString()));
        });
        // The waits move a clock of the test's own; each request is stamped with it.
        qint64 now = 0;
        QList<qint64> stamps;
        connect(&server, &LoopbackHttpServer::RequestReceived, this, [&] { stamps.append(now); });
        const TranslationService service(Config(TranslationProvider::Baidu),
                                         [&now](std::chrono::milliseconds span, std::stop_token) -> QCoro::Task<void> {
                                             now += span.count();
                                             co_return;
                                         });

        const TextSegmentsTranslationResult result =
            Result(service.TranslateSegmentsAsync({u"one"_qs, u"two"_qs, u"three"_qs}, u"en"_qs, u"zh"_qs));
        QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
        QCOMPARE(result.Translations, (QStringList{u"一"_qs, u"二"_qs, u"三"_qs}));
        QCOMPARE(stamps, (QList<qint64>{0, 1100, 2200}));
        QCOMPARE(server.Requests().size(), 3);
        QVERIFY(server.Requests().at(2).Body.contains("\"q\":\"three\""));
        QCOMPARE(server.Requests().at(2).Header("Authorization"), QByteArrayLiteral("Bearer secret"));
    }

    void freeSegmentsGoInBatches_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<TextSegmentsTranslationResult>>("answers");
        QTest::addColumn<QList<qsizetype>>("batches");
        QTest::addColumn<bool>("success");

        QTest::newRow("100 short segments")
            << QList<int>(100, 3) << QList<TextSegmentsTranslationResult>{} << QList<qsizetype>{64, 36} << true;
        QTest::newRow("by characters") << QList<int>{3000, 2000, 500} << QList<TextSegmentsTranslationResult>{}
                                       << QList<qsizetype>{1, 2} << true;
        QTest::newRow("one long segment alone")
            << QList<int>{5000} << QList<TextSegmentsTranslationResult>{} << QList<qsizetype>{1} << true;
        QTest::newRow("rate limited batch sent once more")
            << QList<int>{3, 3}
            << QList{TextSegmentsTranslationResult::Fail(u"RATE_LIMITED"_qs, u"忙"_qs),
                     TextSegmentsTranslationResult::Ok({u"A"_qs, u"B"_qs})}
            << QList<qsizetype>{2, 2} << true;
        QTest::newRow("a second rate limit fails the call")
            << QList<int>{3, 3} << QList{TextSegmentsTranslationResult::Fail(u"RATE_LIMITED"_qs, u"忙"_qs)}
            << QList<qsizetype>{2, 2} << false;
    }

    void freeSegmentsGoInBatches()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<TextSegmentsTranslationResult>, answers);
        QFETCH(QList<qsizetype>, batches);
        QFETCH(bool, success);
        m_provider->ProviderKind = TranslationProvider::BilibiliIndex;
        m_provider->SegmentAnswers = answers;
        const TranslationService service(Config(TranslationProvider::BilibiliIndex), Recorder());
        QStringList segments;
        for (const int length : lengths)
            segments.append(QString(length, u'a'));

        const TextSegmentsTranslationResult result =
            Result(service.TranslateSegmentsAsync(segments, u"en"_qs, u"zh"_qs));
        QCOMPARE(m_provider->Batches, batches);
        QCOMPARE(result.Success, success);
        if (success)
            QCOMPARE(result.Translations.size(), segments.size());
        else
            QCOMPARE(result.ErrorCode, u"RATE_LIMITED"_qs);
        QCOMPARE(m_waits.size(), answers.isEmpty() ? 0 : 1);
    }

    void pictureAtTheLimitGoesUnchanged()
    {
        // Not a picture at all: it must not even be decoded.
        const QByteArray bytes(TranslationService::UploadLimitBytes, 'z');
        m_provider->ProviderKind = TranslationProvider::Youdao;
        const TranslationService service(Config(TranslationProvider::Youdao), Recorder());
        const LogWatch log;
        const ImageTranslationResult result = Result(service.TranslateImageAsync(bytes, u"en"_qs, u"zh"_qs));
        QVERIFY(result.Success);
        QCOMPARE(m_provider->ImageBytes, QList<QByteArray>{bytes});
        const QStringList lines = log.Messages(u"INFO"_qs);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0], u"[翻译] 图片成功 provider=Youdao 上传=3662KB 成品=4KB 语种=en 尝试=1 耗时=80ms"_qs);
    }

    void pictureOverTheLimitBecomesJpeg()
    {
        const QByteArray bytes = NoisePng(TranslationService::UploadLimitBytes + 1);
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());
        const LogWatch log;
        const ImageTranslationResult result = Result(service.TranslateImageAsync(bytes, u"en"_qs, u"zh"_qs));
        QVERIFY(result.Success);
        QCOMPARE(m_provider->ImageBytes.size(), 1);
        const QByteArray sent = m_provider->ImageBytes[0];
        QVERIFY(sent.startsWith("\xFF\xD8"));
        QVERIFY(sent.size() <= TranslationService::UploadLimitBytes);
        QCOMPARE(QImage::fromData(sent).size(), QSize(1000, 1160));
        QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 图片超产商上限，已转 JPEG 上传：1000×1160 → "_qs));
        QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 图片成功 provider=Baidu 上传="_qs));
        const QStringList lines = log.Messages(u"INFO"_qs);
        QVERIFY(lines.constLast().contains(u"（原图 3662KB） 成品=4KB "_qs));
    }

    void rateLimitedPictureIsSentTwiceAtMost_data()
    {
        QTest::addColumn<QList<ImageTranslationResult>>("answers");
        QTest::addColumn<bool>("success");

        const auto limited = ImageTranslationResult::Fail(ImageTranslationFailure::RateLimited, u"频繁"_qs, 30);
        QTest::newRow("then success") << QList{limited, ImageTranslationResult::Ok(QByteArray(10, 'p'))} << true;
        QTest::newRow("twice") << QList{limited} << false;
    }

    void rateLimitedPictureIsSentTwiceAtMost()
    {
        QFETCH(QList<ImageTranslationResult>, answers);
        QFETCH(bool, success);
        m_provider->ImageAnswers = answers;
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());
        const LogWatch log;
        const ImageTranslationResult result =
            Result(service.TranslateImageAsync(QByteArray(100, 'x'), u"en"_qs, u"zh"_qs));
        QCOMPARE(result.Success, success);
        QCOMPARE(m_provider->ImageRequests.size(), 2);
        QCOMPARE(m_waits, QList<qint64>{1500});
        QVERIFY(log.Contains(u"WARN"_qs, u"[翻译] 图片被限流，1500ms 后重试一次"_qs));
        if (success)
            QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 图片成功 provider=Baidu 上传=0KB 成品=0KB 语种=- 尝试=2"_qs));
        else
            QVERIFY(log.Contains(
                u"WARN"_qs,
                u"[翻译] 图片失败 provider=Baidu 类别=RateLimited 尝试=2 上传=0KB 耗时=30ms 信息=[已脱敏]"_qs));
    }

    void baiduRefusesTargetsItCannotRender()
    {
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());
        const ImageTranslationResult result =
            Result(service.TranslateImageAsync(QByteArray(100, 'x'), u"en"_qs, u"th"_qs));
        QCOMPARE(result.Failure, ImageTranslationFailure::LanguageUnsupported);
        QCOMPARE(result.ErrorMessage, u"百度图片翻译不支持目标语言 泰语"_qs);
        QVERIFY(m_provider->ImageRequests.isEmpty());
        QVERIFY(TranslationService::IsBaiduImageUnsupported(u"zh-CHT"_qs));
        QVERIFY(!TranslationService::IsBaiduImageUnsupported(u"TH"_qs));
    }

    void pictureInTheTargetLanguageIsSentToTheSecondary_data()
    {
        QTest::addColumn<bool>("secondSucceeds");
        QTest::newRow("second succeeds") << true;
        QTest::newRow("second fails") << false;
    }

    void pictureInTheTargetLanguageIsSentToTheSecondary()
    {
        QFETCH(bool, secondSucceeds);
        const auto first = ImageTranslationResult::Ok(QByteArray(10, '1'), u"zh-CHT"_qs, 5);
        const auto second = secondSucceeds ? ImageTranslationResult::Ok(QByteArray(10, '2'), u"zh-CHT"_qs, 5)
                                           : ImageTranslationResult::Fail(ImageTranslationFailure::Server, u"x"_qs);
        m_provider->ImageAnswers = {first, second};
        m_provider->ProviderKind = TranslationProvider::Youdao;
        const TranslationService service(Config(TranslationProvider::Youdao), Recorder());
        const LogWatch log;
        const ImageTranslationResult result = Result(service.TranslateImageAsync(QByteArray(100, 'x')));
        QCOMPARE(m_provider->ImageRequests.size(), 2);
        QCOMPARE(m_provider->ImageRequests[0].Source, u"auto"_qs);
        QCOMPARE(m_provider->ImageRequests[0].Target, u"zh"_qs);
        QCOMPARE(m_provider->ImageRequests[1].Source, u"zh-CHT"_qs);
        QCOMPARE(m_provider->ImageRequests[1].Target, u"en"_qs);
        QVERIFY(result.Success);
        QCOMPARE(result.ImageBytes, secondSucceeds ? second.ImageBytes : first.ImageBytes);
        QVERIFY(
            log.Contains(u"INFO"_qs, u"[翻译] 图片：图上文字属 zh-CHT，与目标语言同族，改用次级目标语言 en 重发"_qs));
    }

    void badPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImageTranslationFailure>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("decodeError");

        const qsizetype over = TranslationService::UploadLimitBytes + 1;
        QTest::newRow("empty") << QByteArray() << ImageTranslationFailure::Unknown << u"图片数据为空"_qs << false;
        QTest::newRow("undecodable") << QByteArray(over, 'j') << ImageTranslationFailure::TooLarge
                                     << u"降采样后仍超过产商上限（原图 3662KB）"_qs << true;
        QTest::newRow("beyond the reader's allocation limit") << HugePng(over) << ImageTranslationFailure::TooLarge
                                                              << u"降采样后仍超过产商上限（原图 3662KB）"_qs << true;
    }

    void badPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ImageTranslationFailure, failure);
        QFETCH(QString, message);
        QFETCH(bool, decodeError);
        const TranslationService service(Config(TranslationProvider::Baidu), Recorder());
        const LogWatch log;
        const ImageTranslationResult result = Result(service.TranslateImageAsync(bytes, u"en"_qs, u"zh"_qs));
        QCOMPARE(result.Failure, failure);
        QCOMPARE(result.ErrorMessage, message);
        QCOMPARE(result.ElapsedMs, qint64(0));
        QVERIFY(m_provider->ImageRequests.isEmpty());
        QCOMPARE(log.Contains(u"ERROR"_qs, u"TranslationService.PrepareUploadBytes 重编码失败"_qs), decodeError);
    }

    void splitSentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");

        QTest::newRow("titles") << u"Mr. Smith met Dr. Who. Then left."_qs
                                << QStringList{u"Mr. Smith met Dr. Who."_qs, u"Then left."_qs};
        QTest::newRow("decimals") << u"Pi is 3.14 today. Yes"_qs << QStringList{u"Pi is 3.14 today."_qs, u"Yes"_qs};
        QTest::newRow("initials") << u"J. R. Tolkien wrote. Books"_qs
                                  << QStringList{u"J. R. Tolkien wrote."_qs, u"Books"_qs};
        QTest::newRow("stop before a letter") << u"see a.b now. ok"_qs << QStringList{u"see a.b now."_qs, u"ok"_qs};
        QTest::newRow("closing quote") << u"他说：“好。”然后走了。"_qs
                                       << QStringList{u"他说：“好。”"_qs, u"然后走了。"_qs};
        QTest::newRow("question and exclamation") << u"Really?! Yes."_qs << QStringList{u"Really?!"_qs, u"Yes."_qs};
        QTest::newRow("three stops") << u"Wait..."_qs << QStringList{u"Wait."_qs, u"."_qs, u"."_qs};
        QTest::newRow("line breaks only") << u"\n\r\n\n"_qs << QStringList{};
        QTest::newRow("line break ends a sentence")
            << u"  first line \nsecond；third"_qs << QStringList{u"first line"_qs, u"second；"_qs, u"third"_qs};
        QTest::newRow("abbreviation ignoring case")
            << u"Apples VS. pears etc. fine"_qs << QStringList{u"Apples VS. pears etc. fine"_qs};
    }

    void splitSentences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QStringList found;
        for (const TranslationSourceSpan& span : TranslationService::SplitSentences(text)) {
            const QString sentence = text.mid(span.Start, span.Length);
            QVERIFY(!sentence.front().isSpace() && !sentence.back().isSpace());
            found.append(sentence);
        }
        QCOMPARE(found, sentences);
    }

    void logsCarryNoTextKeyOrProviderMessage()
    {
        TranslationConfig config = Config(TranslationProvider::Baidu);
        config.AppId = u"APPID7788123"_qs;
        config.SecretKey = u"KEYSECRET99314"_qs;
        m_provider->TextAnswers = {TextTranslationResult::Ok(u"TRANSLATEDMARK"_qs),
                                   TextTranslationResult::Fail(u"52001"_qs, u"PROVIDERMESSAGE445 SOURCEMARK"_qs),
                                   TextTranslationResult::Ok(u"TRANSLATEDMARK"_qs)};
        m_provider->ImageAnswers = {
            ImageTranslationResult::Fail(ImageTranslationFailure::Upstream, u"PROVIDERMESSAGE445"_qs)};
        const TranslationService service(config, Recorder());
        const LogWatch log;

        Result(service.TranslateTextAsync(u"SOURCEMARK one"_qs, u"en"_qs, u"zh"_qs));
        Result(service.TranslateTextAsync(u"SOURCEMARK two"_qs, u"en"_qs, u"zh"_qs));
        Result(service.TranslateDocumentAsync(u"SOURCEMARK three"_qs));
        Result(service.TranslateSegmentsAsync({u"SOURCEMARK four"_qs}, u"en"_qs, u"zh"_qs));
        Result(service.TranslateImageAsync(QByteArray(100, 'x')));

        const QStringList lines = log.Messages();
        QVERIFY(lines.size() >= 5);
        QVERIFY(lines.join(u'\n').contains(u"信息=[已脱敏]"_qs));
        for (const QString& line : lines) {
            QVERIFY2(line.startsWith(u"[翻译]"), qPrintable(line));
            for (const QString& secret : {u"SOURCEMARK"_qs, u"TRANSLATEDMARK"_qs, u"APPID7788123"_qs,
                                          u"KEYSECRET99314"_qs, u"PROVIDERMESSAGE445"_qs})
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

private:
    TranslationService::Delay Recorder()
    {
        return [this](std::chrono::milliseconds span, std::stop_token) -> QCoro::Task<void> {
            m_waits.append(span.count());
            co_return;
        };
    }

    static IFreeTranslationProvider::PartialCallback Counter(int& calls)
    {
        return [&calls](const TextTranslationResult&) {
            ++calls;
            return QtFuture::makeReadyFuture();
        };
    }

    std::shared_ptr<ScriptedProvider> m_provider;
    QList<qint64> m_waits;
};

QTEST_GUILESS_MAIN(tst_TranslationService)
#include "tst_TranslationService.moc"
