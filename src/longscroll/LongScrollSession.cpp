#include "longscroll/LongScrollSession.h"

#include <stdexcept>

namespace Ostrane::LongScroll {

LongScrollSession::LongScrollSession(LongScrollOptions options, std::shared_ptr<const Core::AppSettings> settings)
    : m_options(std::move(options))
    , m_settings(std::move(settings))
{}

QCoro::Task<LongScrollResult> LongScrollSession::RunAsync()
{
    throw std::runtime_error(QStringLiteral("长截图功能尚不可用").toStdString());
    co_return LongScrollResult{};
}

} // namespace Ostrane::LongScroll
