#pragma once

#include "platform/native/NativeHandle.h"

#include <QList>
#include <QRect>

#include <memory>
#include <optional>

namespace Ostrane::Platform::Accessibility {

// The accessibility library as the automation object uses it. Every call
// comes from the one accessibility thread, and nodes are dropped there too.
class AccessibleSource
{
public:
    // One accessible object of the library; released when the last copy goes.
    using Node = std::shared_ptr<void>;

    virtual ~AccessibleSource() = default;

    // 0 when the library is ready, else its error code.
    virtual quint32 Connect() = 0;
    // The accessible of a top-level window, or null.
    virtual Node WindowNode(NativeHandle window) = 0;
    virtual QList<Node> Children(const Node& node) = 0;
    // Screen pixels.
    virtual std::optional<QRect> Extents(const Node& node) = 0;
    virtual std::optional<bool> IsOffscreen(const Node& node) = 0;
    // Lets the library handle what came in meanwhile; called between calls.
    virtual void Pump() {}
};

} // namespace Ostrane::Platform::Accessibility
