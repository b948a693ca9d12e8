#pragma once

#include <QString>

namespace Ostrane::Platform {

// The two sound sources of a recording.
enum class WasapiStreamKind
{
    SystemLoopback = 0, // what the default sink plays
    Microphone = 1,     // the default source
};

inline QString WasapiStreamKindName(WasapiStreamKind kind)
{
    return kind == WasapiStreamKind::SystemLoopback ? QStringLiteral("SystemLoopback") : QStringLiteral("Microphone");
}

} // namespace Ostrane::Platform
