#include "core/capture/detection/ChildWindowDetector.h"

#include "core/capture/detection/DetectionRects.h"
#include "platform/windows/WindowHelper.h"

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;
using Platform::WindowHelper;

namespace {

constexpr int MinChildSide = 8;
constexpr double MaxAreaShare = 0.45;
constexpr double MaxSideShare = 0.82;

} // namespace

std::optional<QRect> ChildWindowDetector::DetectChildWindowAt(const QPoint& point, const std::optional<QRect>& parent)
{
    if (!parent || IsAllZero(*parent))
        return std::nullopt;
    try {
        const NativeHandle ignored = IgnoredWindow();
        const NativeHandle deepest = WindowHelper::GetWindowFromPointIgnoringWindow(point, ignored);
        if (deepest == 0 || deepest == ignored)
            return std::nullopt;
        const NativeHandle root = WindowHelper::GetRootAncestor(deepest);
        if (root == 0 || root == deepest || root == ignored)
            return std::nullopt;
        const QRect child = WindowHelper::GetWindowBounds(deepest);
        if (!IsUsefulChildBounds(child, *parent, point))
            return std::nullopt;
        return child;
    } catch (...) {
        return std::nullopt;
    }
}

bool ChildWindowDetector::IsUsefulChildBounds(const QRect& child, const QRect& parent, const QPoint& point)
{
    if (IsAllZero(child) || child.width() < MinChildSide || child.height() < MinChildSide)
        return false;
    if (!child.contains(point) || !parent.contains(point))
        return false;
    const QRect overlap = child.intersected(parent);
    if (overlap.width() < MinChildSide || overlap.height() < MinChildSide)
        return false;
    const double parentArea = std::max(1.0, double(parent.width()) * double(parent.height()));
    return double(overlap.width()) * double(overlap.height()) <= MaxAreaShare * parentArea &&
           overlap.width() <= MaxSideShare * parent.width() && overlap.height() <= MaxSideShare * parent.height();
}

} // namespace Ostrane::Core::Capture
