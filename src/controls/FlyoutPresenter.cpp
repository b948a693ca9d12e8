#include "controls/FlyoutPresenter.h"

#include "themes/StyleElement.h"

namespace Ostrane::Controls {

FlyoutPresenter::FlyoutPresenter(QWidget* parent)
    : ContinuousContentPresenter(parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, StyleKey());
    // The base constructors evaluated styles under their own style keys.
    RefreshStyle();
}

QString FlyoutPresenter::StyleKey() const
{
    return QStringLiteral("FlyoutPresenter");
}

} // namespace Ostrane::Controls
