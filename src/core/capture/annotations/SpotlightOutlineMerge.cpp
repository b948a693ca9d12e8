#include "core/capture/annotations/SpotlightOutlineMerge.h"

#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

bool SpotlightOutlineMerge::SameStyle(const SpotlightShape& a, const SpotlightShape& b)
{
    return a.StrokeColor() == b.StrokeColor() && std::abs(a.StrokeThickness() - b.StrokeThickness()) < 0.01f;
}

QList<std::shared_ptr<const SpotlightShape>>
SpotlightOutlineMerge::ClipSources(const QList<std::shared_ptr<const SpotlightShape>>& spotlights,
                                   const SpotlightShape& spotlight)
{
    QList<std::shared_ptr<const SpotlightShape>> sources;
    if (spotlights.size() < 2)
        return sources;
    const auto mergeable = [&](const SpotlightShape& q) { return q.StrokeThickness() > 0 && SameStyle(spotlight, q); };
    qsizetype alike = 0;
    for (const auto& q : spotlights) {
        if (q && mergeable(*q))
            ++alike;
    }
    if (alike > MaxMergedSpotlights)
        return sources;

    const FloatRect reach = spotlight.Rect().Inflated(std::max(1.0f, spotlight.StrokeThickness()) / 2);
    for (const auto& q : spotlights) {
        if (!q || q.get() == &spotlight || q->Id() == spotlight.Id())
            continue;
        if (mergeable(*q) && q->Rect().IntersectsWith(reach))
            sources.append(q);
    }
    return sources;
}

} // namespace Ostrane::Core::Capture::Annotations
