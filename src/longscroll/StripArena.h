#pragma once

#include <QFuture>
#include <QImage>
#include <QMutex>

#include <cstddef>
#include <deque>
#include <memory>

namespace Ostrane::LongScroll {

// Strips of a run live until the run ends and only grow in number, so their
// pixels are carved one after another out of large blocks. The next blocks
// are allocated and their pages faulted in on pool threads, from the start
// and while the current one fills, so the stitch worker copies into memory
// that is already there instead of waiting for the system to clear fresh
// pages for every strip. Two are kept coming: clearing a block's pages can
// take longer than a burst of queued frames takes to fill one.
class StripArena
{
public:
    static constexpr size_t DefaultBlockBytes = size_t(16) << 20;

    explicit StripArena(size_t blockBytes = DefaultBlockBytes);
    ~StripArena();
    StripArena(const StripArena&) = delete;
    StripArena& operator=(const StripArena&) = delete;

    // A copy of the rectangle of the image in its format; null on failure.
    // Strips too large to share a block get memory of their own.
    QImage Copy(const QImage& image, const QRect& rectangle);

    // The blocks made so far, for tests.
    int BlocksMade() const;

private:
    struct Block;
    using BlockPointer = std::shared_ptr<Block>;

    static BlockPointer MakeBlock(size_t bytes, bool faultIn);
    BlockPointer NextBlockLocked();
    void PrepareAheadLocked();

    const size_t m_blockBytes;
    mutable QMutex m_mutex;
    BlockPointer m_current;
    size_t m_used = 0;
    static constexpr size_t BlocksAhead = 2;
    std::deque<QFuture<BlockPointer>> m_ahead;
    int m_blocksMade = 0;
};

} // namespace Ostrane::LongScroll
