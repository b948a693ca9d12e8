#pragma once

#include <QString>

namespace Ostrane::Core {

// Which sound a recording takes: mixed into one track, or each source on a
// track of its own (Split).
enum class AudioLayout
{
    None = 0,
    SystemOnly = 1,
    MicOnly = 2,
    Mixed = 3,
    Split = 4,
};

inline QString AudioLayoutName(AudioLayout layout)
{
    switch (layout) {
    case AudioLayout::None:
        return QStringLiteral("None");
    case AudioLayout::SystemOnly:
        return QStringLiteral("SystemOnly");
    case AudioLayout::MicOnly:
        return QStringLiteral("MicOnly");
    case AudioLayout::Mixed:
        return QStringLiteral("Mixed");
    case AudioLayout::Split:
        return QStringLiteral("Split");
    }
    return QString::number(int(layout));
}

} // namespace Ostrane::Core
