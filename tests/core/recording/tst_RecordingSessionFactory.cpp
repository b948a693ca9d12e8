#include "core/recording/RecordingSessionFactory.h"

#include "core/recording/FfmpegLocator.h"
#include "core/recording/RecordingSession.h"
#include "core/recording/TempSpace.h"
#include "core/recording/WindowsRecordingSession.h"
#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/PatternWindow.h"
#include "support/RecordingProbes.h"
#include "support/ToneLevel.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>

#include <thread>

using Ostrane::Core::AudioLayout;
using Ostrane::Core::DegradeReason;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::IRecordingSession;
using Ostrane::Core::RecordEngine;
using Ostrane::Core::RecordingOptions;
using Ostrane::Core::RecordingSession;
using Ostrane::Core::RecordingSessionFactory;
using Ostrane::Core::TempSpace;
using Ostrane::Core::WindowsRecordingSession;
using Selected = Ostrane::Core::RecordingSessionFactory::SelectedRecordingSession;
using Tamrix::Test::SessionEvents;

Q_DECLARE_METATYPE(Ostrane::Core::RecordEngine)

namespace {

const QRect WindowArea(100, 100, 320, 240);
const QString InstallHint = QStringLiteral("可在设置中选择 FFmpeg 并安装运行组件。");
const QString FallbackNotice = QStringLiteral("Windows 原生引擎启动失败，已使用 FFmpeg：");

// An engine that starts or fails as told and counts what reached it.
class FakeEngine final : public IRecordingSession
{
public:
    FakeEngine(RecordEngine engine, bool starts, QString error)
        : m_engine(engine)
        , m_starts(starts)
        , m_error(std::move(error))
    {}

    bool Start(QString& error) override
    {
        error = m_starts ? QString() : m_error;
        return m_starts;
    }
    void Pause() override { emit PauseStateChanged(true); }
    void Resume() override {}
    void AutoPause() override {}
    ~FakeEngine() override { ++Destroyed; }

    // Stop then says it is inside and waits for a go.
    void HoldStop(QSemaphore* inside, QSemaphore* go)
    {
        m_inside = inside;
        m_go = go;
    }

    void Stop() override
    {
        if (m_inside) {
            m_inside->release();
            m_go->acquire();
        }
        emit Completed(u"/done.mp4"_qs, 1.5);
    }
    void Abort() override {}
    void Dispose() override { ++Disposed; }
    bool IsPaused() const override { return false; }
    RecordEngine Engine() const override { return m_engine; }
    QString MasterMp4Path() const override { return u"/master.mp4"_qs; }
    QSize MasterSizePx() const override { return {320, 240}; }

    static inline int Disposed = 0;
    static inline int Destroyed = 0;

private:
    QSemaphore* m_inside = nullptr;
    QSemaphore* m_go = nullptr;
    RecordEngine m_engine;
    bool m_starts;
    QString m_error;
};

struct Tried
{
    int Windows = 0;
    int Ffmpeg = 0;
    int Found = 0;
};

RecordingSessionFactory::Engines FakeEngines(Tried& tried, bool windowsStarts, const QString& windowsError,
                                             bool ffmpegFound, bool ffmpegStarts)
{
    return {
        [&tried, windowsStarts, windowsError](const RecordingOptions&) {
            ++tried.Windows;
            return std::make_unique<FakeEngine>(RecordEngine::Windows, windowsStarts, windowsError);
        },
        [&tried, ffmpegStarts](const RecordingOptions&) {
            ++tried.Ffmpeg;
            return std::make_unique<FakeEngine>(RecordEngine::Ffmpeg, ffmpegStarts, u"ffmpeg 起不来"_qs);
        },
        [&tried, ffmpegFound](const QString&) -> std::optional<QString> {
            ++tried.Found;
            return ffmpegFound ? std::optional<QString>(u"/usr/bin/ffmpeg"_qs) : std::nullopt;
        },
    };
}

RecordingOptions Options(RecordEngine engine)
{
    RecordingOptions options;
    options.Engine = engine;
    options.Audio = AudioLayout::None;
    options.Region = WindowArea;
    options.DrawMouse = false;
    return options;
}

// The real engines, the in-process one failing for real: its encoder does not exist.
RecordingSessionFactory::Engines FailingNativeEngines(bool ffmpegFound)
{
    RecordingSessionFactory::Engines engines = RecordingSessionFactory::RealEngines();
    engines.Windows = [](const RecordingOptions& options) {
        return std::make_unique<WindowsRecordingSession>(
            options, WindowsRecordingSession::Seams{{}, {}, u"tamrix_missing_encoder"_qs});
    };
    if (!ffmpegFound)
        engines.FindFfmpeg = [](const QString&) { return std::optional<QString>(); };
    return engines;
}

const QString NativeFailure = QStringLiteral("Windows 原生录制启动失败：Windows 媒体接口失败（Encoder not found）");

// Whether ffmpeg has opened a segment below the recording temp root: it
// does once its inputs are read.
bool SegmentOpened()
{
    return QDirIterator(TempSpace::Root(), {u"Seg_*.ts"_qs}, QDir::Files, QDirIterator::Subdirectories).hasNext();
}

} // namespace

