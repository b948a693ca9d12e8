#pragma once

#include "ManualDetectionScheduler.h"
#include "platform/accessibility/AccessibleSource.h"

#include <QHash>
#include <QList>
#include <QRect>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Tamrix::Test {

// One accessible of the fake library.
struct FakeNode
{
    QRect Extents;
    bool Offscreen = false;
    QList<std::shared_ptr<FakeNode>> Children;
};

// Windows and their accessibility trees as a fake library sees them. Every
// call of the library takes CallDelayMs of the test's clock; a gate can hold
// a window's first children read until the test opens it.
class FakeAccessibleWorld
{
public:
    using NativeHandle = Ostrane::Platform::NativeHandle;

    explicit FakeAccessibleWorld(std::shared_ptr<ManualDetectionScheduler> clock)
        : m_clock(std::move(clock))
    {}

    void AddWindow(NativeHandle window, const QRect& bounds, std::shared_ptr<FakeNode> tree)
    {
        const std::lock_guard guard(m_lock);
        m_windows.append(window);
        m_bounds.insert(window, bounds);
        m_trees.insert(window, std::move(tree));
    }

    void SetTree(NativeHandle window, std::shared_ptr<FakeNode> tree)
    {
        const std::lock_guard guard(m_lock);
        m_trees.insert(window, std::move(tree));
    }

    QList<NativeHandle> Windows() const
    {
        const std::lock_guard guard(m_lock);
        return m_windows;
    }

    QRect Bounds(NativeHandle window) const
    {
        const std::lock_guard guard(m_lock);
        return m_bounds.value(window);
    }

    void SetCallDelayMs(int delay)
    {
        const std::lock_guard guard(m_lock);
        m_delayMs = delay;
    }

    // Window nodes asked for, in order.
    QList<NativeHandle> TreeReads() const
    {
        const std::lock_guard guard(m_lock);
        return m_reads;
    }

    int ChildrenCalls() const
    {
        const std::lock_guard guard(m_lock);
        return m_childrenCalls;
    }

    // Window nodes the library still holds for a caller.
    int LiveWindowNodes() const
    {
        const std::lock_guard guard(m_lock);
        return m_liveWindowNodes;
    }

    void CloseGate(NativeHandle window)
    {
        const std::lock_guard guard(m_lock);
        m_gate = window;
        m_gateEntered = false;
    }

    bool WaitForGate(int timeoutMs = 20'000)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_gateEntered; });
    }

    void OpenGate()
    {
        const std::lock_guard guard(m_lock);
        m_gate = 0;
        m_changed.notify_all();
    }

    // The library over this world.
    std::unique_ptr<Ostrane::Platform::Accessibility::AccessibleSource> Source();

private:
    friend class FakeAccessibleSource;

    struct Handle
    {
        std::shared_ptr<FakeNode> Node;
        NativeHandle Window = 0;
    };

    void Call()
    {
        int delay = 0;
        {
            const std::lock_guard guard(m_lock);
            delay = m_delayMs;
        }
        if (delay > 0)
            m_clock->Elapse(delay);
    }

    std::shared_ptr<ManualDetectionScheduler> m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<NativeHandle> m_windows;
    QHash<NativeHandle, QRect> m_bounds;
    QHash<NativeHandle, std::shared_ptr<FakeNode>> m_trees;
    QList<NativeHandle> m_reads;
    int m_delayMs = 0;
    int m_childrenCalls = 0;
    int m_liveWindowNodes = 0;
    NativeHandle m_gate = 0;
    bool m_gateEntered = false;
};

class FakeAccessibleSource final : public Ostrane::Platform::Accessibility::AccessibleSource
{
public:
    explicit FakeAccessibleSource(FakeAccessibleWorld& world)
        : m_world(world)
    {}

    quint32 Connect() override { return 0; }

    Node WindowNode(Ostrane::Platform::NativeHandle window) override
    {
        m_world.Call();
        const std::lock_guard guard(m_world.m_lock);
        m_world.m_reads.append(window);
        const auto tree = m_world.m_trees.value(window);
        if (!tree)
            return nullptr;
        ++m_world.m_liveWindowNodes;
        FakeAccessibleWorld* world = &m_world;
        return Node(new FakeAccessibleWorld::Handle{tree, window}, [world](void* handle) {
            {
                const std::lock_guard released(world->m_lock);
                --world->m_liveWindowNodes;
            }
            delete static_cast<FakeAccessibleWorld::Handle*>(handle);
        });
    }

    QList<Node> Children(const Node& node) override
    {
        m_world.Call();
        const auto* handle = static_cast<const FakeAccessibleWorld::Handle*>(node.get());
        {
            std::unique_lock lock(m_world.m_lock);
            ++m_world.m_childrenCalls;
            if (handle->Window != 0 && handle->Window == m_world.m_gate) {
                m_world.m_gateEntered = true;
                m_world.m_changed.notify_all();
                m_world.m_changed.wait(lock, [&] { return m_world.m_gate != handle->Window; });
            }
        }
        QList<Node> children;
        for (const auto& child : handle->Node->Children)
            children.append(std::make_shared<FakeAccessibleWorld::Handle>(FakeAccessibleWorld::Handle{child, 0}));
        return children;
    }

    std::optional<QRect> Extents(const Node& node) override
    {
        m_world.Call();
        return static_cast<const FakeAccessibleWorld::Handle*>(node.get())->Node->Extents;
    }

    std::optional<bool> IsOffscreen(const Node& node) override
    {
        m_world.Call();
        return static_cast<const FakeAccessibleWorld::Handle*>(node.get())->Node->Offscreen;
    }

private:
    FakeAccessibleWorld& m_world;
};

inline std::unique_ptr<Ostrane::Platform::Accessibility::AccessibleSource> FakeAccessibleWorld::Source()
{
    return std::make_unique<FakeAccessibleSource>(*this);
}

// A root of the given rectangle with count leaves side by side inside it.
inline std::shared_ptr<FakeNode> FlatTree(const QRect& root, int count)
{
    auto tree = std::make_shared<FakeNode>(FakeNode{root, false, {}});
    for (int i = 0; i < count; ++i) {
        const QRect leaf(root.x() + 4 * (i % 100), root.y() + 4 * (i / 100), 3, 3);
        tree->Children.append(std::make_shared<FakeNode>(FakeNode{leaf, false, {}}));
    }
    return tree;
}

} // namespace Tamrix::Test
