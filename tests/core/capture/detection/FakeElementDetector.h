#pragma once

#include "core/capture/detection/ElementDetector.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Tamrix::Test {

using Ostrane::Core::Capture::DetectionScheduler;
using Ostrane::Core::Capture::ElementChain;

// Answers a chain the test sets and records the points it was asked for.
class FakeElementDetector final : public Ostrane::Core::Capture::ElementDetector
{
public:
    explicit FakeElementDetector(std::shared_ptr<DetectionScheduler> scheduler)
        : ElementDetector(Quiet(std::move(scheduler)))
    {}

    using ElementDetector::DetectElementHierarchyAt;
    std::optional<ElementChain> DetectElementHierarchyAt(const QPoint& point, Ostrane::Platform::NativeHandle,
                                                         SnapshotUse use) override
    {
        std::function<void()> during;
        {
            std::unique_lock lock(m_lock);
            m_points.append(point);
            m_uses.append(use);
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held; });
            during = m_during;
        }
        if (during)
            during();
        const std::lock_guard guard(m_lock);
        return m_chain;
    }

    // Runs inside each detection, as if the world moved on meanwhile.
    void SetDuringDetection(std::function<void()> during)
    {
        const std::lock_guard guard(m_lock);
        m_during = std::move(during);
    }

    // Detections wait until Release.
    void Hold()
    {
        const std::lock_guard guard(m_lock);
        m_held = true;
    }

    void Release()
    {
        const std::lock_guard guard(m_lock);
        m_held = false;
        m_changed.notify_all();
    }

    void SetChain(std::optional<ElementChain> chain)
    {
        const std::lock_guard guard(m_lock);
        m_chain = std::move(chain);
    }

    QList<SnapshotUse> Uses() const
    {
        const std::lock_guard guard(m_lock);
        return m_uses;
    }

    QList<QPoint> Points() const
    {
        const std::lock_guard guard(m_lock);
        return m_points;
    }

private:
    static Environment Quiet(std::shared_ptr<DetectionScheduler> scheduler)
    {
        Environment environment;
        environment.Scheduler = std::move(scheduler);
        environment.Automation = [] { return nullptr; };
        environment.ListWindows = [] { return QList<Ostrane::Platform::NativeHandle>{}; };
        environment.WindowBounds = [](Ostrane::Platform::NativeHandle) { return QRect(); };
        return environment;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    std::function<void()> m_during;
    std::optional<ElementChain> m_chain;
    QList<QPoint> m_points;
    QList<SnapshotUse> m_uses;
};

} // namespace Tamrix::Test
