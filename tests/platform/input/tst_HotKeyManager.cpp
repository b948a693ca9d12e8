#include "platform/input/HotKeyManager.h"
#include "platform/input/KeyChord.h"
#include "platform/messaging/MessageOnlyWindow.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

using Ostrane::Core::HotKeyManager;
using Ostrane::Platform::KeyChord;
using Ostrane::Platform::MessageOnlyWindow;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowMessage;
using Ostrane::Platform::X11::XcbReply;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunXdotool;

namespace {

constexpr int GenerousMs = 10'000;
constexpr quint32 VkA = 0x41;
constexpr quint32 VkB = 0x42;
constexpr quint32 VkK = 0x4B;

// Calls of a hotkey callback, for the test thread to wait on.
class Presses
{
public:
    void Add(bool onPumpThread)
    {
        {
            const std::lock_guard guard(m_lock);
            ++m_count;
            m_allOnPump = m_allOnPump && onPumpThread;
        }
        m_changed.notify_all();
    }

    bool WaitFor(int count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(GenerousMs), [&] { return m_count >= count; });
    }

    int Count()
    {
        const std::lock_guard guard(m_lock);
        return m_count;
    }

    bool AllOnPump()
    {
        const std::lock_guard guard(m_lock);
        return m_allOnPump;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
    bool m_allOnPump = true;
};

// Every X event sent before this call has reached the window's handlers: the
// first round trip makes the pump read them, the second call runs after the
// pump dispatched what it read.
void Settle(MessageOnlyWindow& window)
{
    for (int round = 0; round < 2; ++round) {
        window.InvokeOnPumpThread<void>(
            [] {
                xcb_connection_t* connection = NativeMethods::ThreadConnection()->Raw();
                const XcbReply<xcb_get_input_focus_reply_t> reply(
                    xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            },
            GenerousMs);
    }
}

// A second client of the server that holds a chord, as another program would.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    xcb_keycode_t Keycode(xcb_keysym_t keysym)
    {
        const XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_symbols, keysym));
        return codes ? codes.get()[0] : 0;
    }

    // The X error of grabbing the key with exactly these core modifiers; 0 on success.
    int Grab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        const XcbReply<xcb_generic_error_t> error(
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, Keycode(keysym),
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        return error ? error->error_code : 0;
    }

    void Ungrab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        xcb_ungrab_key(m_connection, Keycode(keysym), m_root, modifiers);
        xcb_flush(m_connection);
    }

    // Key presses this client received; call after Settle-like certainty
    // that the server sent them (a round trip orders them before its reply).
    int TakeKeyPresses()
    {
        const XcbReply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        int presses = 0;
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++presses;
        }
        return presses;
    }

private:
    xcb_connection_t* m_connection;
    xcb_key_symbols_t* m_symbols;
    xcb_window_t m_root = 0;
};

} // namespace

class tst_HotKeyManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageOnlyWindow> m_window;
    std::shared_ptr<Presses> m_presses;
    LogWatch m_log;

    std::unique_ptr<HotKeyManager> Make(qint32 id = 1)
    {
        auto presses = m_presses;
        MessageOnlyWindow* window = m_window.get();
        return std::make_unique<HotKeyManager>([presses, window] { presses->Add(window->IsPumpThread()); }, id, window);
    }

