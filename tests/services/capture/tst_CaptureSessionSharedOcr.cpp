#include "core/capture/ocr/PaddleOcrService.h"
#include "services/capture/CaptureSession.h"
#include "support/SharedOcrFixture.h"
#include "support/TestSupport.h"

#include <QFuture>
#include <QImage>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>

using namespace Ostrane::Services;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::PaddleOcrService;
using Tamrix::Test::LogWatch;
using CountingEngine = Tamrix::Test::CountingOcrEngine;

namespace {

const QString EvictedLine = QStringLiteral("OCR 引擎空闲超过 10 分钟，ONNX 会话已释放（下次使用时重建）");
constexpr std::chrono::seconds IdleSpan{600};

} // namespace

class tst_CaptureSessionSharedOcr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idleSpans_data();
    void idleSpans();
    void requestsNineMinutesApartKeepTheEngine();
    void evictionDisposesOnThePoolAndSparesUsers();
    void evictionTellsItsCallerAfterTheDisposal();
    void shutdownDisposesAndResetsTheRequestTime();
    void missingComponentIsOfferedAndReportedByTheEngine();

private:
    Tamrix::Test::SharedOcrOnManualClock m_ocr;
};

void tst_CaptureSessionSharedOcr::init()
{
    m_ocr.Start();
}

void tst_CaptureSessionSharedOcr::cleanup()
{
    m_ocr.Stop();
}

void tst_CaptureSessionSharedOcr::idleSpans_data()
{
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<int>("spanSeconds");
    QTest::addColumn<bool>("released");
    QTest::newRow("span 0 releases at once") << 0 << 0 << true;
    QTest::newRow("9 minutes keep it") << 540 << 600 << false;
    QTest::newRow("a second short of 10 minutes") << 599 << 600 << false;
    QTest::newRow("10 minutes release it") << 600 << 600 << true;
    QTest::newRow("an hour releases it") << 3600 << 600 << true;
}

void tst_CaptureSessionSharedOcr::idleSpans()
{
    QFETCH(int, idleSeconds);
    QFETCH(int, spanSeconds);
    QFETCH(bool, released);
    const std::shared_ptr<OcrLineRecognizer> first = CaptureSession::GetSharedOcrService();
    QVERIFY(first);
    QCOMPARE(CaptureSession::LastOcrRequestUtc(), m_ocr.Clock.Now);
    m_ocr.Clock.Advance(std::chrono::seconds(idleSeconds));

    QCOMPARE(CaptureSession::TryEvictIdleOcr(std::chrono::seconds(spanSeconds)), released);
    QCOMPARE(CaptureSession::LastOcrRequestUtc().isValid(), !released);
    // Nothing to release twice.
    if (released)
        QVERIFY(!CaptureSession::TryEvictIdleOcr(std::chrono::seconds(spanSeconds)));
    const std::shared_ptr<OcrLineRecognizer> next = CaptureSession::GetSharedOcrService();
    QCOMPARE(next == first, !released);
}

void tst_CaptureSessionSharedOcr::requestsNineMinutesApartKeepTheEngine()
{
    const std::shared_ptr<OcrLineRecognizer> engine = CaptureSession::GetSharedOcrService();
    // The shell's 60 s ticks, with a request every nine minutes.
    for (int minute = 1; minute <= 27; ++minute) {
        m_ocr.Clock.Advance(std::chrono::seconds(60));
        if (minute % 9 == 0)
            QCOMPARE(CaptureSession::GetSharedOcrService(), engine);
        QVERIFY2(!CaptureSession::TryEvictIdleOcr(IdleSpan), qPrintable(QString::number(minute)));
    }
    // Quiet from minute 27: the tick at minute 37 is the first one 10 minutes later.
    for (int minute = 28; minute < 37; ++minute) {
        m_ocr.Clock.Advance(std::chrono::seconds(60));
        QVERIFY(!CaptureSession::TryEvictIdleOcr(IdleSpan));
    }
    m_ocr.Clock.Advance(std::chrono::seconds(60));
    QVERIFY(CaptureSession::TryEvictIdleOcr(IdleSpan));
    const std::shared_ptr<OcrLineRecognizer> again = CaptureSession::GetSharedOcrService();
    QVERIFY(again && again != engine);
}

