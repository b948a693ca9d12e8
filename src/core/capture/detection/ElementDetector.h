#pragma once

#include "core/capture/detection/DetectionScheduler.h"
#include "core/capture/detection/ElementSnapshot.h"
#include "platform/accessibility/AutomationInstance.h"
#include "platform/native/NativeHandle.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core::Capture {

// The accessible element chain under a point, from a snapshot of each
// window's whole tree read once per capture. Trees are read on the
// accessibility thread within a budget; windows whose tree comes out empty
// are held open and read again in the background while it fills. Any thread
// may call; the UI thread should not, since a first read waits for the
// accessibility bus.
class ElementDetector
{
public:
    enum class SnapshotState
    {
        Building = 0,
        Empty = 1,
        Ready = 2,
    };

    static constexpr int DefaultBuildBudgetMs = 3000;
    static constexpr int MaxChainLength = 15;
    static constexpr int MinGoodRectangles = 10;
    static constexpr int RefreshIntervalMs = 500;
    static constexpr int ActivationAttempts = 20;
    static constexpr int ActivationRetryMs = 120;
    static constexpr int ActivationPauseMs = 500;

    // Where windows and trees come from; empty members take the desktop's.
    struct Environment
    {
        std::function<std::shared_ptr<Platform::Accessibility::AutomationInstance>()> Automation;
        // Top-level windows, topmost first.
        std::function<QList<Platform::NativeHandle>()> ListWindows;
        std::function<QRect(Platform::NativeHandle)> WindowBounds;
        std::shared_ptr<DetectionScheduler> Scheduler;
        // A tree read still running after this long gives no snapshot.
        int BuildBudgetMs = DefaultBuildBudgetMs;
    };

    ElementDetector();
    explicit ElementDetector(Environment environment);
    virtual ~ElementDetector();
    ElementDetector(const ElementDetector&) = delete;
    ElementDetector& operator=(const ElementDetector&) = delete;

    // Whether a window without a snapshot has its tree read (and the caller
    // waits for it) or answers its bounds at once.
    enum class SnapshotUse
    {
        BuildMissing,
        CachedOnly,
    };

    std::optional<ElementChain> DetectElementHierarchyAt(const QPoint& point, Platform::NativeHandle ignored)
    {
        return DetectElementHierarchyAt(point, ignored, SnapshotUse::BuildMissing);
    }
    virtual std::optional<ElementChain> DetectElementHierarchyAt(const QPoint& point, Platform::NativeHandle ignored,
                                                                 SnapshotUse use);
    // Reads the tree of the window under the point at once, and queues the
    // other visible windows' behind any read a detection asks for.
    virtual void PrewarmSnapshots(const QPoint& point);
    // The capture ended: forgets windows and snapshots, releases what it
    // holds open, and stops queued and running reads at their next node.
    virtual void ClearSession();
    // A new capture may build again.
    void BeginSession();
    void RefreshWindowSnapshot();

    void SetIgnoredWindow(Platform::NativeHandle handle);
    Platform::NativeHandle IgnoredWindow() const;
    // Raised, on the thread that finished it, when a snapshot became ready.
    void SetWarmupCompleted(std::function<void()> handler);

    // What the cache holds for a window.
    std::optional<SnapshotState> StateOf(Platform::NativeHandle window) const;
    std::shared_ptr<const ElementSnapshot> SnapshotOf(Platform::NativeHandle window) const;

    class State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Ostrane::Core::Capture
