#include "base/util/OperationCanceledError.h"
#include "core/net/HttpClient.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::LocalImageTranslation;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Capture::OcrLineRegion;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

const QRectF LineBox(20, 20, 160, 30);

// A grey page with one black bar where the line is.
QByteArray PagePng()
{
    QImage page(240, 120, QImage::Format_ARGB32);
    page.fill(qRgb(200, 200, 200));
    QPainter(&page).fillRect(LineBox.adjusted(10, 8, -10, -8), Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

OcrLineRegion Line(const QString& text, const QRectF& bounds)
{
    OcrLineRegion line;
    line.Text = text;
    line.Bounds = bounds;
    line.Points = QList<QPointF>{bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
    return line;
}

template<typename T> QFuture<T> Finished(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60000))
        qFatal("the translation did not finish");
    return future;
}

} // namespace

class tst_LocalImageTranslationTranslate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        TranslationService::SetProviderFactory([this](const TranslationConfig&) {
            return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, 20000, m_server->Url());
        });
        m_recognitions = 0;
    }

    void cleanup() { TranslationService::SetProviderFactory({}); }

    void theTranslationIsWrittenOverItsLine()
    {
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\"}"_qs));
        const QByteArray png = PagePng();
        const ImageTranslationResult result =
            Finished(
                LocalImageTranslation::TranslateAsync(png, Service(), Recognizer({Line(u"Hello world"_qs, LineBox)})))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.UnfilledCount, 0);
        QCOMPARE(m_recognitions, 1);
        QCOMPARE(m_seen, QSize(240, 120));
        QCOMPARE(m_server->Requests().size(), 1);
        const QImage before = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
        const QImage after = QImage::fromData(result.ImageBytes, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(after.size(), before.size());
        // Outside the line nothing moved; inside it the black bar is gone.
        QCOMPARE(after.pixel(230, 110), before.pixel(230, 110));
        QCOMPARE(after.pixel(5, 100), before.pixel(5, 100));
        QVERIFY(after.copy(LineBox.toRect()) != before.copy(LineBox.toRect()));
    }

    void blankLinesGiveNoTextWithoutAskingTheService()
    {
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(
                         PagePng(), Service(), Recognizer({Line(u"  "_qs, LineBox), Line(QString(), LineBox)})))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::NoText);
        QVERIFY(m_server->Requests().isEmpty());
    }

    void aServiceFailureIsPassedOn()
    {
        m_server->Enqueue(Reply::Body(429, "{}"));
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(PagePng(), Service(),
                                                           Recognizer({Line(u"Hello world"_qs, LineBox)})))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QCOMPARE(result.UserMessage(), u"翻译失败: 免费翻译接口请求过于频繁，请稍后重试"_qs);
    }

    void aFiredTokenEndsCancelled()
    {
        std::stop_source cancel;
        cancel.request_stop();
        QFuture<ImageTranslationResult> result = Finished(LocalImageTranslation::TranslateAsync(
            PagePng(), Service(), Recognizer({Line(u"Hello world"_qs, LineBox)}), cancel.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, result.waitForFinished());
        QCOMPARE(m_recognitions, 0);
        QVERIFY(m_server->Requests().isEmpty());
    }

private:
    std::shared_ptr<TranslationService> Service()
    {
        TranslationConfig config;
        config.Provider = TranslationProvider::BilibiliIndex;
        config.SourceLanguage = u"en"_qs;
        config.TargetLanguage = u"zh"_qs;
        // The retry after rate limiting waits for nothing.
        return std::make_shared<TranslationService>(
            config, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; });
    }

    // The lines a recognition of the picture gave.
    LocalImageTranslation::Recognizer Recognizer(const QList<OcrLineRegion>& lines)
    {
        return [this, lines](const QImage& bitmap) {
            ++m_recognitions;
            m_seen = bitmap.size();
            return QtFuture::makeReadyFuture(LocalImageTranslation::Regions(lines));
        };
    }

    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;
    int m_recognitions = 0;
    QSize m_seen;
};

QTEST_MAIN(tst_LocalImageTranslationTranslate)
#include "tst_LocalImageTranslationTranslate.moc"
