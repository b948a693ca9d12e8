#include "services/gestures/GlobalMouseActionService.h"
#include "services/gestures/MousePrefixRecorder.h"

#include "SentKeys.h"
#include "TestActions.h"
#include "support/TestSupport.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <mutex>

using Ostrane::Core::ActionDefinition;
using Ostrane::Services::GlobalMouseActionService;
using Tamrix::Test::KeyDown;
using Tamrix::Test::KeyUp;
using Tamrix::Test::RunXdotool;
using Tamrix::Test::SendThrough;

using Tamrix::Test::ChordAction;
using Tamrix::Test::MouseAction;

namespace {

constexpr quint32 Ctrl = 0x2;
constexpr quint32 CapsBit = 0x10000;
constexpr int WaitMs = 10'000;
// What a loaded machine may take for the window manager to map and focus a window.
constexpr int WindowReadyMs = 60'000;

// The foreground program: remembers the keys and buttons that reach it.
class TargetWindow : public QWidget
{
public:
    QList<int> KeysPressed;
    QList<int> KeysReleased;
    int ButtonPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { KeysPressed.append(event->key()); }
    void keyReleaseEvent(QKeyEvent* event) override { KeysReleased.append(event->key()); }
    void mousePressEvent(QMouseEvent*) override { ++ButtonPresses; }
};

bool CapsLockOn()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    const bool on = reply && (reply->mask & XCB_MOD_MASK_LOCK) != 0;
    free(reply);
    xcb_disconnect(connection);
    return on;
}

// The window the window manager names active (_NET_ACTIVE_WINDOW), which
// the service takes for the foreground.
xcb_window_t NetActiveWindow()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
    }
    free(atom);
    xcb_disconnect(connection);
    return active;
}

// True once another client holds the keyboard grabbed without freezing it: a
// key its grab caught was judged and kept. Probes with a grab of its own,
// given back at once.
bool KeyboardHeldByOtherClient()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    free(reply);
    xcb_disconnect(connection);
    return held;
}

} // namespace

