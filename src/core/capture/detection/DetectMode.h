#pragma once

#include <QString>

namespace Ostrane::Core::Capture {

// What the capture overlay highlights under the pointer before a selection
// is dragged.
enum class DetectMode : qint32
{
    None = 0,
    Window = 1,
    Element = 2,
    Auto = 3,
};

class DetectModeExtensions
{
public:
    DetectModeExtensions() = delete;

    // The stored setting: its Chinese texts exactly, the English names in
    // any letter case; anything else, and blank, is Window.
    static DetectMode FromLegacyString(const QString& text);
};

} // namespace Ostrane::Core::Capture
