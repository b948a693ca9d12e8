#include "app/capture/CaptureEntry.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSessionTestSupport.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <stdexcept>

using Ostrane::App::CaptureEntry;
using Ostrane::Core::AppSettings;
using Ostrane::Services::CaptureOverlay;
using Ostrane::Services::CaptureOverlayPtr;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureSessionResult;
using Tamrix::Test::LogWatch;

Q_DECLARE_METATYPE(CaptureSessionResult)
Q_DECLARE_METATYPE(std::optional<CaptureSessionResult>)

namespace {

// Holds a running capture until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT

signals:
    void Opened();
};

// What a fake session does when run.
struct Script
{
    std::optional<CaptureSessionResult> Result;
    bool HandedOver = false;
    bool Throws = false;
    Gate* WaitFor = nullptr;
    // Asks the host as a real session does before it shows anything.
    bool TakesWindow = false;
    bool TookWindow = false;
};

class FakeSession final : public CaptureSession
{
public:
    FakeSession(std::shared_ptr<AppSettings> settings, Ostrane::Services::CaptureSessionHost& host, Script& script)
        : CaptureSession(std::move(settings), nullptr, {}, host)
        , m_script(script)
    {}

    QCoro::Task<std::optional<CaptureSessionResult>> RunAsync() override
    {
        if (m_script.TakesWindow) {
            co_await Host().StopCapturePipelineWarmup();
            m_script.TookWindow = static_cast<bool>(Host().TakePreparedCaptureWindow());
        }
        if (m_script.WaitFor)
            co_await qCoro(m_script.WaitFor, &Gate::Opened);
        if (m_script.Throws)
            throw std::runtime_error("grab failed");
        HandedOff = m_script.HandedOver;
        co_return m_script.Result;
    }

private:
    Script& m_script;
};

struct OverlayLog
{
    QStringList Calls;
    bool Prepared = false;
    bool Disposed = false;
    bool FinishThrows = false;
};

class FakeOverlay final : public Tamrix::Test::NullCaptureOverlay
{
public:
    explicit FakeOverlay(OverlayLog& log)
        : m_log(log)
    {}

    void InitTextToolControls() override { m_log.Calls.append(QStringLiteral("InitTextToolControls")); }
    QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) override
    {
        m_log.Calls.append(QStringLiteral("Prepare ") + QString::number(bitmap.width()));
        m_log.Prepared = true;
        co_return;
    }
    void FlushConstructionDiagnostics(const QString& label) override
    {
        m_log.Calls.append(QStringLiteral("Flush ") + label);
    }
    void RefreshPreparedCaptureSettings() override { m_log.Calls.append(QStringLiteral("Refresh")); }
    void FinishFirstCapturePreparation(const QString& label) override
    {
        if (m_log.FinishThrows)
            throw std::runtime_error("window lost");
        m_log.Calls.append(QStringLiteral("Finish ") + label);
    }

protected:
    void Dispose() override
    {
        m_log.Disposed = true;
        delete this;
    }

private:
    OverlayLog& m_log;
};

// Never dereferenced: the entry only hands it back to the shell.
CaptureEntry::Gesture MakeGesture()
{
    auto owner = std::make_shared<int>(0);
    return CaptureEntry::Gesture(owner, reinterpret_cast<Ostrane::Platform::MouseActionGesture*>(owner.get()));
}

// An entry over fake sessions, recording what it asked of the shell.
struct Fixture
{
    Script Session;
    QStringList Cleanups;
    QList<CaptureEntry::Gesture> CancelledGestures;
    int Sounds = 0;
    QStringList Cards;
    QStringList Toasts;
    bool Recording = false;
    CaptureEntry Entry;

