#pragma once

#include "core/actions/ActionDefinition.h"
#include "platform/gestures/GlobalInputBackend.h"
#include "platform/gestures/KeyboardPeerStartupMonitor.h"
#include "platform/gestures/MouseActionGesture.h"
#include "services/gestures/MousePrefixSession.h"
#include "services/gestures/SharedKeyboardInput.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Services {

// Turns global input into actions while other programs have the focus:
// mouse bindings (buttons with modifiers or a held prefix key; a click, or a
// drag whose live gesture the action follows) and lead-key chords (CapsLock,
// Tab or Space held like a modifier). Input that turns out to mean nothing
// is handed on unchanged. All judgement runs on the input thread of the
// backend; Configure, SetRecordingPaused and Dispose marshal onto it.
class GlobalMouseActionService final : private Platform::GlobalInputBackend::Sink
{
public:
    using Action = Core::ActionDefinition;
    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;
    using Backend = Platform::GlobalInputBackend;

    struct Callbacks
    {
        // On the input thread; must only post the action's run.
        std::function<void(const Action&, const Gesture&)> DispatchMouse;
        std::function<bool(const Action&)> CanDispatchMouse;
        // Default: DispatchMouse without a gesture.
        std::function<void(const Action&)> DispatchKeyboard;
        // Default: CanDispatchMouse.
        std::function<bool(const Action&)> CanDispatchKeyboard;
        std::function<bool(Platform::NativeHandle)> IsInteractiveOwnWindow;
    };

    static constexpr quint32 FlushMessage = 0x8052;
    static constexpr quintptr TimerId = 82;
    static constexpr int TimerIntervalMs = 100;
    static constexpr int InvokeTimeoutMs = 3000;
    static constexpr qint64 PeerMarker = 0x2234;
    static constexpr qint64 TailMs = 500;
    static constexpr quint32 MenuMaskKey = 0xE8;
    static constexpr quint32 EscapeKey = 27;

    // Without a backend, the windowing system's own.
    explicit GlobalMouseActionService(Callbacks callbacks, std::unique_ptr<Backend> backend = {},
                                      std::unique_ptr<Platform::KeyboardPeerStartupMonitor> peerMonitor = {});
    ~GlobalMouseActionService() override;
    GlobalMouseActionService(const GlobalMouseActionService&) = delete;
    GlobalMouseActionService& operator=(const GlobalMouseActionService&) = delete;

    void Configure(const QList<Action>& actions);
    void SetRecordingPaused(bool paused);
    // A window of this program in which gestures and chords stay active.
    void SetExemptWindow(Platform::NativeHandle window) { m_exemptWindow.exchange(window); }
    Platform::NativeHandle ExemptWindow() const { return m_exemptWindow.load(); }
    void Dispose();

    // Read on the input thread (tests read them between events).
    const QList<Action>& MouseBindings() const { return m_mouseBindings; }
    const QList<Action>& LeadKeyBindings() const { return m_leadKeyBindings; }
    bool IsMouseHookInstalled() const { return m_mouseHook; }
    bool IsKeyboardHookInstalled() const { return m_keyboardHook; }
    bool IsTimerActive() const { return m_timerActive; }
    bool HasPendingBinding() const { return m_pendingBinding.has_value(); }
    Gesture CurrentGesture() const { return m_gesture; }
    int KeyboardHookGeneration() const { return m_generation; }
    const MousePrefixSession& Session() const { return *m_session; }
    const SharedKeyboardInput& SharedInput() const { return *m_shared; }
    bool HasSharedTail() const;

    // Chord bit of a lead key, 0 for any other key.
    static quint32 LeadBitOf(quint32 virtualKey);

private:
    // Sink
    qintptr OnMouseEvent(const Platform::MouseHookEvent& event) override;
    qintptr OnKeyboardEvent(int generation, const Platform::KeyboardHookEvent& event) override;
    void OnPhysicalKey(quint32 virtualKey, bool released, quint32 time, bool hookFollows) override;
    void OnMessage(quint32 msg, quintptr wParam) override;

