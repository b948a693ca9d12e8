#pragma once

#include <QList>
#include <QRect>

#include <memory>
#include <optional>

namespace Ostrane::Platform::Accessibility {

class AutomationElement;
using AutomationElementPtr = std::shared_ptr<const AutomationElement>;
using AutomationElementArray = std::shared_ptr<const QList<AutomationElementPtr>>;

// One accessible element as it was when its tree was cached: an immutable
// snapshot, so any thread may read it while the accessibility library stays
// on its own thread. What the cache request did not ask for is absent.
class AutomationElement
{
public:
    std::optional<QRect> CachedBoundingRectangle;
    std::optional<bool> CachedIsOffscreen;
    // Absent when the children were not cached.
    AutomationElementArray CachedChildren;
};

// What to cache when an element is taken from a window: properties by their
// automation ids and the part of the tree (bits of TreeScope).
struct AutomationCacheRequest
{
    static constexpr int BoundingRectanglePropertyId = 30001;
    static constexpr int IsOffscreenPropertyId = 30022;

    static constexpr int TreeScopeElement = 1;
    static constexpr int TreeScopeChildren = 2;
    static constexpr int TreeScopeDescendants = 4;
    static constexpr int TreeScopeSubtree = 7;

    QList<int> PropertyIds;
    int TreeScope = TreeScopeElement;
};

} // namespace Ostrane::Platform::Accessibility
