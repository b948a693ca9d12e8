#include "platform/x11/X11WindowOps.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbPendingChecks.h"
#include "platform/x11/XcbReply.h"

#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <QMargins>

#include <algorithm>
#include <limits>
#include <utility>

namespace Ostrane::Platform::X11 {
namespace {

// Deeper nesting than this is not a real window tree.
constexpr int MaxDepth = 64;

bool Checked(XcbConnection& connection, xcb_void_cookie_t cookie)
{
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection.Raw(), cookie));
    return !error && connection.ConnectionError() == 0;
}

xcb_void_cookie_t FocusHintsRequest(XcbConnection& connection, xcb_window_t window, xcb_icccm_wm_hints_t hints,
                                    bool accepts)
{
    xcb_icccm_wm_hints_set_input(&hints, accepts ? 1 : 0);
    return xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                       XCB_ATOM_WM_HINTS, 32, sizeof(hints) / 4, &hints);
}

xcb_void_cookie_t ShapeRequest(XcbConnection& connection, xcb_window_t window, xcb_shape_kind_t kind,
                               const QRegion& region)
{
    const QList<xcb_rectangle_t> rectangles = X11WindowOps::ShapeRectangles(region);
    return xcb_shape_rectangles_checked(connection.Raw(), XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                                        0, static_cast<uint32_t>(rectangles.size()), rectangles.constData());
}

// A property asked for without waiting: all its values, or with length 0
// only whether it is there.
xcb_get_property_cookie_t AskProperty(XcbConnection& connection, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                      uint32_t length = std::numeric_limits<uint32_t>::max() / 4)
{
    return xcb_get_property(connection.Raw(), 0, window, atom, type, 0, length);
}

// The reply to AskProperty; none when the property is missing.
XcbReply<xcb_get_property_reply_t> PropertyReply(XcbConnection& connection, xcb_get_property_cookie_t cookie)
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.Raw(), cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

XcbReply<xcb_get_property_reply_t> ReadProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& name,
                                                xcb_atom_t type)
{
    const xcb_atom_t atom = connection.Atom(name);
    if (atom == XCB_ATOM_NONE)
        return nullptr;
    return PropertyReply(connection, AskProperty(connection, window, atom, type));
}

QList<quint32> Values32(const XcbReply<xcb_get_property_reply_t>& reply)
{
    QList<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

QList<quint32> Cardinals(XcbConnection& connection, xcb_window_t window, const QByteArray& name, xcb_atom_t type)
{
    return Values32(ReadProperty(connection, window, name, type));
}

bool HasWmState(XcbConnection& connection, xcb_window_t window)
{
    return ReadProperty(connection, window, QByteArrayLiteral("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY) != nullptr;
}

QList<xcb_window_t> Children(XcbConnection& connection, xcb_window_t window)
{
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection.Raw(), xcb_query_tree(connection.Raw(), window), nullptr));
    QList<xcb_window_t> children;
    if (!tree)
        return children;
    const xcb_window_t* list = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        children.append(list[i]);
    return children;
}

} // namespace

bool X11WindowOps::Exists(XcbConnection& connection, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection.Raw(), xcb_get_window_attributes(connection.Raw(), window), nullptr));
    return reply != nullptr;
}

bool X11WindowOps::IsViewable(XcbConnection& connection, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection.Raw(), xcb_get_window_attributes(connection.Raw(), window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11WindowOps::IsOverrideRedirect(XcbConnection& connection, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection.Raw(), xcb_get_window_attributes(connection.Raw(), window), nullptr));
    return reply && reply->override_redirect;
}

X11WindowOps::TopmostRoute X11WindowOps::RouteToTop(XcbConnection& connection, xcb_window_t window)
{
    const auto attributes = xcb_get_window_attributes(connection.Raw(), window);
    const xcb_atom_t stackingAtom = connection.Atom(QByteArrayLiteral("_NET_CLIENT_LIST_STACKING"));
    // Only whether the list is there, none of its values.
    std::optional<xcb_get_property_cookie_t> stacking;
    if (stackingAtom != XCB_ATOM_NONE)
        stacking = AskProperty(connection, connection.Root(), stackingAtom, XCB_ATOM_WINDOW, 0);
    const XcbReply<xcb_get_window_attributes_reply_t> attributesReply(
        xcb_get_window_attributes_reply(connection.Raw(), attributes, nullptr));
    const bool listed = stacking && PropertyReply(connection, *stacking) != nullptr;
    if (attributesReply && attributesReply->override_redirect)
        return TopmostRoute::OverClients;
    return listed ? TopmostRoute::AboveState : TopmostRoute::Raise;
}

