#pragma once

#include <QString>

namespace Ostrane::Core {

// How the background behind one recognised text line looks.
enum class BackgroundKind
{
    Solid = 0,
    Gradient = 1,
    Texture = 2,
    Complex = 3,
};

// "Solid", "Gradient", "Texture" or "Complex", as the log names it.
QString BackgroundKindName(BackgroundKind kind);

} // namespace Ostrane::Core
