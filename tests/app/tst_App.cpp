#include "app/App.h"
#include "app/CommandIpc.h"
#include "app/Program.h"
#include "app/StartupRegistry.h"
#include "app/capture/CaptureEntry.h"
#include "app/tray/TrayIconController.h"
#include "base/logging/AppLogger.h"
#include "core/actions/ActionsStore.h"
#include "core/settings/AppSettings.h"
#include "core/update/ReleaseChannel.h"
#include "platform/gestures/MouseActionGesture.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/capture/CaptureSession.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/update/UpdateWindow.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <QCoroTask>

#include <algorithm>
#include <thread>

using Ostrane::App::App;
using Ostrane::App::CommandIpc;
using Ostrane::App::Program;
using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionsStore;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Platform::UiDispatcher;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunXdotool;

namespace {

// Where the first message since the watch that starts so is; -1 when none does.
qsizetype IndexOf(const LogWatch& log, const QString& messageStart)
{
    const QStringList messages = log.Messages();
    for (qsizetype index = 0; index < messages.size(); ++index) {
        if (messages.at(index).startsWith(messageStart))
            return index;
    }
    return -1;
}

ActionDefinition Action(const QString& id, const QString& name, quint32 modifiers, quint32 key, bool enabled = true,
                        const QString& script = u"Tamrix.destroyAllPin();"_qs)
{
    ActionDefinition action;
    action.Id = id;
    action.Name = name;
    action.Script = script;
    action.Enabled = enabled;
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    return action;
}

class PressCountingWidget : public QWidget
{
public:
    explicit PressCountingWidget(int& presses)
        : m_presses(presses)
    {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            ++m_presses;
    }

private:
    int& m_presses;
};

QStringList VisibleToasts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<Ostrane::Windows::StickerToastWindow*>(widget); toast && toast->isVisible())
            texts.append(toast->Text());
    }
    return texts;
}

void RunPosted()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

} // namespace

using Verification = std::optional<App::HorizontalVerification>;
Q_DECLARE_METATYPE(Verification)

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First, on a desktop no earlier test has touched.
    void clickThatReachesAWindowIsNotReportedSwallowed();
    void cleanup();
    void formatHotKey_data();
    void formatHotKey();
    void registrationReportsConflictsInTableOrder();
    void destroyedWithoutExitReleasesItsHotkeys();
    void suspensionAndRecordingActionReachTheRunningCapture();
    void mouseActionsRunOnlyWhileTheirBindingStands();
    void horizontalVerification_data();
    void horizontalVerification();
    void pipeCommandsRunAtInputPriority();
    void dispatchRoutesActionsAndScripts_data();
    void dispatchRoutesActionsAndScripts();
    void startupOpensThePipeAndExitReleasesInOrder();
    // Last: it turns the start at login on.
    void startupAppliesAutostartAndAdminModeReportsItsFailure();
    // Starts the deferred work, which runs once per process: last.
    void startupCheckOpensTheUpdateWindowForANewerBuild();
};

namespace {

// The update server of every start here: the start-up check reaches no other.
Tamrix::Test::LoopbackHttpServer& UpdateServer()
{
    static Tamrix::Test::LoopbackHttpServer server;
    return server;
}

} // namespace

void tst_App::initTestCase()
{
    UpdateServer().Enqueue(Tamrix::Test::LoopbackHttpServer::Reply::Body(404, "none", "text/plain"));
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(UpdateServer().Url(u"/update/"_qs), {});
    ActionsStore::Save(
        {Action(u"custom.close"_qs, u"Close All"_qs, 2, 0x31), Action(u"custom.off"_qs, u"Off"_qs, 0, 0, false),
         Action(u"custom.same"_qs, u"Same Keys"_qs, 2, 0x31), Action(u"custom.chord"_qs, u"Chord"_qs, 0x10002, 0x41),
         Action(u"custom.chordAgain"_qs, u"Chord Again"_qs, 0x10002, 0x41),
         Action(u"custom.shot"_qs, u"Shot"_qs, 0, 0x7B, true, u"Tamrix.screenShot();"_qs),
         Action(u"custom.shotPin"_qs, u"Shot Pin"_qs, 0, 0x7A, true, u"Tamrix.screenShot('Pin');"_qs)},
        ActionsStore::DefaultPath());
}

