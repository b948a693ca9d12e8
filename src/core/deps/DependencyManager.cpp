#include "core/deps/DependencyManager.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {

void DependencyManager::StartAdoption()
{
    AppLogger::Debug(QStringLiteral("DependencyManager.StartAdoption: 无旧组件目录需要接管"));
}

bool DependencyManager::IsReady(const QString& componentId)
{
    Q_UNUSED(componentId);
    return false;
}

} // namespace Ostrane::Core
