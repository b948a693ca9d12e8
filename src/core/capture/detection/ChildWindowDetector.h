#pragma once

#include "platform/native/NativeHandle.h"

#include <QPoint>
#include <QRect>

#include <atomic>
#include <optional>

namespace Ostrane::Core::Capture {

// Which child window under a point is worth offering inside its top-level
// window: big enough to aim at, small enough not to be the window itself.
class ChildWindowDetector
{
public:
    ChildWindowDetector() = default;
    virtual ~ChildWindowDetector() = default;
    ChildWindowDetector(const ChildWindowDetector&) = delete;
    ChildWindowDetector& operator=(const ChildWindowDetector&) = delete;

    // The capture overlay, transparent to the hit test.
    void SetIgnoredWindow(Platform::NativeHandle handle) { m_ignored = handle; }
    Platform::NativeHandle IgnoredWindow() const { return m_ignored; }

    // Any failure gives nothing.
    virtual std::optional<QRect> DetectChildWindowAt(const QPoint& point, const std::optional<QRect>& parent);

    static bool IsUsefulChildBounds(const QRect& child, const QRect& parent, const QPoint& point);

private:
    std::atomic<Platform::NativeHandle> m_ignored{0};
};

} // namespace Ostrane::Core::Capture
