#include "app/ElevationHelper.h"

#include "app/CommandLineFlag.h"
#include "base/logging/AppLogger.h"

#include <QFileInfo>
#include <QProcess>

#include <array>
#include <exception>
#include <mutex>

namespace Ostrane::App {
namespace {

constexpr std::array<QLatin1StringView, 4> LaunchMarkers{
    ElevationHelper::AdminRelayMarker, ElevationHelper::AutostartElevatedMarker, ElevationHelper::DeadminRelayMarker,
    ElevationHelper::RestartRelayMarker};

bool IsLaunchMarker(const QString& argument)
{
    for (const QLatin1StringView marker : LaunchMarkers) {
        if (IsCommandLineFlag(argument, marker))
            return true;
    }
    return false;
}

} // namespace

bool ElevationHelper::HasLaunchMarker(const QStringList& arguments, QLatin1StringView marker)
{
    for (const QString& argument : arguments) {
        if (IsCommandLineFlag(argument, marker))
            return true;
    }
    return false;
}

QStringList ElevationHelper::StripLaunchMarkers(const QStringList& arguments)
{
    QStringList kept;
    kept.reserve(arguments.size());
    for (const QString& argument : arguments) {
        if (!IsLaunchMarker(argument))
            kept.append(argument);
    }
    return kept;
}

bool ElevationHelper::IsElevated()
{
    static std::once_flag asked;
    std::call_once(asked, [] { Core::AppLogger::Info(QStringLiteral("ElevationHelper: 当前权限级别 = 普通")); });
    return false;
}

ElevationHelper::RestartElevatedResult ElevationHelper::TryRestartElevated(QString& error)
{
    error = DesktopUnsupportedText;
    Core::AppLogger::Warn(QStringLiteral("ElevationHelper.TryRestartElevated: ") + error);
    return RestartElevatedResult::Failed;
}

QString ElevationHelper::ResolveExecutablePath()
{
    // Works before any application object exists, and names the binary even
    // when it was started through a symbolic link.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(target).isFile() ? target : QString();
}

bool ElevationHelper::TryRestartSelf()
{
    try {
        const QString path = ResolveExecutablePath();
        if (path.isEmpty()) {
            Core::AppLogger::Warn(QStringLiteral("ElevationHelper.TryRestartSelf: 无法确定当前程序路径"));
            return false;
        }
        qint64 processId = 0;
        if (!QProcess::startDetached(path, {QString(RestartRelayMarker)}, QFileInfo(path).absolutePath(), &processId)) {
            Core::AppLogger::Warn(QStringLiteral("ElevationHelper.TryRestartSelf: 子进程未创建"));
            return false;
        }
        Core::AppLogger::Info(QStringLiteral("ElevationHelper: 已发起同权限重启，子进程 pid=") +
                              QString::number(processId));
        return true;
    } catch (const std::exception& exception) {
        Core::AppLogger::Error(QStringLiteral("ElevationHelper.TryRestartSelf 失败"), exception);
        return false;
    }
}

} // namespace Ostrane::App
