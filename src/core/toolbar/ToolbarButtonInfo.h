#pragma once

#include <QString>

namespace Ostrane::Core {

// One toolbar button: the token that stands for it in layout strings and
// its Chinese name.
struct ToolbarButtonInfo
{
    QString Id;
    QString Label;
};

} // namespace Ostrane::Core
