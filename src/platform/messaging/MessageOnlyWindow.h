#pragma once

#include "platform/native/InvalidOperationError.h"
#include "platform/native/NativeHandle.h"
#include "platform/native/TimeoutError.h"
#include "platform/messaging/WindowMessage.h"

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace Ostrane::Platform {

namespace Detail {

// One call handed to a pump thread. Shared by the caller and the queue, so a
// caller that timed out may leave while the item still runs later.
class InvokeItem
{
public:
    virtual ~InvokeItem() = default;

    // On the pump thread: runs the call, keeps its error, signals done.
    void Run() noexcept;
    bool WaitDone(int timeoutMs);
    void RethrowError() const;

protected:
    virtual void Execute() = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::exception_ptr m_error;
};

template<class T> class InvokeItemOf final : public InvokeItem
{
public:
    explicit InvokeItemOf(std::function<T()> func)
        : m_func(std::move(func))
    {}

    T TakeResult()
    {
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_result);
    }

private:
    void Execute() override
    {
        if constexpr (std::is_void_v<T>)
            m_func();
        else
            m_result.emplace(m_func());
    }

    std::function<T()> m_func;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> m_result{};
};

} // namespace Detail

// A hidden window with a pump thread of its own ("Ostrane.MsgOnlyWindow"):
// the home of everything that belongs to one thread of the windowing system
// (key grabs, input selections, timers). The pump thread opens its own X
// connection, makes an unmapped input-only window on it and waits on the
// connection, its wake-up descriptor and its timers together.
//
// Messages (posted ones, timer ticks, the connection's X events) reach the
// handlers on the pump thread; work reaches the pump thread through
// InvokeOnPumpThread. Creation never blocks: owners call WaitForReady(3000)
// before first use.
class MessageOnlyWindow
{
public:
    using MessageHandler = std::function<void(const WindowMessage&)>;
    using HandlerToken = quint64;

    static constexpr quint32 WakeUpMessage = WindowMessage::WmUser + 1;

    MessageOnlyWindow();
    // Disposes, then gives the pump thread a moment to close its connection.
    ~MessageOnlyWindow();
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    static QString ThreadName();

    // "Ostrane_MsgOnly_" and 32 hex digits, unique per instance; set as the
    // window's WM_CLASS.
    QString ClassName() const;
    // The X window id; 0 until the window exists and after Dispose.
    NativeHandle Handle() const;
    bool IsPumpThread() const;

    // Throws TimeoutError when the window is not made in time, and
    // InvalidOperationError when making it failed (at once, without waiting
    // out the time-out) or the window was disposed.
    void WaitForReady(int timeoutMs) const;

    // Runs func on the pump thread and returns its result or raises its error
    // here; called on the pump thread, runs it inline. Throws
    // std::invalid_argument("func") without a function, the errors of
    // WaitForReady, InvalidOperationError when the pump cannot be woken and
    // TimeoutError when func has not finished in time. A func that times out
    // still runs later and its result is dropped: it is kept with the queued
    // item, so capture by value (or shared_ptr) whatever it touches.
    template<class T> T InvokeOnPumpThread(std::function<T()> func, int timeoutMs);

    // Handlers run on the pump thread for every message; an error a handler
    // raises is swallowed. Adding and removing are safe from any thread, also
    // from inside a handler.
    HandlerToken AddMessageHandler(MessageHandler handler);
    void RemoveMessageHandler(HandlerToken token);

    // Queues a message for the handlers. False (last error set) once
    // disposed, before the window exists, or when the pump cannot be woken.
    bool PostMessage(quint32 msg, quintptr wParam = 0, qintptr lParam = 0);

    // Starts or restarts timer id: a WmTimer message with WParam id every
    // intervalMs (at least 10). Any thread; false once disposed.
    bool SetTimer(quintptr id, int intervalMs);
    bool KillTimer(quintptr id);

    // Ends the pump thread without waiting for it; the window goes with it.
    // Work still queued is dropped and its callers time out. Later calls do
    // nothing.
    void Dispose();

private:
    struct State;

    static void RunPump(const std::shared_ptr<State>& state);
    void Enqueue(std::shared_ptr<Detail::InvokeItem> item);

    std::shared_ptr<State> m_state;
};

template<class T> T MessageOnlyWindow::InvokeOnPumpThread(std::function<T()> func, int timeoutMs)
{
    if (!func)
        throw std::invalid_argument("func");
    WaitForReady(timeoutMs);
    if (IsPumpThread())
        return func();
    auto item = std::make_shared<Detail::InvokeItemOf<T>>(std::move(func));
    Enqueue(item);
    if (!item->WaitDone(timeoutMs))
        throw TimeoutError(QStringLiteral("消息泵线程未在指定时间内执行委托。"));
    item->RethrowError();
    return item->TakeResult();
}

} // namespace Ostrane::Platform
