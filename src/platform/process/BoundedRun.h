#pragma once

#include "platform/process/ProcessArguments.h"

#include <QByteArray>
#include <QString>

namespace Ostrane::Platform {

// One short child run to its exit within a time limit: standard output and
// standard error are read at the same time (neither pipe can fill and stall
// the child), standard input is empty. Past the limit the child's process
// group is killed.
class BoundedRun
{
public:
    enum class Outcome
    {
        NotStarted,
        Exited,
        TimedOut,
    };

    struct Result
    {
        Outcome Kind = Outcome::NotStarted;
        int ExitCode = -1; // when exited; a crash counts as -1
        QByteArray StdOut; // empty when discarded
        QByteArray StdErr;
        QString StartError; // why it did not start
    };

    BoundedRun() = delete;

    static Result Run(const QString& program, const ProcessArguments& arguments, int limitMs,
                      bool discardStdOut = false);
};

} // namespace Ostrane::Platform
