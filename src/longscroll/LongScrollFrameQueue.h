#pragma once

#include <QImage>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace Ostrane::LongScroll {

// A frame of the capture region with the clock value when it was taken.
struct CapturedFrame
{
    QImage Bitmap;
    qint64 Timestamp = 0;
};

// The bounded first-in, first-out queue from the capture thread to the
// stitch worker. Any thread.
class LongScrollFrameQueue
{
public:
    explicit LongScrollFrameQueue(int capacity)
        : m_capacity(capacity)
    {}

    // 64 MiB of frames of this size, 8 to 64 of them.
    static int CapacityFor(qint64 frameBytes);

    int Capacity() const { return m_capacity; }
    // False, and the frame left with the caller, when full or closed.
    bool TryAdd(CapturedFrame&& frame);
    // Waits for a frame; none once closed and empty, or once cancelled.
    std::optional<CapturedFrame> Take();
    std::optional<CapturedFrame> TryTake();
    void CompleteAdding();
    // Wakes every Take for good.
    void Cancel();
    int Count() const;
    bool IsAddingCompleted() const;

private:
    const int m_capacity;
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<CapturedFrame> m_frames;
    bool m_addingCompleted = false;
    bool m_cancelled = false;
};

} // namespace Ostrane::LongScroll
