#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Core::Scripting {

// A script environment that runs workflow commands; their named results
// live in one workflow context for the whole run.
class IActionWorkflowEnv
{
public:
    virtual ~IActionWorkflowEnv() = default;

    // Starts one workflow command; its outcome becomes the pending step.
    virtual void RunWorkflowStep(const QString& method, const QStringList& arguments) = 0;
};

} // namespace Ostrane::Core::Scripting
