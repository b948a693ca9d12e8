#include "services/gestures/GlobalMouseActionService.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/actions/ActionMouseBinding.h"
#include "platform/input/KeyChord.h"
#include "platform/messaging/WindowMessage.h"

#include <algorithm>
#include <exception>

namespace Ostrane::Services {

using Core::ActionKeyboardBinding;
using Core::ActionMouseBinding;
using Core::ActionMouseKey;
using Core::AppLogger;
using Platform::KeyboardHookEvent;
using Platform::MouseHookEvent;
using Platform::MousePrefixNative;
using Platform::NativeHandle;
using Platform::ReplayInput;

namespace {

constexpr quint32 ClassicBits = Platform::KeyChord::ClassicMask;
constexpr quint32 LeadBits = Platform::KeyChord::LeadKeyMask;
constexpr quint32 MenuBits = Platform::KeyChord::Alt | Platform::KeyChord::Win;

struct DecodedButton
{
    int Button = 0;
    bool Press = false;
};

DecodedButton DecodeButton(quint32 message, quint32 mouseData)
{
    switch (message) {
    case MouseHookEvent::WmLButtonDown:
        return {1, true};
    case MouseHookEvent::WmLButtonUp:
        return {1, false};
    case MouseHookEvent::WmRButtonDown:
        return {2, true};
    case MouseHookEvent::WmRButtonUp:
        return {2, false};
    case MouseHookEvent::WmMButtonDown:
        return {3, true};
    case MouseHookEvent::WmMButtonUp:
        return {3, false};
    case MouseHookEvent::WmXButtonDown:
    case MouseHookEvent::WmXButtonUp:
        return {(mouseData >> 16) == 1 ? 4 : 5, message == MouseHookEvent::WmXButtonDown};
    default:
        return {};
    }
}

bool IsButtonRelease(quint32 message)
{
    return message == MouseHookEvent::WmLButtonUp || message == MouseHookEvent::WmRButtonUp ||
           message == MouseHookEvent::WmMButtonUp || message == MouseHookEvent::WmXButtonUp;
}

ActionMouseKey KeyOf(const KeyboardHookEvent& event)
{
    return {event.Key, event.Scan, event.IsExtended()};
}

} // namespace

GlobalMouseActionService::GlobalMouseActionService(Callbacks callbacks, std::unique_ptr<Backend> backend,
                                                   std::unique_ptr<Platform::KeyboardPeerStartupMonitor> peerMonitor)
    : m_callbacks(std::move(callbacks))
    , m_backend(backend ? std::move(backend) : Backend::CreateDefault())
    , m_peerMonitor(peerMonitor ? std::move(peerMonitor) : std::make_unique<Platform::KeyboardPeerStartupMonitor>())
{
    if (!m_callbacks.DispatchKeyboard) {
        m_callbacks.DispatchKeyboard = [dispatch = m_callbacks.DispatchMouse](const Action& action) {
            if (dispatch)
                dispatch(action, nullptr);
        };
    }
    if (!m_callbacks.CanDispatchKeyboard)
        m_callbacks.CanDispatchKeyboard = m_callbacks.CanDispatchMouse;
    m_processId = m_backend->CurrentProcessId();
    m_backend->RunOnInputThread(
        [this] {
            m_shared = std::make_unique<SharedKeyboardInput>(
                *m_backend, [this](quint32 key, bool released) { ObserveSharedKey(key, released); });
            MousePrefixSession::Callbacks session;
            session.Post = [this] {
                if (!m_backend->PostMessage(FlushMessage))
                    m_session->Fail(QStringLiteral("引导键补发排队失败，停止本次入口"));
            };
            session.Send = [this](const QList<ReplayInput>& inputs) { return m_backend->SendRestoringPointer(inputs); };
            session.ContextCheck = [this] { return m_backend->ReadContext() == m_prefixContext; };
            session.Log = [](const QString& text) { AppLogger::Warn(text); };
            session.Now = [this] { return m_backend->Now(); };
            m_session = std::make_unique<MousePrefixSession>(std::move(session));
            m_backend->SetSink(this);
        },
        InvokeTimeoutMs);
}

GlobalMouseActionService::~GlobalMouseActionService()
{
    Dispose();
}

quint32 GlobalMouseActionService::LeadBitOf(quint32 virtualKey)
{
    return ActionKeyboardBinding::ModifierOf(virtualKey) & LeadBits;
}

// ---- configuration and lifecycle

void GlobalMouseActionService::Configure(const QList<Action>& actions)
{
    QList<Action> lead;
    QList<Action> mouse;
    for (const Action& action : actions) {
        if (!action.Enabled || action.HotKeyVirtualKey == 0 || (action.HotKeyModifiers & LeadBits) == 0 ||
            !ActionKeyboardBinding::IsValid(action.HotKeyModifiers, action.HotKeyVirtualKey))
            continue;
        const bool conflict = std::any_of(actions.begin(), actions.end(), [&](const Action& plain) {
            if (!plain.Enabled || plain.HotKeyVirtualKey == 0 || (plain.HotKeyModifiers & LeadBits) != 0)
                return false;
            return (plain.HotKeyModifiers == action.HotKeyModifiers &&
                    plain.HotKeyVirtualKey == action.HotKeyVirtualKey) ||
                   ActionKeyboardBinding::PrefixConflict(plain.HotKeyModifiers, plain.HotKeyVirtualKey,
                                                         action.HotKeyModifiers);
        });
        if (conflict) {
            AppLogger::Warn(QStringLiteral("附加辅助键与已有键盘热键冲突，跳过动作「") + action.Name +
                            QStringLiteral("」"));
            continue;
        }
        const bool duplicate = std::any_of(lead.begin(), lead.end(), [&](const Action& taken) {
            return taken.HotKeyModifiers == action.HotKeyModifiers && taken.HotKeyVirtualKey == action.HotKeyVirtualKey;
        });
        if (!duplicate)
            lead.append(action.Clone());
    }
    for (const Action& action : actions) {
        if (!action.Enabled || !ActionMouseBinding::IsSupported(action))
            continue;
        if (action.MousePrefixKey.IsValid()) {
            const quint32 effective = ActionMouseBinding::EffectiveModifiers(action);
            const bool clash = std::any_of(actions.begin(), actions.end(), [&](const Action& other) {
                return other.Enabled && other.HotKeyVirtualKey == action.MousePrefixKey.VirtualKey &&
                       other.HotKeyModifiers == effective;
            });
            if (clash) {
                AppLogger::Warn(QStringLiteral("引导键与动作热键冲突，跳过鼠标入口「") + action.Name +
                                QStringLiteral("」"));
                continue;
            }
        }
        const bool duplicate = std::any_of(mouse.begin(), mouse.end(), [&](const Action& taken) {
            return ActionMouseBinding::Conflicts(taken, action);
        });
        if (duplicate) {
            AppLogger::Warn(QStringLiteral("全局鼠标组合重复，跳过动作「") + action.Name + QStringLiteral("」"));
            continue;
        }
        mouse.append(action.Clone());
    }
    // By value: work that outlives its time-out still runs later.
    m_backend->RunOnInputThread([this, mouse, lead] { ApplyConfiguration(mouse, lead); }, InvokeTimeoutMs);
}

void GlobalMouseActionService::ApplyConfiguration(QList<Action> mouse, QList<Action> lead)
{
    if (m_disposed)
        return;
    CancelGesture();
    m_session->Replay();
    if (!m_session->NeedsHook())
        m_session->ClearStopped();
    m_keyboardHookFailed = false;
    m_mouseBindings = std::move(mouse);
    m_leadKeyBindings = std::move(lead);
    m_peerMonitor->Configure(!m_leadKeyBindings.isEmpty());
    m_shared->PendingChords().clear();
    SyncHooks();
}

void GlobalMouseActionService::SetRecordingPaused(bool paused)
{
    m_backend->RunOnInputThread(
        [this, paused] {
            if (m_disposed)
                return;
            m_recordingPaused = paused;
            if (paused) {
                CancelGesture();
                m_session->Replay();
                m_shared->PendingChords().clear();
            }
            RefreshSharedInput();
        },
        InvokeTimeoutMs);
}

void GlobalMouseActionService::Dispose()
{
    if (m_disposed || !m_backend)
        return;
    m_peerMonitor->Dispose();
    try {
        m_backend->RunOnInputThread(
            [this] {
                CancelGesture();
                m_session->Replay();
                m_session->Flush();
                m_shared->Dispose();
                Unhook();
                m_disposed = true;
                m_backend->SetSink(nullptr);
            },
            InvokeTimeoutMs);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("全局鼠标服务释放失败：") + QString::fromUtf8(error.what()));
    }
    m_disposed = true;
    m_backend.reset();
}

