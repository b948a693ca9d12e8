#include "services/recording/RecordFlow.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/recording/RecordingSession.h"
#include "core/recording/TempSpace.h"
#include "core/recording/WindowsRecordingSession.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/PatternWindow.h"
#include "support/RecordingProbes.h"
#include "support/TestSupport.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordFlowWindows.h"
#include "windows/recording/RecordKeyCapEffect.h"
#include "windows/recording/RecordMouseEffects.h"
#include "windows/recording/RecordOverlayWindow.h"
#include "windows/recording/VideoStickerWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

using Ostrane::Core::RecordEngine;
using Ostrane::Core::RecordFlowOutcome;
using Ostrane::Core::RecordingOptions;
using Ostrane::Core::RecordingSession;
using Ostrane::Core::RecordingSessionFactory;
using Ostrane::Core::TempSpace;
using Ostrane::Core::WindowsRecordingSession;
using Ostrane::Platform::WindowHelper;
using Ostrane::Services::RecordFlow;
using Ostrane::Services::RecordFlowHost;
using Ostrane::Windows::RecordControlBarWindow;
using Ostrane::Windows::RecordOverlayPort;
using Ostrane::Windows::RecordOverlayWindow;
using Ostrane::Windows::VideoStickerWindow;
using Tamrix::Test::LogWatch;
using Tamrix::Test::PatternWindow;
using Tamrix::Test::RunXdotool;

Q_DECLARE_METATYPE(Ostrane::Core::RecordEngine)

namespace {

constexpr int GenerousMs = 60'000;
const QRect Region(120, 100, 320, 240);

// The engines as the program has them; the in-process one can be made to
// fail for real (its encoder does not exist) and ffmpeg can be missing.
RecordingSessionFactory::Engines Engines(bool nativeFails, bool ffmpegMissing)
{
    RecordingSessionFactory::Engines engines = RecordingSessionFactory::RealEngines();
    if (nativeFails)
        engines.Windows = [](const RecordingOptions& options) {
            return std::make_unique<WindowsRecordingSession>(
                options, WindowsRecordingSession::Seams{{}, {}, u"tamrix_missing_encoder"_qs});
        };
    if (ffmpegMissing)
        engines.FindFfmpeg = [](const QString&) { return std::optional<QString>(); };
    return engines;
}

// ffmpeg as an installed component (Debian's own binary), or none.
bool SetFfmpegInstalled(bool installed)
{
    bool staged = false;
    if (installed) {
        staged = Tamrix::Test::StageComponentFile(u"ffmpeg"_qs, u"ffmpeg"_qs, Tamrix::Test::SystemFfmpeg());
    } else {
        QDir folder(Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs));
        staged =
            folder.removeRecursively() && QDir().mkpath(folder.path()) && Tamrix::Test::StageComponent(u"ffmpeg"_qs);
    }
    Ostrane::Core::FfmpegLocator::Invalidate();
    return staged;
}

RecordingOptions Options(RecordEngine engine, int countdown)
{
    RecordingOptions options;
    options.Engine = engine;
    options.Audio = Ostrane::Core::AudioLayout::None;
    options.Region = Region;
    options.CountdownSec = countdown;
    options.DrawMouse = false;
    return options;
}

VideoStickerWindow* FindSticker()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* sticker = qobject_cast<VideoStickerWindow*>(widget); sticker && sticker->isVisible())
            return sticker;
    }
    return nullptr;
}

bool ClickButton(const QWidget& bar, const QString& name)
{
    const auto* button = bar.findChild<QWidget*>(name);
    if (!button || !button->isVisible())
        return false;
    QRect rect;
    if (!Ostrane::Platform::NativeMethods::GetWindowRect(bar.winId(), rect))
        return false;
    const QPoint at =
        rect.topLeft() + (QPointF(button->mapTo(&bar, button->rect().center())) * bar.devicePixelRatioF()).toPoint();
    return RunXdotool({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"1"_qs});
}

} // namespace

