#include "services/capture/DirectSaveName.h"

#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFileInfo>

namespace Ostrane::Services {
namespace {

const QString TimePlaceholder = QStringLiteral("{yyyyMMdd_HHmmss}");

QString Expand(const QString& fileNameTemplate, const QDateTime& localTime)
{
    QString name = fileNameTemplate;
    name.replace(TimePlaceholder, localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    // Removing one ".." can join two dots into a new one ("...." or ".\.").
    while (name.contains(QStringLiteral("..")))
        name.remove(QStringLiteral(".."));
    return name.trimmed();
}

} // namespace

QString DirectSaveName::FileName(const QString& fileNameTemplate, const QDateTime& localTime)
{
    QString stem = fileNameTemplate.trimmed().isEmpty() ? QString() : Expand(fileNameTemplate, localTime);
    if (stem.isEmpty())
        stem = Expand(Core::AppSettings().FileNameTemplate, localTime);
    return stem + QStringLiteral(".png");
}

QString DirectSaveName::Folder(const QString& saveDirectory)
{
    return saveDirectory.trimmed().isEmpty() ? Core::AppSettings().SaveDirectory : saveDirectory;
}

QString DirectSaveName::UniquePath(const QString& folder, const QString& fileName)
{
    const QDir directory(folder);
    QString candidate = directory.filePath(fileName);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int suffix = 1;; ++suffix) {
        candidate = directory.filePath(stem + QLatin1Char('_') + QString::number(suffix) + extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace Ostrane::Services
