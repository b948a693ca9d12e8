#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Ostrane::Platform {

// Names the files of one folder (not its subfolders) that were written and
// closed, created, deleted or moved in or out, through inotify. A queue that
// overflowed lost names: the error callback says so. Callbacks run on the
// thread that made the watcher, from its event loop.
class FolderChangeWatcher
{
public:
    using Changed = std::function<void(const QString& fileName)>;
    using Error = std::function<void()>;

    // Throws std::system_error when the folder cannot be watched.
    FolderChangeWatcher(const QString& folder, Changed changed, Error error);
    ~FolderChangeWatcher();
    FolderChangeWatcher(const FolderChangeWatcher&) = delete;
    FolderChangeWatcher& operator=(const FolderChangeWatcher&) = delete;

private:
    void ReadEvents();

    int m_fd = -1;
    Changed m_changed;
    Error m_error;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Ostrane::Platform
