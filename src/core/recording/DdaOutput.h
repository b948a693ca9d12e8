#pragma once

#include <QString>

namespace Ostrane::Core {

// One screen output that the desktop-duplication grabber can open.
struct DdaOutput
{
    int Idx = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const DdaOutput&) const = default;

    QString ToString() const
    {
        return QStringLiteral("DdaOutput { Idx = %1, Width = %2, Height = %3 }").arg(Idx).arg(Width).arg(Height);
    }
};

} // namespace Ostrane::Core
