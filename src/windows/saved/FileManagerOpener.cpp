#include "windows/saved/FileManagerOpener.h"

#include "base/logging/AppLogger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

void OpenFolderInstead(const QString& filePath, const QString& reason,
                       const FileManagerOpener::FailureHandler& onFailure)
{
    AppLogger::Info(QStringLiteral("FileManagerOpener.ShowItem: 文件管理器不可用，改为打开文件夹：") + reason);
    const QString folder = QFileInfo(filePath).absolutePath();
    if (FileManagerOpener::OpenFolder(folder))
        return;
    if (onFailure)
        onFailure(reason + QStringLiteral("; ") + QStringLiteral("无法打开文件夹 ") + folder);
}

} // namespace

void FileManagerOpener::ShowItem(const QString& filePath, FailureHandler onFailure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenFolderInstead(filePath, QStringLiteral("no session bus"), onFailure);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString uri = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ShowItemsTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [filePath, onFailure = std::move(onFailure)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError())
                             OpenFolderInstead(filePath, finished->error().message(), onFailure);
                     });
}

bool FileManagerOpener::OpenFolder(const QString& folderPath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
}

} // namespace Ostrane::Windows
