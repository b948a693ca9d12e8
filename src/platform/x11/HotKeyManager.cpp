#include "platform/input/HotKeyManager.h"

#include "base/logging/AppLogger.h"
#include "platform/input/KeyChord.h"
#include "platform/input/VirtualKeys.h"
#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11KeyGrab.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/X11RawKeyWatch.h"
#include "platform/x11/XcbConnection.h"

#include <QSet>

#include <atomic>
#include <mutex>

namespace Ostrane::Core {

using Platform::KeyChord;
using Platform::MessageOnlyWindow;
using Platform::NativeMethods;
using Platform::WindowMessage;
namespace X11 = Platform::X11;
namespace NativeError = Platform::NativeError;

namespace {

enum class Route
{
    None,
    Grab,
    RawEvents,
};

struct Outcome
{
    Route Taken = Route::None;
    quint32 RegisterError = 0;
    quint32 HookError = 0;
};

QString Hex(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

QString ChordText(quint32 modifiers, quint32 virtualKey)
{
    return u" modifiers=0x" + Hex(modifiers) + u" vk=0x" + Hex(virtualKey);
}

} // namespace

// Shared with the message handler, which runs on the pump thread. Route and
// Chord are written by the pump thread inside the invoke calls of Register
// and Unregister; the handler reads them there too.
struct HotKeyManager::State
{
    Callback OnPressed;
    std::atomic<bool> Disposed{false};
    std::atomic<Route> Active{Route::None};

    // Pump thread only.
    std::unique_ptr<X11::X11Keymap> Keymap;
    X11::X11Chord Chord;
    quint32 Modifiers = 0;
    bool Held = false;
    xcb_timestamp_t LastRelease = XCB_CURRENT_TIME;
    QSet<xcb_keycode_t> PressedRaw;

    void Invoke()
    {
        if (Disposed.load())
            return;
        // Where the press entered the program: the start of the hotkey's path.
        AppLogger::Debug(QStringLiteral("PERF HotKey.Pressed"));
        try {
            if (OnPressed)
                OnPressed();
        } catch (const std::exception& error) {
            AppLogger::Error(QStringLiteral("HotKeyManager 回调异常。"), error);
        } catch (...) {
            AppLogger::Error(QStringLiteral("HotKeyManager 回调异常。"));
        }
    }

    void OnGrabbedKey(const xcb_generic_event_t& event)
    {
        const quint8 type = event.response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return;
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
        if (!Chord.Keycodes.contains(key.detail))
            return;
        if (type == XCB_KEY_RELEASE) {
            Held = false;
            LastRelease = key.time;
            return;
        }
        // Another chord of the same key on this window is not ours to track.
        if (!Chord.Matches(key.detail, key.state))
            return;
        // A held key repeats as presses without releases (detectable
        // auto-repeat), or else as a release and a press of the same time.
        const bool repeat = Held || (LastRelease != XCB_CURRENT_TIME && key.time == LastRelease);
        Held = true;
        if (!repeat)
            Invoke();
    }

    // Like the asynchronous key state: the modifiers whose keys are down now.
    quint32 HeldModifiers() const
    {
        quint32 held = 0;
        for (const xcb_keycode_t keycode : PressedRaw) {
            const quint32 virtualKey = Platform::VirtualKeys::VirtualKeyOfKeysym(Keymap->KeysymOf(keycode));
            held |= KeyChord::ModifierOf(virtualKey) & KeyChord::ClassicMask;
        }
        return held;
    }

    void OnRawKey(X11::XcbConnection& connection, const xcb_generic_event_t& event)
    {
        const auto raw = X11::X11RawKeyWatch::Parse(connection, event);
        if (!raw)
            return;
        if (!raw->Pressed) {
            PressedRaw.remove(raw->Keycode);
            return;
        }
        PressedRaw.insert(raw->Keycode);
        if (Chord.Keycodes.contains(raw->Keycode) && HeldModifiers() == Modifiers)
            Invoke();
    }

    void OnMessage(const WindowMessage& message)
    {
        if (message.Msg != WindowMessage::WmXEvent || !message.Event)
            return;
        switch (Active.load()) {
        case Route::Grab:
            OnGrabbedKey(*message.Event);
            break;
        case Route::RawEvents:
            if (X11::XcbConnection* connection = NativeMethods::ThreadConnection())
                OnRawKey(*connection, *message.Event);
            break;
        case Route::None:
            break;
        }
    }

