#pragma once

#include "core/ai/AiReflowDecision.h"

#include <QString>

#include <optional>

namespace Ostrane::Core {

// How an AI reflow ended: a decision, or why there is none.
struct AiReflowOutcome
{
    static constexpr int Succeeded = 0;
    // The request itself failed; set by callers that catch it, never by the service.
    static constexpr int RequestFailed = 1;
    // The answer's structure is invalid, or there was nothing to do.
    static constexpr int InvalidDecision = 2;
    // The answer is empty or not readable JSON.
    static constexpr int UnreadableAnswer = 3;

    // Only on success.
    std::optional<AiReflowDecision> Decision;
    // Empty on success.
    QString Message = QStringLiteral("");
    int FailureKind = Succeeded;

    // An absent message becomes empty.
    static AiReflowOutcome Fail(int kind, const QString& message);
    static AiReflowOutcome Success(AiReflowDecision decision);
};

} // namespace Ostrane::Core
