#pragma once

#include <QString>

namespace Ostrane::Core {

// A ready-made action: id, name and script.
struct ActionPreset
{
    QString Id;
    QString Name;
    QString Script;
};

} // namespace Ostrane::Core