void GlobalMouseActionService::OnMessage(quint32 msg, quintptr wParam)
{
    if (m_disposed)
        return;
    if (msg == FlushMessage) {
        m_session->Flush();
        SyncHooks();
    } else if (msg == Platform::WindowMessage::WmTimer && wParam == TimerId) {
        m_shared->DrainAll();
        m_session->Tick();
        SyncHooks();
    }
}

void GlobalMouseActionService::OnPhysicalKey(quint32 virtualKey, bool released, quint32 time, bool hookFollows)
{
    if (!m_disposed)
        m_shared->Read(virtualKey, released, time, hookFollows && m_keyboardHook);
}

// ---- hooks

void GlobalMouseActionService::SyncHooks()
{
    if (m_disposed)
        return;
    const qint64 now = m_backend->Now();
    if (!m_restoresToSuppress.isEmpty() && now - m_restoresFilledAt >= TailMs)
        m_restoresToSuppress.clear();
    const bool tail = HasSharedTail();
    if (!tail)
        m_tailModifiers = 0;
    RefreshSharedInput();
    const bool idle = !tail && m_mouseBindings.isEmpty() && m_leadKeyBindings.isEmpty() && !HasFiredKeys() &&
                      !m_pendingBinding && m_menuMask == 0 && !m_escapeLatch && !m_session->NeedsHook();
    if (idle) {
        Unhook();
        return;
    }
    if (!m_mouseHook) {
        if (!m_backend->InstallMouseHook()) {
            AppLogger::Warn(QStringLiteral("全局鼠标钩子安装失败，错误码：") + QString::number(m_backend->LastError()));
            return;
        }
        m_mouseHook = true;
    }
    const bool anyPrefix = std::any_of(m_mouseBindings.begin(), m_mouseBindings.end(),
                                       [](const Action& a) { return a.MousePrefixKey.IsValid(); });
    bool wanted = (!m_leadKeyBindings.isEmpty() || anyPrefix) && !m_session->IsStopped() && !m_keyboardHookFailed;
    if (wanted && !EnsureGestureKeyboardHook()) {
        m_keyboardHookFailed = true;
        wanted = false;
    }
    ReinstallKeyboardHookIfAsked();
    const bool timerNeeded = tail || wanted || m_session->NeedsHook();
    if (timerNeeded && !m_timerActive) {
        if (m_backend->SetTimer(TimerId, TimerIntervalMs)) {
            m_timerActive = true;
        } else {
            m_session->Fail(QStringLiteral("引导键收尾计时器创建失败，暂停新入口"));
            wanted = false;
        }
    } else if (!timerNeeded && m_timerActive) {
        m_backend->KillTimer(TimerId);
        m_timerActive = false;
    }
    if (m_keyboardHook && !tail && !wanted && !m_session->NeedsHook() && !HasFiredKeys() && !m_pendingBinding &&
        m_menuMask == 0 && !m_escapeLatch) {
        m_backend->RemoveKeyboardHook(m_generation);
        m_keyboardHook = false;
    }
    UpdateGrabs();
}

