#pragma once

#include "core/ai/AiReflowDecision.h"
#include "core/ai/AiReflowInputLine.h"
#include "core/reflow/ReflowBlock.h"

#include <functional>

namespace Ostrane::Core {

// A text transformation the reflow applies to every line before joining;
// empty: none.
using ReflowStyleOp = std::function<QString(const QString&)>;

// Turns the AI's layout decision into reflow blocks, repairing the model's
// usual grouping mistakes: a paragraph of bulleted lines becomes a list,
// neighbouring lists of one kind merge, a list without markers becomes a
// paragraph.
class ReflowDecisionConverter
{
public:
    ReflowDecisionConverter() = delete;

    static ReflowResult ConvertAiDecision(const AiReflowDecision& decision, const QList<AiReflowInputLine>& inputLines);

    // The middle value, the mean of the two middle ones for an even count; 20 for none.
    static double MedianHeight(QList<double> heights);

    // The decision's quote, parenthesis and punctuation styles applied in
    // that order; empty when none is recognised.
    static ReflowStyleOp BuildStyleOp(const std::optional<AiReflowStyleDecision>& styles);
};

} // namespace Ostrane::Core
