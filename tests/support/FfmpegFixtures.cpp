#include "FfmpegFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace Tamrix::Test {

QString SystemFfmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString WriteScript(const QString& path, const QString& body)
{
    return WriteOwnerFile(path, "#!/bin/sh\n" + body.toUtf8() + "\n", true) ? path : QString();
}

bool WriteOwnerFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    return file.setPermissions(permissions);
}

bool RunSystemFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(SystemFfmpeg(), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                              QStringLiteral("error"), QStringLiteral("-y")} +
                                      arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool MakeTestClip(const QString& path, double seconds, const QString& format)
{
    QStringList arguments{
        QStringLiteral("-f"),       QStringLiteral("lavfi"),
        QStringLiteral("-i"),       QStringLiteral("testsrc2=size=64x48:rate=10:duration=") + QString::number(seconds),
        QStringLiteral("-vf"),      QStringLiteral("scroll=h=0.05"),
        QStringLiteral("-c:v"),     QStringLiteral("libx264"),
        QStringLiteral("-preset"),  QStringLiteral("ultrafast"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    if (!format.isEmpty())
        arguments += {QStringLiteral("-f"), format};
    arguments.append(path);
    return RunSystemFfmpeg(arguments);
}

} // namespace Tamrix::Test
