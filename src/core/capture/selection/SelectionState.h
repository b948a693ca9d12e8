#pragma once

#include "core/capture/selection/HandleDirection.h"

#include <QPoint>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Ostrane::Core::Capture {

// The one rectangular selection of a capture session, in physical pixels of
// the virtual screen, always normalised. Lives on the overlay's UI thread;
// only adding or removing a Changed handler may happen from other threads.
class SelectionState
{
public:
    using ChangedHandler = std::function<void(SelectionState&)>;

    SelectionState() = default;
    SelectionState(const SelectionState&) = delete;
    SelectionState& operator=(const SelectionState&) = delete;

    const QRect& Region() const { return m_region; }
    bool HasSelection() const { return m_region.width() > 0 && m_region.height() > 0; }

    // Both raise Changed only when the stored region really changes.
    void SetRegion(const QRect& region);
    void Clear();

    // Handlers run synchronously inside SetRegion and Clear. The returned id
    // removes the handler again.
    int AddChangedHandler(ChangedHandler handler);
    void RemoveChangedHandler(int id);

    HandleDirection HitTestHandle(const QPoint& point, int tolerance) const;
    // A handle first, else a corner zone or an edge band around the region.
    HandleDirection HitTestResizeDirection(const QPoint& point, int handleTolerance, int edgeTolerance) const;

    static QRect Normalize(const QRect& rect);
    static bool HitsHandle(const QPoint& point, int handleX, int handleY, int tolerance);

private:
    struct Subscriber
    {
        int Id;
        ChangedHandler Handler;
    };
    using SubscriberList = std::vector<Subscriber>;

    void RaiseChanged();
    void ReplaceSubscribers(const std::function<void(SubscriberList&)>& edit);

    QRect m_region{0, 0, 0, 0};
    std::atomic<std::shared_ptr<const SubscriberList>> m_subscribers{std::make_shared<const SubscriberList>()};
    std::atomic<int> m_nextId{1};
};

} // namespace Ostrane::Core::Capture
