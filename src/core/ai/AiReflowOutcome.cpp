#include "core/ai/AiReflowOutcome.h"

namespace Ostrane::Core {

AiReflowOutcome AiReflowOutcome::Fail(int kind, const QString& message)
{
    AiReflowOutcome outcome;
    outcome.FailureKind = kind;
    outcome.Message = message.isNull() ? QStringLiteral("") : message;
    return outcome;
}

AiReflowOutcome AiReflowOutcome::Success(AiReflowDecision decision)
{
    AiReflowOutcome outcome;
    outcome.Decision = std::move(decision);
    return outcome;
}

} // namespace Ostrane::Core
