#pragma once

#include "longscroll/LongScrollOptions.h"

#include <memory>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::LongScroll {

// The entry of a long-scroll capture: its options and the settings it runs
// with. The caller makes the run (LegacyLongScrollSession) from these two.
class LongScrollSession
{
public:
    // Absent settings are loaded afresh.
    explicit LongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings = {});

    const LongScrollOptions& Options() const { return m_options; }
    const std::shared_ptr<const Core::AppSettings>& Settings() const { return m_settings; }

private:
    LongScrollOptions m_options;
    std::shared_ptr<const Core::AppSettings> m_settings;
};

} // namespace Ostrane::LongScroll
