#pragma once

#include "core/actions/ActionDefinition.h"

#include <QString>

namespace Ostrane::Core {

// The scripts that actions run.
class ActionStepCatalog
{
public:
    ActionStepCatalog() = delete;

    // The script text to run for the action. Actions store their script
    // in the current language, so it is run as stored.
    static QString ExecutionScript(const ActionDefinition& action);
};

} // namespace Ostrane::Core
