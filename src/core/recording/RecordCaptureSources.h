#pragma once

#include <QString>

namespace Ostrane::Core {

// How the external encoder grabs the screen.
enum class RecordCaptureSource
{
    Auto = 0,
    GdiOnly = 1,
};

class RecordCaptureSources
{
public:
    RecordCaptureSources() = delete;

    // A member name (exact case) or any number; else Auto.
    static RecordCaptureSource Normalize(const QString& text);
    // The member name, or the number as text for an undefined value.
    static QString ToSetting(RecordCaptureSource source);
};

} // namespace Ostrane::Core