QRect X11WindowOps::RootGeometry(XcbConnection& connection, xcb_window_t window)
{
    xcb_connection_t* raw = connection.Raw();
    const auto geometryCookie = xcb_get_geometry(raw, window);
    const auto originCookie = xcb_translate_coordinates(raw, window, connection.Root(), 0, 0);
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(raw, geometryCookie, nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(raw, originCookie, nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QRect X11WindowOps::FrameBounds(XcbConnection& connection, xcb_window_t window)
{
    const QRect client = RootGeometry(connection, window);
    if (client.isEmpty())
        return client;
    // Both lists are left, right, top, bottom.
    const auto margins = [&](const QByteArray& name) {
        const QList<quint32> values = Cardinals(connection, window, name, XCB_ATOM_CARDINAL);
        if (values.size() < 4)
            return QMargins();
        const auto at = [&](int index) { return static_cast<int>(values.at(index)); };
        return QMargins(at(0), at(2), at(1), at(3));
    };
    const QRect visible = client.marginsRemoved(margins(QByteArrayLiteral("_GTK_FRAME_EXTENTS")));
    if (visible.isEmpty())
        return client;
    return visible.marginsAdded(margins(QByteArrayLiteral("_NET_FRAME_EXTENTS")));
}

xcb_window_t X11WindowOps::ChildAt(XcbConnection& connection, xcb_window_t window, const QPoint& point)
{
    QList<xcb_window_t> children = Children(connection, window);
    // Asked all at once: one round trip for the lot instead of one per child.
    QList<xcb_get_window_attributes_cookie_t> attributes;
    for (const xcb_window_t child : std::as_const(children))
        attributes.append(xcb_get_window_attributes(connection.Raw(), child));
    QList<xcb_window_t> mapped;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection.Raw(), attributes.at(i), nullptr));
        if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE && reply->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            mapped.append(children.at(i));
    }
    // The tree lists children bottom to top.
    for (auto it = mapped.crbegin(); it != mapped.crend(); ++it) {
        if (RootGeometry(connection, *it).contains(point))
            return *it;
    }
    return 0;
}

xcb_window_t X11WindowOps::ClientAncestor(XcbConnection& connection, xcb_window_t window)
{
    xcb_window_t current = window;
    for (int depth = 0; depth < MaxDepth && current != 0 && current != connection.Root(); ++depth) {
        if (HasWmState(connection, current))
            return current;
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection.Raw(), xcb_query_tree(connection.Raw(), current), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == connection.Root())
            return current;
        current = tree->parent;
    }
    return 0;
}

