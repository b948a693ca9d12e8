#include "platform/x11/X11ShmSegmentPool.h"

#include "platform/x11/SharedMemoryBlock.h"
#include "platform/x11/XcbReply.h"

#include <utility>

namespace Ostrane::Platform::X11 {
namespace {

// What an image lent from the pool carries to its cleanup.
struct Loan
{
    std::shared_ptr<X11ShmSegmentPool> Pool;
    std::unique_ptr<X11ShmSegmentPool::Segment> Lent;
};

void ReturnLoan(void* info)
{
    const std::unique_ptr<Loan> loan(static_cast<Loan*>(info));
    loan->Pool->GiveBack(std::move(loan->Lent));
}

} // namespace

X11ShmSegmentPool::Segment::Segment(xcb_connection_t* connection, size_t bytes)
    : m_block(std::make_unique<SharedMemoryBlock>(bytes))
{
    if (!m_block->IsMapped())
        return;
    m_id = xcb_generate_id(connection);
    const XcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, m_id, m_block->Id(), 0)));
    m_attached = !error;
    m_block->MarkForRemoval();
}

X11ShmSegmentPool::Segment::~Segment() = default;

uchar* X11ShmSegmentPool::Segment::Address() const
{
    return m_block->Address();
}

size_t X11ShmSegmentPool::Segment::Bytes() const
{
    return m_block->Bytes();
}

void X11ShmSegmentPool::Segment::DetachFrom(xcb_connection_t* connection)
{
    if (!m_attached)
        return;
    m_attached = false;
    xcb_shm_detach(connection, m_id);
    xcb_flush(connection);
}

std::shared_ptr<X11ShmSegmentPool> X11ShmSegmentPool::Create(xcb_connection_t* connection)
{
    return std::shared_ptr<X11ShmSegmentPool>(new X11ShmSegmentPool(connection));
}

X11ShmSegmentPool::X11ShmSegmentPool(xcb_connection_t* connection)
    : m_connection(connection)
{
    // GiveBack runs in an image's cleanup and must not allocate.
    m_idle.reserve(MaxIdleSegments);
}

X11ShmSegmentPool::~X11ShmSegmentPool() = default;

std::unique_ptr<X11ShmSegmentPool::Segment> X11ShmSegmentPool::Take(size_t bytes, bool& reused)
{
    reused = false;
    Segments dropped; // unmapped once the lock is released
    xcb_connection_t* connection = nullptr;
    {
        const std::lock_guard guard(m_lock);
        if (!m_connection)
            return nullptr;
        DropOtherSizes(bytes, dropped);
        m_bytes = bytes;
        if (!m_idle.empty()) {
            std::unique_ptr<Segment> segment = std::move(m_idle.back());
            m_idle.pop_back();
            reused = true;
            return segment;
        }
        connection = m_connection;
    }
    // The grabbing thread holds the connection open while it makes one.
    auto segment = std::make_unique<Segment>(connection, bytes);
    if (!segment->IsAttached())
        return nullptr;
    return segment;
}

QImage X11ShmSegmentPool::Lend(std::unique_ptr<Segment> segment, int width, int height, qsizetype stride,
                               QImage::Format format)
{
    auto loan = std::make_unique<Loan>(Loan{shared_from_this(), std::move(segment)});
    QImage image(loan->Lent->Address(), width, height, stride, format, &ReturnLoan, loan.get());
    if (image.isNull()) {
        GiveBack(std::move(loan->Lent));
        return image;
    }
    loan.release(); // the image's cleanup owns it now
    return image;
}

void X11ShmSegmentPool::GiveBack(std::unique_ptr<Segment> segment) noexcept
{
    if (!segment)
        return;
    std::unique_lock guard(m_lock);
    if (m_connection && segment->Bytes() == m_bytes && m_idle.size() < MaxIdleSegments) {
        m_idle.push_back(std::move(segment));
        return;
    }
    Detach(*segment);
    guard.unlock();
    // Unmapping a screen's worth of pages takes a while: not under the lock.
    segment.reset();
}

void X11ShmSegmentPool::Close()
{
    Segments dropped;
    const std::lock_guard guard(m_lock);
    // The server forgets a closing connection's segments by itself.
    m_connection = nullptr;
    dropped.swap(m_idle);
}

void X11ShmSegmentPool::DropOtherSizes(size_t bytes, Segments& dropped)
{
    if (bytes == m_bytes)
        return;
    for (auto& segment : m_idle) {
        Detach(*segment);
        dropped.push_back(std::move(segment));
    }
    m_idle.clear();
}

void X11ShmSegmentPool::Detach(Segment& segment)
{
    if (m_connection)
        segment.DetachFrom(m_connection);
}

} // namespace Ostrane::Platform::X11
