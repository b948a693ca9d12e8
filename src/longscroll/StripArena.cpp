#include "longscroll/StripArena.h"

#include "longscroll/StripImageMemory.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <cstring>

namespace Ostrane::LongScroll {
namespace {

constexpr size_t PageBytes = 4096;
// Rows of every strip start on a cache line.
constexpr size_t StripAlignment = 64;

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

struct StripArena::Block
{
    Block(void* memory, size_t bytes)
        : Memory(static_cast<uchar*>(memory))
        , Bytes(bytes)
    {}
    ~Block() { std::free(Memory); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    uchar* const Memory;
    const size_t Bytes;
};

StripArena::StripArena(size_t blockBytes)
    : m_blockBytes(RoundUp(std::max(blockBytes, PageBytes), PageBytes))
{
    const QMutexLocker lock(&m_mutex);
    PrepareAheadLocked();
}

// Blocks being faulted in finish on their own and are freed with their results.
StripArena::~StripArena() = default;

StripArena::BlockPointer StripArena::MakeBlock(size_t bytes, bool faultIn)
{
    void* memory = StripImageMemory::AllocatePixels(bytes);
    if (!memory)
        return {};
    if (faultIn) {
        auto* bytesOf = static_cast<volatile uchar*>(memory);
        for (size_t at = 0; at < bytes; at += PageBytes)
            bytesOf[at] = 0;
    }
    return std::make_shared<Block>(memory, bytes);
}

void StripArena::PrepareAheadLocked()
{
    while (m_ahead.size() < BlocksAhead)
        m_ahead.push_back(QtConcurrent::run([bytes = m_blockBytes] { return MakeBlock(bytes, true); }));
}

StripArena::BlockPointer StripArena::NextBlockLocked()
{
    BlockPointer block;
    if (!m_ahead.empty() && m_ahead.front().isFinished()) {
        block = m_ahead.front().result();
        m_ahead.pop_front();
    }
    // Never waits for a block being faulted in: this one faults as it fills.
    if (!block)
        block = MakeBlock(m_blockBytes, false);
    PrepareAheadLocked();
    if (block)
        ++m_blocksMade;
    return block;
}

QImage StripArena::Copy(const QImage& image, const QRect& rectangle)
{
    const QRect area = rectangle.intersected(image.rect());
    if (area.isEmpty() || image.depth() != 32 || area != rectangle)
        return image.copy(rectangle);
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(area.height());
    if (bytes > m_blockBytes / 4)
        return StripImageMemory::Copy(image, rectangle);

    BlockPointer block;
    uchar* pixels = nullptr;
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_current || m_used + bytes > m_current->Bytes) {
            m_current = NextBlockLocked();
            m_used = 0;
        }
        if (!m_current)
            return image.copy(rectangle);
        block = m_current;
        pixels = block->Memory + m_used;
        m_used = RoundUp(m_used + bytes, StripAlignment);
    }
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * rowBytes,
                    image.constScanLine(area.y() + y) + qsizetype(area.x()) * 4, rowBytes);

    // Each image holds its block; the block goes with the last of them.
    auto* holder = new BlockPointer(std::move(block));
    const auto release = [](void* info) { delete static_cast<BlockPointer*>(info); };
    QImage copy(pixels, area.width(), area.height(), static_cast<qsizetype>(rowBytes), image.format(), release, holder);
    if (copy.isNull()) {
        release(holder);
        return image.copy(rectangle);
    }
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return copy;
}

int StripArena::BlocksMade() const
{
    const QMutexLocker lock(&m_mutex);
    return m_blocksMade;
}

} // namespace Ostrane::LongScroll
