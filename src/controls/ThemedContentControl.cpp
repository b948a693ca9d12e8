#include "controls/ThemedContentControl.h"

#include "themes/StyleElement.h"

namespace Ostrane::Controls {

ThemedContentControl::ThemedContentControl(Themes::ControlThemePtr theme, QWidget* parent)
    : ContinuousContentPresenter(parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, StyleKey());
    // Refreshes under this style key.
    SetTheme(std::move(theme));
}

QString ThemedContentControl::StyleKey() const
{
    return QStringLiteral("ContentControl");
}

} // namespace Ostrane::Controls
