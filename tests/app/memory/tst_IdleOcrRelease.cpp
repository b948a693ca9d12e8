#include "app/memory/IdleOcrRelease.h"
#include "services/capture/CaptureSession.h"
#include "support/SharedOcrFixture.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

using Ostrane::App::IdleOcrRelease;
using Ostrane::Services::CaptureSession;
using Tamrix::Test::CountingOcrEngine;

namespace {

const QString ReleasedLine = QStringLiteral("OCR 引擎闲置，ONNX 会话已释放（下次使用时重建）");

// The program's state as the release sees it, and what it did.
struct ReleaseRig
{
    explicit ReleaseRig(std::chrono::seconds grace)
        : Release([this] { return StickerOpen; }, [this] { return CaptureRunning; }, [this] { ++Released; }, grace)
    {}

    bool Waiting() const { return Release.findChild<QTimer*>()->isActive(); }

    bool StickerOpen = false;
    bool CaptureRunning = false;
    std::atomic_int Released{0};
    IdleOcrRelease Release;
};

} // namespace

class tst_IdleOcrRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void releasesOnlyWithNothingLeftToRead_data();
    void releasesOnlyWithNothingLeftToRead();
    void aRequestWithinTheGraceDefersTheRelease();

private:
    std::shared_ptr<CountingOcrEngine> InstallEngine()
    {
        auto engine = std::make_shared<CountingOcrEngine>();
        CaptureSession::SetSharedOcrService(engine);
        (void)CaptureSession::GetSharedOcrService();
        return engine;
    }

    Tamrix::Test::SharedOcrOnManualClock m_ocr;
};

void tst_IdleOcrRelease::init()
{
    m_ocr.Start();
}

void tst_IdleOcrRelease::cleanup()
{
    m_ocr.Stop();
}

void tst_IdleOcrRelease::releasesOnlyWithNothingLeftToRead_data()
{
    QTest::addColumn<bool>("openedDuringGrace");
    QTest::addColumn<bool>("captureDuringGrace");
    QTest::addColumn<bool>("released");

    QTest::newRow("nothing open") << false << false << true;
    QTest::newRow("a sticker opened") << true << false << false;
    QTest::newRow("a capture began") << false << true << false;
}

void tst_IdleOcrRelease::releasesOnlyWithNothingLeftToRead()
{
    QFETCH(bool, openedDuringGrace);
    QFETCH(bool, captureDuringGrace);
    QFETCH(bool, released);
    const auto engine = InstallEngine();
    ReleaseRig rig(std::chrono::seconds(0));
    const Tamrix::Test::LogWatch log;

    rig.Release.Arm();
    QVERIFY(rig.Waiting());
    rig.StickerOpen = openedDuringGrace;
    rig.CaptureRunning = captureDuringGrace;
    QTRY_VERIFY(!rig.Waiting());
    QThreadPool::globalInstance()->waitForDone();

    QCOMPARE(rig.Released.load(), released ? 1 : 0);
    QCOMPARE(CaptureSession::LastOcrRequestUtc().isValid(), !released);
    QCOMPARE(log.Contains(QStringLiteral("DEBUG"), ReleasedLine), released);
    QCOMPARE(engine->Disposals.load(), released ? 1 : 0);
}

void tst_IdleOcrRelease::aRequestWithinTheGraceDefersTheRelease()
{
    const auto engine = InstallEngine();
    ReleaseRig rig(std::chrono::seconds(1));
    // An open sticker's close does not arm it while another stays open.
    rig.StickerOpen = true;
    rig.Release.Arm();
    QVERIFY(!rig.Waiting());
    rig.StickerOpen = false;

    QSignalSpy fired(rig.Release.findChild<QTimer*>(), &QTimer::timeout);
    rig.Release.Arm();
    // The engine was asked for just now: the grace starts again.
    QVERIFY(fired.wait());
    QVERIFY(rig.Waiting());
    QCOMPARE(rig.Released.load(), 0);
    QCOMPARE(engine->Disposals.load(), 0);

    m_ocr.Clock.Advance(std::chrono::seconds(1));
    QVERIFY(fired.wait());
    QTRY_COMPARE(rig.Released.load(), 1);
    QCOMPARE(engine->Disposals.load(), 1);
    QVERIFY(!rig.Waiting());
}

QTEST_GUILESS_MAIN(tst_IdleOcrRelease)
#include "tst_IdleOcrRelease.moc"
