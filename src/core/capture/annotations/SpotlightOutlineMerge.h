#pragma once

#include "core/capture/annotations/SpotlightShape.h"

#include <QList>

namespace Ostrane::Core::Capture::Annotations {

// Which spotlight borders merge into one outline: overlapping bordered
// spotlights of the same style have the interiors of the others cut out of
// their border.
class SpotlightOutlineMerge
{
public:
    // Merging is given up in crowded documents.
    static constexpr int MaxMergedSpotlights = 8;

    SpotlightOutlineMerge() = delete;

    static bool SameStyle(const SpotlightShape& a, const SpotlightShape& b);
    static QList<std::shared_ptr<const SpotlightShape>>
    ClipSources(const QList<std::shared_ptr<const SpotlightShape>>& spotlights, const SpotlightShape& spotlight);
};

} // namespace Ostrane::Core::Capture::Annotations
