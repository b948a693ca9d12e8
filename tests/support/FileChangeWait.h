#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <functional>

namespace Tamrix::Test {

// Runs act, then waits until the file at path holds other bytes than before
// (a watch on the file and its folder: a save may replace the file). True
// once it changed, false when timeoutMs passed first.
inline bool WaitForFileChange(const QString& path, const std::function<void()>& act, int timeoutMs = 10000)
{
    const auto read = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = read();
    QFileSystemWatcher watcher;
    watcher.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        watcher.addPath(path);
    if (act)
        act();
    if (read() != before)
        return true;
    QEventLoop loop;
    bool changed = false;
    const auto look = [&] {
        // A replaced file is watched anew.
        if (QFileInfo::exists(path) && !watcher.files().contains(path))
            watcher.addPath(path);
        if (read() != before) {
            changed = true;
            loop.quit();
        }
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, look);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, look);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return changed;
}

} // namespace Tamrix::Test