std::optional<QList<xcb_window_t>> X11WindowOps::ClientListStacking(XcbConnection& connection)
{
    // One read: whether the window manager keeps the list, and the list.
    const auto reply =
        ReadProperty(connection, connection.Root(), QByteArrayLiteral("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (!reply)
        return std::nullopt;
    return Values32(reply);
}

QList<xcb_window_t> X11WindowOps::TopLevelsByQueryTree(XcbConnection& connection)
{
    QList<xcb_window_t> windows;
    for (const xcb_window_t child : Children(connection, connection.Root())) {
        xcb_window_t client = child;
        if (!HasWmState(connection, child)) {
            for (const xcb_window_t inner : Children(connection, child)) {
                if (HasWmState(connection, inner)) {
                    client = inner;
                    break;
                }
            }
        }
        windows.append(client);
    }
    return windows;
}

QString X11WindowOps::ClassName(XcbConnection& connection, xcb_window_t window)
{
    const auto reply = ReadProperty(connection, window, QByteArrayLiteral("WM_CLASS"), XCB_ATOM_STRING);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

QList<quint32> X11WindowOps::Property32(XcbConnection& connection, xcb_window_t window, const QByteArray& property)
{
    return Cardinals(connection, window, property, XCB_GET_PROPERTY_TYPE_ANY);
}

QList<xcb_atom_t> X11WindowOps::NetWmState(XcbConnection& connection, xcb_window_t window)
{
    return Cardinals(connection, window, QByteArrayLiteral("_NET_WM_STATE"), XCB_ATOM_ATOM);
}

bool X11WindowOps::ChangeNetWmState(XcbConnection& connection, xcb_window_t window, bool add,
                                    const QList<QByteArray>& states)
{
    QList<xcb_atom_t> atoms;
    for (const QByteArray& state : states)
        atoms.append(connection.Atom(state));
    // Whether the window is managed and its states, asked at once.
    const xcb_atom_t wmState = connection.Atom(QByteArrayLiteral("WM_STATE"));
    const xcb_atom_t netWmState = connection.Atom(QByteArrayLiteral("_NET_WM_STATE"));
    std::optional<xcb_get_property_cookie_t> managedCookie;
    if (wmState != XCB_ATOM_NONE)
        managedCookie = AskProperty(connection, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0);
    std::optional<xcb_get_property_cookie_t> statesCookie;
    if (netWmState != XCB_ATOM_NONE)
        statesCookie = AskProperty(connection, window, netWmState, XCB_ATOM_ATOM);
    const bool managed = managedCookie && PropertyReply(connection, *managedCookie) != nullptr;
    const XcbReply<xcb_get_property_reply_t> statesReply =
        statesCookie ? PropertyReply(connection, *statesCookie) : nullptr;
    QList<xcb_atom_t> current = Values32(statesReply);
    if (managed) {
        // One message carries two states.
        bool sent = true;
        for (qsizetype i = 0; i < atoms.size(); i += 2) {
            const quint32 second = i + 1 < atoms.size() ? atoms.at(i + 1) : 0;
            sent = SendRootMessage(connection, window, QByteArrayLiteral("_NET_WM_STATE"),
                                   {add ? 1u : 0u, atoms.at(i), second, 1u, 0u}) &&
                   sent;
        }
        return sent;
    }
    const QList<xcb_atom_t> before = current;
    for (const xcb_atom_t atom : atoms) {
        current.removeAll(atom);
        if (add)
            current.append(atom);
    }
    // The window is there and already in those states (the toolkit's own
    // flags give some before the map): nothing to write and wait for.
    if (statesReply && std::is_permutation(current.cbegin(), current.cend(), before.cbegin(), before.cend()))
        return true;
    return Checked(connection, xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window, netWmState,
                                                           XCB_ATOM_ATOM, 32, static_cast<uint32_t>(current.size()),
                                                           current.constData()));
}

bool X11WindowOps::Raise(XcbConnection& connection, xcb_window_t window)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    return Checked(connection,
                   xcb_configure_window_checked(connection.Raw(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
}

bool X11WindowOps::StackAbove(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling)
{
    const uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
    return Checked(connection,
                   xcb_configure_window_checked(connection.Raw(), window,
                                                XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
}

bool X11WindowOps::StackBelow(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling)
{
    if (HasWmState(connection, window) && HasWmState(connection, sibling)) {
        // Source 2: a pager-like request, which window managers honour.
        return SendRootMessage(connection, window, QByteArrayLiteral("_NET_RESTACK_WINDOW"),
                               {2u, sibling, XCB_STACK_MODE_BELOW, 0u, 0u});
    }
    // An unmanaged window is a child of the root: it stacks against the
    // frame the window manager put round the other.
    const xcb_window_t frame = RootChildAncestor(connection, sibling);
    if (frame == 0 || frame == window)
        return false;
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    return Checked(connection,
                   xcb_configure_window_checked(connection.Raw(), window,
                                                XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
}

xcb_window_t X11WindowOps::RootChildAncestor(XcbConnection& connection, xcb_window_t window)
{
    xcb_window_t current = window;
    for (int depth = 0; depth < MaxDepth && current != 0 && current != connection.Root(); ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection.Raw(), xcb_query_tree(connection.Raw(), current), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == connection.Root())
            return current;
        current = tree->parent;
    }
    return 0;
}

bool X11WindowOps::SetGeometry(XcbConnection& connection, xcb_window_t window, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    const uint32_t values[] = {static_cast<uint32_t>(rect.x()), static_cast<uint32_t>(rect.y()),
                               static_cast<uint32_t>(rect.width()), static_cast<uint32_t>(rect.height())};
    const uint16_t mask =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    return Checked(connection, xcb_configure_window_checked(connection.Raw(), window, mask, values));
}

QList<xcb_window_t> X11WindowOps::RootChildren(XcbConnection& connection)
{
    return Children(connection, connection.Root());
}

bool X11WindowOps::SameClient(XcbConnection& connection, xcb_window_t first, xcb_window_t second)
{
    const uint32_t mask = xcb_get_setup(connection.Raw())->resource_id_mask;
    return (first & ~mask) == (second & ~mask);
}

bool X11WindowOps::RaiseOverOtherClients(XcbConnection& connection, xcb_window_t window)
{
    const QList<xcb_window_t> children = RootChildren(connection);
    const qsizetype own = children.indexOf(window);
    if (own < 0)
        return false;
    // Asked all at once: one wait on the server instead of one per window.
    xcb_connection_t* raw = connection.Raw();
    QList<xcb_get_window_attributes_cookie_t> attributes;
    attributes.reserve(children.size() - own - 1);
    for (qsizetype i = own + 1; i < children.size(); ++i)
        attributes.append(xcb_get_window_attributes(raw, children.at(i)));
    qsizetype highestForeign = -1;
    QList<xcb_window_t> ownAbove;
    for (qsizetype i = own + 1; i < children.size(); ++i) {
        const xcb_window_t above = children.at(i);
        const XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(raw, attributes.at(i - own - 1), nullptr));
        if (!reply || reply->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (SameClient(connection, above, window))
            ownAbove.append(above);
        else
            highestForeign = i;
    }
    if (highestForeign < 0)
        return true;
    bool restacked = StackAbove(connection, window, children.at(highestForeign));
    xcb_window_t below = window;
    for (const xcb_window_t mine : ownAbove) {
        restacked = StackAbove(connection, mine, below) && restacked;
        below = mine;
    }
    return restacked;
}

bool X11WindowOps::SetAtomProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                   const QList<QByteArray>& values)
{
    QList<xcb_atom_t> atoms;
    for (const QByteArray& value : values)
        atoms.append(connection.Atom(value));
    return Checked(connection, xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window,
                                                           connection.Atom(property), XCB_ATOM_ATOM, 32,
                                                           static_cast<uint32_t>(atoms.size()), atoms.constData()));
}

bool X11WindowOps::SetCardinalProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                       const QList<quint32>& values)
{
    return Checked(connection, xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window,
                                                           connection.Atom(property), XCB_ATOM_CARDINAL, 32,
                                                           static_cast<uint32_t>(values.size()), values.constData()));
}

bool X11WindowOps::SetTypedProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                    const QByteArray& type, const QList<quint32>& values)
{
    return Checked(connection, xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window,
                                                           connection.Atom(property), connection.Atom(type), 32,
                                                           static_cast<uint32_t>(values.size()), values.constData()));
}

bool X11WindowOps::DeleteProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property)
{
    return Checked(connection, xcb_delete_property_checked(connection.Raw(), window, connection.Atom(property)));
}

