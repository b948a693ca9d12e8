#include "platform/messaging/MessageOnlyWindow.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/XcbConnection.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <xcb/xcb_aux.h>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <condition_variable>
#include <future>
#include <mutex>

using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::MessageOnlyWindow;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::TimeoutError;
using Ostrane::Platform::WindowMessage;

namespace {

constexpr int ReadyTimeoutMs = 3000;
// Long enough never to be reached by a working pump; only failures wait it out.
constexpr int GenerousMs = 10'000;

// Messages a handler saw, for the test thread to wait on.
class MessageLog
{
public:
    void Add(const WindowMessage& message, bool onPumpThread)
    {
        {
            const std::lock_guard guard(m_lock);
            m_messages.append(message);
            m_allOnPump = m_allOnPump && onPumpThread;
        }
        m_changed.notify_all();
    }

    // Waits until count messages with Msg == msg have come.
    bool WaitFor(quint32 msg, qsizetype count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(GenerousMs), [&] { return Count(msg) >= count; });
    }

    QList<WindowMessage> Messages()
    {
        const std::lock_guard guard(m_lock);
        return m_messages;
    }

    bool AllOnPump()
    {
        const std::lock_guard guard(m_lock);
        return m_allOnPump;
    }

private:
    qsizetype Count(quint32 msg) const
    {
        return std::count_if(m_messages.cbegin(), m_messages.cend(),
                             [msg](const WindowMessage& message) { return message.Msg == msg; });
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    QList<WindowMessage> m_messages;
    bool m_allOnPump = true;
};

MessageOnlyWindow::HandlerToken Record(MessageOnlyWindow& window, const std::shared_ptr<MessageLog>& log)
{
    return window.AddMessageHandler(
        [&window, log](const WindowMessage& message) { log->Add(message, window.IsPumpThread()); });
}

// A gate a work item waits at until the test opens it.
struct Gate
{
    std::promise<void> Open;
    std::shared_future<void> Opened = Open.get_future().share();
};

// An X display that takes connections and never answers them: Linux xcb
// tries the abstract socket of a display first.
class SilentDisplay
{
public:
    SilentDisplay()
    {
        for (int number = 9100; number < 9200 && m_display.isEmpty(); ++number) {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
            std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(name.size()));
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                ::listen(descriptor, 4) == 0) {
                m_descriptor = descriptor;
                m_display = u':' + QString::number(number);
            } else {
                ::close(descriptor);
            }
        }
    }
    ~SilentDisplay()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    QString Display() const { return m_display; }

private:
    int m_descriptor = -1;
    QString m_display;
};

int RunScenario(const QString& scenario)
{
    if (scenario == u"silent server") {
        MessageOnlyWindow window;
        try {
            window.WaitForReady(100);
            Tamrix::Test::EmitLine(QStringLiteral("ready"));
        } catch (const TimeoutError& error) {
            Tamrix::Test::EmitLine(error.Message());
        }
        return 0;
    }
    if (scenario == u"no-display") {
        MessageOnlyWindow window;
        try {
            // Fails at once: without a display the window can never exist.
            window.WaitForReady(std::numeric_limits<int>::max());
            Tamrix::Test::EmitLine(QStringLiteral("ready"));
        } catch (const InvalidOperationError& error) {
            Tamrix::Test::EmitLine(error.Message());
        }
        try {
            window.InvokeOnPumpThread<bool>([] { return true; }, ReadyTimeoutMs);
        } catch (const InvalidOperationError& error) {
            Tamrix::Test::EmitLine(error.Message());
        }
        return 0;
    }
    return 2;
}

} // namespace

class tst_MessageOnlyWindow : public QObject
{
    Q_OBJECT

private slots:
    void readyWithWindowOnItsOwnThread();
    void instancesHaveOwnNamesAndThreads();
    void invokeReturnsResultFromPumpThread();
    void invokeFromPumpThreadRunsInline();
    void invokeRaisesTheErrorOfTheWork();
    void invokeWithoutFunction();
    void lateWorkAfterTimeoutStillRunsSafely();
    void postedMessagesReachHandlers();
    void failingHandlerDoesNotStopOthers();
    void removedHandlerHearsNothing();
    void timersTickUntilKilled();
    void xEventsOfThePumpConnectionArrive();
    void disposeIsFinalAndDoesNotWait();
    void withoutDisplayReadinessFailsAtOnce();
    void readinessTimesOutWhileTheServerIsSilent();
};