void GlobalMouseActionService::UpdateGrabs()
{
    QList<Backend::ButtonGrab> buttons;
    if (m_mouseHook) {
        for (const Action& action : std::as_const(m_mouseBindings)) {
            const Backend::ButtonGrab grab{action.MouseButton,
                                           action.MouseModifiers | action.MousePrefixKey.ModifierMask()};
            if (!buttons.contains(grab))
                buttons.append(grab);
        }
    }
    m_backend->SetButtonGrabs(buttons);
    QList<quint32> keys;
    if (m_keyboardHook) {
        const auto add = [&keys](quint32 key) {
            if (key != 0 && !keys.contains(key))
                keys.append(key);
        };
        for (const Action& action : std::as_const(m_leadKeyBindings)) {
            for (const quint32 key : {20u, 9u, 32u}) {
                if ((action.HotKeyModifiers & LeadBitOf(key)) != 0)
                    add(key);
            }
        }
        for (const Action& action : std::as_const(m_mouseBindings)) {
            if (action.MousePrefixKey.IsValid())
                add(action.MousePrefixKey.VirtualKey);
        }
        if (m_pendingBinding || m_escapeLatch)
            add(EscapeKey);
    }
    m_backend->SetKeyGrabs(keys);
}

void GlobalMouseActionService::RefreshSharedInput()
{
    const NativeHandle foreground = m_backend->ForegroundWindow();
    const bool otherProcess = foreground != 0 && m_backend->WindowProcessId(foreground) != m_processId;
    m_shared->Configure(!m_recordingPaused && otherProcess && (!m_leadKeyBindings.isEmpty() || HasSharedTail()));
}

bool GlobalMouseActionService::EnsureGestureKeyboardHook()
{
    if (m_keyboardHook)
        return true;
    m_held.clear();
    m_peerHeld.clear();
    for (quint32 key = 8; key <= 254; ++key) {
        if ((key < 16 || key > 18) && m_backend->IsKeyDown(key))
            m_held.insert(key);
    }
    if (!m_backend->InstallKeyboardHook(m_generation)) {
        AppLogger::Warn(QStringLiteral("全局鼠标取消键监听安装失败，本次组合透传，错误码：") +
                        QString::number(m_backend->LastError()));
        return false;
    }
    m_keyboardHook = true;
    return true;
}

void GlobalMouseActionService::Unhook()
{
    if (m_mouseHook)
        m_backend->RemoveMouseHook();
    if (m_keyboardHook)
        m_backend->RemoveKeyboardHook(m_generation);
    for (qsizetype i = m_failedUnhooks.size() - 1; i >= 0; --i) {
        if (m_backend->RemoveKeyboardHook(m_failedUnhooks[i]))
            m_failedUnhooks.removeAt(i);
    }
    m_mouseHook = false;
    m_keyboardHook = false;
    m_menuMask = 0;
    m_escapeLatch = false;
    if (m_timerActive) {
        m_backend->KillTimer(TimerId);
        m_timerActive = false;
    }
    m_backend->SetButtonGrabs({});
    m_backend->SetKeyGrabs({});
}

void GlobalMouseActionService::CancelGesture()
{
    if (m_gesture)
        m_gesture->Cancel();
}

void GlobalMouseActionService::MaskSystemMenu()
{
    ReplayInput press;
    press.Type = ReplayInput::Kind::Keyboard;
    press.VirtualKey = MenuMaskKey;
    m_backend->Send({press});
    press.Flags = ReplayInput::KeyUp;
    m_backend->Send({press});
}

quint32 GlobalMouseActionService::ReadModifiers()
{
    quint32 bits = 0;
    if (m_backend->IsKeyDown(16))
        bits |= Platform::KeyChord::Shift;
    if (m_backend->IsKeyDown(17))
        bits |= Platform::KeyChord::Ctrl;
    if (m_backend->IsKeyDown(18))
        bits |= Platform::KeyChord::Alt;
    if (m_backend->IsKeyDown(91) || m_backend->IsKeyDown(92))
        bits |= Platform::KeyChord::Win;
    return bits;
}

bool GlobalMouseActionService::HasOtherButtonDown(int button)
{
    for (int b = 1; b <= 5; ++b) {
        if (b != button && m_backend->IsButtonDown(b))
            return true;
    }
    return false;
}

bool GlobalMouseActionService::IsBlockedOwnWindowForProcess(NativeHandle window, qint64 processId)
{
    if (processId != m_processId)
        return false;
    const NativeHandle exempt = m_exemptWindow.load();
    return exempt == 0 || (exempt != window && exempt != m_backend->RootAncestor(window));
}

