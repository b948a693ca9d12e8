#pragma once

#include "controls/StyledRectangle.h"

namespace Ostrane::Controls {

// The thin rectangle between two segments of a segmented button group: a
// styled rectangle carrying the class "segmentedDivider".
class SegmentedDivider : public StyledRectangle
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "segmentedDivider";

    explicit SegmentedDivider(QWidget* parent = nullptr);
};

} // namespace Ostrane::Controls