void tst_CaptureSessionSharedOcr::evictionDisposesOnThePoolAndSparesUsers()
{
    auto engine = std::make_shared<CountingEngine>();
    CaptureSession::SetSharedOcrService(engine);
    // Another thread still holds the engine it asked for.
    std::shared_ptr<OcrLineRecognizer> inUse = CaptureSession::GetSharedOcrService();
    QCOMPARE(inUse.get(), engine.get());
    const std::weak_ptr<CountingEngine> watched = engine;
    engine.reset();
    m_ocr.Clock.Advance(IdleSpan);

    const LogWatch log;
    QVERIFY(CaptureSession::TryEvictIdleOcr(IdleSpan));
    QTRY_VERIFY(log.Contains(QStringLiteral("DEBUG"), EvictedLine));
    QCOMPARE(watched.lock()->Disposals.load(), 1);
    // Disposed, never freed while used.
    QVERIFY(!watched.expired());
    QVERIFY(inUse->ExtractLinesWithBoxesAsync(QImage(4, 4, QImage::Format_RGB32)).result().isEmpty());
    inUse.reset();
    QVERIFY(watched.expired());
}

void tst_CaptureSessionSharedOcr::evictionTellsItsCallerAfterTheDisposal()
{
    const auto engine = std::make_shared<CountingEngine>();
    CaptureSession::SetSharedOcrService(engine);
    (void)CaptureSession::GetSharedOcrService();
    std::atomic_int disposalsSeen{-1};
    const LogWatch log;

    QVERIFY(CaptureSession::TryEvictIdleOcr(
        std::chrono::seconds(0), [&] { disposalsSeen = engine->Disposals.load(); }, QStringLiteral("released now")));
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(disposalsSeen.load(), 1);
    QVERIFY(log.Contains(QStringLiteral("DEBUG"), QStringLiteral("released now")));
    QVERIFY(!log.Contains(QStringLiteral("DEBUG"), EvictedLine));
}

void tst_CaptureSessionSharedOcr::shutdownDisposesAndResetsTheRequestTime()
{
    // Without an engine it only resets the request time.
    CaptureSession::ShutdownSharedOcr();
    QVERIFY(!CaptureSession::LastOcrRequestUtc().isValid());

    auto engine = std::make_shared<CountingEngine>();
    CaptureSession::SetSharedOcrService(engine);
    QCOMPARE(CaptureSession::GetSharedOcrService().get(), engine.get());
    QVERIFY(CaptureSession::LastOcrRequestUtc().isValid());
    CaptureSession::ShutdownSharedOcr();
    QCOMPARE(engine->Disposals.load(), 1);
    QVERIFY(!CaptureSession::LastOcrRequestUtc().isValid());
    QVERIFY(!CaptureSession::TryEvictIdleOcr(std::chrono::seconds(0)));
    QVERIFY(CaptureSession::GetSharedOcrService().get() != engine.get());
}

void tst_CaptureSessionSharedOcr::missingComponentIsOfferedAndReportedByTheEngine()
{
    const LogWatch log;
    const std::shared_ptr<OcrLineRecognizer> engine = CaptureSession::GetSharedOcrService();
    QVERIFY(dynamic_cast<PaddleOcrService*>(engine.get()));
    QVERIFY(log.Contains(QStringLiteral("DEBUG"), QStringLiteral("DependencyGate.KickOff: ")));

    QFuture<QList<OcrLineRegion>> run = engine->ExtractLinesWithBoxesAsync(QImage(8, 8, QImage::Format_RGB32));
    QVERIFY(run.result().isEmpty());
    QVERIFY(log.Contains(QStringLiteral("ERROR"), PaddleOcrService::LinesFailureMessage));
    QVERIFY(log.Messages(QStringLiteral("ERROR")).join(u'\n').contains(PaddleOcrService::NotReadyError));

    // Disposed: empty and silent.
    const LogWatch afterDispose;
    engine->Dispose();
    QVERIFY(engine->ExtractLinesWithBoxesAsync(QImage(8, 8, QImage::Format_RGB32)).result().isEmpty());
    QVERIFY(afterDispose.Messages(QStringLiteral("ERROR")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CaptureSessionSharedOcr)
#include "tst_CaptureSessionSharedOcr.moc"
