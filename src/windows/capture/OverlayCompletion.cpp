#include "windows/capture/OverlayCompletion.h"

#include "base/util/OperationCanceledError.h"

#include <QCoroSignal>

namespace Ostrane::Windows {

bool OverlayCompletion::Complete()
{
    return Finish();
}

bool OverlayCompletion::Fail(std::exception_ptr error)
{
    if (m_finished)
        return false;
    m_error = std::move(error);
    return Finish();
}

bool OverlayCompletion::Cancel()
{
    if (m_finished)
        return false;
    m_cancelled = true;
    return Finish();
}

bool OverlayCompletion::Finish()
{
    if (m_finished)
        return false;
    m_finished = true;
    emit Finished();
    return true;
}

QCoro::Task<void> OverlayCompletion::Wait()
{
    if (!m_finished)
        co_await qCoro(this, &OverlayCompletion::Finished);
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_cancelled)
        throw Core::OperationCanceledError();
}

} // namespace Ostrane::Windows