class tst_RecordFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordsPausesAndCompletesIntoThePreview_data();
    void recordsPausesAndCompletesIntoThePreview();
    void clicksAndKeysShowInTheVideo_data();
    void clicksAndKeysShowInTheVideo();
    void pressesOnTheAnnotationBoardMakeNoFan();
    void cancellingTheCountdownAbandonsAndIgnoresASecondBegin();
    void startFailureFailsOut_data();
    void startFailureFailsOut();
    void restartKeepsTheWaiterAndTellsTheCallerNothing();
    void requestCompleteWithoutAFlowDoesNothing();
    void aScreenLockPausesTheRecording();
    void ctrlDeleteCompletesOnlyWithKeyCapsOn_data();
    void ctrlDeleteCompletesOnlyWithKeyCapsOn();
    void escapeInTheCountdownCancels();
    void degradeNotesAfterTheFirstAreCounted();
    void aFailedRestartGoesToAToast();
    void aBindingWithoutAVirtualKeyIsSkipped();
    void anEarlierStickerClosesOnlyItsOwnOverlay();

private:
    void SetUpHost(bool nativeFails = false, bool ffmpegMissing = false);
    void Begin(const RecordingOptions& options);
    void RunScheduled();
    void FinishCountdown();
    void WatchOutcome();
    static QCoro::Task<> AwaitOutcome(std::shared_ptr<std::optional<RecordFlowOutcome>> slot);
    bool WaitForProgress();
    // The capture child has opened the first segment, which it does once it
    // has its first picture: on a loaded machine that may come later than
    // the bar's first second. A pause then leaves the segment its frames.
    static bool WaitForFirstSegment(const QDateTime& since);

    std::unique_ptr<PatternWindow> m_pattern;
    QList<QPointer<RecordOverlayWindow>> m_overlays;
    QList<int> m_delays;
    QList<std::function<void()>> m_scheduled;
    QStringList m_toasts;
    QList<bool> m_tray;
    int m_started = 0;
    int m_cancelled = 0;
    QStringList m_failOuts;
    // Each watch has its own slot: a waiter of an earlier test may still resume.
    std::shared_ptr<std::optional<RecordFlowOutcome>> m_outcome = std::make_shared<std::optional<RecordFlowOutcome>>();
    std::vector<QCoro::Task<>> m_waiters;
};

void tst_RecordFlow::initTestCase()
{
    QVERIFY(SetFfmpegInstalled(true));
    m_pattern = std::make_unique<PatternWindow>(Region.adjusted(-40, -40, 40, 40));
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
}

void tst_RecordFlow::init()
{
    m_overlays.clear();
    m_delays.clear();
    m_scheduled.clear();
    m_toasts.clear();
    m_tray.clear();
    m_started = m_cancelled = 0;
    m_failOuts.clear();
    m_outcome = std::make_shared<std::optional<RecordFlowOutcome>>();
    SetUpHost();
}

void tst_RecordFlow::cleanup()
{
    if (VideoStickerWindow* sticker = FindSticker())
        sticker->close();
    if (RecordFlow::IsRunning()) {
        RecordFlow::RequestComplete();
        QTRY_VERIFY_WITH_TIMEOUT(!RecordFlow::IsRunning(), GenerousMs);
        if (VideoStickerWindow* sticker = FindSticker())
            sticker->close();
    }
}

void tst_RecordFlow::SetUpHost(bool nativeFails, bool ffmpegMissing)
{
    RecordFlowHost host;
    Ostrane::Windows::FillRecordFlowWindows(host);
    host.CreateOverlay = [this] {
        auto port = std::make_shared<RecordOverlayPort>();
        m_overlays << port->Window();
        return port;
    };
    host.ShowToast = [this](const QString& text) { m_toasts << text; };
    host.NotifyRecordState = [this](bool recording) { m_tray << recording; };
    host.Schedule = [this](int delayMs, RecordFlowHost::Action action) {
        m_delays << delayMs;
        m_scheduled << std::move(action);
    };
    host.Engines = Engines(nativeFails, ffmpegMissing);
    RecordFlow::SetHost(std::move(host));
}

