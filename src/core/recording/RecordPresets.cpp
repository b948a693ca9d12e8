#include "core/recording/RecordPresets.h"

namespace Ostrane::Core {

RecordPresets& RecordPresets::Instance()
{
    static RecordPresets presets;
    return presets;
}

void RecordPresets::Reload()
{
    RecordPresets& presets = Instance();
    ++presets.m_revision;
    emit presets.Changed();
}

} // namespace Ostrane::Core