    Fixture()
        : Entry(CaptureEntry::Shell{
              .CancelGesture = [this](const CaptureEntry::Gesture& gesture) { CancelledGestures.append(gesture); },
              .RequestMemoryCleanup = [this](const QString& reason) { Cleanups.append(reason); },
              .IsExiting = {},
              .IsRecordingRunning = [this] { return Recording; },
              .WriteClipboardText = {}})
    {
        Entry.SetSessionFactory([this](std::shared_ptr<AppSettings> settings, CaptureEntry& host) {
            return std::make_unique<FakeSession>(std::move(settings), host, Session);
        });
        Entry.SetFeedback(
            CaptureEntry::Feedback{.PlaySaveSound = [this] { ++Sounds; },
                                   .ShowSavedNotification = [this](const QString& path) { Cards.append(path); },
                                   .ShowTopToast = [this](const QString& text) { Toasts.append(text); },
                                   .ShowToast = [this](const QString& text, QWidget*) { Toasts.append(text); }});
    }
};

CaptureSessionResult Saved(const QString& path)
{
    CaptureSessionResult result;
    result.SavedPath = path;
    return result;
}

} // namespace

class tst_CaptureEntry : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void outcome_data()
    {
        QTest::addColumn<std::optional<CaptureSessionResult>>("result");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("playSound");
        QTest::addColumn<bool>("showCard");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<QStringList>("cards");

        const QString path = QStringLiteral("/pictures/a.png");
        CaptureSessionResult sticker = Saved(path);
        sticker.StickerCreated = true;
        sticker.ColorText = QStringLiteral("#FFFFFF");
        CaptureSessionResult color;
        color.ColorText = QStringLiteral("#12AB34");
        color.IsLongScroll = true;
        CaptureSessionResult blankColor;
        blankColor.ColorText = QStringLiteral("  ");
        blankColor.CopiedToClipboard = true;
        CaptureSessionResult longScroll;
        longScroll.IsLongScroll = true;
        CaptureSessionResult recording;
        recording.IsRecording = true;
        recording.Message = QStringLiteral("已保存 b.mp4");
        CaptureSessionResult copied = Saved(path);
        copied.CopiedToClipboard = true;

        QTest::newRow("cancelled") << std::optional<CaptureSessionResult>() << false << true << true
                                   << "INFO 截图已取消。" << false << 0 << QStringList();
        QTest::newRow("handed over") << std::optional<CaptureSessionResult>() << true << true << true
                                     << "INFO 截图内容已交给后续处理。" << true << 0 << QStringList();
        QTest::newRow("sticker first") << std::optional(sticker) << false << true << true << "INFO 截图已创建贴图。"
                                       << true << 0 << QStringList();
        QTest::newRow("colour before long scroll") << std::optional(color) << false << true << true
                                                   << "INFO 已复制颜色：#12AB34" << true << 0 << QStringList();
        QTest::newRow("blank colour skipped") << std::optional(blankColor) << false << true << true
                                              << "INFO 截图已复制到剪贴板。" << true << 0 << QStringList();
        QTest::newRow("long scroll without message") << std::optional(longScroll) << false << true << true
                                                     << "INFO 长截图：已结束。" << true << 0 << QStringList();
        QTest::newRow("recording with message") << std::optional(recording) << false << true << true
                                                << "INFO 录屏：已保存 b.mp4" << true << 0 << QStringList();
        QTest::newRow("copied is not saved") << std::optional(copied) << false << true << true
                                             << "INFO 截图已复制到剪贴板。" << true << 0 << QStringList();
        QTest::newRow("saved, sound and card") << std::optional(Saved(path)) << false << true << true
                                               << "INFO 截图已保存：/pictures/a.png" << true << 1 << QStringList{path};
        QTest::newRow("saved, card without sound")
            << std::optional(Saved(path)) << false << false << true << "INFO 截图已保存：/pictures/a.png" << true << 0
            << QStringList{path};
        QTest::newRow("saved, sound without card") << std::optional(Saved(path)) << false << true << false
                                                   << "INFO 截图已保存：/pictures/a.png" << true << 1 << QStringList();
        QTest::newRow("no path, no flag: nothing saved")
            << std::optional(Saved(QString())) << false << true << true << "INFO 截图已完成，未保存文件。" << true << 0
            << QStringList();
        QTest::newRow("blank path: nothing saved")
            << std::optional(Saved(QStringLiteral(" \t"))) << false << true << true << "INFO 截图已完成，未保存文件。"
            << true << 0 << QStringList();
    }

    void outcome()
    {
        QFETCH(std::optional<CaptureSessionResult>, result);
        QFETCH(bool, handedOver);
        QFETCH(bool, playSound);
        QFETCH(bool, showCard);
        QFETCH(QString, line);
        QFETCH(bool, completed);
        QFETCH(int, sounds);
        QFETCH(QStringList, cards);

        AppSettings::Current()->PlaySaveSound = playSound;
        AppSettings::Current()->ShowSaveNotification = showCard;
        Fixture fixture;
        fixture.Session.Result = result;
        fixture.Session.HandedOver = handedOver;
        const LogWatch log;
        const CaptureEntry::Gesture gesture = MakeGesture();

        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(QStringLiteral("Save"), gesture, {})), completed);

        QVERIFY2(log.Lines().contains(line), qPrintable(log.Lines().join(u'\n')));
        QCOMPARE(fixture.Sounds, sounds);
        QCOMPARE(fixture.Cards, cards);
        QCOMPARE(fixture.CancelledGestures.size(), 1);
        QCOMPARE(fixture.CancelledGestures.first(), gesture);
        QCOMPARE(fixture.Cleanups, QStringList{QStringLiteral("CaptureSessionEnd")});
        QVERIFY(!fixture.Entry.CaptureRunning());
        QCOMPARE(fixture.Entry.ActiveCaptureSession(), nullptr);
        QCOMPARE(log.Lines().filter(QStringLiteral("INFO App.RunCaptureAsync: 截图会话结束，总耗时 ")).size(), 1);
    }

    void oneCaptureAtATime()
    {
        Fixture fixture;
        Gate gate;
        fixture.Session.WaitFor = &gate;
        fixture.Session.Result = CaptureSessionResult{};
        fixture.Session.Result->CopiedToClipboard = true;

        QCoro::Task<bool> first = fixture.Entry.RunCaptureAsync(std::nullopt, {}, {});
        QVERIFY(fixture.Entry.CaptureRunning());
        QVERIFY(fixture.Entry.ActiveCaptureSession());

        const LogWatch log;
        const CaptureEntry::Gesture gesture = MakeGesture();
        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(QStringLiteral("Copy"), gesture, {})), false);
        QCOMPARE(log.Lines(), QStringList{QStringLiteral("WARN ") + CaptureEntry::DuplicateCaptureWarning});
        QCOMPARE(fixture.CancelledGestures, QList<CaptureEntry::Gesture>{gesture});
        QVERIFY(fixture.Cleanups.isEmpty());
        QVERIFY(fixture.Entry.CaptureRunning());

        emit gate.Opened();
        QCOMPARE(QCoro::waitFor(std::move(first)), true);
        QVERIFY(!fixture.Entry.CaptureRunning());

        fixture.Session.WaitFor = nullptr;
        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {})), true);
        QCOMPARE(fixture.Cleanups.size(), 2);
    }

    void failingSessionShowsToast()
    {
        Fixture fixture;
        fixture.Session.Throws = true;
        const LogWatch log;

        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {})), false);

        QCOMPARE(fixture.Toasts, QStringList{QStringLiteral("截图未完成：grab failed")});
        QVERIFY(log.Lines().filter(QStringLiteral("ERROR App.RunCaptureAsync 异常")).size() == 1);
        QVERIFY(!fixture.Entry.CaptureRunning());
        QCOMPARE(fixture.Cleanups, QStringList{QStringLiteral("CaptureSessionEnd")});
        // A failed capture can be followed by the next one.
        fixture.Session.Throws = false;
        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {})), false);
    }

    void recordingRefusesCapture()
    {
        Fixture fixture;
        fixture.Recording = true;
        // The real session, which refuses before it grabs or shows anything.
        fixture.Entry.SetSessionFactory([](std::shared_ptr<AppSettings> settings, CaptureEntry& host) {
            return std::make_unique<CaptureSession>(std::move(settings), nullptr, CaptureSession::TextWriter{}, host);
        });
        const LogWatch log;

        QCOMPARE(QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {})), false);

        QCOMPARE(fixture.Toasts, QStringList{QStringLiteral("录屏进行中，请先结束录制")});
        QVERIFY(log.Lines().contains(QStringLiteral("INFO 截图已取消。")));
    }

    void sessionNeedsSettings()
    {
        Fixture fixture;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CaptureSession(nullptr, nullptr, CaptureSession::TextWriter{}, fixture.Entry));
    }

    void warmupPreparesWindowForFirstCapture()
    {
        Fixture fixture;
        OverlayLog overlay;
        fixture.Entry.SetWindowFactory([&overlay] { return CaptureOverlayPtr(new FakeOverlay(overlay)); });
        fixture.Entry.SetPipelineWarmer([](std::stop_token) { return QImage(8, 4, QImage::Format_RGB32); });
        const LogWatch log;

        QCoro::waitFor(fixture.Entry.RunWarmupAsync());

        QCOMPARE(overlay.Calls, (QStringList{QStringLiteral("InitTextToolControls"), QStringLiteral("Flush Startup"),
                                             QStringLiteral("Prepare 8")}));
        QVERIFY(fixture.Entry.HasPreparedCaptureWindow());
        QVERIFY(!fixture.Entry.WarmupRunning());
        QCOMPARE(fixture.Cleanups, QStringList{QStringLiteral("StartupPrewarm")});
        QVERIFY(log.Lines().contains(
            QStringLiteral("DEBUG App.OnFrameworkInitializationCompleted: 首次截图窗口及捕获管线准备完成")));

        fixture.Session.TakesWindow = true;
        QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {}));
        QVERIFY(fixture.Session.TookWindow);
        QCOMPARE(overlay.Calls.mid(3), (QStringList{QStringLiteral("Finish 首用接手"), QStringLiteral("Refresh")}));
        // Only the first session gets it.
        QVERIFY(!fixture.Entry.TakePreparedCaptureWindow());
    }

    void captureDuringWarmupGrabCancelsIt()
    {
        Fixture fixture;
        OverlayLog overlay;
        fixture.Entry.SetWindowFactory([&overlay] { return CaptureOverlayPtr(new FakeOverlay(overlay)); });
        QSemaphore grabStarted;
        bool cancelled = false;
        fixture.Entry.SetPipelineWarmer([&grabStarted, &cancelled](std::stop_token token) {
            QSemaphore stop;
            std::stop_callback onStop(token, [&stop] { stop.release(); });
            grabStarted.release();
            stop.acquire();
            cancelled = true;
            return QImage();
        });

        QCoro::Task<void> warmup = fixture.Entry.RunWarmupAsync();
        grabStarted.acquire();
        QVERIFY(fixture.Entry.WarmupRunning());

        fixture.Session.TakesWindow = true;
        QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {}));
        QCoro::waitFor(std::move(warmup));

        QVERIFY(cancelled);
        QVERIFY(fixture.Session.TookWindow);
        QVERIFY(!overlay.Prepared);
        QVERIFY(!fixture.Entry.WarmupRunning());
        fixture.Cleanups.sort();
        QCOMPARE(fixture.Cleanups,
                 (QStringList{QStringLiteral("CaptureSessionEnd"), QStringLiteral("StartupPrewarm")}));
    }

    void everyCaptureLeavesAPreparedWindowBehind()
    {
        Fixture fixture;
        OverlayLog overlay;
        int windows = 0;
        fixture.Entry.SetWindowFactory([&overlay, &windows] {
            ++windows;
            return CaptureOverlayPtr(new FakeOverlay(overlay));
        });
        fixture.Entry.SetPipelineWarmer([](std::stop_token) { return QImage(8, 4, QImage::Format_RGB32); });
        fixture.Session.TakesWindow = true;

        for (int capture = 1; capture <= 3; ++capture) {
            QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {}));
            QCOMPARE(fixture.Session.TookWindow, capture > 1);
            QTRY_VERIFY(fixture.Entry.HasPreparedCaptureWindow() && !fixture.Entry.WarmupRunning());
            QCOMPARE(windows, capture);
        }
        QCOMPARE(overlay.Calls.count(QStringLiteral("Flush Prepared")), 3);
        QCOMPARE(overlay.Calls.count(QStringLiteral("Prepare 8")), 3);
        QCOMPARE(overlay.Calls.count(QStringLiteral("Finish 首用接手")), 2);
        // Only the shell's own start-up asks for a clean-up of the warm-up.
        QVERIFY(!fixture.Cleanups.contains(QStringLiteral("StartupPrewarm")));
    }

    void captureStopsThePreparationOfTheNextWindow()
    {
        Fixture fixture;
        OverlayLog overlay;
        fixture.Entry.SetWindowFactory([&overlay] { return CaptureOverlayPtr(new FakeOverlay(overlay)); });
        QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {}));
        QSemaphore grabStarted;
        int grabs = 0;
        bool cancelled = false;
        fixture.Entry.SetPipelineWarmer([&grabStarted, &grabs, &cancelled](std::stop_token token) {
            if (grabs++ > 0)
                return QImage(8, 4, QImage::Format_RGB32);
            QSemaphore stop;
            std::stop_callback onStop(token, [&stop] { stop.release(); });
            grabStarted.release();
            stop.acquire();
            cancelled = true;
            return QImage();
        });
        QTRY_VERIFY(fixture.Entry.WarmupRunning());
        grabStarted.acquire();

        fixture.Session.TakesWindow = true;
        QCoro::waitFor(fixture.Entry.RunCaptureAsync(std::nullopt, {}, {}));

        QVERIFY(cancelled);
        QVERIFY(fixture.Session.TookWindow);
        QVERIFY(!overlay.Calls.contains(QStringLiteral("Prepare 0")));
        QTRY_VERIFY(fixture.Entry.HasPreparedCaptureWindow() && !fixture.Entry.WarmupRunning());
        QCOMPARE(overlay.Calls.count(QStringLiteral("Prepare 8")), 1);
    }

    void entryGoesWhileTheNextWindowIsPrepared()
    {
        auto fixture = std::make_unique<Fixture>();
        OverlayLog overlay;
        fixture->Entry.SetWindowFactory([&overlay] { return CaptureOverlayPtr(new FakeOverlay(overlay)); });
        QSemaphore grabStarted;
        fixture->Entry.SetPipelineWarmer([&grabStarted](std::stop_token token) {
            QSemaphore stop;
            std::stop_callback onStop(token, [&stop] { stop.release(); });
            grabStarted.release();
            stop.acquire();
            return QImage(8, 4, QImage::Format_RGB32);
        });
        QCoro::waitFor(fixture->Entry.RunCaptureAsync(std::nullopt, {}, {}));
        QTRY_VERIFY(fixture->Entry.WarmupRunning());
        grabStarted.acquire();

        fixture.reset();
        QThreadPool::globalInstance()->waitForDone();
        // The suspended preparation resumes here and finds the entry gone.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        QVERIFY(overlay.Disposed);
        QVERIFY(!overlay.Prepared);
    }

    void warmupSkippedWhileCaptureRuns()
    {
        Fixture fixture;
        int windows = 0;
        fixture.Entry.SetWindowFactory([&windows] {
            ++windows;
            return CaptureOverlayPtr();
        });
        Gate gate;
        fixture.Session.WaitFor = &gate;
        QCoro::Task<bool> capture = fixture.Entry.RunCaptureAsync(std::nullopt, {}, {});
        const LogWatch log;

        QCoro::waitFor(fixture.Entry.RunWarmupAsync());

        QCOMPARE(windows, 0);
        QCOMPARE(fixture.Cleanups, QStringList{QStringLiteral("StartupPrewarm")});
        QVERIFY(log.Lines().contains(
            QStringLiteral("DEBUG App.OnFrameworkInitializationCompleted: 截图已启动，跳过重复的 CaptureWindow 预热")));
        emit gate.Opened();
        QCoro::waitFor(std::move(capture));
    }

    void unusablePreparedWindowIsClosed()
    {
        Fixture fixture;
        OverlayLog overlay;
        overlay.FinishThrows = true;
        fixture.Entry.SetWindowFactory([&overlay] { return CaptureOverlayPtr(new FakeOverlay(overlay)); });
        fixture.Entry.SetPipelineWarmer([](std::stop_token) { return QImage(); });
        QCoro::waitFor(fixture.Entry.RunWarmupAsync());
        const LogWatch log;

        QVERIFY(!fixture.Entry.TakePreparedCaptureWindow());

        QVERIFY(overlay.Disposed);
        QVERIFY(log.Lines().contains(
            QStringLiteral("WARN App.TakePreparedCaptureWindow: 预备窗口不可用，改为新建：window lost")));
    }

    void warmupGrabIsCleared()
    {
        // A coloured desktop, so that a grab that kept its pixels would show.
        QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#3366cc")}),
                 0);
        const QImage bitmap = CaptureEntry::WarmCapturePipeline({});
        QCOMPARE(bitmap.size(), QGuiApplication::primaryScreen()->virtualGeometry().size());
        QImage cleared(bitmap.size(), bitmap.format());
        cleared.fill(0);
        QCOMPARE(bitmap, cleared);

        std::stop_source cancelled;
        cancelled.request_stop();
        QVERIFY(CaptureEntry::WarmCapturePipeline(cancelled.get_token()).isNull());
    }

    void failingWindowCostsOnlyTheSpeedUp()
    {
        Fixture fixture;
        fixture.Entry.SetWindowFactory([] { return CaptureOverlayPtr(); });
        fixture.Entry.SetPipelineWarmer([](std::stop_token) { return QImage(4, 4, QImage::Format_RGB32); });
        const LogWatch log;

        QCoro::waitFor(fixture.Entry.RunWarmupAsync());

        QVERIFY(!fixture.Entry.HasPreparedCaptureWindow());
        QVERIFY(!fixture.Entry.WarmupRunning());
        QVERIFY(log.Lines().contains(
            QStringLiteral("WARN App.OnFrameworkInitializationCompleted: CaptureWindow 预热异常: 截图窗口未能创建")));
        QCOMPARE(fixture.Cleanups, QStringList{QStringLiteral("StartupPrewarm")});
    }

    void savedCardNeedsPath()
    {
        const LogWatch log;
        CaptureEntry::ShowSavedNotification(QStringLiteral("  "));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(log.Lines().isEmpty());

        CaptureEntry::ShowSavedNotification(QStringLiteral("/pictures/c.png"));
        QCOMPARE(QApplication::topLevelWidgets().size(), 1);
        QVERIFY(log.Lines().contains(
            QStringLiteral("INFO App.ShowSavedNotification: 已显示保存通知，path=/pictures/c.png")));
        QApplication::topLevelWidgets().first()->close();
    }
};

QTEST_MAIN(tst_CaptureEntry)
#include "tst_CaptureEntry.moc"