void tst_RecordFlow::Begin(const RecordingOptions& options)
{
    RecordFlow::Begin(
        options, 1.0, [this] { ++m_started; }, [this] { ++m_cancelled; },
        [this](const QString& message) { m_failOuts << message; });
}

void tst_RecordFlow::RunScheduled()
{
    const QList<std::function<void()>> due = std::exchange(m_scheduled, {});
    for (const auto& action : due)
        action();
}

void tst_RecordFlow::FinishCountdown()
{
    RecordOverlayWindow* overlay = m_overlays.last();
    // The test is the countdown's clock.
    overlay->CountdownTimer()->stop();
    while (!overlay->IsClosed() && overlay->CountdownLeftMs() > 0)
        overlay->OnCountdownTick();
}

QCoro::Task<> tst_RecordFlow::AwaitOutcome(std::shared_ptr<std::optional<RecordFlowOutcome>> slot)
{
    QCoro::Task<RecordFlowOutcome> finish = RecordFlow::WaitFinishAsync();
    const RecordFlowOutcome outcome = co_await finish;
    *slot = outcome;
}

void tst_RecordFlow::WatchOutcome()
{
    m_outcome = std::make_shared<std::optional<RecordFlowOutcome>>();
    m_waiters.push_back(AwaitOutcome(m_outcome));
}

bool tst_RecordFlow::WaitForProgress()
{
    RecordControlBarWindow* bar = m_overlays.last()->ControlBar();
    if (!bar)
        return false;
    const auto* time = bar->findChild<QLabel*>(u"TxtBarTime"_qs);
    return time && QTest::qWaitFor([&] { return time->text().endsWith(u":01"_qs); }, GenerousMs);
}

