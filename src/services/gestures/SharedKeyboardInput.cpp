#include "services/gestures/SharedKeyboardInput.h"

#include "core/actions/ActionKeyboardBinding.h"
#include "base/logging/AppLogger.h"
#include "platform/gestures/GlobalInputBackend.h"

namespace Ostrane::Services {

using Core::ActionKeyboardBinding;

SharedKeyboardInput::SharedKeyboardInput(Platform::GlobalInputBackend& backend, Callback callback)
    : m_backend(backend)
    , m_callback(std::move(callback))
{}

void SharedKeyboardInput::Configure(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (!m_backend.SetPhysicalKeyboardListener(enabled)) {
        Core::AppLogger::Warn(QStringLiteral("共享键盘物理监听") +
                              (enabled ? QStringLiteral("注册") : QStringLiteral("移除")) +
                              QStringLiteral("失败，错误码：") + QString::number(m_backend.LastError()));
        return;
    }
    m_enabled = enabled;
    ClearState();
}

void SharedKeyboardInput::Read(quint32 virtualKey, bool released, quint32 time, bool deferred)
{
    if (!m_enabled || virtualKey == 0)
        return;
    m_queue.append({virtualKey, released, time});
    if (!deferred)
        DrainAll();
}

void SharedKeyboardInput::DrainAll()
{
    if (!m_enabled || m_draining)
        return;
    m_draining = true;
    while (!m_queue.isEmpty())
        Deliver(m_queue.takeFirst());
    m_draining = false;
}

void SharedKeyboardInput::Drain(quint32 eventTime)
{
    if (!m_enabled || m_draining)
        return;
    m_draining = true;
    int taken = 0;
    while (!m_queue.isEmpty() && taken < DrainLimit && qint32(m_queue.first().Time - eventTime) <= 0) {
        ++taken;
        Deliver(m_queue.takeFirst());
    }
    m_draining = false;
}

void SharedKeyboardInput::Deliver(const RawKey& key)
{
    if (m_callback)
        m_callback(key.VirtualKey, key.Released);
}

quint32 SharedKeyboardInput::Modifiers() const
{
    quint32 bits = 0;
    for (const quint32 key : m_physical)
        bits |= ActionKeyboardBinding::ModifierOf(key);
    return bits;
}

void SharedKeyboardInput::ClearState()
{
    m_queue.clear();
    m_physical.clear();
    m_pendingChords.clear();
    m_fired.clear();
    m_hookSeen.clear();
}

} // namespace Ostrane::Services
