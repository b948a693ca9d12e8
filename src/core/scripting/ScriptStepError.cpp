#include "core/scripting/ScriptStepError.h"

namespace Ostrane::Core::Scripting {

ScriptStepError::ScriptStepError(const QString& message)
    : std::runtime_error(message.toStdString())
{}

} // namespace Ostrane::Core::Scripting
