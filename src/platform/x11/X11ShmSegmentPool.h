#pragma once

#include <QImage>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Ostrane::Platform::X11 {

class SharedMemoryBlock;

// Shared-memory segments the X server has attached on one connection, kept
// for the next grab once the frame that used one lets go of it, so a steady
// stream of grabs neither creates nor faults in memory. Keeps at most
// MaxIdleSegments, all of the size of the latest grab: a grab of another size
// (the screen was resized) drops the rest. Frames may let go on any thread.
class X11ShmSegmentPool : public std::enable_shared_from_this<X11ShmSegmentPool>
{
public:
    static constexpr size_t MaxIdleSegments = 2;

    // A System V block attached to the server. Marked for removal as soon as
    // the server holds it, so nothing outlives the process.
    class Segment
    {
    public:
        // Not attached when the system or the server refuses.
        Segment(xcb_connection_t* connection, size_t bytes);
        ~Segment();
        Segment(const Segment&) = delete;
        Segment& operator=(const Segment&) = delete;

        bool IsAttached() const { return m_attached; }
        xcb_shm_seg_t Id() const { return m_id; }
        uchar* Address() const;
        size_t Bytes() const;

        // The server lets go of the segment; only while the connection lives.
        void DetachFrom(xcb_connection_t* connection);

    private:
        std::unique_ptr<SharedMemoryBlock> m_block;
        xcb_shm_seg_t m_id = 0;
        bool m_attached = false;
    };

    // The connection must stay open until Close().
    static std::shared_ptr<X11ShmSegmentPool> Create(xcb_connection_t* connection);
    ~X11ShmSegmentPool();
    X11ShmSegmentPool(const X11ShmSegmentPool&) = delete;
    X11ShmSegmentPool& operator=(const X11ShmSegmentPool&) = delete;

    // A segment of bytes for one grab: an idle one (reused set) or a new one;
    // null when none can be made or the pool is closed.
    std::unique_ptr<Segment> Take(size_t bytes, bool& reused);

    // The segment's pixels as an image whose last copy, when it goes, gives
    // the segment back. Null when Qt refuses the layout (the segment is then
    // given back at once).
    QImage Lend(std::unique_ptr<Segment> segment, int width, int height, qsizetype stride, QImage::Format format);

    // Keeps the segment for a later grab or drops it. Any thread.
    void GiveBack(std::unique_ptr<Segment> segment) noexcept;

    // Before the connection closes: idle segments are dropped, and so is any
    // segment given back later, without a word to the server.
    void Close();

private:
    explicit X11ShmSegmentPool(xcb_connection_t* connection);

    using Segments = std::vector<std::unique_ptr<Segment>>;
    // Moves idle segments of another size than bytes into dropped. Under the lock.
    void DropOtherSizes(size_t bytes, Segments& dropped);
    // Detaches while the connection lives. Under the lock.
    void Detach(Segment& segment);

    std::mutex m_lock;
    xcb_connection_t* m_connection; // null once closed
    size_t m_bytes = 0;             // of the latest grab
    Segments m_idle;
};

} // namespace Ostrane::Platform::X11
