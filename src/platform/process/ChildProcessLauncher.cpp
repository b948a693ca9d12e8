#include "platform/process/ChildProcessLauncher.h"

#include <QProcess>

#include <csignal>

#include <fcntl.h>

#include <sys/prctl.h>
#include <unistd.h>

namespace Ostrane::Platform {

void ChildProcessLauncher::Prepare(QProcess& process, int stdoutPipeBytes)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent, stdoutPipeBytes] {
        ::setpgid(0, 0);
        if (stdoutPipeBytes > 0)
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, stdoutPipeBytes);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent died before the signal was armed: nobody would end us.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

bool ChildProcessLauncher::Start(QProcess& process, const QString& program, const ProcessArguments& arguments,
                                 int stdoutPipeBytes)
{
    Prepare(process, stdoutPipeBytes);
    process.start(program, arguments.List());
    return process.waitForStarted();
}

void ChildProcessLauncher::KillGroup(const QProcess& process)
{
    // Never 0 or 1: kill(-0) would hit our own group, kill(-1) everyone.
    const qint64 pid = process.processId();
    if (process.state() == QProcess::NotRunning || pid <= 1)
        return;
    ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void ChildProcessLauncher::KillGroup(qint64 processId)
{
    if (processId <= 1)
        return;
    ::kill(-static_cast<pid_t>(processId), SIGKILL);
}

} // namespace Ostrane::Platform
