#include "core/deps/DependencyGate.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyManager.h"

namespace Ostrane::Core {

void DependencyGate::KickOff(const QString& componentId)
{
    AppLogger::Debug(QStringLiteral("DependencyGate.KickOff: 组件下载尚不可用，id=") + componentId);
}

QCoro::Task<bool> DependencyGate::EnsureAsync(const QString& componentId)
{
    if (DependencyManager::IsReady(componentId))
        co_return true;
    AppLogger::Warn(QStringLiteral("DependencyGate.EnsureAsync: 组件尚不可用，id=") + componentId);
    co_return false;
}

} // namespace Ostrane::Core