bool X11WindowOps::SetAcceptsFocus(XcbConnection& connection, xcb_window_t window, bool accepts)
{
    xcb_icccm_wm_hints_t hints{};
    const bool read = xcb_icccm_get_wm_hints_reply(connection.Raw(), xcb_icccm_get_wm_hints(connection.Raw(), window),
                                                   &hints, nullptr) != 0;
    // Already so (the toolkit's no-focus flag gives the hint): nothing to
    // write and wait for.
    if (read && (hints.flags & XCB_ICCCM_WM_HINT_INPUT) && (hints.input != 0) == accepts)
        return true;
    return Checked(connection, FocusHintsRequest(connection, window, hints, accepts));
}

std::optional<bool> X11WindowOps::AcceptsFocus(XcbConnection& connection, xcb_window_t window)
{
    xcb_icccm_wm_hints_t hints{};
    if (!xcb_icccm_get_wm_hints_reply(connection.Raw(), xcb_icccm_get_wm_hints(connection.Raw(), window), &hints,
                                      nullptr) ||
        !(hints.flags & XCB_ICCCM_WM_HINT_INPUT))
        return std::nullopt;
    return hints.input != 0;
}

bool X11WindowOps::SetInputRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region)
{
    if (!connection.HasExtension(XcbExtension::Shape))
        return false;
    return Checked(connection, ShapeRequest(connection, window, XCB_SHAPE_SK_INPUT, region));
}

