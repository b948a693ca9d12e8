#pragma once

#include <QString>

namespace Ostrane::Core {

// One toolbar button: the token that stands for it in layout strings and
// its Chinese name.
struct ToolbarButtonInfo
{
    QString Id;
    QString Label;
    // Path markup of its icon where other bars show the same one.
    QString Icon = {};
};

} // namespace Ostrane::Core
