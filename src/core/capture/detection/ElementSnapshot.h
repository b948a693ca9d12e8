#pragma once

#include "platform/accessibility/AutomationElement.h"
#include "platform/native/NativeHandle.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture {

// Rectangles under one point, innermost (smallest) first.
using ElementChain = QList<QRect>;

// The on-screen elements of one window's accessibility tree as it was read
// once for the capture; hit tests then run in memory. Immutable.
class ElementSnapshot
{
public:
    static constexpr int MaxRectangles = 6000;
    static constexpr int MinSide = 2;

    ElementSnapshot(Platform::NativeHandle window, const QRect& windowBounds, QList<QRect> rectangles);

    Platform::NativeHandle Window() const { return m_window; }
    QRect WindowBounds() const { return m_windowBounds; }
    const QList<QRect>& Rectangles() const { return m_rectangles; }

    // What the tree read caches: bounds and off-screen flags of the whole
    // subtree.
    static Platform::Accessibility::AutomationCacheRequest CacheRequest();
    // Whether a walk records the element (the root aside): on screen, with
    // bounds of at least 2 x 2.
    static bool IsRecorded(const Platform::Accessibility::AutomationElement& element);

    // The rectangles of the read tree, depth first with the last child
    // first, at most MaxRectangles; none for a null window or root.
    static std::shared_ptr<const ElementSnapshot> Build(Platform::NativeHandle window, const QRect& bounds,
                                                        const Platform::Accessibility::AutomationElementPtr& root);

    std::optional<ElementChain> HitTestChain(const QPoint& point, int maxLength) const;
    static bool ContainsSimilar(const QList<QRect>& chain, const QRect& rect);

private:
    Platform::NativeHandle m_window;
    QRect m_windowBounds;
    QList<QRect> m_rectangles;
};

} // namespace Ostrane::Core::Capture