void tst_App::startupCheckOpensTheUpdateWindowForANewerBuild()
{
    using Ostrane::Windows::UpdateWindow;
    const auto updateWindows = [] {
        QList<UpdateWindow*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<UpdateWindow*>(widget); window && window->isVisible())
                found.append(window);
        }
        return found;
    };
    Tamrix::Test::LoopbackHttpServer server;
    server.Enqueue(Tamrix::Test::LoopbackHttpServer::Reply::Body(
        200, R"({"build":999999,"version":"99.99.99","changelog":"- 新版本"})"));
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(server.Url(u"/update/"_qs), {});
    const auto restore =
        qScopeGuard([] { Ostrane::Core::ReleaseChannel::SetBasesForTesting(UpdateServer().Url(u"/update/"_qs), {}); });
    App app;
    const auto exit = qScopeGuard([&app] { app.OnDesktopExit(); });
    app.Initialize();
    app.OnFrameworkInitializationCompleted();
    QTRY_COMPARE_WITH_TIMEOUT(updateWindows().size(), 1, 20000);
    UpdateWindow* window = updateWindows().first();
    QVERIFY(window->Silent());
    QVERIFY(!window->parentWidget());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window->CurrentState(), UpdateWindow::State::Available);
    QCOMPARE(window->Info()->Version, u"99.99.99"_qs);
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(server.Requests().first().Path, QByteArray("/update/version.json"));
    window->close();
}

void tst_App::formatHotKey_data()
{
    QTest::addColumn<quint32>("modifiers");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letter") << 3u << 0x41u << u"Ctrl+Alt+A"_qs;
    QTest::newRow("function key") << 0u << 0x72u << u"F3"_qs;
    QTest::newRow("F12") << 4u << 123u << u"Shift+F12"_qs;
    QTest::newRow("digit") << 4u << 0x31u << u"Shift+VK_31"_qs;
    QTest::newRow("other key") << 8u << 0x2Cu << u"Win+VK_2C"_qs;
    QTest::newRow("lead key") << 0x10002u << 0x41u << u"Ctrl+CapsLock+A"_qs;
}

void tst_App::formatHotKey()
{
    QFETCH(quint32, modifiers);
    QFETCH(quint32, key);
    QFETCH(QString, expected);
    QCOMPARE(App::FormatHotKey(modifiers, key), expected);
}

void tst_App::registrationReportsConflictsInTableOrder()
{
    App app;
    const LogWatch log;
    app.RegisterActionHotkeys();
    QCOMPARE(app.Actions().size(), 7);
    QCOMPARE(app.PlainCaptureActionIds(), QStringList{u"custom.shot"_qs});
    const QStringList messages = log.Messages();
    QVERIFY(
        messages.contains(u"App.RegisterActionHotkeys: 动作「Same Keys」热键 Ctrl+VK_31 与其他动作冲突，跳过注册"_qs));
    QVERIFY(messages.contains(
        u"App.RegisterActionHotkeys: 动作「Chord Again」热键 Ctrl+CapsLock+A 与其他动作冲突，跳过注册"_qs));
    QVERIFY(
        !messages.contains(u"App.RegisterActionHotkeys: 动作「Close All」热键 Ctrl+VK_31 与其他动作冲突，跳过注册"_qs));
    // No "builtin.capture" or "builtin.pin" in the table: the tray keeps its texts.
    QCOMPARE(app.TrayCaptureGesture(), std::optional<App::HotKeyChord>(App::HotKeyChord{3, 0x41}));
    QCOMPARE(app.TrayPinGesture(), std::optional<App::HotKeyChord>(App::HotKeyChord{0, 0x72}));
    QVERIFY(messages.contains(u"已注册动作热键：Close All = Ctrl+VK_31"_qs));
    // Lead-key chords need the gesture service.
    QVERIFY(app.HasKeyboardInputService());
    QCOMPARE(app.RegisteredHotkeyCount(), 3);
    QCOMPARE(app.NextHotkeyId(), App::FirstHotkeyId + 3);

    // A press of the chord runs its action through the UI thread.
    const LogWatch pressed;
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+1"_qs}));
    QVERIFY(QTest::qWaitFor([&pressed] { return pressed.Contains({}, u"App: 动作热键触发「Close All」"_qs); }, 10000));

    // Ids keep growing over re-registrations.
    app.RegisterActionHotkeys();
    QCOMPARE(app.NextHotkeyId(), App::FirstHotkeyId + 6);
    app.SuspendGlobalHotkeys();
    app.RegisterActionHotkeys(); // does nothing while suspended
    QCOMPARE(app.NextHotkeyId(), App::FirstHotkeyId + 6);
    app.ResumeGlobalHotkeys();
    QCOMPARE(app.NextHotkeyId(), App::FirstHotkeyId + 9);
    QCOMPARE(app.RegisteredHotkeyCount(), 3);
    app.UnregisterActionHotkeys();
    QCOMPARE(app.RegisteredHotkeyCount(), 0);
}

