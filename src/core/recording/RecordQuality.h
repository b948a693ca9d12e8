#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Core {

// The legacy quality levels; their member names are the ids of the four
// built-in presets.
enum class RecordQuality
{
    Saver = 0,
    Standard = 1,
    HighFps = 2,
    Native = 3,
};

class RecordQualities
{
public:
    RecordQualities() = delete;

    // The member name, or the number as text for an undefined value.
    static QString Name(RecordQuality quality);
    // A member name (exact case) or the number of a defined member.
    static std::optional<RecordQuality> Parse(const QString& text);
};

} // namespace Ostrane::Core
