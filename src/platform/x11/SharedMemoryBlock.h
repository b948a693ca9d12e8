#pragma once

#include <QtGlobal>

#include <cstddef>

namespace Ostrane::Platform::X11 {

// A private System V shared-memory block mapped into this process. It is
// marked for removal at the latest when this object goes, so the system frees
// it once the last mapping (ours or the X server's) is gone, even when the
// process dies.
class SharedMemoryBlock
{
public:
    // Nothing is mapped when the system refuses the block.
    explicit SharedMemoryBlock(size_t bytes);
    ~SharedMemoryBlock();

    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    bool IsMapped() const { return m_address != nullptr; }
    uchar* Address() const { return m_address; }
    size_t Bytes() const { return m_bytes; }
    // The id another process attaches by; -1 once marked for removal.
    int Id() const { return m_id; }

    // No one can attach the block from now on; the mappings stay valid.
    void MarkForRemoval();

private:
    size_t m_bytes;
    int m_id = -1;
    uchar* m_address = nullptr;
};

} // namespace Ostrane::Platform::X11