void tst_App::destroyedWithoutExitReleasesItsHotkeys()
{
    {
        App app;
        app.RegisterActionHotkeys();
        QCOMPARE(app.RegisteredHotkeyCount(), 3);
    }
    // The keys are free again: a second shell takes them all.
    App again;
    again.RegisterActionHotkeys();
    QCOMPARE(again.RegisteredHotkeyCount(), 3);
    again.OnDesktopExit();
}

void tst_App::suspensionAndRecordingActionReachTheRunningCapture()
{
    App app;
    app.RegisterActionHotkeys();
    const auto found = std::find_if(app.Actions().cbegin(), app.Actions().cend(),
                                    [](const ActionDefinition& action) { return action.Id == u"custom.shot"; });
    QVERIFY(found != app.Actions().cend());
    const ActionDefinition shot = *found;
    QCoro::Task<bool> run = app.RunCaptureAsync(std::nullopt, {}, {});
    Ostrane::Services::CaptureSession* session = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            session = app.Captures()->ActiveCaptureSession();
            return session && session->Window() && session->Window()->IsOverlayVisible();
        },
        10000));
    // A capture takes no plain capture key, unless it records and has no
    // toggle key of its own ("record.toggle" is unbound by default).
    QVERIFY(!app.CanDispatchKeyboardAction(shot));
    QVERIFY(!app.TryHandleRecordingCaptureShortcut(shot));
    session->RecordingRunning = true;
    QVERIFY(app.CanDispatchKeyboardAction(shot));
    QVERIFY(app.TryHandleRecordingCaptureShortcut(shot));

    app.SuspendGlobalHotkeys();
    QVERIFY(session->GlobalHotkeysSuspended);
    QVERIFY(!app.CanDispatchKeyboardAction(shot));
    QVERIFY(!app.TryHandleRecordingCaptureShortcut(shot));
    app.ResumeGlobalHotkeys();
    QVERIFY(!session->GlobalHotkeysSuspended);
    session->RecordingRunning = false;
    session->CancelCapture();
    QVERIFY(!QCoro::waitFor(std::move(run)));
    app.UnregisterActionHotkeys();
}

void tst_App::mouseActionsRunOnlyWhileTheirBindingStands()
{
    App app;
    app.RegisterActionHotkeys();
    ActionDefinition bound = app.Actions().first();
    ActionDefinition outdated = bound;
    outdated.MouseButton = 3;

    auto stale = std::make_shared<Ostrane::Platform::MouseActionGesture>(QPoint(1, 1));
    app.RunMouseAction(outdated, stale);
    QVERIFY(stale->Read().Cancelled);

    const LogWatch log;
    auto live = std::make_shared<Ostrane::Platform::MouseActionGesture>(QPoint(1, 1));
    app.RunMouseAction(bound, live);
    QVERIFY(!live->Read().Cancelled);
    QVERIFY(log.Contains({}, u"App.RunScript: 开始执行脚本"_qs));

    // A gesture cancelled meanwhile starts nothing.
    const LogWatch later;
    auto cancelled = std::make_shared<Ostrane::Platform::MouseActionGesture>(QPoint(1, 1));
    cancelled->Cancel();
    app.RunMouseAction(bound, cancelled);
    QCOMPARE(IndexOf(later, u"App.RunScript: 开始执行脚本"_qs), -1);
    app.OnDesktopExit();
}

void tst_App::cleanup()
{
    App::ResetExitingForTesting();
}

