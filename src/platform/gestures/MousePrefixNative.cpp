#include "platform/gestures/MousePrefixNative.h"

#include <algorithm>

namespace Ostrane::Platform {

QString MousePrefixNative::Context::ToString() const
{
    return QStringLiteral("Context { Foreground = %1, Focus = %2, Thread = %3, Layout = %4 }")
        .arg(Foreground)
        .arg(Focus)
        .arg(Thread)
        .arg(Layout);
}

ReplayInput MousePrefixNative::Keyboard(const KeyboardHookEvent& event, bool release)
{
    ReplayInput input;
    input.Type = ReplayInput::Kind::Keyboard;
    const bool byScan = event.Scan != 0 && event.Key != 3 && event.Key != 19 && event.Key != 44;
    input.VirtualKey = byScan ? 0 : quint16(event.Key);
    input.Scan = quint16(event.Scan);
    input.Flags = byScan ? ReplayInput::KeyScanCode : 0;
    if (event.IsExtended())
        input.Flags |= ReplayInput::KeyExtended;
    if (release)
        input.Flags |= ReplayInput::KeyUp;
    input.Time = event.Time;
    return input;
}

ReplayInput MousePrefixNative::Mouse(const MouseHookEvent& event, const QRect& virtualScreen)
{
    ReplayInput input;
    input.Type = ReplayInput::Kind::Mouse;
    quint32 button = 0;
    switch (event.Message) {
    case MouseHookEvent::WmLButtonDown:
        button = ReplayInput::MouseLeftDown;
        break;
    case MouseHookEvent::WmLButtonUp:
        button = ReplayInput::MouseLeftUp;
        break;
    case MouseHookEvent::WmRButtonDown:
        button = ReplayInput::MouseRightDown;
        break;
    case MouseHookEvent::WmRButtonUp:
        button = ReplayInput::MouseRightUp;
        break;
    case MouseHookEvent::WmMButtonDown:
        button = ReplayInput::MouseMiddleDown;
        break;
    case MouseHookEvent::WmMButtonUp:
        button = ReplayInput::MouseMiddleUp;
        break;
    case MouseHookEvent::WmMouseWheel:
        button = ReplayInput::MouseWheel;
        break;
    case MouseHookEvent::WmXButtonDown:
        button = ReplayInput::MouseXDown;
        break;
    case MouseHookEvent::WmXButtonUp:
        button = ReplayInput::MouseXUp;
        break;
    case MouseHookEvent::WmMouseHWheel:
        button = ReplayInput::MouseHWheel;
        break;
    default:
        return input;
    }
    const quint16 high = quint16(event.MouseData >> 16);
    if (button == ReplayInput::MouseWheel || button == ReplayInput::MouseHWheel)
        input.MouseData = qint16(high);
    else if (button == ReplayInput::MouseXDown || button == ReplayInput::MouseXUp)
        input.MouseData = high;
    const QPoint absolute = AbsoluteMouse(event.Point, virtualScreen);
    input.Dx = absolute.x();
    input.Dy = absolute.y();
    input.Flags = button | ReplayInput::MousePlacement;
    input.Time = event.Time;
    return input;
}

QPoint MousePrefixNative::AbsoluteMouse(QPoint point, const QRect& virtualScreen)
{
    const auto scale = [](qint64 p, qint64 origin, qint64 size) {
        size = std::max<qint64>(size, 1);
        const qint64 value = ((p - origin) * 65536) / size + 65536 / (2 * size);
        return int(std::clamp<qint64>(value, 0, 65535));
    };
    return {scale(point.x(), virtualScreen.x(), virtualScreen.width()),
            scale(point.y(), virtualScreen.y(), virtualScreen.height())};
}

QPoint MousePrefixNative::FromAbsolute(qint32 dx, qint32 dy, const QRect& virtualScreen)
{
    const auto back = [](qint64 value, qint64 origin, qint64 size) {
        size = std::max<qint64>(size, 1);
        return int(origin + (value * size) / 65536);
    };
    return {back(dx, virtualScreen.x(), virtualScreen.width()), back(dy, virtualScreen.y(), virtualScreen.height())};
}

} // namespace Ostrane::Platform