class tst_RecordingSessionFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void engineChoice_data();
    void engineChoice();
    void withoutAnEngineTheWrapperAnswersForItself();
    void theChosenEngineGetsEveryCallAndEvent();
    void disposeKeepsTheEngineForAStopInFlight();
    void autoWithoutFfmpegGivesTheInstallHint();
    void autoFallsBackToFfmpegWithOneNotice();
    void windowsNeverTriesFfmpeg();

private:
    std::unique_ptr<Tamrix::Test::PatternWindow> m_window;
};

void tst_RecordingSessionFactory::initTestCase()
{
    QVERIFY2(!Tamrix::Test::SystemFfmpeg().isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
    QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_qs, u"ffmpeg"_qs, Tamrix::Test::SystemFfmpeg()));
    FfmpegLocator::Invalidate();
    Tamrix::Test::EnsureHarnessSoundDevices();
    m_window = std::make_unique<Tamrix::Test::PatternWindow>(WindowArea);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_RecordingSessionFactory::engineChoice_data()
{
    QTest::addColumn<RecordEngine>("chosen");
    QTest::addColumn<bool>("windowsStarts");
    QTest::addColumn<QString>("windowsError");
    QTest::addColumn<bool>("ffmpegFound");
    QTest::addColumn<bool>("ffmpegStarts");
    QTest::addColumn<bool>("started");
    QTest::addColumn<RecordEngine>("engine");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("windowsTried");
    QTest::addColumn<int>("ffmpegTried");

    QTest::newRow("Ffmpeg") << RecordEngine::Ffmpeg << true << QString() << true << false << false
                            << RecordEngine::Ffmpeg << u"ffmpeg 起不来"_qs << QString() << 0 << 1;
    QTest::newRow("Windows starts") << RecordEngine::Windows << true << QString() << true << true << true
                                    << RecordEngine::Windows << QString() << QString() << 1 << 0;
    QTest::newRow("Windows fails") << RecordEngine::Windows << false << u"坏了"_qs << true << true << false
                                   << RecordEngine::Windows << u"坏了"_qs << QString() << 1 << 0;
    QTest::newRow("Windows fails without a text")
        << RecordEngine::Windows << false << QString() << true << true << false << RecordEngine::Windows
        << u"Windows 录制不可用"_qs << QString() << 1 << 0;
    QTest::newRow("Auto, Windows starts") << RecordEngine::Auto << true << QString() << true << true << true
                                          << RecordEngine::Windows << QString() << QString() << 1 << 0;
    QTest::newRow("Auto, no ffmpeg") << RecordEngine::Auto << false << u"坏了"_qs << false << true << false
                                     << RecordEngine::Auto << u"坏了\n"_qs + InstallHint << QString() << 1 << 0;
    QTest::newRow("Auto, ffmpeg starts") << RecordEngine::Auto << false << u"坏了"_qs << true << true << true
                                         << RecordEngine::Ffmpeg << QString() << FallbackNotice + u"坏了"_qs << 1 << 1;
    QTest::newRow("Auto, ffmpeg fails too") << RecordEngine::Auto << false << u"坏了"_qs << true << false << false
                                            << RecordEngine::Ffmpeg << u"ffmpeg 起不来"_qs << QString() << 1 << 1;
}

void tst_RecordingSessionFactory::engineChoice()
{
    QFETCH(RecordEngine, chosen);
    QFETCH(bool, windowsStarts);
    QFETCH(QString, windowsError);
    QFETCH(bool, ffmpegFound);
    QFETCH(bool, ffmpegStarts);
    QFETCH(bool, started);
    QFETCH(RecordEngine, engine);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QFETCH(int, windowsTried);
    QFETCH(int, ffmpegTried);

    Tried tried;
    Selected session(Options(chosen), FakeEngines(tried, windowsStarts, windowsError, ffmpegFound, ffmpegStarts));
    SessionEvents events(session);
    QString message;
    QCOMPARE(session.Start(message), started);
    QCOMPARE(message, error);
    QCOMPARE(session.Engine(), engine);
    QCOMPARE(tried.Windows, windowsTried);
    QCOMPARE(tried.Ffmpeg, ffmpegTried);
    if (notice.isEmpty())
        QVERIFY(events.Degraded().isEmpty());
    else
        QCOMPARE(events.Degraded(), (QList<QPair<DegradeReason, QString>>{{DegradeReason::EngineFallback, notice}}));
}

void tst_RecordingSessionFactory::withoutAnEngineTheWrapperAnswersForItself()
{
    Tried tried;
    Selected session(Options(RecordEngine::Windows), FakeEngines(tried, true, {}, true, true));
    QVERIFY(!session.IsPaused());
    QCOMPARE(session.Engine(), RecordEngine::Windows);
    QCOMPARE(session.MasterMp4Path(), QString());
    QCOMPARE(session.MasterSizePx(), QSize(0, 0));
    session.Pause();
    session.Stop();
    session.Abort();
    session.Dispose();
    QCOMPARE(tried.Windows, 0);
}