void tst_App::horizontalVerification_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<Verification>("expected");
    const auto request = [](QRect region, int finishMs) {
        return Verification(App::HorizontalVerification{region, finishMs});
    };
    QTest::newRow("absent") << QString() << QString() << Verification();
    QTest::newRow("blank") << u"  "_qs << QString() << Verification();
    QTest::newRow("default finish") << u"10,20,300,40"_qs << QString() << request(QRect(10, 20, 300, 40), 12'000);
    QTest::newRow("short finish clamps") << u"0,0,2,2"_qs << u"500"_qs << request(QRect(0, 0, 2, 2), 2'000);
    QTest::newRow("long finish clamps") << u"0,0,2,2"_qs << u"90000"_qs << request(QRect(0, 0, 2, 2), 60'000);
    QTest::newRow("finish not a number") << u"0,0,2,2"_qs << u"soon"_qs << request(QRect(0, 0, 2, 2), 12'000);
    QTest::newRow("width 1") << u"0,0,1,50"_qs << QString() << Verification();
    QTest::newRow("three parts") << u"0,0,50"_qs << QString() << Verification();
    QTest::newRow("five parts") << u"0,0,50,50,1"_qs << QString() << Verification();
    QTest::newRow("not a number") << u"0,x,50,50"_qs << QString() << Verification();
}

void tst_App::horizontalVerification()
{
    QFETCH(QString, region);
    QFETCH(QString, finish);
    QFETCH(Verification, expected);
    const LogWatch log;
    const Verification actual = App::ParseHorizontalVerification(region, finish);
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->Region, expected->Region);
        QCOMPARE(actual->AutoFinishMs, expected->AutoFinishMs);
    }
    const bool warned = log.Contains({}, u"Horizontal verification ignored: invalid region="_qs);
    QCOMPARE(warned, !expected && !region.trimmed().isEmpty());
}

void tst_App::pipeCommandsRunAtInputPriority()
{
    App app;
    const LogWatch log;
    // Queued before the command arrives: default work runs before it,
    // background work after it.
    UiDispatcher::Post(UiDispatcher::Priority::Background, [] { AppLogger::Info(u"marker background"_qs); });
    UiDispatcher::Post(UiDispatcher::Priority::Default, [] { AppLogger::Info(u"marker default"_qs); });
    std::thread pipeThread([&app] { app.OnPipeCommand(u"action:"_qs); });
    pipeThread.join();
    RunPosted();
    const qsizetype defaultAt = IndexOf(log, u"marker default"_qs);
    const qsizetype dispatchAt = IndexOf(log, u"IPC: 派发命令，UI 排队="_qs);
    const qsizetype backgroundAt = IndexOf(log, u"marker background"_qs);
    QVERIFY2(defaultAt >= 0 && dispatchAt > defaultAt && backgroundAt > dispatchAt,
             qPrintable(log.Messages().join(u'\n')));
}

void tst_App::dispatchRoutesActionsAndScripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("action by id") << u"action:custom.close"_qs << u"App.RunAction: 执行动作「Close All」"_qs;
    QTest::newRow("name ignores case") << u"action:close all"_qs << u"App.RunAction: 执行动作「Close All」"_qs;
    QTest::newRow("id is case-sensitive")
        << u"action:CUSTOM.CLOSE"_qs << u"App.RunAction: 未找到动作「CUSTOM.CLOSE」"_qs;
    QTest::newRow("disabled") << u"action:Off"_qs << u"App.RunAction: 动作「Off」已停用，忽略调用"_qs;
    QTest::newRow("empty action name") << u"action:"_qs << QString();
    QTest::newRow("blank action name") << u"action:  "_qs << QString();
    QTest::newRow("prefix is case-sensitive") << u"Action:x"_qs << u"App.RunScript: 开始执行脚本"_qs;
    QTest::newRow("script") << u"Tamrix.destroyAllPin();"_qs << u"App.RunScript: 开始执行脚本"_qs;
}

void tst_App::dispatchRoutesActionsAndScripts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    App app;
    const LogWatch log;
    app.DispatchCommand(text, 3);
    RunPosted();
    QStringList messages = log.Messages();
    QCOMPARE(messages.value(0), u"IPC: 派发命令，UI 排队=3ms"_qs);
    messages.removeFirst();
    if (expected.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QVERIFY2(!messages.isEmpty() && messages.first() == expected, qPrintable(messages.join(u'\n')));
    }
}

