#include "services/gestures/KeyboardShortcutRecorder.h"

#include "SentKeys.h"
#include "support/TestSupport.h"

#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <mutex>

using Ostrane::Platform::GlobalInputBackend;
using Ostrane::Platform::ReplayInput;
using Ostrane::Services::KeyboardShortcutRecorder;
using Tamrix::Test::KeyDown;
using Tamrix::Test::KeyUp;
using Tamrix::Test::RunXdotool;
using Tamrix::Test::SendThrough;

namespace {

using Chord = std::pair<quint32, quint32>;

constexpr qint64 Marker = 0x4B5352;
constexpr int Ctrl = 162;
constexpr int Shift = 160;
constexpr int CapsLock = 20;
constexpr int Escape = 27;
constexpr int KeyA = 65;
constexpr int KeyJ = 74;
constexpr int KeyK = 75;
constexpr int WaitMs = 10'000;
// What a loaded machine may take for the window manager to map and focus a window.
constexpr int WindowReadyMs = 60'000;

class KeyWindow : public QWidget
{
public:
    QList<int> KeysPressed;
    QList<int> KeysReleased;

protected:
    void keyPressEvent(QKeyEvent* event) override { KeysPressed.append(event->key()); }
    void keyReleaseEvent(QKeyEvent* event) override { KeysReleased.append(event->key()); }
};

template<class Reply> struct Freed
{
    Reply* Value;
    ~Freed() { free(Value); }
};

bool CapsLockOn()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const Freed<xcb_query_pointer_reply_t> reply{
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr)};
    const bool on = reply.Value && (reply.Value->mask & XCB_MOD_MASK_LOCK) != 0;
    xcb_disconnect(connection);
    return on;
}

xcb_window_t NetActiveWindow()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_ACTIVE_WINDOW";
    const Freed<xcb_intern_atom_reply_t> atom{
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr)};
    xcb_window_t active = XCB_WINDOW_NONE;
    if (atom.Value && atom.Value->atom != XCB_ATOM_NONE) {
        const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom.Value->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr)};
        if (reply.Value && xcb_get_property_value_length(reply.Value) >= 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.Value));
    }
    xcb_disconnect(connection);
    return active;
}

bool Activate(QWidget& window)
{
    return RunXdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(window.winId())});
}

QList<ReplayInput> Keys(std::initializer_list<int> keys)
{
    // A positive code presses the key, a negative one releases it.
    QList<ReplayInput> inputs;
    for (const int key : keys)
        inputs << (key > 0 ? KeyDown(quint32(key), Marker) : KeyUp(quint32(-key), Marker));
    return inputs;
}

} // namespace