bool tst_RecordFlow::WaitForFirstSegment(const QDateTime& since)
{
    return QTest::qWaitFor(
        [&] {
            QDirIterator found(TempSpace::Root(), {RecordingSession::SegmentFileName(0)}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (found.hasNext()) {
                const QFileInfo segment(found.next());
                if (segment.lastModified() >= since)
                    return true;
            }
            return false;
        },
        GenerousMs);
}

void tst_RecordFlow::recordsPausesAndCompletesIntoThePreview_data()
{
    QTest::addColumn<RecordEngine>("engine");
    QTest::newRow("in-process") << RecordEngine::Windows;
    QTest::newRow("ffmpeg") << RecordEngine::Ffmpeg;
}

void tst_RecordFlow::recordsPausesAndCompletesIntoThePreview()
{
    QFETCH(RecordEngine, engine);
    LogWatch log;
    const QDateTime began = QDateTime::currentDateTime().addSecs(-1);
    Begin(Options(engine, 1));
    QVERIFY(RecordFlow::IsRunning());
    QCOMPARE(m_overlays.size(), 1);
    QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: 会话启动。Region={X=120,Y=100,Width=320,Height=240} Preset=Standard "
                                     u"Audio=None Countdown=1"_qs));
    WatchOutcome();
    QCOMPARE(m_started, 0);
    FinishCountdown();

    QCOMPARE(m_failOuts, QStringList());
    QCOMPARE(m_started, 1);
    QCOMPARE(m_tray, QList<bool>{true});
    QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: 录制已开始。Master="_qs));
    QCOMPARE(RecordFlow::RegisteredHotkeyCount(), 3);
    RecordOverlayWindow* overlay = m_overlays.last();
    RecordControlBarWindow* bar = overlay->ControlBar();
    QVERIFY(bar);
    QVERIFY(WaitForProgress());
    if (engine == RecordEngine::Ffmpeg)
        QVERIFY(WaitForFirstSegment(began));

    // The pause hotkey (F10 by default) pauses; the bar's button resumes.
    QVERIFY(RunXdotool({u"key"_qs, u"F10"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->IsPaused(), GenerousMs);
    QTRY_VERIFY_WITH_TIMEOUT(bar->IsPaused(), GenerousMs);
    WindowHelper::WaitForServer();
    QVERIFY(ClickButton(*bar, u"BtnResume"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->IsPaused(), GenerousMs);

    RecordFlow::RequestComplete();
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    // A failed recording says why in the log.
    if (**m_outcome != RecordFlowOutcome::Completed) {
        for (const QString& line : log.Lines())
            qWarning().noquote() << line;
    }
    QCOMPARE(**m_outcome, RecordFlowOutcome::Completed);
    QVERIFY(!RecordFlow::IsRunning());
    QCOMPARE(m_tray.last(), false);
    QCOMPARE(RecordFlow::RegisteredHotkeyCount(), 0);
    QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: 录制完成，时长 00:00:0"_qs));

    // The sticker's plate lies at the region's height and size (the toolbar,
    // wider than this region, keeps the window off the screen's left edge);
    // the master plays in it; the overlay masks round it.
    QTRY_VERIFY_WITH_TIMEOUT(FindSticker() != nullptr, GenerousMs);
    VideoStickerWindow* sticker = FindSticker();
    QCOMPARE(sticker->UsesWindowsEngine(), engine == RecordEngine::Windows);
    QCOMPARE(sticker->VideoPlate()->mapToGlobal(QPoint(0, 0)).y(), Region.y());
    QCOMPARE(sticker->VideoPlate()->size(), Region.size());
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    QVERIFY(!sticker->UnavailablePanel()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsRevealed(), GenerousMs);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->MaskGate() || overlay->ControlBar() == nullptr, GenerousMs);
    QVERIFY(!overlay->IsClosed());
    const QString folder = sticker->SessionDir();
    QVERIFY(QFileInfo(sticker->MasterPath()).size() > 0);
    QVERIFY(QDir(folder).exists());

    sticker->close();
    QVERIFY(!QDir(folder).exists());
    QVERIFY(overlay->IsClosed());
}

void tst_RecordFlow::clicksAndKeysShowInTheVideo_data()
{
    recordsPausesAndCompletesIntoThePreview_data();
}

void tst_RecordFlow::clicksAndKeysShowInTheVideo()
{
    QFETCH(RecordEngine, engine);
    const auto settings = Ostrane::Core::AppSettings::Current();
    settings->RecLastVisKeycap = true;
    settings->RecLastVisRipple = true;
    const auto restore = qScopeGuard([settings] {
        settings->RecLastVisKeycap.reset();
        settings->RecLastVisRipple.reset();
    });
    // A white sheet over the region's lower half, below the overlay, so the
    // marks stand out in the video.
    QWidget sheet(nullptr, Qt::FramelessWindowHint);
    sheet.setPalette(QPalette(Qt::white));
    sheet.setAutoFillBackground(true);
    sheet.setGeometry(Region.adjusted(0, Region.height() / 2, 0, 0));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));

    RecordingOptions options = Options(engine, 0);
    options.DrawMouse = true;
    Begin(options);
    WatchOutcome();
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(WaitForProgress());
    RecordOverlayWindow* overlay = m_overlays.last();

    // A held left button keeps its fan; a key shows its cap.
    const QPoint press = Region.topLeft() + QPoint(200, 180);
    QVERIFY(RunXdotool(
        {u"mousemove"_qs, QString::number(press.x()), QString::number(press.y()), u"mousedown"_qs, u"1"_qs}));
    auto release = qScopeGuard([] { RunXdotool({u"mouseup"_qs, u"1"_qs}); });
    QTRY_VERIFY_WITH_TIMEOUT(overlay->MouseEffects()->LeftHold(), GenerousMs);
    QTRY_COMPARE_WITH_TIMEOUT(overlay->MouseEffects()->LeftHold()->PopScale(), 1.0, GenerousMs);
    QVERIFY(RunXdotool({u"key"_qs, u"a"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->KeyCap()->Current(), GenerousMs);
    const QRect cap = overlay->KeyCap()->Current()->geometry().translated(-Region.topLeft());
    // Both stay a while in the video before the button goes up.
    const auto* time = overlay->ControlBar()->findChild<QLabel*>(u"TxtBarTime"_qs);
    const QString shown = time->text();
    QTRY_VERIFY_WITH_TIMEOUT(time->text() != shown, GenerousMs);
    release.dismiss();
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));

    RecordFlow::RequestComplete();
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Completed);
    QTRY_VERIFY_WITH_TIMEOUT(FindSticker() != nullptr, GenerousMs);
    const QList<QImage> frames = Tamrix::Test::Frames(FindSticker()->MasterPath(), Region.size());
    QVERIFY(!frames.isEmpty());

    // The left fan's bar points left: 7 to 14 pixels from the press at this
    // region's size. The key cap's plate darkens the white sheet.
    const QPoint bar = press - Region.topLeft() - QPoint(11, 0);
    const auto isBlue = [](const QColor& c) {
        return c.red() < 90 && std::abs(c.green() - 0xBF) < 60 && c.blue() > 190;
    };
    const QRect plateEdge(cap.left() + 2, cap.top() + 3, 6, cap.height() - 6);
    const auto plateDark = [&plateEdge](const QImage& frame) {
        int sum = 0;
        for (int y = plateEdge.top(); y <= plateEdge.bottom(); ++y)
            for (int x = plateEdge.left(); x <= plateEdge.right(); ++x)
                sum += qGray(frame.pixel(x, y));
        return sum / (plateEdge.width() * plateEdge.height()) < 120;
    };
    QVERIFY(!plateDark(frames.first()));
    QVERIFY(!isBlue(frames.first().pixelColor(bar)));
    const bool both = std::any_of(frames.begin(), frames.end(), [&](const QImage& frame) {
        return isBlue(frame.pixelColor(bar)) && plateDark(frame);
    });
    QVERIFY2(both, "no frame shows the fan and the key cap");
    FindSticker()->close();
}

