#pragma once

#include "themes/ThemeVariant.h"

#include <QPalette>

class QWidget;

namespace Ostrane::Themes {

// Keeps the palettes that stock widgets paint with (line edits, combo
// boxes, check boxes, list views, selections, tooltips) on the theme's keys,
// so they match the look and follow every variant switch. UI thread only.
class ApplicationPalette
{
public:
    // Applies the actual variant now and again on every change of it.
    static void Follow();
    static void Apply(ThemeVariant variant);

    // A window whose included dictionaries re-point keys gets its own
    // palette from them, set now and again on every switch.
    static void FollowIn(QWidget* window);
    // base with every themed role set from the keys as seen from from.
    static QPalette Themed(const QWidget* from, QPalette base);
};

} // namespace Ostrane::Themes
