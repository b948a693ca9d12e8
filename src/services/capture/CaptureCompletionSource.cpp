#include "services/capture/CaptureCompletionSource.h"

#include <QCoroFuture>

namespace Ostrane::Services {

CaptureCompletionSource::CaptureCompletionSource()
    : m_future(m_promise.future())
{
    m_promise.start();
}

CaptureCompletionSource::~CaptureCompletionSource()
{
    if (!m_settled)
        Settle(std::nullopt);
}

bool CaptureCompletionSource::Settle(Outcome outcome)
{
    if (m_settled)
        return false;
    m_settled = true;
    m_promise.addResult(std::move(outcome));
    m_promise.finish();
    return true;
}

QCoro::Task<CaptureCompletionSource::Outcome> CaptureCompletionSource::WaitAsync()
{
    // A future watcher reports the result through a posted event.
    const QFuture<Outcome> future = m_future;
    co_return co_await future;
}

} // namespace Ostrane::Services