void tst_App::clickThatReachesAWindowIsNotReportedSwallowed()
{
    // The sentinel's observer filters the application's events: made on a
    // thread of its own, Qt would refuse it.
    QTest::failOnWarning(QRegularExpression(u"Cannot filter events"_qs));
    const LogWatch log;
    App app;
    // Hotkeys and their window go in order, however the test ends.
    const auto exit = qScopeGuard([&app] { app.OnDesktopExit(); });
    app.Initialize();
    app.OnFrameworkInitializationCompleted();
    QTRY_VERIFY_WITH_TIMEOUT(log.Contains(u"INFO"_qs, u"LeftClickSentinel: 已启动"_qs), 15000);

    int presses = 0;
    PressCountingWidget window(presses);
    window.setGeometry(120, 120, 240, 160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Its native window is published to the sentinel once it shows.
    QCoreApplication::processEvents();
    QVERIFY(RunXdotool({u"mousemove"_qs, u"240"_qs, u"200"_qs, u"click"_qs, u"1"_qs}));

    const QString reached = u"LeftClickSentinel: 本进程已收到该次左键"_qs;
    const QString swallowed = u"LeftClickSentinel: 命中「左键在到达本进程前被吞」"_qs;
    const auto sentinelLines = [&log] { return log.Lines().filter(u"LeftClickSentinel"_qs).join(u'\n'); };
    QTRY_VERIFY2_WITH_TIMEOUT(log.Contains(u"DEBUG"_qs, reached) || log.Contains(u"WARN"_qs, swallowed),
                              qPrintable(sentinelLines()), 15000);
    QCOMPARE(presses, 1);
    QVERIFY2(!log.Contains(u"WARN"_qs, swallowed), qPrintable(log.Lines().join(u'\n')));
}

void tst_App::startupOpensThePipeAndExitReleasesInOrder()
{
    App app;
    app.Initialize();
    app.OnFrameworkInitializationCompleted();
    QVERIFY(QFileInfo::exists(CommandIpc::PipePath(Program::PipeName)));
    QCOMPARE(app.RegisteredHotkeyCount(), 3);

    const LogWatch log;
    app.OnDesktopExit();
    QVERIFY(App::IsExiting());
    QVERIFY(!QFileInfo::exists(CommandIpc::PipePath(Program::PipeName)));
    QCOMPARE(app.RegisteredHotkeyCount(), 0);
    const QStringList order{u"App.OnDesktopExit: 应用退出，开始释放热键"_qs, u"App.OnDesktopExit: 动作热键已释放"_qs,
                            u"App.OnDesktopExit: 共享 OCR 引擎已释放"_qs,
                            u"========== Ostrane shutdown: App.OnDesktopExit"_qs};
    qsizetype previous = -1;
    for (const QString& line : order) {
        const qsizetype at = IndexOf(log, line);
        QVERIFY2(at > previous, qPrintable(line + u"\n---\n"_qs + log.Messages().join(u'\n')));
        previous = at;
    }

    // Once exiting, commands that still arrive are dropped.
    const LogWatch afterExit;
    app.DispatchCommand(u"Tamrix.destroyAllPin();"_qs, 0);
    RunPosted();
    // Verbose lines of work queued before the exit may still come.
    QStringList lines = afterExit.Lines();
    lines.removeIf([](const QString& line) { return line.startsWith(u"DEBUG "_qs); });
    QCOMPARE(lines, QStringList());
}

void tst_App::startupAppliesAutostartAndAdminModeReportsItsFailure()
{
    const QString entry = Ostrane::App::StartupRegistry::AutostartFolder() + u"/tamrix.desktop"_qs;
    QVERIFY(entry.startsWith(Tamrix::Test::ScratchPath() + u'/'));
    const std::shared_ptr<AppSettings> stored = AppSettings::Load();
    stored->RunOnStartup = true;
    stored->RunAsAdmin = true;
    QVERIFY(stored->Save());

    const LogWatch log;
    App app;
    const auto exit = qScopeGuard([&app] { app.OnDesktopExit(); });
    app.Initialize();
    app.OnFrameworkInitializationCompleted();
    QTRY_VERIFY_WITH_TIMEOUT(log.Contains(u"INFO"_qs, u"PERF Startup AutostartApplied(bg)"_qs), 15000);
    QFile written(entry);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             Ostrane::App::StartupRegistry::BuildDesktopEntry(QCoreApplication::applicationFilePath()));

    // The settings window opened while the file still said admin mode was on.
    Ostrane::Windows::SettingsWindow settings;
    settings.show();
    QVERIFY(settings.AdminModeSwitch());
    app.Tray()->ActionFor(Ostrane::App::TrayMenuModel::Command::AdminMode)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(VisibleToasts().contains(u"切换管理员模式失败：当前桌面不支持管理员模式"_qs), 15000);
    QVERIFY(!settings.AdminModeSwitch());
    QVERIFY(!AppSettings::Load()->RunAsAdmin);
    // Not elevated, so the tray asked to enable it.
    QVERIFY(log.Contains(u"WARN"_qs, u"ElevationHelper.TryRestartElevated: 当前桌面不支持管理员模式"_qs));
}

QTEST_MAIN(tst_App)
#include "tst_App.moc"
