#pragma once

#include <QList>
#include <QString>

namespace Ostrane::Core {

// A ready-made action: id, name and script.
struct ActionPreset
{
    QString Id;
    QString Name;
    QString Script;
};

// A named group of presets, as the action editor lists them.
struct ActionPresetGroup
{
    QString Name;
    QList<ActionPreset> Presets;
};

} // namespace Ostrane::Core
