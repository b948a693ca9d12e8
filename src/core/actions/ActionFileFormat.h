#pragma once

#include <QString>

namespace Ostrane::Core {

// The header of actions.ini and the column count of each format version.
class ActionFileFormat
{
public:
    static constexpr int Version = 6;

    ActionFileFormat() = delete;

    // "# Tamrix actions v6".
    static QString Header();
    // Columns per row (the keyword included), 0 for an unknown version.
    static int ColumnCount(int version);
};

} // namespace Ostrane::Core