void tst_RecordingSessionFactory::theChosenEngineGetsEveryCallAndEvent()
{
    Tried tried;
    FakeEngine::Disposed = 0;
    Selected session(Options(RecordEngine::Auto), FakeEngines(tried, false, u"坏了"_qs, true, true));
    SessionEvents events(session);
    QString error;
    QVERIFY(session.Start(error));
    QCOMPARE(FakeEngine::Disposed, 1); // the failed in-process engine
    QCOMPARE(session.MasterMp4Path(), u"/master.mp4"_qs);
    QCOMPARE(session.MasterSizePx(), QSize(320, 240));
    session.Pause();
    session.Stop();
    QCOMPARE(events.Pauses(), QList<bool>{true});
    QCOMPARE(events.Completed(), QStringList{u"/done.mp4"_qs});
    QCOMPARE(events.Durations(), QList<double>{1.5});
    session.Dispose();
    QCOMPARE(FakeEngine::Disposed, 2);
    // A completion handler reads the result after disposing.
    QCOMPARE(session.MasterMp4Path(), u"/master.mp4"_qs);
}

void tst_RecordingSessionFactory::disposeKeepsTheEngineForAStopInFlight()
{
    // The completion disposes the session while the thread that asked for
    // the stop is still inside the engine's Stop.
    Tried tried;
    QSemaphore inside;
    QSemaphore go;
    RecordingSessionFactory::Engines engines = FakeEngines(tried, true, {}, true, true);
    engines.Windows = [&inside, &go](const RecordingOptions&) {
        auto engine = std::make_unique<FakeEngine>(RecordEngine::Windows, true, QString());
        engine->HoldStop(&inside, &go);
        return engine;
    };
    FakeEngine::Destroyed = 0;
    {
        Selected session(Options(RecordEngine::Windows), engines);
        SessionEvents events(session);
        QString error;
        QVERIFY(session.Start(error));
        std::thread stopper([&session] { session.Stop(); });
        inside.acquire();
        session.Dispose();
        QCOMPARE(FakeEngine::Destroyed, 0);
        go.release();
        stopper.join();
        QCOMPARE(events.Completed(), QStringList{u"/done.mp4"_qs});
    }
    QCOMPARE(FakeEngine::Destroyed, 1);
}

void tst_RecordingSessionFactory::autoWithoutFfmpegGivesTheInstallHint()
{
    Selected session(Options(RecordEngine::Auto), FailingNativeEngines(false));
    QString error;
    QVERIFY(!session.Start(error));
    QCOMPARE(error, NativeFailure + u'\n' + InstallHint);
    // The first attempt allowed hardware encoding, the second did not.
    QCOMPARE(Tamrix::Test::LogMessages(u"Windows 录制：硬件转换初始化失败，尝试系统软件编码："_qs).size(), 1);
}

void tst_RecordingSessionFactory::autoFallsBackToFfmpegWithOneNotice()
{
    Selected session(Options(RecordEngine::Auto), FailingNativeEngines(true));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QCOMPARE(session.Engine(), RecordEngine::Ffmpeg);
    QCOMPARE(events.Degraded(),
             (QList<QPair<DegradeReason, QString>>{{DegradeReason::EngineFallback, FallbackNotice + NativeFailure}}));
    QTRY_VERIFY_WITH_TIMEOUT(events.Ticks() >= 4, 30000);
    // On a loaded machine ffmpeg may not have opened its output by then, and
    // a recording without data fails by design.
    QTRY_VERIFY_WITH_TIMEOUT(SegmentOpened(), 30000);
    session.Stop();
    // A failure ends the run before the stop: say which.
    QVERIFY2(events.Completed().size() == 1,
             qPrintable(events.Order().join(u", "_qs) + u": "_qs + events.Failed().join(u" | "_qs)));
    const QString master = session.MasterMp4Path();
    QVERIFY(QFileInfo(master).size() > 0);
    QCOMPARE(Tamrix::Test::Streams(master).size(), 1);
    const QString folder = QFileInfo(master).absolutePath();
    session.Dispose();
    TempSpace::DeleteNow(folder);
}

void tst_RecordingSessionFactory::windowsNeverTriesFfmpeg()
{
    RecordingSessionFactory::Engines engines = FailingNativeEngines(true);
    int ffmpegTried = 0;
    engines.Ffmpeg = [&ffmpegTried](const RecordingOptions& options) {
        ++ffmpegTried;
        return std::make_unique<RecordingSession>(options);
    };
    Selected session(Options(RecordEngine::Windows), engines);
    QString error;
    QVERIFY(!session.Start(error));
    QCOMPARE(error, NativeFailure);
    QCOMPARE(ffmpegTried, 0);
    QCOMPARE(session.Engine(), RecordEngine::Windows);
}

QTEST_MAIN(tst_RecordingSessionFactory)
#include "tst_RecordingSessionFactory.moc"
