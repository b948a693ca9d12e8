#include "core/actions/ActionFileFormat.h"

namespace Ostrane::Core {

QString ActionFileFormat::Header()
{
    return QStringLiteral("# Tamrix actions v") + QString::number(Version);
}

int ActionFileFormat::ColumnCount(int version)
{
    switch (version) {
    case 1:
    case 2:
        return 8;
    case 3:
        return 10;
    case 4:
        return 11;
    case 5:
        return 17;
    case 6:
        return 19;
    default:
        return 0;
    }
}

} // namespace Ostrane::Core
