#pragma once

#include "services/capture/CaptureCompletion.h"

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <optional>

namespace Ostrane::Services {

// The one-shot outcome of a capture session. The first Settle wins; later
// ones are ignored. The waiter resumes from the event loop, never inside
// the handler that settled, so that handler always finishes first.
class CaptureCompletionSource
{
public:
    using Outcome = std::optional<CaptureCompletion>;

    CaptureCompletionSource();
    ~CaptureCompletionSource();

    CaptureCompletionSource(const CaptureCompletionSource&) = delete;
    CaptureCompletionSource& operator=(const CaptureCompletionSource&) = delete;

    // True when this call settled the source; none means cancelled.
    bool Settle(Outcome outcome);
    bool IsSettled() const { return m_settled; }

    QCoro::Task<Outcome> WaitAsync();

private:
    QPromise<Outcome> m_promise;
    QFuture<Outcome> m_future;
    bool m_settled = false;
};

} // namespace Ostrane::Services