void tst_RecordFlow::pressesOnTheAnnotationBoardMakeNoFan()
{
    const auto settings = Ostrane::Core::AppSettings::Current();
    settings->RecLastVisRipple = true;
    const auto restore = qScopeGuard([settings] { settings->RecLastVisRipple.reset(); });
    RecordingOptions options = Options(RecordEngine::Windows, 0);
    options.DrawMouse = true;
    Begin(options);
    WatchOutcome();
    RunScheduled();
    QVERIFY(WaitForProgress());
    RecordOverlayWindow* overlay = m_overlays.last();
    const auto press = [](const QPoint& at) {
        return RunXdotool({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"mousedown"_qs, u"1"_qs,
                           u"mousemove"_qs, QString::number(at.x() + 30), QString::number(at.y() + 20), u"mouseup"_qs,
                           u"1"_qs});
    };

    // With a tool the press draws: no fan, but the arrow.
    overlay->RequestAnnotationTool(u"arrow"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(RecordFlow::IsPointOnAnnotationBoard(Region.center()), GenerousMs);
    QVERIFY(press(Region.center()));
    QTRY_COMPARE_WITH_TIMEOUT(overlay->AnnotationDocument()->Shapes().size(), 1, GenerousMs);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!overlay->MouseEffects()->LeftHold());
    QCOMPARE(overlay->findChildren<Ostrane::Windows::RecordClickVisual*>().size(), 0);

    // Without one the same press shows its fan.
    overlay->ApplyAnnotationTool(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!RecordFlow::IsPointOnAnnotationBoard(Region.center()), GenerousMs);
    QVERIFY(press(Region.center()));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->findChildren<Ostrane::Windows::RecordClickVisual*>().size() > 0, GenerousMs);
}

void tst_RecordFlow::cancellingTheCountdownAbandonsAndIgnoresASecondBegin()
{
    LogWatch log;
    Begin(Options(RecordEngine::Windows, 3));
    WatchOutcome();
    Begin(Options(RecordEngine::Windows, 3));
    QCOMPARE(m_overlays.size(), 1);

    RecordFlow::RequestComplete();
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Abandoned);
    QCOMPARE(m_cancelled, 1);
    QCOMPARE(m_started, 0);
    QVERIFY(m_failOuts.isEmpty());
    QVERIFY(!RecordFlow::IsRunning());
    QVERIFY(m_overlays.last().isNull() || m_overlays.last()->IsClosed());
    QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: 倒计时取消，回到截图界面"_qs));
}

