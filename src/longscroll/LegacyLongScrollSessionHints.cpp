#include "longscroll/LegacyLongScrollSession.h"

namespace Ostrane::LongScroll {

// The mouse hook and auto-scroll feed these in their own parts of the run;
// until then no input hint is known and the alignment marks are only kept.

int LegacyLongScrollSession::GetRecentWheelDirection(QString& source) const
{
    source = QStringLiteral("None");
    return 0;
}

int LegacyLongScrollSession::GetRecentHorizontalScrollbarDragDirection() const
{
    return 0;
}

void LegacyLongScrollSession::MarkAutoScrollResponse()
{
    ++m_autoScrollResponses;
}

void LegacyLongScrollSession::SetAlignmentPending()
{
    if (m_alignmentPending.exchange(1) == 0)
        m_alignmentPendingSince = m_environment.Clock.Now();
}

void LegacyLongScrollSession::ClearAlignmentState()
{
    m_alignmentPending = 0;
    m_alignmentPendingSince = 0;
}

} // namespace Ostrane::LongScroll
