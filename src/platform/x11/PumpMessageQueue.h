#pragma once

#include <QtGlobal>

#include <deque>
#include <mutex>

namespace Ostrane::Platform::X11 {

// A message for a pump thread: thread messages steer the loop (quit, run the
// invoke queue), window messages go to the window's handlers.
struct QueuedMessage
{
    quint32 Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    bool ToWindow = false;
};

// The message queue of one pump thread and the eventfd that wakes its poll().
// Any thread may post.
class PumpMessageQueue
{
public:
    PumpMessageQueue();
    ~PumpMessageQueue();
    PumpMessageQueue(const PumpMessageQueue&) = delete;
    PumpMessageQueue& operator=(const PumpMessageQueue&) = delete;

    // False when no wake-up descriptor could be made.
    bool IsValid() const { return m_wakeDescriptor >= 0; }
    int WakeDescriptor() const { return m_wakeDescriptor; }

    // Queues the message and wakes the pump. False, with the NativeMethods
    // last error set and nothing queued, when the pump cannot be woken.
    bool Post(const QueuedMessage& message);
    // Wakes the pump without a message (its timers changed).
    bool Wake();
    // On the pump thread: clears the wake-up and takes what is queued.
    std::deque<QueuedMessage> TakeAll();

private:
    bool Signal();

    std::mutex m_lock;
    std::deque<QueuedMessage> m_messages;
    int m_wakeDescriptor = -1;
};

} // namespace Ostrane::Platform::X11
