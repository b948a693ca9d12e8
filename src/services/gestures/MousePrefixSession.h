#pragma once

#include "core/actions/ActionMouseKey.h"
#include "platform/gestures/ReplayInput.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace Ostrane::Services {

// Holds back the input of a prefix (a lead key or a mouse binding's prefix
// key) until it is clear whether a chord or click was meant; when nothing
// was, replays it in typed order, marked as ours, and pairs every sent press
// with a release if delivery breaks off. Runs on the input thread only.
class MousePrefixSession
{
public:
    using Key = Core::ActionMouseKey;
    using Input = Platform::ReplayInput;

    struct Callbacks
    {
        std::function<void()> Post;
        std::function<int(const QList<Input>&)> Send;
        std::function<bool()> ContextCheck;
        std::function<void(const QString&)> Log;
        std::function<qint64()> Now;
    };

    static constexpr int QueueLimit = 512;
    static constexpr int PendingLimit = 64;
    static constexpr qint64 AcknowledgeTimeoutMs = 500;

    // marker 0 draws one at random from [0x20000000, 0x7FFFFFFF).
    explicit MousePrefixSession(Callbacks callbacks, qint64 marker = 0);

    bool Begin(const Key& key, const Input& press);
    bool AddModifier(const Key& key, const Input& press);
    bool Keyboard(const Key& key, bool release, const Input& input);
    bool Mouse(const Input& input);
    bool ReleaseUnobservedKey(quint32 virtualKey);
    void Replay();
    void Flush();
    bool ObserveReplay(bool release);
    void Tick();
    void Fail(const QString& reason);
    void ClearKey();
    // Drops pending input; the held keys are consumed and swallowed.
    void Abandon();

    qint64 Marker() const { return m_marker; }
    bool IsDraining() const { return m_postPending || m_outstanding != 0 || !m_queue.isEmpty(); }
    bool NeedsHook() const { return m_beginKey.IsValid() || IsDraining(); }
    quint32 HeldModifiers() const;
    bool CanClaimKeyboard() const;
    bool IsStopped() const { return m_stopped; }
    void ClearStopped() { m_stopped = false; }
    bool IsAbandoned() const { return m_abandoned; }
    bool IsKeyHeld() const { return m_keyHeld; }
    bool HasPending() const { return !m_pending.isEmpty(); }
    const Key& BeginKey() const { return m_beginKey; }
    bool IsHeld(const Key& key) const;
    int Outstanding() const { return m_outstanding; }
    const QList<Input>& Pending() const { return m_pending; }

private:
    bool IsPrefixKey(const Key& key) const;
    bool Enqueue(const Input& input);
    void Post();
    void FinishBatch();
    void DropPendingAbandoned(const QString& logLine);

    Callbacks m_callbacks;
    qint64 m_marker = 0;
    QList<Input> m_pending;
    QList<Input> m_queue;
    QHash<qint64, Input> m_pressed;
    QList<Key> m_keys;
    QList<Key> m_held;
    Key m_beginKey;
    qint64 m_sendTime = 0;
    int m_outstanding = 0;
    bool m_keyHeld = false;
    bool m_abandoned = false;
    bool m_postPending = false;
    bool m_batchInFlight = false;
    bool m_contextChanged = false;
    bool m_stopped = false;
};

} // namespace Ostrane::Services