class tst_GlobalMouseActionServiceX11 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<TargetWindow>();
        m_window->setGeometry(100, 100, 400, 300);
        m_window->show();
        m_window->activateWindow();
        // Keys reach it once it has the focus; the service judges by the
        // window manager's word on the foreground.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), WindowReadyMs));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow() && NetActiveWindow() == m_window->winId(), WindowReadyMs);
        GlobalMouseActionService::Callbacks callbacks;
        callbacks.DispatchMouse = [this](const ActionDefinition& action, const GlobalMouseActionService::Gesture& g) {
            const std::lock_guard guard(m_lock);
            m_fired.append(action.Id);
            m_gestures.append(g);
        };
        callbacks.CanDispatchMouse = [](const ActionDefinition&) { return true; };
        m_service = std::make_unique<GlobalMouseActionService>(callbacks);
        m_service->SetExemptWindow(m_window->winId());
        const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
        QVERIFY(RunXdotool({u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())}));
        // A click lands in the window only once the pointer has arrived there.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->underMouse(), WindowReadyMs);
    }

    void cleanup()
    {
        m_service.reset();
        m_window.reset();
        m_fired.clear();
        m_gestures.clear();
    }

    void ctrlClickFiresOnce()
    {
        m_service->Configure({MouseAction(u"click"_qs, Ctrl, 1, ActionDefinition::TriggerClick)});
        QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs, u"click"_qs, u"1"_qs, u"keyup"_qs, u"ctrl"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired().size(), 1, WaitMs);
        // A plain click passes to the window; by then any second firing is in.
        QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ButtonPresses, 1, WaitMs);
        QCOMPARE(Fired(), QStringList{u"click"_qs});
    }

    void smallMoveDoesNotStartADrag()
    {
        m_service->Configure({MouseAction(u"drag"_qs, Ctrl, 1, ActionDefinition::TriggerDrag)});
        QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs, u"mousedown"_qs, u"1"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired().size(), 1, WaitMs);
        const auto gesture = Gesture(0);
        const QPoint start = gesture->StartPoint();
        QVERIFY(RunXdotool({u"mousemove_relative"_qs, u"--"_qs, u"3"_qs, u"2"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(gesture->Read().Current, start + QPoint(3, 2), WaitMs);
        QVERIFY(!gesture->Read().Moved);
        QVERIFY(RunXdotool({u"mousemove_relative"_qs, u"--"_qs, u"30"_qs, u"0"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(gesture->Read().Moved, WaitMs);
        QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs, u"keyup"_qs, u"ctrl"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(gesture->Read().Released, WaitMs);
        QCOMPARE(m_window->ButtonPresses, 0);
    }

    void escapeCancelsAndStaysHidden()
    {
        m_service->Configure({MouseAction(u"drag"_qs, Ctrl, 1, ActionDefinition::TriggerDrag)});
        QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs, u"mousedown"_qs, u"1"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired().size(), 1, WaitMs);
        const auto gesture = Gesture(0);
        QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(gesture->Read().Cancelled, WaitMs);
        QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs, u"keyup"_qs, u"ctrl"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(gesture->Read().Released, WaitMs);
        QVERIFY(RunXdotool({u"key"_qs, u"a"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->KeysReleased.contains(Qt::Key_A), WaitMs);
        QVERIFY(!m_window->KeysPressed.contains(Qt::Key_Escape));
        QVERIFY(!m_window->KeysReleased.contains(Qt::Key_Escape));
    }

    void capsLockAloneStillToggles()
    {
        m_service->Configure({ChordAction(u"capsx"_qs, CapsBit, 0x58)});
        const bool before = CapsLockOn();
        QVERIFY(RunXdotool({u"key"_qs, u"Caps_Lock"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->KeysReleased.contains(Qt::Key_CapsLock), WaitMs);
        QCOMPARE(m_window->KeysPressed, QList<int>{Qt::Key_CapsLock});
        QCOMPARE(CapsLockOn(), !before);
        QVERIFY(Fired().isEmpty());
    }

    void capsLockXFiresAndHidesTheX()
    {
        m_service->Configure({ChordAction(u"capsx"_qs, CapsBit, 0x58)});
        const bool before = CapsLockOn();
        QVERIFY(RunXdotool({u"keydown"_qs, u"Caps_Lock"_qs, u"key"_qs, u"x"_qs, u"keyup"_qs, u"Caps_Lock"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired(), QStringList{u"capsx"_qs}, WaitMs);
        QVERIFY(RunXdotool({u"key"_qs, u"a"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->KeysReleased.contains(Qt::Key_A), WaitMs);
        QCOMPARE(m_window->KeysPressed, QList<int>{Qt::Key_A});
        QCOMPARE(CapsLockOn(), before);
    }

    void keyHeldWhileConfiguringDoesNotBlockChords()
    {
        // As when Enter confirms the dialog that changes the bindings.
        QVERIFY(RunXdotool({u"keydown"_qs, u"Return"_qs}));
        m_service->Configure({ChordAction(u"capsx"_qs, CapsBit, 0x58)});
        QVERIFY(RunXdotool({u"keyup"_qs, u"Return"_qs}));
        QVERIFY(RunXdotool({u"keydown"_qs, u"Caps_Lock"_qs, u"key"_qs, u"x"_qs, u"keyup"_qs, u"Caps_Lock"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired(), QStringList{u"capsx"_qs}, WaitMs);
    }

    void prefixKeyClickFiresAndPlainClicksPass()
    {
        ActionDefinition prefixed = MouseAction(u"zclick"_qs, 0, 1, ActionDefinition::TriggerClick);
        prefixed.MousePrefixKey = {0x5A, 0, false};
        m_service->Configure({prefixed});
        QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ButtonPresses, 1, WaitMs);
        // The pointer does not wait for the key's verdict: the click follows
        // once the service has taken the key as a prefix.
        QVERIFY(RunXdotool({u"keydown"_qs, u"z"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(KeyboardHeldByOtherClient(), WaitMs);
        QVERIFY(RunXdotool({u"click"_qs, u"1"_qs, u"keyup"_qs, u"z"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(Fired(), QStringList{u"zclick"_qs}, WaitMs);
        // Alone, the prefix key types as usual.
        QVERIFY(RunXdotool({u"key"_qs, u"z"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->KeysReleased.contains(Qt::Key_Z), WaitMs);
        QCOMPARE(m_window->KeysPressed, QList<int>{Qt::Key_Z});
        QCOMPARE(m_window->ButtonPresses, 1);
    }

    void recorderTakesTheFirstKeyOnceAllAreUp()
    {
        m_service.reset();
        std::mutex lock;
        QList<quint32> recorded;
        // Keys sent with the recorder's marker stand for physical ones.
        constexpr qint64 Marker = 0x5EC0DE;
        auto backend = Ostrane::Platform::GlobalInputBackend::CreateDefault();
        Ostrane::Platform::GlobalInputBackend& sender = *backend;
        auto recorder = Ostrane::Services::MousePrefixRecorder::Start(
            m_window->winId(),
            [&](const Ostrane::Core::ActionMouseKey& key) {
                const std::lock_guard guard(lock);
                recorded.append(key.VirtualKey);
            },
            std::move(backend), Marker);
        QCOMPARE(SendThrough(sender, {KeyDown(0xA0, Marker), KeyDown(0x41, Marker), KeyUp(0xA0, Marker)}), 3);
        QCOMPARE(SendThrough(sender, {KeyUp(0x41, Marker)}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->IsFinished(), WaitMs);
        const std::lock_guard guard(lock);
        QCOMPARE(recorded, QList<quint32>{0xA0});
        // The keys went to the recorder only.
        QVERIFY(m_window->KeysPressed.isEmpty());
    }

private:
    QStringList Fired()
    {
        const std::lock_guard guard(m_lock);
        return m_fired;
    }
    GlobalMouseActionService::Gesture Gesture(int index)
    {
        const std::lock_guard guard(m_lock);
        return m_gestures.value(index);
    }

    std::unique_ptr<TargetWindow> m_window;
    std::unique_ptr<GlobalMouseActionService> m_service;
    std::mutex m_lock;
    QStringList m_fired;
    QList<GlobalMouseActionService::Gesture> m_gestures;
};

QTEST_MAIN(tst_GlobalMouseActionServiceX11)
#include "tst_GlobalMouseActionServiceX11.moc"
