#pragma once

#include <QFuture>
#include <QImage>
#include <QMutex>

#include <cstddef>
#include <memory>

namespace Ostrane::LongScroll {

// Strips of a run live until the run ends and only grow in number, so their
// pixels are carved one after another out of large blocks. The next block is
// allocated and its pages faulted in on a pool thread while the current one
// fills, so the stitch worker copies into memory that is already there
// instead of waiting for the system to clear fresh pages for every strip.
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

    const size_t m_blockBytes;
    mutable QMutex m_mutex;
    BlockPointer m_current;
    size_t m_used = 0;
    QFuture<BlockPointer> m_next;
    int m_blocksMade = 0;
};

} // namespace Ostrane::LongScroll
