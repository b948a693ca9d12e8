#include "core/deps/DependencyManager.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFileInfo>

namespace Ostrane::Core {

void DependencyManager::StartAdoption()
{
    AppLogger::Debug(QStringLiteral("DependencyManager.StartAdoption: 无旧组件目录需要接管"));
}

namespace {

bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}

} // namespace

std::optional<QString> DependencyManager::FilePath(const QString& componentId, const QString& fileName)
{
    if (!IsPlainName(componentId) || !IsPlainName(fileName))
        return std::nullopt;
    const QString path =
        QDir(AppSettings::SettingsDirectory()).filePath(QStringLiteral("deps/") + componentId + u'/' + fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool DependencyManager::IsReady(const QString& componentId)
{
    if (!IsPlainName(componentId))
        return false;
    const QDir folder(QDir(AppSettings::SettingsDirectory()).filePath(QStringLiteral("deps/") + componentId));
    return !folder.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace Ostrane::Core
