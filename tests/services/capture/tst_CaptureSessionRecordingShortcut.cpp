#include "CaptureSessionTestSupport.h"
#include "ForwardingCaptureOverlay.h"

#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/input/HotKeyManager.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QDir>
#include <QTest>

#include <atomic>

using Ostrane::Core::AppSettings;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Services::CaptureOverlayPtr;
using Ostrane::Services::CaptureSession;
using Tamrix::Test::ForwardingCaptureOverlay;
using Tamrix::Test::RunTask;
using Tamrix::Test::TestHost;

namespace {

const QString Chord = QStringLiteral("ctrl+shift+F9");
constexpr int F9 = BuiltinShortcutsStore::Key::F1 + 8;
constexpr int CtrlShift = BuiltinShortcutsStore::Modifier::Control | BuiltinShortcutsStore::Modifier::Shift;

void BindToggle(int modifiers, int key)
{
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    for (BuiltinShortcutsStore::BuiltinShortcut& shortcut : shortcuts) {
        if (shortcut.Id == u"record.toggle") {
            shortcut.Modifiers = modifiers;
            shortcut.Key = key;
        }
    }
    BuiltinShortcutsStore::Save(shortcuts);
}

std::shared_ptr<AppSettings> ScratchSettings()
{
    auto settings = std::make_shared<AppSettings>();
    settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
    QDir().mkpath(settings->SaveDirectory);
    return settings;
}

// A running capture whose overlay answers for its tool, with the global
// hotkey's calls and the recording starts counted.
struct RunningCapture
{
    TestHost Host;
    ForwardingCaptureOverlay* Overlay = nullptr;
    std::unique_ptr<CaptureSession> Session;
    std::optional<RunTask> Run;
    std::atomic_int GlobalPresses{0};
    int Starts = 0;

    bool Start()
    {
        Host.WrapWindow = [this](CaptureOverlayPtr inner) {
            Overlay = new ForwardingCaptureOverlay(std::move(inner));
            return CaptureOverlayPtr(Overlay);
        };
        Session = std::make_unique<CaptureSession>(ScratchSettings(), nullptr, CaptureSession::TextWriter{}, Host);
        Session->RecordingShortcutRegistrar = [this](std::function<void()> callback, int modifiers, int key) {
            return CaptureSession::RegisterRecordingShortcut(
                [this, callback] {
                    ++GlobalPresses;
                    callback();
                },
                modifiers, key);
        };
        if (!Tamrix::Test::StartAndWaitShown(*Session, Run))
            return false;
        Session->StartRecordingFromWindow = [this] { ++Starts; };
        return QTest::qWaitFor([this] { return Host.LastWindow && Host.LastWindow->HasKeyboard(); }, 10000);
    }

    bool Finish()
    {
        Session->CancelCapture();
        std::optional<RunTask> run = std::move(Run);
        Run.reset();
        return !QCoro::waitFor(std::move(*run));
    }

    // A failed check leaves early: the run still ends before the session goes.
    ~RunningCapture()
    {
        if (Run && Session)
            Finish();
    }
};

} // namespace

class tst_CaptureSessionRecordingShortcut : public QObject
{
    Q_OBJECT

private slots:
    void registrationFollowsToolRecordingAndSuspension_data();
    void registrationFollowsToolRecordingAndSuspension();
    void overlayKeyStartsThenRootGrabFinishes();
    void pressDuringPendingStartIsSwallowed();
};

void tst_CaptureSessionRecordingShortcut::registrationFollowsToolRecordingAndSuspension_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("shellRoutes");
    QTest::newRow("another tool") << true << u"Brush"_qs << false << false << false << false;
    QTest::newRow("Record tool") << true << u"Record"_qs << false << false << true << false;
    QTest::newRow("recording from here") << true << QString() << true << false << true << false;
    QTest::newRow("Record tool, hotkeys suspended") << true << u"Record"_qs << false << true << false << false;
    QTest::newRow("Record tool, unbound") << false << u"Record"_qs << false << false << false << true;
    QTest::newRow("unbound, no tool") << false << QString() << false << false << false << false;
}