bool GlobalMouseActionService::IsBlockedOwnWindow(NativeHandle window)
{
    return window != 0 && IsBlockedOwnWindowForProcess(window, m_backend->WindowProcessId(window));
}

bool GlobalMouseActionService::IsBlockedKeyboardWindow(NativeHandle window)
{
    return IsBlockedOwnWindow(window) &&
           !(m_callbacks.IsInteractiveOwnWindow && m_callbacks.IsInteractiveOwnWindow(window));
}

bool GlobalMouseActionService::CanDispatchMouse(const Action& action)
{
    return !m_recordingPaused && (!m_callbacks.CanDispatchMouse || m_callbacks.CanDispatchMouse(action));
}

bool GlobalMouseActionService::CanDispatchKeyboard(const Action& action)
{
    return !m_recordingPaused && (!m_callbacks.CanDispatchKeyboard || m_callbacks.CanDispatchKeyboard(action));
}

void GlobalMouseActionService::DispatchKeyboard(const Action& action)
{
    if (m_callbacks.DispatchKeyboard)
        m_callbacks.DispatchKeyboard(action);
}

// ---- mouse

qintptr GlobalMouseActionService::OnMouseEvent(const MouseHookEvent& event)
{
    if (m_disposed)
        return Backend::Pass;
    try {
        return MouseCallback(event);
    } catch (...) {
        CancelGesture();
        AppLogger::Warn(QStringLiteral("全局鼠标处理失败：") + Core::ExceptionText(std::current_exception()));
        return Backend::Pass;
    }
}

qintptr GlobalMouseActionService::MouseCallback(const MouseHookEvent& event)
{
    const bool move = event.Message == MouseHookEvent::WmMouseMove;
    if (move && !m_gesture)
        return Backend::Pass;
    if (event.Extra == m_session->Marker())
        return m_session->ObserveReplay(IsButtonRelease(event.Message)) ? Backend::Pass : Backend::Swallow;
    if (event.IsInjected())
        return Backend::Pass;
    if (move) {
        m_gesture->Update(event.Point, false);
        return Backend::Pass;
    }
    const DecodedButton decoded = DecodeButton(event.Message, event.MouseData);
    if (m_pendingBinding && decoded.Button == m_pendingBinding->MouseButton) {
        if (decoded.Press)
            return Backend::Swallow;
        const Action binding = *m_pendingBinding;
        const Gesture gesture = m_gesture;
        gesture->Update(event.Point, true);
        const auto state = gesture->Read();
        m_pendingBinding.reset();
        m_gesture.reset();
        if (!state.Cancelled && !state.Moved && binding.MouseTrigger == Action::TriggerClick &&
            CanDispatchMouse(binding) && !IsBlockedOwnWindow(m_backend->ForegroundWindow()) &&
            !IsBlockedOwnWindow(m_backend->WindowFromPoint(event.Point))) {
            if (m_callbacks.DispatchMouse)
                m_callbacks.DispatchMouse(binding, nullptr);
        }
        SyncHooks();
        return Backend::Swallow;
    }
    if (!m_pendingBinding && decoded.Button != 0 && decoded.Press) {
        const quint32 pressed = ReadModifiers();
        for (const Action& binding : std::as_const(m_mouseBindings)) {
            const quint32 own = binding.MousePrefixKey.ModifierMask();
            if (binding.MouseButton != decoded.Button || (binding.MouseModifiers & ~own) != (pressed & ~own) ||
                m_recordingPaused || !CanDispatchMouse(binding))
                continue;
            const bool withPrefix = binding.MousePrefixKey.IsValid();
            if (withPrefix) {
                if (!m_session->CanClaimKeyboard() || !binding.MousePrefixKey.Matches(m_session->BeginKey()) ||
                    !m_session->IsHeld(binding.MousePrefixKey))
                    continue;
            } else if (m_session->HasPending() || m_session->IsDraining() ||
                       (m_session->IsAbandoned() && m_session->IsKeyHeld())) {
                continue;
            }
            const quint32 ownLead = ActionKeyboardBinding::ModifierOf(binding.MousePrefixKey.VirtualKey) & LeadBits;
            if ((m_session->HeldModifiers() & LeadBits & ~ownLead) != 0)
                continue;
            if (IsBlockedOwnWindow(m_backend->ForegroundWindow()) ||
                IsBlockedOwnWindow(m_backend->WindowFromPoint(event.Point)) || HasOtherButtonDown(decoded.Button) ||
                !EnsureGestureKeyboardHook())
                break;
            m_pendingBinding = binding;
            if (withPrefix)
                m_session->Abandon();
            m_gesture =
                std::make_shared<Platform::MouseActionGesture>(event.Point, [this] { return m_backend->Now(); });
            const quint32 menu = pressed & MenuBits;
            m_menuMask |= menu;
            if (menu != 0)
                MaskSystemMenu();
            if (binding.MouseTrigger == Action::TriggerDrag && m_callbacks.DispatchMouse)
                m_callbacks.DispatchMouse(binding, m_gesture);
            UpdateGrabs();
            return Backend::Swallow;
        }
    }
    const ReplayInput input = MousePrefixNative::Mouse(event, m_backend->VirtualScreen());
    if (input.Flags != 0 && m_session->Mouse(input))
        return Backend::Swallow;
    return Backend::Pass;
}

// ---- keyboard

