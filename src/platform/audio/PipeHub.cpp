#include "platform/audio/PipeHub.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/stat.h>

namespace Ostrane::Platform {

namespace {

// A write to a pipe whose reader left raises SIGPIPE, which would end the
// program: the calling thread blocks it around the write and takes the
// pending signal back, so that the write only fails with EPIPE.
class SigPipeBlock
{
public:
    SigPipeBlock()
    {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &m_previous);
    }
    ~SigPipeBlock()
    {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigPipeBlock(const SigPipeBlock&) = delete;
    SigPipeBlock& operator=(const SigPipeBlock&) = delete;

private:
    sigset_t m_previous;
};

} // namespace

PipeHub::PipeHub(const QString& folder)
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_path = folder + QStringLiteral("/Tamrix_rec_") + QUuid::createUuid().toString(QUuid::Id128);
    if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
        throw std::runtime_error(std::string("mkfifo: ") + std::strerror(errno));
    if (!m_wake)
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

PipeHub::~PipeHub()
{
    Dispose();
}

bool PipeHub::TryConnect()
{
    if (m_connected.load())
        return true;
    const std::lock_guard locker(m_lock);
    if (m_disposed.load())
        return false;
    // ENXIO until a reader has the FIFO open.
    Core::UniqueFd fd(::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return false;
    ::fcntl(fd.Get(), F_SETPIPE_SZ, PipeBufferBytes);
    m_fd = std::move(fd);
    m_connected.store(true);
    return true;
}

bool PipeHub::Write(const char* data, qsizetype size)
{
    const std::lock_guard locker(m_lock);
    if (!m_fd || m_disposed.load())
        return false;
    const SigPipeBlock block;
    qsizetype done = 0;
    while (done < size) {
        if (m_disposed.load())
            return false;
        const ssize_t written = ::write(m_fd.Get(), data + done, std::size_t(size - done));
        if (written > 0) {
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false;
        pollfd waits[2] = {{m_fd.Get(), POLLOUT, 0}, {m_wake.Get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return false;
        if (waits[1].revents != 0)
            return false;
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0)
            return false;
    }
    return true;
}

void PipeHub::Dispose()
{
    if (m_disposed.exchange(true))
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t signalled = ::write(m_wake.Get(), &one, sizeof one);
    const std::lock_guard locker(m_lock);
    m_fd = Core::UniqueFd();
    m_connected.store(false);
    QFile::remove(m_path);
}

} // namespace Ostrane::Platform
