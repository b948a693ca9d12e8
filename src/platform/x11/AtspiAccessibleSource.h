#pragma once

#include "platform/accessibility/AccessibleSource.h"

typedef struct _GMainContext GMainContext;

namespace Ostrane::Platform::X11 {

// The desktop's accessibility service through libatspi. A window's
// accessible is the top-level accessible of the application whose process
// owns the window (_NET_WM_PID) that best covers the window's rectangle.
// The library's D-Bus traffic runs on a main context of this thread's own,
// so the toolkit's main loop never dispatches it.
class AtspiAccessibleSource final : public Accessibility::AccessibleSource
{
public:
    AtspiAccessibleSource() = default;
    ~AtspiAccessibleSource() override;

    quint32 Connect() override;
    Node WindowNode(NativeHandle window) override;
    QList<Node> Children(const Node& node) override;
    std::optional<QRect> Extents(const Node& node) override;
    std::optional<bool> IsOffscreen(const Node& node) override;
    void Pump() override;

private:
    GMainContext* m_context = nullptr;
    bool m_connected = false;
};

} // namespace Ostrane::Platform::X11
