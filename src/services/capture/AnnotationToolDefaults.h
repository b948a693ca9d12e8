#pragma once

#include "core/settings/AppSettings.h"

namespace Ostrane::Services {

// The tool parameters an overlay loads when a capture begins and writes back
// when it ends: annotation styles, capture effects, the last tool, counter,
// watermark and text keys. An overlay keeps the values it read for every key
// whose control it does not have, so writing back never replaces a user's
// value with a fallback.
class AnnotationToolDefaults
{
public:
    void Read(const Core::AppSettings& settings) { m_values = settings; }
    void WriteTo(Core::AppSettings& settings) const;

    const Core::AppSettings& Values() const { return m_values; }

private:
    Core::AppSettings m_values;
};

} // namespace Ostrane::Services
