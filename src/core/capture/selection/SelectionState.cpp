#include "core/capture/selection/SelectionState.h"

#include <cstdint>
#include <cstdlib>

namespace Ostrane::Core::Capture {

namespace {

struct Edges
{
    std::int64_t Left, Top, Right, Bottom, CenterX, CenterY;
};

Edges EdgesOf(const QRect& r)
{
    const std::int64_t x = r.x(), y = r.y(), w = r.width(), h = r.height();
    return {x, y, x + w, y + h, x + w / 2, y + h / 2};
}

bool Hits(const QPoint& point, std::int64_t hx, std::int64_t hy, std::int64_t tolerance)
{
    return std::llabs(point.x() - hx) <= tolerance && std::llabs(point.y() - hy) <= tolerance;
}

} // namespace

void SelectionState::SetRegion(const QRect& region)
{
    const QRect normalized = Normalize(region);
    if (normalized == m_region)
        return;
    m_region = normalized;
    RaiseChanged();
}

void SelectionState::Clear()
{
    const QRect empty(0, 0, 0, 0);
    if (m_region == empty)
        return;
    m_region = empty;
    RaiseChanged();
}

int SelectionState::AddChangedHandler(ChangedHandler handler)
{
    const int id = m_nextId.fetch_add(1);
    ReplaceSubscribers([&](SubscriberList& list) { list.push_back({id, handler}); });
    return id;
}

void SelectionState::RemoveChangedHandler(int id)
{
    ReplaceSubscribers(
        [id](SubscriberList& list) { std::erase_if(list, [id](const Subscriber& s) { return s.Id == id; }); });
}

void SelectionState::ReplaceSubscribers(const std::function<void(SubscriberList&)>& edit)
{
    // Copy, edit and swap until no other thread replaced the list meanwhile.
    auto current = m_subscribers.load();
    for (;;) {
        auto next = std::make_shared<SubscriberList>(*current);
        edit(*next);
        std::shared_ptr<const SubscriberList> replacement = std::move(next);
        if (m_subscribers.compare_exchange_weak(current, replacement))
            return;
    }
}

void SelectionState::RaiseChanged()
{
    const auto subscribers = m_subscribers.load();
    for (const Subscriber& s : *subscribers)
        s.Handler(*this);
}

HandleDirection SelectionState::HitTestHandle(const QPoint& point, int tolerance) const
{
    if (!HasSelection())
        return HandleDirection::None;
    const std::int64_t t = tolerance <= 0 ? 1 : tolerance;
    const Edges e = EdgesOf(m_region);
    // Corners before edge midpoints, so small selections still resize diagonally.
    if (Hits(point, e.Left, e.Top, t))
        return HandleDirection::TopLeft;
    if (Hits(point, e.Right, e.Top, t))
        return HandleDirection::TopRight;
    if (Hits(point, e.Right, e.Bottom, t))
        return HandleDirection::BottomRight;
    if (Hits(point, e.Left, e.Bottom, t))
        return HandleDirection::BottomLeft;
    if (Hits(point, e.CenterX, e.Top, t))
        return HandleDirection::Top;
    if (Hits(point, e.Right, e.CenterY, t))
        return HandleDirection::Right;
    if (Hits(point, e.CenterX, e.Bottom, t))
        return HandleDirection::Bottom;
    if (Hits(point, e.Left, e.CenterY, t))
        return HandleDirection::Left;
    return HandleDirection::None;
}

HandleDirection SelectionState::HitTestResizeDirection(const QPoint& point, int handleTolerance,
                                                       int edgeTolerance) const
{
    const HandleDirection handle = HitTestHandle(point, handleTolerance);
    if (handle != HandleDirection::None)
        return handle;
    if (!HasSelection())
        return HandleDirection::None;
    const std::int64_t t = edgeTolerance <= 0 ? 1 : edgeTolerance;
    const Edges e = EdgesOf(m_region);
    const std::int64_t px = point.x(), py = point.y();
    if (px < e.Left - t || px >= e.Right + t || py < e.Top - t || py >= e.Bottom + t)
        return HandleDirection::None;
    const bool left = std::llabs(px - e.Left) <= t;
    const bool right = std::llabs(px - e.Right) <= t;
    const bool top = std::llabs(py - e.Top) <= t;
    const bool bottom = std::llabs(py - e.Bottom) <= t;
    if (left && top)
        return HandleDirection::TopLeft;
    if (right && top)
        return HandleDirection::TopRight;
    if (right && bottom)
        return HandleDirection::BottomRight;
    if (left && bottom)
        return HandleDirection::BottomLeft;
    if (top)
        return HandleDirection::Top;
    if (right)
        return HandleDirection::Right;
    if (bottom)
        return HandleDirection::Bottom;
    if (left)
        return HandleDirection::Left;
    return HandleDirection::None;
}

QRect SelectionState::Normalize(const QRect& rect)
{
    std::int64_t x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

bool SelectionState::HitsHandle(const QPoint& point, int handleX, int handleY, int tolerance)
{
    return Hits(point, handleX, handleY, tolerance);
}

} // namespace Ostrane::Core::Capture
