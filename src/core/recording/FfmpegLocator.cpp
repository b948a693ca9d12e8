#include "core/recording/FfmpegLocator.h"

#include "base/logging/AppLogger.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace Ostrane::Core {

QString FfmpegLocator::Locate(const QString& configuredPath)
{
    const QString trimmed = configuredPath.trimmed();
    if (!trimmed.isEmpty()) {
        const QFileInfo file(trimmed);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

void FfmpegLocator::WarmUp(const QString& configuredPath)
{
    (void)QtConcurrent::run([configuredPath] {
        const QString path = Locate(configuredPath);
        if (path.isEmpty())
            AppLogger::Info(QStringLiteral("FfmpegLocator.WarmUp: 未找到 FFmpeg"));
        else
            AppLogger::Debug(QStringLiteral("FfmpegLocator.WarmUp: FFmpeg=") + path);
    });
}

} // namespace Ostrane::Core
