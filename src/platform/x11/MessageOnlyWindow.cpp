#include "platform/messaging/MessageOnlyWindow.h"

#include "base/logging/AppLogger.h"
#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/PumpMessageQueue.h"
#include "platform/x11/PumpTimers.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QThread>
#include <QUuid>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace Ostrane::Platform {

namespace Detail {

void InvokeItem::Run() noexcept
{
    try {
        Execute();
    } catch (...) {
        m_error = std::current_exception();
    }
    {
        const std::lock_guard guard(m_lock);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

bool InvokeItem::WaitDone(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_doneChanged.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] { return m_done; });
}

void InvokeItem::RethrowError() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

} // namespace Detail

namespace {

using HandlerList = std::vector<std::pair<MessageOnlyWindow::HandlerToken, MessageOnlyWindow::MessageHandler>>;

// How long the destructor lets the pump thread close its connection.
constexpr auto PumpExitGrace = std::chrono::milliseconds(1000);

} // namespace

struct MessageOnlyWindow::State
{
    QString ClassName;

    mutable std::mutex ReadyLock;
    mutable std::condition_variable ReadyChanged;
    bool Ready = false;
    bool Disposed = false;
    std::atomic<NativeHandle> Handle{0};
    std::atomic<pid_t> PumpThreadId{0};

    std::mutex InvokeLock;
    std::deque<std::shared_ptr<Detail::InvokeItem>> InvokeQueue;

    std::atomic<std::shared_ptr<const HandlerList>> Handlers{std::make_shared<const HandlerList>()};
    std::atomic<HandlerToken> NextToken{1};

    X11::PumpMessageQueue Messages;
    std::mutex TimerLock;
    X11::PumpTimers Timers;

    std::mutex FinishedLock;
    std::condition_variable FinishedChanged;
    bool Finished = false;

    bool IsDisposed() const
    {
        const std::lock_guard guard(ReadyLock);
        return Disposed;
    }

    void Dispatch(const WindowMessage& message) const
    {
        const std::shared_ptr<const HandlerList> handlers = Handlers.load();
        for (const auto& entry : *handlers) {
            try {
                entry.second(message);
            } catch (...) {
                // A handler never stops the messages of the others.
            }
        }
    }

    void DrainInvokeQueue()
    {
        for (;;) {
            std::shared_ptr<Detail::InvokeItem> item;
            {
                const std::lock_guard guard(InvokeLock);
                if (InvokeQueue.empty())
                    return;
                item = std::move(InvokeQueue.front());
                InvokeQueue.pop_front();
            }
            item->Run();
        }
    }

    void FireDueTimers(NativeHandle window)
    {
        QList<quintptr> due;
        {
            const std::lock_guard guard(TimerLock);
            due = Timers.TakeDue(X11::PumpTimers::Clock::now());
        }
        for (const quintptr id : due)
            Dispatch(WindowMessage{window, WindowMessage::WmTimer, id, 0, nullptr});
    }

    int TimerTimeoutMs()
    {
        const std::lock_guard guard(TimerLock);
        return Timers.TimeoutMs(X11::PumpTimers::Clock::now());
    }

    // Handles what was posted; false once the quit message came.
    bool HandlePosted(NativeHandle window)
    {
        for (const X11::QueuedMessage& posted : Messages.TakeAll()) {
            if (posted.ToWindow)
                Dispatch(WindowMessage{window, posted.Msg, posted.WParam, posted.LParam, nullptr});
            else if (posted.Msg == WindowMessage::WmQuit)
                return false;
            else if (posted.Msg == WakeUpMessage)
                DrainInvokeQueue();
        }
        return true;
    }

    void Pump(X11::XcbConnection& connection, NativeHandle window)
    {
        xcb_connection_t* raw = connection.Raw();
        pollfd descriptors[2] = {{connection.FileDescriptor(), POLLIN, 0}, {Messages.WakeDescriptor(), POLLIN, 0}};
        for (;;) {
            // Events first: xcb queues those it reads while a work item waits
            // for a reply, and poll() would not see them.
            while (X11::XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
                const quintptr type = event->response_type & 0x7f;
                Dispatch(WindowMessage{window, WindowMessage::WmXEvent, type, 0, event.get()});
            }
            if (const quint32 broken = connection.ConnectionError()) {
                Core::AppLogger::Warn(u"MessageOnlyWindow: X 连接已断开，消息泵结束，错误码：" +
                                      QString::number(broken));
                return;
            }
            if (IsDisposed())
                return;
            xcb_flush(raw);

            descriptors[0].revents = descriptors[1].revents = 0;
            if (::poll(descriptors, 2, TimerTimeoutMs()) < 0 && errno != EINTR) {
                Core::AppLogger::Warn(u"MessageOnlyWindow: poll 失败，错误码：" +
                                      QString::number(NativeError::SystemBase + static_cast<quint32>(errno)));
                return;
            }
            if ((descriptors[1].revents & POLLIN) && !HandlePosted(window))
                return;
            FireDueTimers(window);
        }
    }

    void MarkFinished()
    {
        {
            const std::lock_guard guard(FinishedLock);
            Finished = true;
        }
        FinishedChanged.notify_all();
    }
};

MessageOnlyWindow::MessageOnlyWindow()
    : m_state(std::make_shared<State>())
{
    m_state->ClassName = u"Ostrane_MsgOnly_" + QUuid::createUuid().toString(QUuid::Id128);
    std::thread(&MessageOnlyWindow::RunPump, m_state).detach();
}

