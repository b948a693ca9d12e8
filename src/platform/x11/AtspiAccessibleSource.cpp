#include "platform/x11/AtspiAccessibleSource.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"

#include <atspi/atspi.h>

namespace Ostrane::Platform::X11 {
namespace {

using Node = Accessibility::AccessibleSource::Node;

// Library call time-out: an application that does not answer must not stall
// the detector for the library's default 25 s.
constexpr int CallTimeoutMs = 1500;

Node Wrap(AtspiAccessible* accessible)
{
    if (!accessible)
        return nullptr;
    return Node(accessible, [](void* object) { g_object_unref(object); });
}

AtspiAccessible* Raw(const Node& node)
{
    return static_cast<AtspiAccessible*>(node.get());
}

QList<Node> ChildrenOf(AtspiAccessible* accessible)
{
    QList<Node> children;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    if (error) {
        g_error_free(error);
        return children;
    }
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        if (Node wrapped = Wrap(child))
            children.append(std::move(wrapped));
    }
    return children;
}

std::optional<QRect> ExtentsOf(AtspiAccessible* accessible)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return std::nullopt;
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!rect)
        return std::nullopt;
    const QRect result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
}

} // namespace

AtspiAccessibleSource::~AtspiAccessibleSource()
{
    if (m_context) {
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
}

quint32 AtspiAccessibleSource::Connect()
{
    if (m_connected)
        return 0;
    // atspi_init gives 1 when the library was already set up in this process.
    const int result = atspi_init();
    if (result != 0 && result != 1)
        return static_cast<quint32>(result);
    m_context = g_main_context_new();
    g_main_context_push_thread_default(m_context);
    atspi_set_main_context(m_context);
    atspi_set_timeout(CallTimeoutMs, CallTimeoutMs);
    m_connected = true;
    return 0;
}

Node AtspiAccessibleSource::WindowNode(NativeHandle window)
{
    if (!m_connected || window == 0)
        return nullptr;
    XcbConnection* connection = NativeMethods::ThreadConnection();
    if (!connection)
        return nullptr;
    const auto xid = static_cast<xcb_window_t>(window);
    const QList<quint32> pid = X11WindowOps::Property32(*connection, xid, QByteArrayLiteral("_NET_WM_PID"));
    const QRect bounds = X11WindowOps::RootGeometry(*connection, xid);
    if (pid.isEmpty() || bounds.isEmpty())
        return nullptr;

    Node best;
    qint64 bestArea = 0;
    for (gint desktopIndex = 0; desktopIndex < atspi_get_desktop_count(); ++desktopIndex) {
        const Node desktop = Wrap(atspi_get_desktop(desktopIndex));
        if (!desktop)
            continue;
        for (const Node& application : ChildrenOf(Raw(desktop))) {
            GError* error = nullptr;
            const guint process = atspi_accessible_get_process_id(Raw(application), &error);
            if (error) {
                g_error_free(error);
                continue;
            }
            if (process != pid.first())
                continue;
            // A window's frame in the tree may report its frame or its client
            // rectangle: the widest overlap wins.
            for (const Node& topLevel : ChildrenOf(Raw(application))) {
                const qint64 area = OverlapArea(ExtentsOf(Raw(topLevel)).value_or(QRect()), bounds);
                if (area > bestArea) {
                    bestArea = area;
                    best = topLevel;
                }
            }
        }
    }
    return best;
}

QList<Node> AtspiAccessibleSource::Children(const Node& node)
{
    return m_connected && node ? ChildrenOf(Raw(node)) : QList<Node>{};
}

std::optional<QRect> AtspiAccessibleSource::Extents(const Node& node)
{
    return m_connected && node ? ExtentsOf(Raw(node)) : std::nullopt;
}

std::optional<bool> AtspiAccessibleSource::IsOffscreen(const Node& node)
{
    if (!m_connected || !node)
        return std::nullopt;
    AtspiStateSet* states = atspi_accessible_get_state_set(Raw(node));
    if (!states)
        return std::nullopt;
    const bool shown =
        atspi_state_set_contains(states, ATSPI_STATE_SHOWING) && atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
    g_object_unref(states);
    return !shown;
}

void AtspiAccessibleSource::Pump()
{
    if (!m_context)
        return;
    while (g_main_context_iteration(m_context, FALSE)) {
    }
}

} // namespace Ostrane::Platform::X11
