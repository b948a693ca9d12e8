#pragma once

// The look the program starts with, for the window benchmarks: without it
// their windows would paint under the toolkit's default style and fonts, which
// no user sees.

#include "core/FontSubstitutions.h"
#include "themes/ApplicationPalette.h"
#include "themes/OztStyle.h"

#include <QApplication>
#include <QFont>

namespace Tamrix::Bench {

// As the program sets it up at its start; call right after the application
// object is made.
inline void UseProgramLook()
{
    Ostrane::Core::InstallFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    QApplication::setStyle(new Ostrane::Themes::OztStyle);
    Ostrane::Themes::ApplicationPalette::Follow();
}

} // namespace Tamrix::Bench