qintptr GlobalMouseActionService::OnKeyboardEvent(int generation, const KeyboardHookEvent& event)
{
    if (m_disposed)
        return Backend::Pass;
    if (generation != m_generation && m_inFlight.contains(event))
        return m_backend->CallNextKeyboardHook(event);
    m_inFlight.append(event);
    qintptr result = Backend::Pass;
    ++m_callbackDepth;
    try {
        result = ProcessKeyboardCallback(event);
    } catch (...) {
        CancelGesture();
        m_session->Fail(QStringLiteral("引导键处理异常：") + Core::ExceptionText(std::current_exception()));
        result = PassKeyboard(event);
    }
    --m_callbackDepth;
    m_inFlight.removeOne(event);
    return result;
}

qintptr GlobalMouseActionService::PassKeyboard(const KeyboardHookEvent& event)
{
    return m_backend->CallNextKeyboardHook(event);
}

qintptr GlobalMouseActionService::ProcessKeyboardCallback(const KeyboardHookEvent& incoming)
{
    KeyboardHookEvent event = incoming;
    const bool press = event.IsPress();
    const bool release = event.IsRelease();
    const quint32 key = event.Key;
    // 1
    if (event.Extra == m_session->Marker())
        return m_session->ObserveReplay(release) ? PassKeyboard(event) : Backend::Swallow;
    // 2
    const bool peer = event.Extra == PeerMarker && (!m_leadKeyBindings.isEmpty() || HasSharedTail() ||
                                                    !m_peerHeld.isEmpty() || !m_peerFired.isEmpty());
    const bool own = !peer && !event.IsInjected();
    // 3
    if (own && release)
        m_held.remove(key);
    if (own && press)
        m_shared->HookSeen().insert(key);
    m_shared->Drain(event.Time);
    // 4
    if (peer && SuppressPeerRestore(key, release))
        return Backend::Swallow;
    // 5
    if (peer && release &&
        (m_ownFired.contains(key) ||
         (!m_prefixFromPeer && m_held.contains(key) && (LeadBitOf(key) & m_session->HeldModifiers()) != 0))) {
        m_peerHeld.remove(key);
        m_peerFired.remove(key);
        return Backend::Swallow;
    }
    // 6
    if (peer && m_yielded)
        return PassKeyboard(event);
    if (event.IsInjected() && !peer && !own)
        return PassKeyboard(event);
    if (!press && !release)
        return PassKeyboard(event);
    // 7
    QSet<quint32>& set = peer ? m_peerHeld : m_held;
    bool firstPress = false;
    if (press) {
        firstPress = !set.contains(key);
        set.insert(key);
    } else {
        set.remove(key);
        if (own)
            m_peerHeld.remove(key);
    }
    if (own && firstPress) {
        m_releasesToSwallow.remove(key);
        m_releasesToPass.remove(key);
        if ((ActionKeyboardBinding::ModifierOf(key) & ClassicBits) == 0)
            AbandonInterruptedRestore();
    }
    // 8
    std::optional<qintptr> passedDown;
    if (release && (m_chainKeys.remove(key) || (own && m_releasesToPass.remove(key)))) {
        if ((LeadBitOf(key) & m_tailModifiers) != 0)
            m_tailTime = m_backend->Now();
        passedDown = m_backend->CallNextKeyboardHook(event);
        if (m_chainKeys.isEmpty())
            m_yielded = false;
    }
    const auto finish = [&]() -> qintptr {
        // 17
        const quint32 bit = ActionKeyboardBinding::ModifierOf(key) & MenuBits;
        if (release && bit != 0 && (m_menuMask & bit) != 0) {
            MaskSystemMenu();
            m_menuMask &= ~bit;
            SyncHooks();
        }
        return passedDown ? *passedDown : PassKeyboard(event);
    };
    // 9
    if (own && release && m_releasesToSwallow.remove(key))
        return Backend::Swallow;
    if (own && release && m_peerFired.remove(key)) {
        m_ownFired.remove(key);
        SyncHooks();
        return Backend::Swallow;
    }
    // 10
    QSet<quint32>& fired = peer ? m_peerFired : m_ownFired;
    if (fired.contains(key)) {
        if (release) {
            fired.remove(key);
            SyncHooks();
        }
        return Backend::Swallow;
    }
    const ActionMouseKey prefixKey = KeyOf(event);
    // 11
    if (firstPress && TryKeyboardCombination(prefixKey, event)) {
        if (ActionKeyboardBinding::ModifierOf(key) != 0)
            return ObservePrefixChain(event, key);
        return Backend::Swallow;
    }
    // 12
    if (own && firstPress && TrySharedKeyboardCombination(key))
        return Backend::Swallow;
    // 13
    if (firstPress) {
        if (const auto yielded = TryYieldPrefix(event))
            return *yielded;
    }
    // 14
    if (m_session->Keyboard(prefixKey, release, MousePrefixNative::Keyboard(event, release))) {
        if (release)
            m_menuMask &= ~(ActionKeyboardBinding::ModifierOf(key) & MenuBits);
        SyncHooks();
        return Backend::Swallow;
    }
    // 15
    if (firstPress && !m_session->IsStopped() && !m_session->NeedsHook() && !m_pendingBinding) {
        if (TryBeginKeyboardPrefix(prefixKey, event))
            return ObservePrefixChain(event, key);
        if (TryBeginMousePrefix(prefixKey, event))
            return Backend::Swallow;
    }
    // 16
    if (key == EscapeKey && (m_pendingBinding || m_escapeLatch)) {
        if (press) {
            m_escapeLatch = true;
            CancelGesture();
        } else if (release) {
            m_escapeLatch = false;
            SyncHooks();
        }
        return Backend::Swallow;
    }
    return finish();
}

