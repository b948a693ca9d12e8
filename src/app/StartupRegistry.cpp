#include "app/StartupRegistry.h"

#include "app/ElevationHelper.h"
#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>
#include <stdexcept>

namespace Ostrane::App {
namespace {

using Core::AppLogger;

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

void WriteEntry(const QString& folder)
{
    const QString path = ElevationHelper::ResolveExecutablePath();
    if (path.isEmpty())
        Fail(QStringLiteral("无法确定当前程序路径"));
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("无法创建文件夹：") + folder);
    Core::AtomicFile::Write(QDir(folder).filePath(StartupRegistry::EntryFileName),
                            StartupRegistry::BuildDesktopEntry(path));
    AppLogger::Info(QStringLiteral("StartupRegistry.Apply: 已注册开机自启，项名=Tamrix, 路径=") +
                    StartupRegistry::ExecValue(path));
}

void RemoveEntry(const QString& folder)
{
    const QString path = QDir(folder).filePath(StartupRegistry::EntryFileName);
    QFile entry(path);
    // A dangling link is an entry too: it goes, not what it points at.
    if (QFileInfo(path).isSymLink() || entry.exists()) {
        if (!entry.remove())
            Fail(QStringLiteral("无法删除 ") + path + QStringLiteral("：") + entry.errorString());
    }
    AppLogger::Info(QStringLiteral("StartupRegistry.Apply: 已清除所有开机自启注册表项"));
}

} // namespace

QString StartupRegistry::AutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

bool StartupRegistry::ApplyToKey(bool enable, const QString& folder)
{
    try {
        if (enable)
            WriteEntry(folder);
        else
            RemoveEntry(folder);
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StartupRegistry.Apply failed."), exception);
        return false;
    }
}

QByteArray StartupRegistry::BuildDesktopEntry(const QString& executablePath)
{
    const QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Tamrix\nExec=") + ExecValue(executablePath) + u'\n';
    return text.toUtf8();
}

QString StartupRegistry::ExecValue(const QString& executablePath)
{
    // Inside double quotes the command line takes these four literally only
    // after a backslash.
    QString quoted;
    quoted.reserve(executablePath.size() + 8);
    quoted += u'"';
    for (const QChar character : executablePath) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    quoted += u'"';

    // The whole value is then a desktop-entry string, whose reader undoes
    // these escapes first; "%" would start a field code.
    QString value;
    value.reserve(quoted.size() + 8);
    for (const QChar character : quoted) {
        if (character == u'\\')
            value += QStringLiteral("\\\\");
        else if (character == u'%')
            value += QStringLiteral("%%");
        else if (character == u'\n')
            value += QStringLiteral("\\n");
        else if (character == u'\r')
            value += QStringLiteral("\\r");
        else
            value += character;
    }
    return value;
}

} // namespace Ostrane::App
