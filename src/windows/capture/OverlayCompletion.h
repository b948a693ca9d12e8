#pragma once

#include <QObject>

#include <QCoroTask>

#include <exception>

namespace Ostrane::Windows {

// A one-shot outcome without a value that coroutines await: completed,
// failed with an error, or cancelled. The first of them sticks. UI thread only.
class OverlayCompletion final : public QObject
{
    Q_OBJECT

public:
    bool IsPending() const { return !m_finished; }
    bool IsCancelled() const { return m_cancelled; }
    // False when it had already finished.
    bool Complete();
    bool Fail(std::exception_ptr error);
    bool Cancel();

    // Ends when it finishes; rethrows the failure, and a cancellation as
    // Core::OperationCanceledError. The object must outlive the wait.
    QCoro::Task<void> Wait();

signals:
    void Finished();

private:
    bool Finish();

    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
};

} // namespace Ostrane::Windows
