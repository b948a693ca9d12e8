#include "platform/filesystem/FolderChangeWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <limits.h>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace Ostrane::Platform {

FolderChangeWatcher::FolderChangeWatcher(const QString& folder, Changed changed, Error error)
    : m_changed(std::move(changed))
    , m_error(std::move(error))
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    constexpr uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
    if (::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask) < 0) {
        const int failure = errno;
        ::close(m_fd);
        throw std::system_error(failure, std::generic_category(), "inotify_add_watch " + folder.toStdString());
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { ReadEvents(); });
}

FolderChangeWatcher::~FolderChangeWatcher()
{
    m_notifier.reset();
    ::close(m_fd);
}

void FolderChangeWatcher::ReadEvents()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return; // EAGAIN: drained
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            if (event.mask & IN_Q_OVERFLOW) {
                if (m_error)
                    m_error();
            } else if (event.len > 0 && m_changed) {
                m_changed(QFile::decodeName(buffer + offset + sizeof(inotify_event)));
            }
            offset += ssize_t(sizeof(inotify_event) + event.len);
        }
    }
}

} // namespace Ostrane::Platform
