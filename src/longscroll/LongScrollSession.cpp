#include "longscroll/LongScrollSession.h"

#include "core/settings/AppSettings.h"

namespace Ostrane::LongScroll {

LongScrollSession::LongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings)
    : m_options(std::move(options))
    , m_settings(settings ? std::move(settings) : Core::AppSettings::Load())
{}

} // namespace Ostrane::LongScroll