private slots:
    void init()
    {
        m_window = std::make_unique<MessageOnlyWindow>();
        m_window->WaitForReady(GenerousMs);
        m_presses = std::make_shared<Presses>();
        m_log = {};
    }

    void cleanup() { m_window.reset(); }

    void pressFiresOnceOnPumpThreadInEveryLockState_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("no locks") << QStringList{};
        QTest::newRow("CapsLock on") << QStringList{QStringLiteral("Caps_Lock")};
        QTest::newRow("NumLock on") << QStringList{QStringLiteral("Num_Lock")};
        QTest::newRow("both on") << QStringList{QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")};
    }

    void pressFiresOnceOnPumpThreadInEveryLockState()
    {
        QFETCH(QStringList, locks);
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Ctrl | KeyChord::Shift, VkA));
        QVERIFY(manager->IsRegisteredByGrab());
        QCOMPARE(manager->LastError(), 0);
        QVERIFY(m_log.Messages(QStringLiteral("INFO"))
                    .contains(QStringLiteral("HotKeyManager.Register 成功 (RegisterHotKey)。modifiers=0x6 vk=0x41")));

        for (const QString& lock : locks)
            QVERIFY(RunXdotool({QStringLiteral("key"), lock}));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")}));
        QVERIFY(m_presses->WaitFor(1));
        for (const QString& lock : locks)
            QVERIFY(RunXdotool({QStringLiteral("key"), lock}));
        Settle(*m_window);
        QCOMPARE(m_presses->Count(), 1);
        QVERIFY(m_presses->AllOnPump());
    }

    void heldChordFiresOnce()
    {
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Ctrl | KeyChord::Shift, VkA));
        // The server's own auto-repeat, fast, seen as the presses the pump reads.
        // It goes off again: a later test's press held 50 ms on a loaded
        // machine would otherwise repeat.
        QProcess::execute(QStringLiteral("xset"),
                          {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("30"), QStringLiteral("50")});
        const auto repeatOff = qScopeGuard([] {
            QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("off")});
        });
        auto seen = std::make_shared<Presses>();
        const auto token = m_window->AddMessageHandler([seen](const WindowMessage& message) {
            if (message.Msg == WindowMessage::WmXEvent && message.WParam == XCB_KEY_PRESS)
                seen->Add(true);
        });
        QVERIFY(RunXdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+shift+a")}));
        // Ctrl, Shift and A are not grabbed alone; the grab takes A's press
        // and every repeat of it.
        const bool repeated = seen->WaitFor(4);
        QVERIFY(RunXdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+shift+a")}));
        m_window->RemoveMessageHandler(token);
        QVERIFY(repeated);
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")}));
        QVERIFY(m_presses->WaitFor(2));
        Settle(*m_window);
        QCOMPARE(m_presses->Count(), 2);
    }

    void extraModifierDoesNotMatch()
    {
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Ctrl, VkA));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")}));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        QVERIFY(m_presses->WaitFor(1));
        Settle(*m_window);
        QCOMPARE(m_presses->Count(), 1);
    }

    void chordsSharingOneWindowFireApart()
    {
        auto plain = Make(1);
        auto presses = std::make_shared<Presses>();
        HotKeyManager shifted([presses] { presses->Add(true); }, 2, m_window.get());
        QVERIFY(plain->Register(KeyChord::Ctrl, VkA));
        QVERIFY(shifted.Register(KeyChord::Ctrl | KeyChord::Shift, VkA));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a"), QStringLiteral("ctrl+a"),
                            QStringLiteral("ctrl+shift+a")}));
        QVERIFY(presses->WaitFor(2));
        QVERIFY(m_presses->WaitFor(1));
        Settle(*m_window);
        QCOMPARE(presses->Count(), 2);
        QCOMPARE(m_presses->Count(), 1);
    }

    void chordHeldByAnotherClientFallsBackToRawEvents()
    {
        OtherClient holder;
        QCOMPARE(holder.Grab(XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 0);
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Ctrl | KeyChord::Alt, VkK));
        QVERIFY(manager->IsRegisteredByRawEvents());
        QCOMPARE(manager->LastError(), 0);
        QVERIFY(m_log.Messages(QStringLiteral("WARN"))
                    .contains(QStringLiteral("HotKeyManager.RegisterHotKey 被拒绝，已回退到键盘钩子。"
                                             "error=10 modifiers=0x3 vk=0x4B")));

        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+k")}));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
        QVERIFY(m_presses->WaitFor(1));
        Settle(*m_window);
        QCOMPARE(m_presses->Count(), 1);
        // Raw events cannot swallow the key: the holder got its press too.
        QCOMPARE(holder.TakeKeyPresses(), 1);

        manager->Unregister();
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
        Settle(*m_window);
        QCOMPARE(m_presses->Count(), 1);
    }

    void refusedChordTouchesNothing_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("key");
        QTest::newRow("CapsLock lead") << (KeyChord::CapsLock | KeyChord::Ctrl) << VkA;
        QTest::newRow("Tab lead") << KeyChord::Tab << VkA;
        QTest::newRow("Space lead") << KeyChord::Space << VkB;
        QTest::newRow("key below 8") << KeyChord::Ctrl << 7u;
        QTest::newRow("key 255") << KeyChord::Ctrl << 255u;
        QTest::newRow("unknown modifier bit") << 0x100u << VkA;
    }

    void refusedChordTouchesNothing()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, key);
        auto manager = Make();
        const LogWatch log;
        QVERIFY(!manager->Register(modifiers, key));
        QVERIFY(!manager->IsRegistered());
        QCOMPARE(manager->LastError(), 0);
        QVERIFY(log.Entries().isEmpty());
    }

    void keyMissingFromTheKeyboardFailsBothRoutes()
    {
        // Zoom has no keysym, so no keycode can carry it.
        constexpr quint32 VkZoom = 0xFB;
        auto manager = Make();
        QVERIFY(!manager->Register(KeyChord::Ctrl, VkZoom));
        QVERIFY(!manager->IsRegistered());
        QCOMPARE(manager->LastError(), 1101);
        QVERIFY(m_log.Messages(QStringLiteral("WARN"))
                    .contains(QStringLiteral("HotKeyManager.Register 失败。nativeError=1101 "
                                             "hookError=1101 modifiers=0x2 vk=0xFB")));
        // A chord refused before any call keeps the last error.
        QVERIFY(!manager->Register(KeyChord::Tab, VkA));
        QCOMPARE(manager->LastError(), 1101);
    }

    void registeringAgainReplacesTheChordAndUnregisterFreesIt()
    {
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Ctrl | KeyChord::Alt, VkA));
        QVERIFY(manager->Register(KeyChord::Ctrl | KeyChord::Alt, VkB));
        OtherClient other;
        QCOMPARE(other.Grab(XK_a, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 0);
        other.Ungrab(XK_a, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QCOMPARE(other.Grab(XK_b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 10);

        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+b")}));
        QVERIFY(m_presses->WaitFor(1));

        manager->Unregister();
        QVERIFY(!manager->IsRegistered());
        QCOMPARE(other.Grab(XK_b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK), 0);
        other.Ungrab(XK_b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK);
    }

    void disposeIsIdempotentAndFinal()
    {
        auto manager = Make();
        QVERIFY(manager->Register(KeyChord::Win, VkA));
        manager->Dispose();
        manager->Dispose();
        QVERIFY(!manager->IsRegistered());
        QVERIFY(!manager->Register(KeyChord::Win, VkA));
        OtherClient other;
        QCOMPARE(other.Grab(XK_a, XCB_MOD_MASK_4), 0);
    }

    void ownWindowIsMadeAndDisposed()
    {
        auto presses = m_presses;
        HotKeyManager manager([presses] { presses->Add(true); }, 7);
        QVERIFY(manager.Register(KeyChord::Ctrl | KeyChord::Shift, VkB));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+b")}));
        QVERIFY(presses->WaitFor(1));
        manager.Dispose();
    }

    void callbackErrorIsLoggedAndTheNextPressStillFires()
    {
        auto presses = m_presses;
        HotKeyManager manager(
            [presses] {
                presses->Add(true);
                throw std::runtime_error("boom");
            },
            3, m_window.get());
        QVERIFY(manager.Register(KeyChord::Ctrl | KeyChord::Alt | KeyChord::Shift, VkA));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+a")}));
        QVERIFY(RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+a")}));
        QVERIFY(presses->WaitFor(2));
        QVERIFY(m_log.Contains(QStringLiteral("ERROR"), QStringLiteral("HotKeyManager 回调异常。")));
    }

    void windowThatIsGoneFailsWithTheErrorLine()
    {
        MessageOnlyWindow gone;
        gone.Dispose();
        HotKeyManager manager([] {}, 1, &gone);
        QVERIFY(!manager.Register(KeyChord::Ctrl, VkA));
        QVERIFY(m_log.Contains(QStringLiteral("ERROR"), QStringLiteral("HotKeyManager: 等待消息窗口就绪失败。")));
    }
};

QTEST_GUILESS_MAIN(tst_HotKeyManager)
#include "tst_HotKeyManager.moc"