void tst_MessageOnlyWindow::readyWithWindowOnItsOwnThread()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    QVERIFY(window.Handle() != 0);
    QVERIFY(!window.IsPumpThread());
    QVERIFY(QRegularExpression(QStringLiteral("^Ostrane_MsgOnly_[0-9a-f]{32}$")).match(window.ClassName()).hasMatch());

    const auto names = window.InvokeOnPumpThread<QStringList>(
        [] {
            char osName[16] = {};
            pthread_getname_np(pthread_self(), osName, sizeof osName);
            return QStringList{QThread::currentThread()->objectName(), QString::fromUtf8(osName)};
        },
        ReadyTimeoutMs);
    QCOMPARE(names, (QStringList{QStringLiteral("Ostrane.MsgOnlyWindow"), QStringLiteral("Ostrane.MsgOnly")}));

    // The window is real: the server knows it, with its class name.
    const auto wmClass = NativeMethods::GetPropertyText(static_cast<xcb_window_t>(window.Handle()), "WM_CLASS");
    QVERIFY(wmClass);
    QCOMPARE(QString::fromUtf8(wmClass->split('\0').first()), window.ClassName());
}

void tst_MessageOnlyWindow::instancesHaveOwnNamesAndThreads()
{
    MessageOnlyWindow first;
    MessageOnlyWindow second;
    first.WaitForReady(ReadyTimeoutMs);
    second.WaitForReady(ReadyTimeoutMs);
    QVERIFY(first.ClassName() != second.ClassName());
    QVERIFY(first.Handle() != second.Handle());
    const auto threadOf = [](MessageOnlyWindow& window) {
        return window.InvokeOnPumpThread<int>([] { return static_cast<int>(::gettid()); }, ReadyTimeoutMs);
    };
    QVERIFY(threadOf(first) != threadOf(second));
    QVERIFY(threadOf(first) != static_cast<int>(::gettid()));
}

void tst_MessageOnlyWindow::invokeReturnsResultFromPumpThread()
{
    MessageOnlyWindow window;
    QCOMPARE(window.InvokeOnPumpThread<int>([] { return 42; }, ReadyTimeoutMs), 42);
    QVERIFY(window.InvokeOnPumpThread<bool>([&window] { return window.IsPumpThread(); }, ReadyTimeoutMs));
    bool ran = false;
    window.InvokeOnPumpThread<void>([&ran] { ran = true; }, ReadyTimeoutMs);
    QVERIFY(ran);
}

void tst_MessageOnlyWindow::invokeFromPumpThreadRunsInline()
{
    MessageOnlyWindow window;
    // A queued inner call would wait for the very thread that waits for it.
    const int inner = window.InvokeOnPumpThread<int>(
        [&window] {
            const pid_t outer = ::gettid();
            return window.InvokeOnPumpThread<int>([outer] { return ::gettid() == outer ? 7 : -1; }, ReadyTimeoutMs);
        },
        ReadyTimeoutMs);
    QCOMPARE(inner, 7);
}

void tst_MessageOnlyWindow::invokeRaisesTheErrorOfTheWork()
{
    MessageOnlyWindow window;
    try {
        window.InvokeOnPumpThread<bool>([]() -> bool { throw std::out_of_range("no such hotkey"); }, ReadyTimeoutMs);
        QFAIL("no error");
    } catch (const std::out_of_range& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("no such hotkey"));
    }
    // The pump goes on.
    QCOMPARE(window.InvokeOnPumpThread<int>([] { return 1; }, ReadyTimeoutMs), 1);
}

void tst_MessageOnlyWindow::invokeWithoutFunction()
{
    MessageOnlyWindow window;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, window.InvokeOnPumpThread<bool>({}, ReadyTimeoutMs));
}

