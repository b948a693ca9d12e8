#include "platform/x11/SharedMemoryBlock.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace Ostrane::Platform::X11 {

SharedMemoryBlock::SharedMemoryBlock(size_t bytes)
    : m_bytes(bytes)
{
    m_id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_id < 0)
        return;
    void* address = ::shmat(m_id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        MarkForRemoval();
        return;
    }
    m_address = static_cast<uchar*>(address);
}

SharedMemoryBlock::~SharedMemoryBlock()
{
    MarkForRemoval();
    if (m_address)
        ::shmdt(m_address);
}

void SharedMemoryBlock::MarkForRemoval()
{
    if (m_id < 0)
        return;
    ::shmctl(m_id, IPC_RMID, nullptr);
    m_id = -1;
}

} // namespace Ostrane::Platform::X11