bool GlobalMouseActionService::TryBeginMousePrefix(const ActionMouseKey& key, const KeyboardHookEvent& event)
{
    const quint32 pressed = ReadModifiers();
    const quint32 keyBit = key.ModifierMask();
    for (const Action& binding : std::as_const(m_mouseBindings)) {
        const ActionMouseKey& prefix = binding.MousePrefixKey;
        if (!prefix.IsValid() || !prefix.Matches(key))
            continue;
        if ((binding.MouseModifiers & ~prefix.ModifierMask()) != (pressed & ~keyBit) || m_recordingPaused ||
            !CanDispatchMouse(binding))
            continue;
        const bool otherHeld = std::any_of(m_held.begin(), m_held.end(), [&](quint32 held) {
            return held != key.VirtualKey && (ActionKeyboardBinding::ModifierOf(held) & ClassicBits) == 0;
        });
        const MousePrefixNative::Context context = m_backend->ReadContext();
        if (otherHeld || HasOtherButtonDown(0) || IsBlockedOwnWindow(context.Foreground) ||
            !m_backend->CanReplay(context))
            return false;
        m_prefixContext = context;
        if (m_session->Begin(key, MousePrefixNative::Keyboard(event, false))) {
            m_prefixFromPeer = false;
            return true;
        }
        return false;
    }
    return false;
}

bool GlobalMouseActionService::TryBeginKeyboardPrefix(const ActionMouseKey& key, const KeyboardHookEvent& event)
{
    const quint32 bit = LeadBitOf(key.VirtualKey);
    if (bit == 0 || HasOtherButtonDown(0))
        return false;
    const bool otherHeld = std::any_of(m_held.begin(), m_held.end(), [&](quint32 held) {
        return held != key.VirtualKey && (ActionKeyboardBinding::ModifierOf(held) & ClassicBits) == 0;
    });
    if (otherHeld)
        return false;
    const quint32 modifiers = KeyboardModifiers(event.Extra == PeerMarker);
    const bool usable = std::any_of(m_leadKeyBindings.begin(), m_leadKeyBindings.end(), [&](const Action& a) {
        return (a.HotKeyModifiers & bit) != 0 && (a.HotKeyModifiers & modifiers) == modifiers && CanDispatchKeyboard(a);
    });
    if (!usable)
        return false;
    const MousePrefixNative::Context context = m_backend->ReadContext();
    if (IsBlockedKeyboardWindow(context.Foreground) || !m_backend->CanReplay(context))
        return false;
    m_prefixContext = context;
    m_chainObserved = false;
    m_prefixFromPeer = event.Extra == PeerMarker;
    m_tailModifiers = 0;
    return m_session->Begin(key, MousePrefixNative::Keyboard(event, false));
}

qintptr GlobalMouseActionService::ObservePrefixChain(const KeyboardHookEvent& event, quint32 key)
{
    KeyboardHookEvent offered = event;
    const qintptr next = m_backend->CallNextKeyboardHook(offered);
    if (next != 0 || offered.Extra == PeerMarker)
        m_chainObserved = true;
    m_chainKeys.insert(key);
    return Backend::Swallow;
}

bool GlobalMouseActionService::TryKeyboardCombination(const ActionMouseKey& key, const KeyboardHookEvent& event)
{
    if (m_pendingBinding || !m_session->CanClaimKeyboard() || (m_session->HeldModifiers() & LeadBits) == 0 ||
        IsBlockedKeyboardWindow(m_prefixContext.Foreground) || !ContextMatchesPrefix())
        return false;
    const bool peer = event.Extra == PeerMarker;
    const quint32 modifiers = KeyboardModifiers(peer);
    if (ActionKeyboardBinding::ModifierOf(key.VirtualKey) != 0) {
        if (!HasLeadBindingWith(modifiers))
            return false;
        return m_session->AddModifier(key, MousePrefixNative::Keyboard(event, false));
    }
    if ((modifiers & LeadBits) != (m_session->HeldModifiers() & LeadBits))
        return false;
    const bool otherHeld = std::any_of(m_held.begin(), m_held.end(), [&](quint32 held) {
        return held != key.VirtualKey && ActionKeyboardBinding::ModifierOf(held) == 0;
    });
    if (otherHeld)
        return false;
    const Action* binding = FindLeadBinding(key.VirtualKey, modifiers);
    if (!binding)
        return false;
    const Action action = *binding;
    m_session->Abandon();
    m_shared->Fired().insert(key.VirtualKey);
    if (m_chainObserved && !m_prefixFromPeer) {
        m_tailModifiers = modifiers;
        m_tailTime = m_backend->Now();
    }
    (peer ? m_peerFired : m_ownFired).insert(key.VirtualKey);
    const quint32 menu = modifiers & MenuBits;
    m_menuMask |= menu;
    if (menu != 0)
        MaskSystemMenu();
    DispatchKeyboard(action);
    return true;
}