void tst_MessageOnlyWindow::lateWorkAfterTimeoutStillRunsSafely()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    auto gate = std::make_shared<Gate>();
    auto trace = std::make_shared<QStringList>(); // touched on the pump thread only

    // The caller gives up while the work waits at the gate; its frame is gone
    // when the work finishes, and the work owns all it touches.
    {
        try {
            window.InvokeOnPumpThread<int>(
                [gate, trace] {
                    gate->Opened.wait();
                    trace->append(QStringLiteral("late"));
                    return 1;
                },
                50);
            QFAIL("no time-out");
        } catch (const TimeoutError& error) {
            QCOMPARE(error.Message(), QStringLiteral("消息泵线程未在指定时间内执行委托。"));
        }
    }
    gate->Open.set_value();
    // Queued after the late work: runs after it, on a pump that still works.
    const QStringList seen = window.InvokeOnPumpThread<QStringList>(
        [trace] {
            trace->append(QStringLiteral("next"));
            return *trace;
        },
        GenerousMs);
    QCOMPARE(seen, (QStringList{QStringLiteral("late"), QStringLiteral("next")}));
}

void tst_MessageOnlyWindow::postedMessagesReachHandlers()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    auto log = std::make_shared<MessageLog>();
    Record(window, log);

    QVERIFY(window.PostMessage(0x8052, 7, -3));
    QVERIFY(window.PostMessage(0x8052, 8, 0));
    QVERIFY(log->WaitFor(0x8052, 2));
    const auto messages = log->Messages();
    QCOMPARE(messages.at(0).Hwnd, window.Handle());
    QCOMPARE(messages.at(0).WParam, quintptr{7});
    QCOMPARE(messages.at(0).LParam, qintptr{-3});
    QCOMPARE(messages.at(1).WParam, quintptr{8});
    QVERIFY(log->AllOnPump());
}

void tst_MessageOnlyWindow::failingHandlerDoesNotStopOthers()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    window.AddMessageHandler([](const WindowMessage&) { throw std::runtime_error("handler failed"); });
    auto log = std::make_shared<MessageLog>();
    Record(window, log);

    QVERIFY(window.PostMessage(0x8052));
    QVERIFY(window.PostMessage(0x8053));
    QVERIFY(log->WaitFor(0x8053, 1));
    QCOMPARE(log->Messages().size(), 2);
}

void tst_MessageOnlyWindow::removedHandlerHearsNothing()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    auto removed = std::make_shared<MessageLog>();
    auto kept = std::make_shared<MessageLog>();
    const auto token = Record(window, removed);
    Record(window, kept);
    window.RemoveMessageHandler(token);
    window.RemoveMessageHandler(token); // unknown by now: nothing happens

    QVERIFY(window.PostMessage(0x8052));
    QVERIFY(kept->WaitFor(0x8052, 1));
    QVERIFY(removed->Messages().isEmpty());
}

void tst_MessageOnlyWindow::timersTickUntilKilled()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    auto log = std::make_shared<MessageLog>();
    Record(window, log);

    QVERIFY(window.SetTimer(82, 10));
    QVERIFY(log->WaitFor(WindowMessage::WmTimer, 3));
    QVERIFY(window.KillTimer(82));
    QVERIFY(!window.KillTimer(82));
    for (const WindowMessage& message : log->Messages())
        QCOMPARE(message.WParam, quintptr{82});
    QVERIFY(log->AllOnPump());

    // Set from the pump thread itself (no wake-up needed there).
    QVERIFY(window.InvokeOnPumpThread<bool>([&window] { return window.SetTimer(83, 10); }, ReadyTimeoutMs));
    QVERIFY(log->WaitFor(WindowMessage::WmTimer, 4));
    QVERIFY(window.KillTimer(83));
}

