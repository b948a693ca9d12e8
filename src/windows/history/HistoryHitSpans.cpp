#include "windows/history/HistoryHitSpans.h"

#include <algorithm>

namespace Ostrane::Windows {

QList<HitSpan> HistoryHitSpans::Collect(const QString& term, const QString& text)
{
    QList<HitSpan> found;
    if (term.isEmpty() || text.isEmpty())
        return found;
    for (const QString& piece : term.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive);
        if (at >= 0)
            found.append({at, piece.size()});
    }
    std::stable_sort(found.begin(), found.end(), [](const HitSpan& a, const HitSpan& b) { return a.Start < b.Start; });

    QList<HitSpan> merged;
    for (const HitSpan& span : found) {
        if (!merged.isEmpty()) {
            HitSpan& last = merged.last();
            const qsizetype lastEnd = last.Start + last.Length;
            if (span.Start < lastEnd) {
                last.Length = std::max(lastEnd, span.Start + span.Length) - last.Start;
                continue;
            }
        }
        merged.append(span);
    }
    return merged;
}

} // namespace Ostrane::Windows
