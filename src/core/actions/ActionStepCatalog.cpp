#include "core/actions/ActionStepCatalog.h"

namespace Ostrane::Core {

QString ActionStepCatalog::ExecutionScript(const ActionDefinition& action)
{
    return action.Script;
}

} // namespace Ostrane::Core
