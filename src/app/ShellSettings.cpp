#include "app/ShellSettings.h"

#include <QStandardPaths>

namespace Ostrane::App {

QString ShellSettings::DefaultSaveDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Screenshots");
}

QString ShellSettings::DefaultFileNameTemplate()
{
    return QStringLiteral("Screenshot_{yyyyMMdd_HHmmss}");
}

ShellSettings ShellSettings::Load()
{
    ShellSettings settings;
    settings.SaveDirectory = DefaultSaveDirectory();
    settings.FileNameTemplate = DefaultFileNameTemplate();
    return settings;
}

} // namespace Ostrane::App