void tst_RecordFlow::startFailureFailsOut_data()
{
    QTest::addColumn<RecordEngine>("engine");
    QTest::addColumn<bool>("hint");
    QTest::newRow("ffmpeg missing") << RecordEngine::Ffmpeg << true;
    QTest::newRow("in-process encoder missing") << RecordEngine::Windows << false;
}

void tst_RecordFlow::startFailureFailsOut()
{
    QFETCH(RecordEngine, engine);
    QFETCH(bool, hint);
    SetUpHost(true, true);
    QVERIFY(SetFfmpegInstalled(false));
    const auto reinstall = qScopeGuard([] { SetFfmpegInstalled(true); });
    LogWatch log;
    Begin(Options(engine, 0));
    WatchOutcome();
    // No countdown: the start waits 60 ms on a UI timer.
    QCOMPARE(m_delays, QList<int>{60});
    QCOMPARE(m_started, 0);
    RunScheduled();

    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Failed);
    QVERIFY(!RecordFlow::IsRunning());
    QCOMPARE(m_failOuts.size(), 1);
    const QString hintText = u"\n未检测到 FFmpeg，可在「设置 → 运行组件」中下载安装。"_qs;
    QCOMPARE(m_failOuts.first().endsWith(hintText), hint);
    const QStringList warnings = log.Messages(u"WARN"_qs).filter(u"RecordFlow: 启动失败："_qs);
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first() + (hint ? hintText : QString()), u"RecordFlow: 启动失败："_qs + m_failOuts.first());
    QVERIFY(m_overlays.last().isNull() || m_overlays.last()->IsClosed());
    QVERIFY(m_toasts.isEmpty());
    if (engine == RecordEngine::Ffmpeg)
        QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: FFmpeg 缺失，已开运行组件进度卡就地下载"_qs));
}

void tst_RecordFlow::restartKeepsTheWaiterAndTellsTheCallerNothing()
{
    LogWatch log;
    Begin(Options(RecordEngine::Windows, 0));
    WatchOutcome();
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(WaitForProgress());

    // The restart hotkey (F8 by default) throws the take away and starts again.
    QVERIFY(RunXdotool({u"key"_qs, u"F8"_qs}));
    QTRY_COMPARE_WITH_TIMEOUT(m_scheduled.size(), 1, GenerousMs);
    QVERIFY(log.Contains(u"INFO"_qs, u"RecordFlow: 已作废本段并重跑开录倒计时。Countdown=0"_qs));
    QVERIFY(RecordFlow::IsRunning());
    QCOMPARE(RecordFlow::RegisteredHotkeyCount(), 0);
    QVERIFY(!m_outcome->has_value());
    RunScheduled();
    QCOMPARE(m_started, 1);
    QCOMPARE(m_tray, (QList<bool>{true, false, true}));
    QVERIFY(WaitForProgress());

    // The bar's complete button ends the second take.
    WindowHelper::WaitForServer();
    QVERIFY(ClickButton(*m_overlays.last()->ControlBar(), u"BtnComplete"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Completed);
    QCOMPARE(m_overlays.size(), 1);
}

void tst_RecordFlow::requestCompleteWithoutAFlowDoesNothing()
{
    RecordFlow::RequestComplete();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!RecordFlow::IsRunning());
    QVERIFY(m_overlays.isEmpty());
    // The last flow's outcome stays readable.
    WatchOutcome();
    QTRY_VERIFY(m_outcome->has_value());
}

