#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The looks of the floating value pills over a selected annotation: white
// texts on the dark capsule, the draggable value group and its chip, and the
// five texts of the fine-adjust scale. While the content panel carries
// "fineDim" its direct children fade to 0.12, except the "active" group,
// whose own chip, caption and number go. Each pill includes its own copy.
class PillStyles
{
public:
    PillStyles() = delete;

    static QList<StyleRule> Rules();
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