std::optional<qintptr> GlobalMouseActionService::TryYieldPrefix(const KeyboardHookEvent& event)
{
    if (!m_session->HasPending() || m_session->IsDraining() || m_chainKeys.isEmpty() ||
        (m_session->HeldModifiers() & LeadBits) == 0 || !ContextMatchesPrefix())
        return std::nullopt;
    const qintptr next = m_backend->CallNextKeyboardHook(event);
    if (next == 0)
        return std::nullopt;
    m_session->Abandon();
    m_yielded = true;
    return next;
}

bool GlobalMouseActionService::TrySharedKeyboardCombination(quint32 key)
{
    if (m_session->NeedsHook())
        return false;
    const quint32 listener = m_shared->Modifiers();
    if ((listener & LeadBits) == 0 || IsBlockedKeyboardWindow(m_backend->ForegroundWindow()))
        return false;
    const quint32 modifiers = listener | (PhysicalModifiers() & ClassicBits);
    const Action* binding = FindLeadBinding(key, modifiers);
    if (!binding)
        return false;
    const Action action = *binding;
    m_ownFired.insert(key);
    m_shared->Fired().insert(key);
    m_tailModifiers = modifiers;
    m_tailTime = m_backend->Now();
    DispatchKeyboard(action);
    return true;
}

void GlobalMouseActionService::ObserveSharedKey(quint32 key, bool released)
{
    if (released) {
        m_shared->Physical().remove(key);
        if (m_held.remove(key)) {
            const bool wasFired = m_ownFired.remove(key);
            const bool sessionReleased = m_session->ReleaseUnobservedKey(key);
            if (m_chainKeys.remove(key)) {
                m_releasesToPass.insert(key);
                if (m_chainKeys.isEmpty())
                    m_yielded = false;
            }
            if (wasFired || sessionReleased)
                m_releasesToSwallow.insert(key);
            m_menuMask &= ~(ActionKeyboardBinding::ModifierOf(key) & MenuBits);
        }
        if ((LeadBitOf(key) & m_tailModifiers) != 0)
            m_tailTime = m_backend->Now();
        const bool fired = m_shared->Fired().remove(key);
        const bool seen = m_shared->HookSeen().remove(key);
        const auto pending = m_shared->PendingChords().take(key);
        if (fired || seen || pending.Action.Id.isEmpty())
            return;
        const bool stillBound = std::any_of(m_leadKeyBindings.begin(), m_leadKeyBindings.end(), [&](const Action& a) {
            return a.Id == pending.Action.Id && a.HotKeyModifiers == pending.Action.HotKeyModifiers &&
                   a.HotKeyVirtualKey == pending.Action.HotKeyVirtualKey;
        });
        if (!stillBound || !CanDispatchKeyboard(pending.Action) || pending.Context.IsEmpty() ||
            IsBlockedKeyboardWindow(pending.Context.Foreground) || m_backend->ReadContext() != pending.Context)
            return;
        m_tailModifiers = pending.Action.HotKeyModifiers;
        m_tailTime = m_backend->Now();
        DispatchKeyboard(pending.Action);
        return;
    }
    const quint32 bit = LeadBitOf(key);
    if (bit != 0 && (m_shared->Modifiers() & LeadBits) == 0 && !m_held.contains(key))
        m_tailModifiers = 0;
    if (m_shared->Physical().contains(key))
        return;
    m_shared->Physical().insert(key);
    const Action* binding = FindLeadBinding(key, m_shared->Modifiers() & ~ActionKeyboardBinding::ModifierOf(key));
    if (!binding)
        return;
    const MousePrefixNative::Context context = m_backend->ReadContext();
    if (context.IsEmpty())
        return;
    if (IsBlockedOwnWindow(context.Foreground) &&
        !(m_callbacks.IsInteractiveOwnWindow && m_callbacks.IsInteractiveOwnWindow(context.Foreground)))
        return;
    m_shared->PendingChords().insert(key, {context, *binding});
}

bool GlobalMouseActionService::SuppressPeerRestore(quint32 key, bool released)
{
    if (released) {
        if (m_restoresToSuppress.remove(key))
            return true;
        if (m_peerRestoresPending.remove(key)) {
            const bool tailHeld = std::any_of(m_held.begin(), m_held.end(),
                                              [&](quint32 held) { return (LeadBitOf(held) & m_tailModifiers) != 0; });
            if (m_peerRestoresPending.isEmpty() && !tailHeld)
                m_tailModifiers = 0;
            return true;
        }
        return false;
    }
    m_restoresToSuppress.remove(key);
    const bool prefixRestore =
        !m_yielded && m_chainObserved && m_session->NeedsHook() && (LeadBitOf(key) & m_session->HeldModifiers()) != 0;
    bool tailRestore = false;
    if (TailAlive()) {
        const bool tailLead = (LeadBitOf(key) & m_tailModifiers) != 0;
        const bool tailChordKey = std::any_of(m_leadKeyBindings.begin(), m_leadKeyBindings.end(), [&](const Action& a) {
            return a.HotKeyVirtualKey == key && a.HotKeyModifiers == m_tailModifiers;
        });
        tailRestore = tailLead || tailChordKey;
    }
    if (prefixRestore || tailRestore) {
        m_peerRestoresPending.insert(key);
        return true;
    }
    return false;
}

void GlobalMouseActionService::AbandonInterruptedRestore()
{
    if (!m_prefixFromPeer || m_session->IsDraining() ||
        !(m_session->HasPending() || (m_session->IsAbandoned() && m_session->IsKeyHeld())))
        return;
    for (const quint32 key : std::as_const(m_peerHeld)) {
        if (m_session->ReleaseUnobservedKey(key) || m_peerFired.contains(key))
            m_restoresToSuppress.insert(key);
        m_chainKeys.remove(key);
    }
    if (!m_restoresToSuppress.isEmpty())
        m_restoresFilledAt = m_backend->Now();
    m_peerHeld.clear();
    m_peerFired.clear();
    if (!m_session->NeedsHook())
        m_prefixFromPeer = false;
}

