#include "core/capture/detection/ElementSnapshot.h"

#include "platform/accessibility/UIAutomationHelper.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;
using namespace Platform::Accessibility;

namespace {

constexpr int SimilarOffsetPx = 8;
constexpr int SimilarSizePx = 16;

qint64 RectArea(const QRect& rect)
{
    return qint64(rect.width()) * qint64(rect.height());
}

} // namespace

ElementSnapshot::ElementSnapshot(NativeHandle window, const QRect& windowBounds, QList<QRect> rectangles)
    : m_window(window)
    , m_windowBounds(windowBounds)
    , m_rectangles(std::move(rectangles))
{}

AutomationCacheRequest ElementSnapshot::CacheRequest()
{
    AutomationCacheRequest request;
    request.PropertyIds = {AutomationCacheRequest::BoundingRectanglePropertyId,
                           AutomationCacheRequest::IsOffscreenPropertyId};
    request.TreeScope = AutomationCacheRequest::TreeScopeSubtree;
    return request;
}

bool ElementSnapshot::IsRecorded(const AutomationElement& element)
{
    if (element.CachedIsOffscreen.value_or(false) || !element.CachedBoundingRectangle)
        return false;
    const QRect& rect = *element.CachedBoundingRectangle;
    return rect.width() >= MinSide && rect.height() >= MinSide;
}

std::shared_ptr<const ElementSnapshot> ElementSnapshot::Build(NativeHandle window, const QRect& bounds,
                                                              const AutomationElementPtr& root)
{
    if (window == 0 || !root)
        return nullptr;
    QList<QRect> rectangles;
    std::vector<AutomationElementPtr> stack{root};
    while (!stack.empty()) {
        const AutomationElementPtr element = std::move(stack.back());
        stack.pop_back();
        if (element != root && IsRecorded(*element)) {
            rectangles.append(*element->CachedBoundingRectangle);
            if (rectangles.size() >= MaxRectangles)
                break;
        }
        const AutomationElementArray children = UIAutomationHelper::GetCachedChildren(element);
        for (int i = 0; i < UIAutomationHelper::GetElementArrayLength(children); ++i) {
            if (AutomationElementPtr child = UIAutomationHelper::GetElementArrayItem(children, i))
                stack.push_back(std::move(child));
        }
    }
    return std::make_shared<const ElementSnapshot>(window, bounds, std::move(rectangles));
}

std::optional<ElementChain> ElementSnapshot::HitTestChain(const QPoint& point, int maxLength) const
{
    std::vector<QRect> hits;
    for (const QRect& rect : m_rectangles) {
        if (rect.contains(point))
            hits.push_back(rect);
    }
    if (hits.empty())
        return std::nullopt;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const QRect& a, const QRect& b) { return RectArea(a) < RectArea(b); });
    const QRect smallest = hits.front();
    const QPoint centre(smallest.x() + smallest.width() / 2, smallest.y() + smallest.height() / 2);
    ElementChain chain;
    for (const QRect& rect : hits) {
        if (chain.size() >= maxLength)
            break;
        if (rect != smallest && !rect.contains(centre))
            continue;
        if (ContainsSimilar(chain, rect))
            continue;
        chain.append(rect);
    }
    if (m_windowBounds.width() > 0 && m_windowBounds.height() > 0 && m_windowBounds.contains(point) &&
        !ContainsSimilar(chain, m_windowBounds) && chain.size() < maxLength)
        chain.append(m_windowBounds);
    if (chain.isEmpty())
        return std::nullopt;
    return chain;
}

bool ElementSnapshot::ContainsSimilar(const QList<QRect>& chain, const QRect& rect)
{
    return std::any_of(chain.cbegin(), chain.cend(), [&](const QRect& entry) {
        return std::abs(entry.x() - rect.x()) <= SimilarOffsetPx && std::abs(entry.y() - rect.y()) <= SimilarOffsetPx &&
               std::abs(entry.width() - rect.width()) <= SimilarSizePx &&
               std::abs(entry.height() - rect.height()) <= SimilarSizePx;
    });
}

} // namespace Ostrane::Core::Capture