void tst_CaptureSessionRecordingShortcut::registrationFollowsToolRecordingAndSuspension()
{
    QFETCH(bool, bound);
    QFETCH(QString, tool);
    QFETCH(bool, recording);
    QFETCH(bool, suspended);
    QFETCH(bool, registered);
    QFETCH(bool, shellRoutes);
    BindToggle(bound ? CtrlShift : 0, bound ? F9 : 0);
    RunningCapture capture;
    QVERIFY(capture.Start());
    CaptureSession& session = *capture.Session;
    QVERIFY(!session.HasRecordingShortcutRegistration());

    session.GlobalHotkeysSuspended = suspended;
    session.RecordingRunning = recording;
    capture.Overlay->SetTool(tool.isEmpty() ? std::nullopt : std::optional<QString>(tool));
    QCOMPARE(session.RecordToolActive(), tool == u"Record");
    QCOMPARE(session.HasRecordingShortcutRegistration(), registered);
    QCOMPARE(session.CanHandleCaptureRecordingShortcut(), shellRoutes);
    QCOMPARE(session.CanHandleRecordingShortcutInWindow(capture.Overlay->NativeHandle()),
             recording || tool == u"Record");
    QVERIFY(!session.CanHandleRecordingShortcutInWindow(0) || recording);

    // Resuming takes the key again; leaving the tool lets it go.
    if (suspended) {
        session.GlobalHotkeysSuspended = false;
        session.UpdateRecordingShortcutRegistration();
        QVERIFY(session.HasRecordingShortcutRegistration());
    }
    capture.Overlay->SetTool(std::nullopt);
    QCOMPARE(session.HasRecordingShortcutRegistration(), bound && recording);
    QVERIFY(capture.Finish());
    QVERIFY(!session.HasRecordingShortcutRegistration());
    QVERIFY(!session.RecordingRunning);
}

void tst_CaptureSessionRecordingShortcut::overlayKeyStartsThenRootGrabFinishes()
{
    BindToggle(CtrlShift, F9);
    RunningCapture capture;
    QVERIFY(capture.Start());
    CaptureSession& session = *capture.Session;
    capture.Overlay->SetTool(u"Record"_qs);
    QVERIFY(session.HasRecordingShortcutRegistration());

    // The overlay holds the keyboard: the key reaches it, not the root grab.
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), Chord}));
    QTRY_COMPARE(capture.Starts, 1);
    QCOMPARE(capture.GlobalPresses.load(), 0);

    // The overlay has gone for the recording: now the root grab fires.
    session.RecordingRunning = true;
    session.UpdateRecordingShortcutRegistration();
    capture.Overlay->HideOverlay();
    QTRY_VERIFY(!capture.Host.LastWindow->HasKeyboard());
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), Chord}));
    QTRY_COMPARE(capture.GlobalPresses.load(), 1);
    QCOMPARE(capture.Starts, 1);
    QVERIFY(capture.Finish());
}

void tst_CaptureSessionRecordingShortcut::pressDuringPendingStartIsSwallowed()
{
    BindToggle(CtrlShift, F9);
    RunningCapture capture;
    QVERIFY(capture.Start());
    CaptureSession& session = *capture.Session;
    capture.Overlay->SetTool(u"Record"_qs);
    session.RecordingStartPending = true;
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
    QTRY_COMPARE(QCursor::pos(), QPoint(400, 300));
    // Keys arrive in order: once the aiming key after it has moved the
    // pointer, the toggle press has been handled.
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), Chord, QStringLiteral("d")}));
    QTRY_COMPARE(QCursor::pos(), QPoint(401, 300));
    QCOMPARE(capture.Starts, 0);
    session.RecordingStartPending = false;
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), Chord}));
    QTRY_COMPARE(capture.Starts, 1);
    QCOMPARE(capture.GlobalPresses.load(), 0);
    QVERIFY(capture.Finish());
}

QTEST_MAIN(tst_CaptureSessionRecordingShortcut)
#include "tst_CaptureSessionRecordingShortcut.moc"