bool GlobalMouseActionService::TailAlive() const
{
    return m_tailModifiers != 0 && (m_backend->Now() - m_tailTime <= TailMs || ListenerHoldsTailBit());
}

bool GlobalMouseActionService::ListenerHoldsTailBit() const
{
    return (m_shared->Modifiers() & m_tailModifiers & LeadBits) != 0;
}

bool GlobalMouseActionService::HasSharedTail() const
{
    if (!m_peerRestoresPending.isEmpty())
        return true;
    if (!m_restoresToSuppress.isEmpty() && m_backend->Now() - m_restoresFilledAt < TailMs)
        return true;
    return m_tailModifiers != 0 && (m_backend->Now() - m_tailTime < TailMs || ListenerHoldsTailBit());
}

quint32 GlobalMouseActionService::PhysicalModifiers() const
{
    quint32 bits = 0;
    for (const quint32 key : m_held)
        bits |= ActionKeyboardBinding::ModifierOf(key);
    return bits;
}

quint32 GlobalMouseActionService::KeyboardModifiers(bool includePeer) const
{
    quint32 bits = PhysicalModifiers();
    if (includePeer) {
        for (const quint32 key : m_peerHeld)
            bits |= ActionKeyboardBinding::ModifierOf(key);
    }
    return bits;
}

bool GlobalMouseActionService::ContextMatchesPrefix()
{
    return m_backend->ReadContext() == m_prefixContext;
}

bool GlobalMouseActionService::HasLeadBindingWith(quint32 modifiers)
{
    return std::any_of(m_leadKeyBindings.begin(), m_leadKeyBindings.end(), [&](const Action& a) {
        return (a.HotKeyModifiers & modifiers) == modifiers && CanDispatchKeyboard(a);
    });
}

const GlobalMouseActionService::Action* GlobalMouseActionService::FindLeadBinding(quint32 key, quint32 modifiers)
{
    for (const Action& action : std::as_const(m_leadKeyBindings)) {
        if (action.HotKeyVirtualKey == key && action.HotKeyModifiers == modifiers && CanDispatchKeyboard(action))
            return &action;
    }
    return nullptr;
}

bool GlobalMouseActionService::HasFiredKeys() const
{
    return !m_ownFired.isEmpty() || !m_peerFired.isEmpty();
}

void GlobalMouseActionService::ReinstallKeyboardHookIfAsked()
{
    const quint64 request = m_peerMonitor->ReadyRequest(m_peerMonitor->Now());
    if (request == 0)
        return;
    const QString blocker = KeyboardRefreshBlocker();
    if (blocker.isEmpty()) {
        RefreshKeyboardHook();
        m_peerMonitor->Complete(request);
        return;
    }
    const qint64 now = m_backend->Now();
    if (request != m_announcedRequest || (blocker != m_announcedBlocker && now - m_announcedAt >= 2000)) {
        AppLogger::Info(QStringLiteral("检测到 Velonta 新实例，等待刷新键盘监听：") + blocker);
        m_announcedRequest = request;
        m_announcedBlocker = blocker;
        m_announcedAt = now;
    }
}

QString GlobalMouseActionService::KeyboardRefreshBlocker()
{
    if (m_recordingPaused)
        return QStringLiteral("正在录制快捷键");
    if (m_keyboardHookFailed || m_session->IsStopped())
        return QStringLiteral("当前输入恢复已暂停");
    if (!m_keyboardHook || m_leadKeyBindings.isEmpty())
        return QStringLiteral("附加键盘监听尚未启用");
    if (m_callbackDepth != 0)
        return QStringLiteral("正在交付键盘事件");
    if (IsBlockedOwnWindow(m_backend->ForegroundWindow()))
        return QStringLiteral("软件内部交互窗口");
    return {};
}

bool GlobalMouseActionService::HasKeyboardRefreshInput() const
{
    return m_session->NeedsHook() || HasSharedTail() || m_pendingBinding || m_gesture || m_menuMask != 0 ||
           m_escapeLatch || !m_held.isEmpty() || !m_peerHeld.isEmpty() || !m_ownFired.isEmpty() ||
           !m_peerFired.isEmpty() || !m_chainKeys.isEmpty() || !m_shared->PhysicalKeys().isEmpty() ||
           m_shared->HasPendingChords();
}

void GlobalMouseActionService::RefreshKeyboardHook()
{
    const bool inFlight = HasKeyboardRefreshInput();
    const int next = m_generation + 1;
    if (!m_backend->InstallKeyboardHook(next)) {
        AppLogger::Warn(QStringLiteral("第三方新实例启动后刷新键盘监听失败，保留原监听，错误码：") +
                        QString::number(m_backend->LastError()));
        return;
    }
    const int old = m_generation;
    m_generation = next;
    if (!m_backend->RemoveKeyboardHook(old))
        m_failedUnhooks.append(old);
    AppLogger::Info(QStringLiteral("检测到 Velonta 新实例：已刷新一次键盘监听") +
                    (inFlight ? QStringLiteral("（保留在途输入）") : QString()));
}

} // namespace Ostrane::Services