    void ApplyConfiguration(QList<Action> mouse, QList<Action> lead);
    void SyncHooks();
    void RefreshSharedInput();
    bool EnsureGestureKeyboardHook();
    void Unhook();
    void UpdateGrabs();
    void CancelGesture();
    void MaskSystemMenu();
    quint32 ReadModifiers();
    bool HasOtherButtonDown(int button);
    bool IsBlockedOwnWindowForProcess(Platform::NativeHandle window, qint64 processId);
    bool IsBlockedOwnWindow(Platform::NativeHandle window);
    bool IsBlockedKeyboardWindow(Platform::NativeHandle window);
    bool CanDispatchMouse(const Action& action);
    bool CanDispatchKeyboard(const Action& action);
    void DispatchKeyboard(const Action& action);

    qintptr MouseCallback(const Platform::MouseHookEvent& event);
    qintptr ProcessKeyboardCallback(const Platform::KeyboardHookEvent& event);
    qintptr PassKeyboard(const Platform::KeyboardHookEvent& event);
    bool TryBeginKeyboardPrefix(const Core::ActionMouseKey& key, const Platform::KeyboardHookEvent& event);
    qintptr ObservePrefixChain(const Platform::KeyboardHookEvent& event, quint32 key);
    bool TryKeyboardCombination(const Core::ActionMouseKey& key, const Platform::KeyboardHookEvent& event);
    std::optional<qintptr> TryYieldPrefix(const Platform::KeyboardHookEvent& event);
    bool TrySharedKeyboardCombination(quint32 key);
    bool TryBeginMousePrefix(const Core::ActionMouseKey& key, const Platform::KeyboardHookEvent& event);
    void ObserveSharedKey(quint32 key, bool released);
    bool SuppressPeerRestore(quint32 key, bool released);
    void AbandonInterruptedRestore();
    void ReinstallKeyboardHookIfAsked();
    QString KeyboardRefreshBlocker();
    bool HasKeyboardRefreshInput() const;
    void RefreshKeyboardHook();
    quint32 PhysicalModifiers() const;
    quint32 KeyboardModifiers(bool includePeer) const;
    bool TailAlive() const;
    bool ListenerHoldsTailBit() const;
    bool ContextMatchesPrefix();
    bool HasLeadBindingWith(quint32 modifiers);
    const Action* FindLeadBinding(quint32 key, quint32 modifiers);
    bool HasFiredKeys() const;
    bool NothingInFlightForKeyboard() const;

    Callbacks m_callbacks;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Platform::KeyboardPeerStartupMonitor> m_peerMonitor;
    std::unique_ptr<MousePrefixSession> m_session;
    std::unique_ptr<SharedKeyboardInput> m_shared;
    std::atomic<Platform::NativeHandle> m_exemptWindow{0};
    qint64 m_processId = 0;

    bool m_mouseHook = false;
    bool m_keyboardHook = false;
    int m_generation = 1;
    QList<int> m_failedUnhooks;
    bool m_timerActive = false;
    bool m_keyboardHookFailed = false;
    bool m_recordingPaused = false;
    bool m_disposed = false;
    QList<Action> m_mouseBindings;
    QList<Action> m_leadKeyBindings;
    std::optional<Action> m_pendingBinding;
    Gesture m_gesture;
    quint32 m_menuMask = 0;
    bool m_escapeLatch = false;

    // Keyboard half
    QSet<quint32> m_held;
    QSet<quint32> m_peerHeld;
    QSet<quint32> m_ownFired;
    QSet<quint32> m_peerFired;
    QSet<quint32> m_restoresToSuppress;
    qint64 m_restoresFilledAt = 0;
    QSet<quint32> m_releasesToSwallow;
    QSet<quint32> m_releasesToPass;
    QSet<quint32> m_chainKeys;
    QSet<quint32> m_peerRestoresPending;
    bool m_yielded = false;
    bool m_chainObserved = false;
    bool m_prefixFromPeer = false;
    quint32 m_tailModifiers = 0;
    qint64 m_tailTime = 0;
    Platform::MousePrefixNative::Context m_prefixContext;
    QList<Platform::KeyboardHookEvent> m_inFlight;
    int m_callbackDepth = 0;
    quint64 m_announcedRequest = 0;
    QString m_announcedBlocker;
    qint64 m_announcedAt = 0;
};

} // namespace Ostrane::Services