MessageOnlyWindow::~MessageOnlyWindow()
{
    Dispose();
    if (m_state->PumpThreadId.load() == ::gettid())
        return;
    std::unique_lock lock(m_state->FinishedLock);
    m_state->FinishedChanged.wait_for(lock, PumpExitGrace, [this] { return m_state->Finished; });
}

QString MessageOnlyWindow::ThreadName()
{
    return QStringLiteral("Ostrane.MsgOnlyWindow");
}

void MessageOnlyWindow::RunPump(const std::shared_ptr<State>& state)
{
    state->PumpThreadId.store(::gettid());
    // The kernel keeps 15 characters of a thread name; Qt shows the full one.
    ::pthread_setname_np(::pthread_self(), ThreadName().left(15).toUtf8().constData());
    QThread::currentThread()->setObjectName(ThreadName());

    NativeHandle window = 0;
    if (state->Messages.IsValid() && !state->IsDisposed())
        window = NativeMethods::CreateMessageWindow(state->ClassName);
    {
        const std::lock_guard guard(state->ReadyLock);
        if (state->Disposed && window != 0) {
            NativeMethods::DestroyWindow(window);
            window = 0;
        }
        state->Handle.store(window);
        state->Ready = true;
    }
    state->ReadyChanged.notify_all();

    if (window != 0) {
        if (X11::XcbConnection* connection = NativeMethods::ThreadConnection())
            state->Pump(*connection, window);
        // Also when the connection broke: later callers then fail at once
        // instead of waiting for a pump that is gone.
        state->Handle.store(0);
        NativeMethods::DestroyWindow(window);
    }
    NativeMethods::CloseThreadConnection();
    state->MarkFinished();
}

QString MessageOnlyWindow::ClassName() const
{
    return m_state->ClassName;
}

NativeHandle MessageOnlyWindow::Handle() const
{
    return m_state->Handle.load();
}

bool MessageOnlyWindow::IsPumpThread() const
{
    const pid_t pump = m_state->PumpThreadId.load();
    return pump != 0 && pump == ::gettid();
}

void MessageOnlyWindow::WaitForReady(int timeoutMs) const
{
    std::unique_lock lock(m_state->ReadyLock);
    if (!m_state->ReadyChanged.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                        [this] { return m_state->Ready; }))
        throw TimeoutError(QStringLiteral("MessageOnlyWindow 消息窗口未在指定时间内创建完成。"));
    if (m_state->Handle.load() == 0)
        throw InvalidOperationError(QStringLiteral("MessageOnlyWindow 句柄创建失败。"));
}

void MessageOnlyWindow::Enqueue(std::shared_ptr<Detail::InvokeItem> item)
{
    {
        const std::lock_guard guard(m_state->InvokeLock);
        m_state->InvokeQueue.push_back(std::move(item));
    }
    if (!m_state->Messages.Post(X11::QueuedMessage{WakeUpMessage, 0, 0, false}))
        throw InvalidOperationError(NativeMethods::FailureText(u"PostThreadMessage", NativeMethods::GetLastError()));
}

MessageOnlyWindow::HandlerToken MessageOnlyWindow::AddMessageHandler(MessageHandler handler)
{
    const HandlerToken token = m_state->NextToken.fetch_add(1);
    std::shared_ptr<const HandlerList> current = m_state->Handlers.load();
    for (;;) {
        auto next = std::make_shared<HandlerList>(*current);
        next->emplace_back(token, handler);
        if (m_state->Handlers.compare_exchange_weak(current, std::move(next)))
            return token;
    }
}

void MessageOnlyWindow::RemoveMessageHandler(HandlerToken token)
{
    std::shared_ptr<const HandlerList> current = m_state->Handlers.load();
    for (;;) {
        auto next = std::make_shared<HandlerList>(*current);
        std::erase_if(*next, [token](const auto& entry) { return entry.first == token; });
        if (next->size() == current->size())
            return;
        if (m_state->Handlers.compare_exchange_weak(current, std::move(next)))
            return;
    }
}

bool MessageOnlyWindow::PostMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    if (m_state->IsDisposed() || Handle() == 0) {
        NativeMethods::SetLastError(NativeError::InvalidArgument);
        return false;
    }
    return m_state->Messages.Post(X11::QueuedMessage{msg, wParam, lParam, true});
}

bool MessageOnlyWindow::SetTimer(quintptr id, int intervalMs)
{
    if (m_state->IsDisposed()) {
        NativeMethods::SetLastError(NativeError::InvalidArgument);
        return false;
    }
    {
        const std::lock_guard guard(m_state->TimerLock);
        m_state->Timers.Set(id, std::chrono::milliseconds(intervalMs), X11::PumpTimers::Clock::now());
    }
    return IsPumpThread() || m_state->Messages.Wake();
}

bool MessageOnlyWindow::KillTimer(quintptr id)
{
    const std::lock_guard guard(m_state->TimerLock);
    if (m_state->Timers.Kill(id))
        return true;
    NativeMethods::SetLastError(NativeError::InvalidArgument);
    return false;
}

void MessageOnlyWindow::Dispose()
{
    {
        const std::lock_guard guard(m_state->ReadyLock);
        if (m_state->Disposed)
            return;
        m_state->Disposed = true;
        m_state->Handle.store(0);
        m_state->Ready = true;
    }
    m_state->ReadyChanged.notify_all();
    // The pump also checks the flag each round, should the quit not get through.
    m_state->Messages.Post(X11::QueuedMessage{WindowMessage::WmQuit, 0, 0, false});
}

} // namespace Ostrane::Platform
