#pragma once

#include "themes/ThemeVariant.h"

namespace Ostrane::Themes {

// Keeps the application palette's selection and tooltip colours on the
// theme's accent and tooltip keys, so that widgets painted by the style
// (selections, tooltips) match the look. UI thread only.
class ApplicationPalette
{
public:
    // Applies the actual variant now and again on every change of it.
    static void Follow();
    static void Apply(ThemeVariant variant);
};

} // namespace Ostrane::Themes