void tst_RecordFlow::aScreenLockPausesTheRecording()
{
    // A screen saver on the private session bus is the lock source.
    QDBusConnection saver =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"fake-saver"_qs);
    QVERIFY(saver.isConnected());
    const auto leave = qScopeGuard([&saver] {
        saver.unregisterService(u"org.gnome.ScreenSaver"_qs);
        QDBusConnection::disconnectFromBus(u"fake-saver"_qs);
    });
    QVERIFY(saver.registerService(u"org.gnome.ScreenSaver"_qs));

    LogWatch log;
    Begin(Options(RecordEngine::Windows, 0));
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(!log.Contains(u"WARN"_qs, u"RecordFlow: WTSRegisterSessionNotification 失败"_qs));
    QVERIFY(WaitForProgress());
    RecordOverlayWindow* overlay = m_overlays.last();
    QVERIFY(!overlay->IsPaused());

    QDBusMessage active =
        QDBusMessage::createSignal(u"/org/gnome/ScreenSaver"_qs, u"org.gnome.ScreenSaver"_qs, u"ActiveChanged"_qs);
    active << true;
    QVERIFY(saver.send(active));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->IsPaused(), GenerousMs);
    QVERIFY(RecordFlow::IsRunning());
}

void tst_RecordFlow::ctrlDeleteCompletesOnlyWithKeyCapsOn_data()
{
    QTest::addColumn<bool>("keycaps");
    QTest::newRow("key caps on") << true;
    QTest::newRow("key caps off") << false;
}

void tst_RecordFlow::ctrlDeleteCompletesOnlyWithKeyCapsOn()
{
    QFETCH(bool, keycaps);
    const auto settings = Ostrane::Core::AppSettings::Current();
    settings->RecLastVisKeycap = keycaps;
    const auto restore = qScopeGuard([settings] { settings->RecLastVisKeycap.reset(); });
    Begin(Options(RecordEngine::Windows, 0));
    WatchOutcome();
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(WaitForProgress());

    // A key shows its key cap on the overlay only with key caps on.
    QVERIFY(RunXdotool({u"key"_qs, u"a"_qs}));
    if (keycaps)
        QTRY_VERIFY_WITH_TIMEOUT(m_overlays.last()->KeyCap()->Current() &&
                                     m_overlays.last()->KeyCap()->Current()->text() == u"A"_qs,
                                 GenerousMs);
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+Delete"_qs}));
    if (keycaps) {
        QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
        QCOMPARE(**m_outcome, RecordFlowOutcome::Completed);
        return;
    }
    // The pause hotkey after it shows that the keys have come and gone.
    QVERIFY(RunXdotool({u"key"_qs, u"F10"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(m_overlays.last()->IsPaused(), GenerousMs);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!m_outcome->has_value());
    QVERIFY(m_overlays.last()->KeyCap()->Current() == nullptr);
    QVERIFY(RecordFlow::IsRunning());
}

void tst_RecordFlow::escapeInTheCountdownCancels()
{
    Begin(Options(RecordEngine::Windows, 3));
    WatchOutcome();
    m_overlays.last()->CountdownTimer()->stop();
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Abandoned);
    QCOMPARE(m_cancelled, 1);
}

void tst_RecordFlow::degradeNotesAfterTheFirstAreCounted()
{
    QDBusConnection saver =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"fake-saver"_qs);
    const auto leave = qScopeGuard([&saver] {
        saver.unregisterService(u"org.gnome.ScreenSaver"_qs);
        QDBusConnection::disconnectFromBus(u"fake-saver"_qs);
    });
    QVERIFY(saver.registerService(u"org.gnome.ScreenSaver"_qs));
    // The in-process engine fails for real: Auto falls back to ffmpeg with a notice.
    SetUpHost(true, false);
    Begin(Options(RecordEngine::Auto, 0));
    RunScheduled();
    QCOMPARE(m_started, 1);
    RecordOverlayWindow* overlay = m_overlays.last();
    const auto* toast = overlay->findChild<QLabel*>(u"TxtDegradeToast"_qs);
    QVERIFY(toast);
    QTRY_VERIFY_WITH_TIMEOUT(toast->text().startsWith(u"EngineFallback：Windows 原生引擎启动失败，已使用 FFmpeg："_qs),
                             GenerousMs);
    QVERIFY(!toast->text().contains(u"另有"_qs));
    const QString first = toast->text();

    QVERIFY(WaitForProgress());
    QDBusMessage active =
        QDBusMessage::createSignal(u"/org/gnome/ScreenSaver"_qs, u"org.gnome.ScreenSaver"_qs, u"ActiveChanged"_qs);
    active << true;
    QVERIFY(saver.send(active));
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), first + u"（另有 1 项降级，悬停徽标查看）"_qs, GenerousMs);
}

