#include "FfmpegFixtures.h"

#include <QImage>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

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

bool MakePatternClip(const QString& path, int width, int height, int fps, double seconds, double toneHz)
{
    QStringList arguments{
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("nullsrc=s=%1x%2:r=%3:d=%4,format=gray,geq=lum='if(lt(X,W/2),mod(N,30)*8,floor(N/30)*40)'")
            .arg(width)
            .arg(height)
            .arg(fps)
            .arg(seconds)};
    if (toneHz > 0)
        arguments += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(toneHz).arg(seconds)};
    arguments +=
        {QStringLiteral("-c:v"),     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-r"),      QString::number(fps)};
    if (toneHz > 0)
        arguments += {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-ac"), QStringLiteral("2")};
    arguments += path;
    return RunSystemFfmpeg(arguments);
}

int PatternFrameIndex(const QImage& image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 2)
        return -1;
    const int y = image.height() / 2;
    const int low = qRed(image.pixel(image.width() / 4, y));
    const int high = qRed(image.pixel(image.width() * 3 / 4, y));
    return int(std::lround(low / 8.0)) + 30 * int(std::lround(high / 40.0));
}

} // namespace Tamrix::Test