class tst_KeyboardShortcutRecorderX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_other.setGeometry(560, 100, 300, 200);
        m_other.show();
        m_owner.setGeometry(100, 100, 400, 300);
        m_owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_other, WindowReadyMs));
        QVERIFY(QTest::qWaitForWindowExposed(&m_owner, WindowReadyMs));
    }

    void init()
    {
        QVERIFY(Activate(m_owner));
        // The recorder judges by the window manager's word on the foreground.
        QTRY_VERIFY_WITH_TIMEOUT(m_owner.isActiveWindow() && NetActiveWindow() == m_owner.winId(), WindowReadyMs);
        m_owner.KeysPressed.clear();
        m_owner.KeysReleased.clear();
        m_other.KeysPressed.clear();
        {
            const std::lock_guard guard(m_lock);
            m_finished.clear();
            m_rejections = 0;
            m_callbackThreads.clear();
        }
        auto backend = GlobalInputBackend::CreateDefault();
        m_sender = backend.get();
        m_recorder = KeyboardShortcutRecorder::Start(
            m_owner.winId(),
            [this](quint32 modifiers, quint32 key) {
                const std::lock_guard guard(m_lock);
                m_finished.append({modifiers, key});
                m_callbackThreads.insert(QThread::currentThread());
            },
            [this] {
                const std::lock_guard guard(m_lock);
                ++m_rejections;
                m_callbackThreads.insert(QThread::currentThread());
            },
            Marker, std::move(backend));
    }

    void cleanup()
    {
        if (m_recorder) {
            m_recorder->Dispose();
            QTRY_VERIFY_WITH_TIMEOUT(m_recorder->IsFinished(), WaitMs);
        }
        // The grab is gone: typed keys reach a window again, the other one.
        QVERIFY(Activate(m_other));
        QTRY_VERIFY_WITH_TIMEOUT(m_other.isActiveWindow(), WindowReadyMs);
        QVERIFY(RunXdotool({u"type"_qs, u"a"_qs}));
        QTRY_VERIFY_WITH_TIMEOUT(m_other.KeysPressed.contains(Qt::Key_A), WaitMs);
        // By now anything that had leaked to the focused owner would be in.
        QCOMPARE(m_owner.KeysPressed, QList<int>{});
        QCOMPARE(m_owner.KeysReleased, QList<int>{});
        const std::lock_guard guard(m_lock);
        QVERIFY(!m_callbackThreads.contains(QThread::currentThread()));
        m_recorder.reset();
        m_sender = nullptr;
    }

    void chordIsReportedOnceAllKeysAreUp()
    {
        QCOMPARE(SendThrough(*m_sender, Keys({Ctrl, Shift, KeyK, -KeyK, -Shift})), 5);
        // Still held by Ctrl: a further key stays the recorder's, and would
        // reach the owner had the recording ended early.
        QCOMPARE(SendThrough(*m_sender, Keys({KeyJ, -KeyJ})), 2);
        QCOMPARE(SendThrough(*m_sender, Keys({-Ctrl})), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(6, KeyK)}, WaitMs);
        QCOMPARE(Rejections(), 0);
    }

    void plainKeyIsRefusedAndRecordingGoesOn()
    {
        QCOMPARE(SendThrough(*m_sender, Keys({KeyA, -KeyA})), 2);
        QTRY_COMPARE_WITH_TIMEOUT(Rejections(), 1, WaitMs);
        QVERIFY(!m_recorder->IsFinished());
        QCOMPARE(SendThrough(*m_sender, Keys({Ctrl, KeyA, -KeyA, -Ctrl})), 4);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(2, KeyA)}, WaitMs);
    }

    void escapeCancels()
    {
        QCOMPARE(SendThrough(*m_sender, Keys({Escape, -Escape})), 2);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(0, 0)}, WaitMs);
    }

    void capsLockChordLeavesTheLockAsItWas()
    {
        const bool before = CapsLockOn();
        QCOMPARE(SendThrough(*m_sender, Keys({CapsLock, KeyA, -KeyA, -CapsLock})), 4);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(0x10000, KeyA)}, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(CapsLockOn(), before, WaitMs);
    }

    void keysWithoutTheMarkerAreIgnored()
    {
        QVERIFY(RunXdotool({u"key"_qs, u"ctrl+shift+k"_qs}));
        QVERIFY(RunXdotool({u"key"_qs, u"a"_qs}));
        // Had those been read, Escape would come after a taken chord.
        QCOMPARE(SendThrough(*m_sender, Keys({Escape, -Escape})), 2);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(0, 0)}, WaitMs);
        QCOMPARE(Rejections(), 0);
    }

    void anotherWindowInFrontCancels()
    {
        QCOMPARE(SendThrough(*m_sender, Keys({Ctrl})), 1);
        QVERIFY(Activate(m_other));
        // Cancelled with Ctrl down: it ends when Ctrl is up.
        QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->IsActive(), WaitMs);
        QCOMPARE(SendThrough(*m_sender, Keys({-Ctrl})), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(0, 0)}, WaitMs);
    }

    void drainOutlivesItsOwner()
    {
        QCOMPARE(SendThrough(*m_sender, Keys({Ctrl, Escape, -Escape})), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->IsActive(), WaitMs);
        // The owner lets go while Ctrl is still down.
        std::weak_ptr<KeyboardShortcutRecorder> weak = m_recorder;
        m_recorder.reset();
        QVERIFY(!weak.expired());
        QCOMPARE(SendThrough(*m_sender, Keys({-Ctrl})), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Finished(), QList<Chord>{Chord(0, 0)}, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), WaitMs);
    }

private:
    QList<Chord> Finished()
    {
        const std::lock_guard guard(m_lock);
        return m_finished;
    }
    int Rejections()
    {
        const std::lock_guard guard(m_lock);
        return m_rejections;
    }

    KeyWindow m_owner;
    KeyWindow m_other;
    GlobalInputBackend* m_sender = nullptr;
    std::shared_ptr<KeyboardShortcutRecorder> m_recorder;
    std::mutex m_lock;
    QList<Chord> m_finished;
    int m_rejections = 0;
    QSet<QThread*> m_callbackThreads;
};

QTEST_MAIN(tst_KeyboardShortcutRecorderX11)
#include "tst_KeyboardShortcutRecorderX11.moc"