void tst_MessageOnlyWindow::xEventsOfThePumpConnectionArrive()
{
    MessageOnlyWindow window;
    window.WaitForReady(ReadyTimeoutMs);
    auto log = std::make_shared<MessageLog>();
    const auto handle = static_cast<xcb_window_t>(window.Handle());
    auto changedWindow = std::make_shared<std::atomic<xcb_window_t>>(0);
    window.AddMessageHandler([changedWindow](const WindowMessage& message) {
        if (message.Msg == WindowMessage::WmXEvent && message.WParam == XCB_PROPERTY_NOTIFY)
            changedWindow->store(reinterpret_cast<const xcb_property_notify_event_t*>(message.Event)->window);
    });
    Record(window, log);

    // Selected on the pump thread's own connection, as a key grab would be.
    window.InvokeOnPumpThread<void>(
        [handle] {
            auto* connection = NativeMethods::ThreadConnection();
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection->Raw(), handle, XCB_CW_EVENT_MASK, &mask);
            xcb_aux_sync(connection->Raw());
        },
        ReadyTimeoutMs);

    // Changed by another client: the event reaches the pump by its connection.
    auto* test = NativeMethods::ThreadConnection();
    const char value = 'x';
    xcb_change_property(test->Raw(), XCB_PROP_MODE_REPLACE, handle, test->Atom("TAMRIX_TEST"), XCB_ATOM_STRING, 8, 1,
                        &value);
    xcb_flush(test->Raw());

    QVERIFY(log->WaitFor(WindowMessage::WmXEvent, 1));
    const WindowMessage message = log->Messages().first();
    QCOMPARE(message.WParam, quintptr{XCB_PROPERTY_NOTIFY});
    QCOMPARE(changedWindow->load(), handle);
    QVERIFY(log->AllOnPump());
}

void tst_MessageOnlyWindow::disposeIsFinalAndDoesNotWait()
{
    auto window = std::make_unique<MessageOnlyWindow>();
    window->WaitForReady(ReadyTimeoutMs);
    auto gate = std::make_shared<Gate>();
    auto started = std::make_shared<std::promise<void>>();
    auto caller = std::async(std::launch::async, [&window, gate, started] {
        try {
            window->InvokeOnPumpThread<bool>(
                [gate, started] {
                    started->set_value();
                    gate->Opened.wait();
                    return true;
                },
                GenerousMs);
        } catch (...) {
        }
    });
    started->get_future().wait();

    // The pump is busy until the gate opens, which happens only after Dispose
    // has returned: a Dispose that waited for the pump would hang here.
    window->Dispose();
    window->Dispose();
    QCOMPARE(window->Handle(), NativeHandle{0});
    gate->Open.set_value();
    caller.wait();

    QVERIFY(!window->PostMessage(0x8052));
    QVERIFY(!window->SetTimer(82, 10));
    try {
        window->WaitForReady(ReadyTimeoutMs);
        QFAIL("still ready");
    } catch (const InvalidOperationError& error) {
        QCOMPARE(error.Message(), QStringLiteral("MessageOnlyWindow 句柄创建失败。"));
    }
    QVERIFY_THROWS_EXCEPTION(InvalidOperationError, window->InvokeOnPumpThread<int>([] { return 1; }, 100));
    window.reset();
}

void tst_MessageOnlyWindow::withoutDisplayReadinessFailsAtOnce()
{
    const auto child = Tamrix::Test::RunScenario(QStringLiteral("no-display"), {}, {QStringLiteral("DISPLAY")});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, (QStringList{QStringLiteral("MessageOnlyWindow 句柄创建失败。"),
                                       QStringLiteral("MessageOnlyWindow 句柄创建失败。")}));
}

void tst_MessageOnlyWindow::readinessTimesOutWhileTheServerIsSilent()
{
    const SilentDisplay silent;
    QVERIFY(!silent.Display().isEmpty());
    const auto child =
        Tamrix::Test::RunScenario(QStringLiteral("silent server"), {{QStringLiteral("DISPLAY"), silent.Display()}});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, QStringList{QStringLiteral("MessageOnlyWindow 消息窗口未在指定时间内创建完成。")});
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_MessageOnlyWindow, RunScenario)
#include "tst_MessageOnlyWindow.moc"
