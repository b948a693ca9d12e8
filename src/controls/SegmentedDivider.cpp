#include "controls/SegmentedDivider.h"

#include "controls/StyleClasses.h"

namespace Ostrane::Controls {

SegmentedDivider::SegmentedDivider(QWidget* parent)
    : StyledRectangle(parent)
{
    StyleClasses::Set(this, QString::fromLatin1(ClassName));
}

} // namespace Ostrane::Controls
