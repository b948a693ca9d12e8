#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

namespace Ostrane::Core {

// Where an export reports how far it got (0...1). Reports from any thread
// reach the callback on the thread of the context object, and stop once that
// object is gone. An empty sink drops them.
class ExportProgress
{
public:
    ExportProgress() = default;
    ExportProgress(QObject* context, std::function<void(double)> onProgress)
        : m_context(context)
        , m_onProgress(std::move(onProgress))
    {}

    explicit operator bool() const { return m_onProgress != nullptr; }

    void Report(double fraction) const
    {
        if (!m_onProgress)
            return;
        QObject* context = m_context.data();
        if (!context)
            return;
        if (context->thread() == QThread::currentThread()) {
            m_onProgress(fraction);
            return;
        }
        QMetaObject::invokeMethod(
            context, [callback = m_onProgress, fraction] { callback(fraction); }, Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    std::function<void(double)> m_onProgress;
};

} // namespace Ostrane::Core
