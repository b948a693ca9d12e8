#pragma once

#include <QCoroTask>

namespace Ostrane::Core::Scripting {

// The outcome of the operation a script environment started last.
class IAsyncScriptEnv
{
public:
    virtual ~IAsyncScriptEnv() = default;

    // true: the step finished and the script goes on; false: it ended
    // without a result (cancelled, nothing to do) and the script stops
    // quietly; an exception carries a message for the user. Before any
    // operation it completes with true. The executor awaits it once after
    // every operation it starts.
    virtual QCoro::Task<bool> LastStepTask() = 0;
};

} // namespace Ostrane::Core::Scripting
