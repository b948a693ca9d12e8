#include "platform/process/BoundedRun.h"

#include "platform/process/ChildProcessLauncher.h"

#include <QProcess>

namespace Ostrane::Platform {

BoundedRun::Result BoundedRun::Run(const QString& program, const ProcessArguments& arguments, int limitMs,
                                   bool discardStdOut)
{
    Result result;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    if (discardStdOut)
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!ChildProcessLauncher::Start(process, program, arguments)) {
        result.StartError = process.errorString();
        return result;
    }
    // QProcess drains both pipes into its buffers while it waits.
    if (!process.waitForFinished(limitMs)) {
        ChildProcessLauncher::KillGroup(process);
        process.waitForFinished(1000);
        result.Kind = Outcome::TimedOut;
    } else {
        result.Kind = Outcome::Exited;
        result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    if (!discardStdOut)
        result.StdOut = process.readAllStandardOutput();
    result.StdErr = process.readAllStandardError();
    return result;
}

} // namespace Ostrane::Platform
