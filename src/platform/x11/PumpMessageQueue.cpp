#include "platform/x11/PumpMessageQueue.h"

#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Ostrane::Platform::X11 {

PumpMessageQueue::PumpMessageQueue()
    : m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

PumpMessageQueue::~PumpMessageQueue()
{
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
}

bool PumpMessageQueue::Signal()
{
    NativeMethods::SetLastError(NativeError::Success);
    if (m_wakeDescriptor < 0) {
        NativeMethods::SetLastError(NativeError::InvalidArgument);
        return false;
    }
    const std::uint64_t one = 1;
    while (::write(m_wakeDescriptor, &one, sizeof one) < 0) {
        if (errno == EINTR)
            continue;
        NativeMethods::SetLastError(NativeError::SystemBase + static_cast<quint32>(errno));
        return false;
    }
    return true;
}

bool PumpMessageQueue::Post(const QueuedMessage& message)
{
    // Signalled under the lock, so the pump either takes the message with
    // this wake-up or sees the wake-up after taking the queue.
    const std::lock_guard guard(m_lock);
    if (!Signal())
        return false;
    m_messages.push_back(message);
    return true;
}

bool PumpMessageQueue::Wake()
{
    const std::lock_guard guard(m_lock);
    return Signal();
}

std::deque<QueuedMessage> PumpMessageQueue::TakeAll()
{
    std::uint64_t count = 0;
    while (::read(m_wakeDescriptor, &count, sizeof count) < 0 && errno == EINTR) {
    }
    const std::lock_guard guard(m_lock);
    std::deque<QueuedMessage> taken;
    taken.swap(m_messages);
    return taken;
}

} // namespace Ostrane::Platform::X11