void tst_RecordFlow::anEarlierStickerClosesOnlyItsOwnOverlay()
{
    Begin(Options(RecordEngine::Windows, 0));
    WatchOutcome();
    RunScheduled();
    QVERIFY(WaitForProgress());
    RecordFlow::RequestComplete();
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QTRY_VERIFY_WITH_TIMEOUT(FindSticker() != nullptr, GenerousMs);
    const QPointer<VideoStickerWindow> first = FindSticker();
    const QPointer<RecordOverlayWindow> firstOverlay = m_overlays.last();

    // A new flow closes the old overlay under the open sticker.
    Begin(Options(RecordEngine::Windows, 3));
    QCOMPARE(m_overlays.size(), 2);
    QVERIFY(firstOverlay.isNull() || firstOverlay->IsClosed());
    RecordOverlayWindow* second = m_overlays.last();
    QVERIFY(!second->IsClosed());
    first->close();
    QVERIFY(!second->IsClosed());
    QVERIFY(RecordFlow::IsRunning());
}

void tst_RecordFlow::aFailedRestartGoesToAToast()
{
    Begin(Options(RecordEngine::Windows, 0));
    WatchOutcome();
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(WaitForProgress());
    // The second take's engine cannot start: the caller has settled already.
    SetUpHost(true, false);
    QVERIFY(ClickButton(*m_overlays.last()->ControlBar(), u"BtnRestart"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(m_scheduled.size(), 1, GenerousMs);
    RunScheduled();
    QTRY_VERIFY_WITH_TIMEOUT(m_outcome->has_value(), GenerousMs);
    QCOMPARE(**m_outcome, RecordFlowOutcome::Failed);
    QVERIFY(m_failOuts.isEmpty());
    QCOMPARE(m_toasts.size(), 1);
    QVERIFY(m_toasts.first().startsWith(u"录屏未能重新起跑：Windows 原生录制启动失败"_qs));
    QVERIFY(!RecordFlow::IsRunning());
}

void tst_RecordFlow::aBindingWithoutAVirtualKeyIsSkipped()
{
    using Ostrane::Core::BuiltinShortcutsStore;
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    const auto restore = qScopeGuard([] {
        QList<BuiltinShortcutsStore::BuiltinShortcut> defaults = BuiltinShortcutsStore::Load();
        for (auto& shortcut : defaults)
            BuiltinShortcutsStore::ResetToDefault(shortcut);
        BuiltinShortcutsStore::Save(defaults);
    });
    for (auto& shortcut : shortcuts) {
        if (shortcut.Id == u"record.restart"_qs) {
            shortcut.Modifiers = BuiltinShortcutsStore::Modifier::Control;
            shortcut.Key = BuiltinShortcutsStore::Key::LeftShift;
        }
    }
    QVERIFY(BuiltinShortcutsStore::Save(shortcuts));

    LogWatch log;
    Begin(Options(RecordEngine::Windows, 0));
    RunScheduled();
    QCOMPARE(m_started, 1);
    QVERIFY(log.Contains(u"WARN"_qs, u"RecordFlow: 「重新录制（本段作废）」绑的键换算不出 Win32 键码，本次不注册"_qs));
    QCOMPARE(RecordFlow::RegisteredHotkeyCount(), 2);
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"RecordFlow: 已注册录制期热键「"_qs).size(), 2);
}

QTEST_MAIN(tst_RecordFlow)
#include "tst_RecordFlow.moc"
