#include "app/UnixSignalWatcher.h"

#include "base/logging/AppLogger.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Ostrane::App {
namespace {

// One pair per process: a signal handler cannot find an object.
int g_pipe[2] = {-1, -1};

extern "C" void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

sigset_t SetOf(std::initializer_list<int> signalNumbers)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : signalNumbers)
        sigaddset(&set, signalNumber);
    return set;
}

} // namespace

void UnixSignalWatcher::HoldUntilWatched(std::initializer_list<int> signalNumbers)
{
    const sigset_t set = SetOf(signalNumbers);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void UnixSignalWatcher::StopHolding(std::initializer_list<int> signalNumbers)
{
    const sigset_t set = SetOf(signalNumbers);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    const sigset_t set = SetOf(signalNumbers);
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        Core::AppLogger::Error(QStringLiteral("UnixSignalWatcher: socketpair failed, errno=") + QString::number(errno));
        // Unwatched, the signals end the process as they would by default.
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::ReadPending);

    for (const int signalNumber : signalNumbers) {
        struct sigaction action
        {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() = default;

void UnixSignalWatcher::ReadPending()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit SignalReceived(byte);
}

} // namespace Ostrane::App
