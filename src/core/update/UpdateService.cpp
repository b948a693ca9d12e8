#include "core/update/UpdateService.h"

#include <QCoreApplication>

#include <stdexcept>

namespace Ostrane::Core {

QCoro::Task<UpdateInfo> UpdateService::CheckAsync()
{
    throw std::runtime_error(QStringLiteral("未配置更新服务器").toStdString());
    co_return UpdateInfo{};
}

bool UpdateService::HasNewer(const UpdateInfo& info)
{
    return info.BuildNumber > CurrentBuildNumber();
}

QString UpdateService::CurrentVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

int UpdateService::CurrentBuildNumber()
{
    return 0;
}

} // namespace Ostrane::Core
