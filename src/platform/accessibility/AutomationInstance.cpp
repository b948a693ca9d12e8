#include "platform/accessibility/AutomationInstance.h"

#include <chrono>
#include <vector>

namespace Ostrane::Platform::Accessibility {
namespace {

// Deeper trees than this are cut: a broken application could otherwise
// report itself among its own descendants.
constexpr int MaxDepth = 256;

struct CachePlan
{
    bool Bounds = false;
    bool Offscreen = false;
};

AutomationElementPtr Build(AccessibleSource& source, const AccessibleSource::Node& node, const CachePlan& plan,
                           bool cacheProperties, bool cacheChildren, bool descend, int depth)
{
    auto element = std::make_shared<AutomationElement>();
    if (cacheProperties && plan.Bounds)
        element->CachedBoundingRectangle = source.Extents(node).value_or(QRect());
    if (cacheProperties && plan.Offscreen)
        element->CachedIsOffscreen = source.IsOffscreen(node);
    if (cacheChildren) {
        auto children = std::make_shared<QList<AutomationElementPtr>>();
        if (depth < MaxDepth) {
            for (const AccessibleSource::Node& child : source.Children(node)) {
                if (child)
                    children->append(Build(source, child, plan, true, descend, descend, depth + 1));
            }
        }
        element->CachedChildren = std::move(children);
    }
    return element;
}

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<AutomationElement> ReadProperties(AccessibleSource& source, const AccessibleSource::Node& node,
                                                  const CachePlan& plan)
{
    auto element = std::make_shared<AutomationElement>();
    if (plan.Bounds)
        element->CachedBoundingRectangle = source.Extents(node).value_or(QRect());
    if (plan.Offscreen)
        element->CachedIsOffscreen = source.IsOffscreen(node);
    return element;
}

// Depth first with a stack, one node's children per step, so the limits are
// checked between the library's round trips.
AutomationElementPtr ReadBounded(AccessibleSource& source, NativeHandle window, const CachePlan& plan, int scope,
                                 const AutomationReadLimits& limits)
{
    const auto now = limits.Clock ? limits.Clock : std::function<qint64()>(SteadyMs);
    const qint64 deadline = limits.BudgetMs > 0 ? now() + limits.BudgetMs : 0;
    const auto outOfTime = [&] {
        return (limits.Cancelled && limits.Cancelled()) || (deadline != 0 && now() >= deadline);
    };
    if (outOfTime())
        return nullptr;
    const AccessibleSource::Node rootNode = source.WindowNode(window);
    if (!rootNode)
        return nullptr;
    const bool descend = scope & AutomationCacheRequest::TreeScopeDescendants;
    const bool rootChildren = descend || (scope & AutomationCacheRequest::TreeScopeChildren);
    auto root = (scope & AutomationCacheRequest::TreeScopeElement) ? ReadProperties(source, rootNode, plan)
                                                                   : std::make_shared<AutomationElement>();
    struct Pending
    {
        AccessibleSource::Node Node;
        std::shared_ptr<AutomationElement> Element;
        int Depth;
    };
    std::vector<Pending> stack{{rootNode, root, 0}};
    int counted = 0;
    while (!stack.empty()) {
        if (outOfTime())
            return nullptr;
        Pending pending = std::move(stack.back());
        stack.pop_back();
        const bool isRoot = pending.Depth == 0;
        if (!isRoot && limits.MaxCounted > 0 && (!limits.Counts || limits.Counts(*pending.Element)) &&
            ++counted >= limits.MaxCounted)
            break;
        if (!(isRoot ? rootChildren : descend))
            continue;
        auto children = std::make_shared<QList<AutomationElementPtr>>();
        pending.Element->CachedChildren = children;
        if (pending.Depth >= MaxDepth)
            continue;
        std::vector<Pending> read;
        for (const AccessibleSource::Node& child : source.Children(pending.Node)) {
            if (!child)
                continue;
            auto element = ReadProperties(source, child, plan);
            children->append(element);
            read.push_back({child, std::move(element), pending.Depth + 1});
        }
        // The last child on top: it is read first.
        for (Pending& child : read)
            stack.push_back(std::move(child));
    }
    return root;
}

} // namespace

AutomationInstance::AutomationInstance(std::unique_ptr<AccessibleSource> source)
    : m_source(std::move(source))
{
    std::weak_ptr<AccessibleSource> pumped = m_source;
    m_worker = std::make_shared<AccessibilityWorker>([pumped] {
        if (const auto alive = pumped.lock())
            alive->Pump();
    });
}

AutomationInstance::~AutomationInstance()
{
    // The library's objects go on its own thread.
    m_worker->Post([source = std::move(m_source)]() mutable { source.reset(); });
}

quint32 AutomationInstance::Connect()
{
    const auto source = m_source;
    return m_worker->Invoke<quint32>([source] { return source->Connect(); }, CallTimeoutMs).value_or(~0u);
}

AutomationElementPtr AutomationInstance::ElementFromHandle(NativeHandle window)
{
    if (window == 0)
        return nullptr;
    const auto source = m_source;
    return m_worker
        ->Invoke<AutomationElementPtr>(
            [source, window]() -> AutomationElementPtr {
                if (!source->WindowNode(window))
                    return nullptr;
                return std::make_shared<AutomationElement>();
            },
            CallTimeoutMs)
        .value_or(nullptr);
}

AutomationElementPtr AutomationInstance::ElementFromHandleBuildCache(NativeHandle window,
                                                                     const AutomationCacheRequest& request)
{
    if (window == 0)
        return nullptr;
    CachePlan plan;
    plan.Bounds = request.PropertyIds.contains(AutomationCacheRequest::BoundingRectanglePropertyId);
    plan.Offscreen = request.PropertyIds.contains(AutomationCacheRequest::IsOffscreenPropertyId);
    const int scope = request.TreeScope;
    const auto source = m_source;
    return m_worker
        ->Invoke<AutomationElementPtr>(
            [source, window, plan, scope]() -> AutomationElementPtr {
                const AccessibleSource::Node root = source->WindowNode(window);
                if (!root)
                    return nullptr;
                const bool descend = scope & AutomationCacheRequest::TreeScopeDescendants;
                const bool children = descend || (scope & AutomationCacheRequest::TreeScopeChildren);
                return Build(*source, root, plan, scope & AutomationCacheRequest::TreeScopeElement, children, descend,
                             0);
            },
            CallTimeoutMs)
        .value_or(nullptr);
}

void AutomationInstance::ReadTreeAsync(NativeHandle window, const AutomationCacheRequest& request,
                                       AutomationReadLimits limits, std::function<void(AutomationElementPtr)> done)
{
    CachePlan plan;
    plan.Bounds = request.PropertyIds.contains(AutomationCacheRequest::BoundingRectanglePropertyId);
    plan.Offscreen = request.PropertyIds.contains(AutomationCacheRequest::IsOffscreenPropertyId);
    const int scope = request.TreeScope;
    const AccessibilityWorker::Lane lane = limits.Lane;
    m_worker->Post(
        [source = m_source, window, plan, scope, limits = std::move(limits), done = std::move(done)] {
            AutomationElementPtr root;
            try {
                if (window != 0)
                    root = ReadBounded(*source, window, plan, scope, limits);
            } catch (...) {
                root = nullptr;
            }
            if (done)
                done(std::move(root));
        },
        lane);
}

HeldAccessible AutomationInstance::HoldAccessible(NativeHandle window)
{
    if (window == 0)
        return nullptr;
    const auto source = m_source;
    // Not const: the deleter must move its copy away, or the last reference
    // could drop on the caller's thread.
    auto node =
        m_worker->Invoke<AccessibleSource::Node>([source, window] { return source->WindowNode(window); }, CallTimeoutMs)
            .value_or(nullptr);
    if (!node)
        return nullptr;
    // Released on the accessibility thread when the holder lets go.
    std::weak_ptr<AccessibilityWorker> worker = m_worker;
    return HeldAccessible(node.get(), [node, worker](const void*) mutable {
        if (const auto alive = worker.lock())
            alive->Post([node = std::move(node)]() mutable { node.reset(); });
    });
}

} // namespace Ostrane::Platform::Accessibility
