#pragma once

#include "core/actions/ActionDefinition.h"
#include "platform/gestures/MousePrefixNative.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

namespace Ostrane::Platform {
class GlobalInputBackend;
}

namespace Ostrane::Services {

// Which keys a physical keyboard really holds, read from the devices
// themselves: the input service sees keys here that another program's hook
// swallowed before its own hook saw them. Runs on the input thread.
class SharedKeyboardInput
{
public:
    using Callback = std::function<void(quint32 virtualKey, bool released)>;

    struct PendingChord
    {
        Platform::MousePrefixNative::Context Context;
        Core::ActionDefinition Action;
    };

    static constexpr int DrainLimit = 32;

    SharedKeyboardInput(Platform::GlobalInputBackend& backend, Callback callback);

    void Configure(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // A key event of a physical device; judged at once, after what is still
    // queued, unless deferred for the hook event that follows it, which
    // drains the queue up to its own time.
    void Read(quint32 virtualKey, bool released, quint32 time, bool deferred = false);
    void Drain(quint32 eventTime);
    // Everything queued, in order.
    void DrainAll();
    void Dispose() { Configure(false); }

    quint32 Modifiers() const;
    QSet<quint32>& Physical() { return m_physical; }
    const QSet<quint32>& PhysicalKeys() const { return m_physical; }
    bool HasPendingChords() const { return !m_pendingChords.isEmpty(); }
    QSet<quint32>& Fired() { return m_fired; }
    QSet<quint32>& HookSeen() { return m_hookSeen; }
    QHash<quint32, PendingChord>& PendingChords() { return m_pendingChords; }
    bool IsDraining() const { return m_draining; }

private:
    struct RawKey
    {
        quint32 VirtualKey = 0;
        bool Released = false;
        quint32 Time = 0;
    };

    void Deliver(const RawKey& key);
    void ClearState();

    Platform::GlobalInputBackend& m_backend;
    Callback m_callback;
    bool m_enabled = false;
    bool m_draining = false;
    QList<RawKey> m_queue;
    QSet<quint32> m_physical;
    QSet<quint32> m_fired;
    QSet<quint32> m_hookSeen;
    QHash<quint32, PendingChord> m_pendingChords;
};

} // namespace Ostrane::Services
