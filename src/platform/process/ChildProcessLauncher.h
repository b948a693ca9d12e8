#pragma once

#include "platform/process/ProcessArguments.h"

#include <QString>

class QProcess;

namespace Ostrane::Platform {

// Starts every child process the program runs for recording and playback
// (ffmpeg). A child gets a process group of its own, so that it can be
// killed with the processes it started, and SIGKILL when its parent goes.
// That signal follows the thread that started the child (prctl(2)): start a
// long-lived child from a thread that outlives it (the UI thread or an
// engine's own thread), never from a pool thread that may retire meanwhile.
class ChildProcessLauncher
{
public:
    ChildProcessLauncher() = delete;

    // Sets the child modifier of process; Start does it too. A stdoutPipeBytes
    // above 0 asks for a standard output pipe of that size (for children that
    // stream bulk data; the system caps it).
    static void Prepare(QProcess& process, int stdoutPipeBytes = 0);

    // Prepares process and starts program with the arguments (a list, no
    // shell). False, with process.errorString() telling why, when the
    // program could not be launched.
    static bool Start(QProcess& process, const QString& program, const ProcessArguments& arguments,
                      int stdoutPipeBytes = 0);

    // SIGKILL to the child's process group: the child and what it started.
    // Nothing when the child is not running.
    static void KillGroup(const QProcess& process);
    // The same for a child known by its id, from a thread other than the
    // one that runs its QProcess; nothing for ids 0 and 1.
    static void KillGroup(qint64 processId);
};

} // namespace Ostrane::Platform
