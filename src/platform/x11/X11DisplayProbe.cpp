#include "platform/x11/X11DisplayProbe.h"

#include "platform/x11/XcbReply.h"

#include <QFile>

namespace Ostrane::Platform {

std::optional<QString> X11DisplayProbe::Problem(const QString& displayName)
{
    const QString name = displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    if (name.isEmpty())
        return QStringLiteral("没有 X 显示（DISPLAY 未设置）：Tamrix 需要在 X11 桌面会话中运行");
    const QByteArray encoded = QFile::encodeName(name);
    const X11::XcbConnectionHandle connection(xcb_connect(encoded.constData(), nullptr));
    if (!connection || xcb_connection_has_error(connection.get()) != 0)
        return QStringLiteral("无法打开 X 显示 \"") + name +
               QStringLiteral("\"：Tamrix 需要在 X11 桌面会话中运行（请检查 DISPLAY 与 X 服务器的访问权限）");
    return std::nullopt;
}

} // namespace Ostrane::Platform