    // Pump thread.
    Outcome Take(quint32 modifiers, quint32 virtualKey)
    {
        Outcome outcome;
        X11::XcbConnection* connection = NativeMethods::ThreadConnection();
        if (!connection) {
            outcome.RegisterError = outcome.HookError = NativeMethods::GetLastError();
            return outcome;
        }
        Keymap = std::make_unique<X11::X11Keymap>(*connection);
        Chord = X11::X11Chord::Resolve(*Keymap, modifiers, virtualKey);
        Modifiers = modifiers;
        Held = false;
        LastRelease = XCB_CURRENT_TIME;
        PressedRaw.clear();
        if (Chord.Keycodes.isEmpty()) {
            // A key this keyboard lacks can be neither grabbed nor seen.
            outcome.RegisterError = outcome.HookError = NativeError::InvalidArgument;
            return outcome;
        }
        outcome.RegisterError = X11::X11KeyGrab::Grab(*connection, Chord);
        if (outcome.RegisterError == 0) {
            X11::X11KeyGrab::EnableDetectableAutoRepeat(*connection);
            Active.store(Route::Grab);
            outcome.Taken = Route::Grab;
            return outcome;
        }
        outcome.HookError = X11::X11RawKeyWatch::Start(*connection);
        if (outcome.HookError == 0) {
            Active.store(Route::RawEvents);
            outcome.Taken = Route::RawEvents;
        }
        return outcome;
    }

    // Pump thread.
    void Release()
    {
        const Route route = Active.exchange(Route::None);
        X11::XcbConnection* connection = NativeMethods::ThreadConnection();
        if (!connection)
            return;
        if (route == Route::Grab)
            X11::X11KeyGrab::Ungrab(*connection, Chord);
        else if (route == Route::RawEvents)
            X11::X11RawKeyWatch::Stop(*connection);
    }
};

HotKeyManager::HotKeyManager(Callback callback, qint32 id, MessageOnlyWindow* window)
    : m_id(id)
    , m_window(window)
    , m_state(std::make_shared<State>())
{
    m_state->OnPressed = std::move(callback);
    if (!m_window) {
        m_ownedWindow = std::make_unique<MessageOnlyWindow>();
        m_window = m_ownedWindow.get();
    }
    m_handler = m_window->AddMessageHandler([state = std::weak_ptr<State>(m_state)](const WindowMessage& message) {
        if (const auto alive = state.lock())
            alive->OnMessage(message);
    });
}

HotKeyManager::~HotKeyManager()
{
    Dispose();
}

bool HotKeyManager::IsRegistered() const
{
    return m_state->Active.load() != Route::None;
}

bool HotKeyManager::IsRegisteredByGrab() const
{
    return m_state->Active.load() == Route::Grab;
}

bool HotKeyManager::IsRegisteredByRawEvents() const
{
    return m_state->Active.load() == Route::RawEvents;
}

bool HotKeyManager::Register(quint32 modifiers, quint32 virtualKey)
{
    if (m_disposed || !KeyChord::IsValid(modifiers, virtualKey) || (modifiers & KeyChord::LeadKeyMask) != 0)
        return false;
    try {
        m_window->WaitForReady(PumpTimeoutMs);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("HotKeyManager: 等待消息窗口就绪失败。"), error);
        return false;
    }
    if (m_window->Handle() == 0)
        return false;

    Unregister();
    const std::shared_ptr<State> state = m_state;
    const Outcome outcome = m_window->InvokeOnPumpThread<Outcome>(
        [state, modifiers, virtualKey] { return state->Take(modifiers, virtualKey); }, PumpTimeoutMs);

    const QString chord = ChordText(modifiers, virtualKey);
    switch (outcome.Taken) {
    case Route::Grab:
        m_lastError = 0;
        AppLogger::Info(u"HotKeyManager.Register 成功 (RegisterHotKey)。" + chord.trimmed());
        return true;
    case Route::RawEvents:
        m_lastError = 0;
        AppLogger::Warn(u"HotKeyManager.RegisterHotKey 被拒绝，已回退到键盘钩子。error=" +
                        QString::number(outcome.RegisterError) + chord);
        return true;
    case Route::None:
        break;
    }
    m_lastError = static_cast<qint32>(outcome.HookError != 0 ? outcome.HookError : outcome.RegisterError);
    AppLogger::Warn(u"HotKeyManager.Register 失败。nativeError=" + QString::number(outcome.RegisterError) +
                    u" hookError=" + QString::number(outcome.HookError) + chord);
    return false;
}

void HotKeyManager::Unregister()
{
    if (!IsRegistered())
        return;
    const std::shared_ptr<State> state = m_state;
    try {
        m_window->InvokeOnPumpThread<void>([state] { state->Release(); }, PumpTimeoutMs);
    } catch (...) {
        // The grab goes with the pump's connection at the latest.
    }
    m_state->Active.store(Route::None);
}

void HotKeyManager::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    Unregister();
    m_state->Disposed.store(true);
    m_window->RemoveMessageHandler(m_handler);
    if (m_ownedWindow)
        m_ownedWindow->Dispose();
}

} // namespace Ostrane::Core
