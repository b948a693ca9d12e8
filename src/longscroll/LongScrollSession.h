#pragma once

#include "longscroll/LongScrollOptions.h"
#include "longscroll/LongScrollResult.h"

#include <QCoroTask>

#include <memory>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::LongScroll {

// One long-scroll capture of a region.
class LongScrollSession
{
public:
    explicit LongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings = {});

    const LongScrollOptions& Options() const { return m_options; }
    const std::shared_ptr<const Core::AppSettings>& Settings() const { return m_settings; }

    // Scrolling capture is not part of this build: the run fails with
    // std::runtime_error, which its caller logs.
    QCoro::Task<LongScrollResult> RunAsync();

private:
    LongScrollOptions m_options;
    std::shared_ptr<const Core::AppSettings> m_settings;
};

// The run that a capture session hands its region to.
class LegacyLongScrollSession
{
public:
    LegacyLongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings)
        : m_session(std::move(options), std::move(settings))
    {}

    QCoro::Task<LongScrollResult> RunAsync() { return m_session.RunAsync(); }

private:
    LongScrollSession m_session;
};

} // namespace Ostrane::LongScroll