bool X11WindowOps::SetBoundingRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region)
{
    XcbPendingChecks pending(connection.Raw());
    return QueueBoundingRegion(connection, window, region, pending) && pending.CheckAll();
}

bool X11WindowOps::QueueBoundingRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region,
                                       XcbPendingChecks& pending)
{
    if (!connection.HasExtension(XcbExtension::Shape))
        return false;
    if (region.isEmpty()) {
        pending.Add(
            xcb_shape_mask_checked(connection.Raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE));
    } else {
        pending.Add(ShapeRequest(connection, window, XCB_SHAPE_SK_BOUNDING, region));
    }
    return true;
}

QList<xcb_rectangle_t> X11WindowOps::ShapeRectangles(const QRegion& region)
{
    QList<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        rectangles.append(xcb_rectangle_t{static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    return rectangles;
}

void X11WindowOps::QueuePassiveSetup(XcbConnection& connection, xcb_window_t window, const QByteArray& wmClass,
                                     XcbPendingChecks& pending)
{
    const QByteArray classValue = wmClass + '\0' + wmClass + '\0';
    pending.Add(xcb_change_property_checked(connection.Raw(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(classValue.size()),
                                            classValue.constData()));
    // A window just made has no hints to keep.
    pending.Add(FocusHintsRequest(connection, window, xcb_icccm_wm_hints_t{}, false));
    if (connection.HasExtension(XcbExtension::Shape))
        pending.Add(ShapeRequest(connection, window, XCB_SHAPE_SK_INPUT, QRegion()));
}

int X11WindowOps::Depth(XcbConnection& connection, xcb_window_t window)
{
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection.Raw(), xcb_get_geometry(connection.Raw(), window), nullptr));
    return geometry ? geometry->depth : 0;
}

bool X11WindowOps::ResetInputRegion(XcbConnection& connection, xcb_window_t window)
{
    if (!connection.HasExtension(XcbExtension::Shape))
        return false;
    return Checked(connection, xcb_shape_mask_checked(connection.Raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0,
                                                      0, XCB_NONE));
}

std::optional<QList<QRect>> X11WindowOps::InputRectangles(XcbConnection& connection, xcb_window_t window)
{
    if (!connection.HasExtension(XcbExtension::Shape))
        return std::nullopt;
    const XcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection.Raw(), xcb_shape_get_rectangles(connection.Raw(), window, XCB_SHAPE_SK_INPUT), nullptr));
    if (!reply)
        return std::nullopt;
    QList<QRect> rectangles;
    const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        rectangles.append(QRect(list[i].x, list[i].y, list[i].width, list[i].height));
    return rectangles;
}

bool X11WindowOps::HasCompositor(XcbConnection& connection)
{
    const xcb_atom_t selection = connection.Atom("_NET_WM_CM_S" + QByteArray::number(connection.ScreenNumber()));
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection.Raw(), xcb_get_selection_owner(connection.Raw(), selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

bool X11WindowOps::SendRootMessage(XcbConnection& connection, xcb_window_t window, const QByteArray& type,
                                   const std::array<quint32, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = connection.Atom(type);
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    return Checked(connection,
                   xcb_send_event_checked(connection.Raw(), 0, connection.Root(),
                                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                          reinterpret_cast<const char*>(&event)));
}

} // namespace Ostrane::Platform::X11
