#pragma once

#include <QString>

namespace Ostrane::Core {

// Automatic (the system encoder first), the system encoder, or the external encoder.
enum class RecordEngine
{
    Auto = 0,
    Windows = 1,
    Ffmpeg = 2,
};

class RecordEngines
{
public:
    RecordEngines() = delete;

    // A member name (exact case) or number of a defined member; else Auto.
    static RecordEngine Normalize(const QString& text);
    static QString ToSetting(RecordEngine engine);
};

} // namespace Ostrane::Core
