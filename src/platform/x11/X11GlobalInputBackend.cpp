#include "platform/x11/X11GlobalInputBackend.h"

#include "base/logging/AppLogger.h"
#include "platform/gestures/MouseActionGesture.h"
#include "platform/input/VirtualKeys.h"
#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/GrabVerdictWatchdog.h"
#include "platform/x11/X11KeyGrab.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/X11WheelClicks.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>

namespace Ostrane::Platform {

std::unique_ptr<GlobalInputBackend> GlobalInputBackend::CreateDefault()
{
    return std::make_unique<X11::X11GlobalInputBackend>();
}

namespace X11 {

namespace {

constexpr int ReadyTimeoutMs = 3000;
constexpr qint64 ExpectedLifetimeMs = 2000;
constexpr uint16_t GrabEventMask =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

// Mouse buttons as the hooks number them (1 left, 2 right, 3 middle, 4 and 5
// the side buttons) and as X does.
quint32 XButtonOf(int button)
{
    switch (button) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
        return 8;
    case 5:
        return 9;
    default:
        return 0;
    }
}

int HookButtonOf(quint32 xButton)
{
    switch (xButton) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 2:
        return 3;
    case 8:
        return 4;
    case 9:
        return 5;
    default:
        return 0;
    }
}

quint32 MessageOf(int button, bool press)
{
    switch (button) {
    case 1:
        return press ? MouseHookEvent::WmLButtonDown : MouseHookEvent::WmLButtonUp;
    case 2:
        return press ? MouseHookEvent::WmRButtonDown : MouseHookEvent::WmRButtonUp;
    case 3:
        return press ? MouseHookEvent::WmMButtonDown : MouseHookEvent::WmMButtonUp;
    case 4:
    case 5:
        return press ? MouseHookEvent::WmXButtonDown : MouseHookEvent::WmXButtonUp;
    default:
        return 0;
    }
}

} // namespace

X11GlobalInputBackend::X11GlobalInputBackend()
{
    m_handler = m_window.AddMessageHandler([this](const WindowMessage& message) { OnWindowMessage(message); });
    m_window.InvokeOnPumpThread<void>([this] { Start(); }, ReadyTimeoutMs);
}

X11GlobalInputBackend::~X11GlobalInputBackend()
{
    try {
        m_window.InvokeOnPumpThread<void>([this] { Stop(); }, ReadyTimeoutMs);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("全局输入释放失败：") + QString::fromUtf8(error.what()));
    }
    m_window.RemoveMessageHandler(m_handler);
    m_window.Dispose();
}

void X11GlobalInputBackend::Start()
{
    m_connection = NativeMethods::ThreadConnection();
    if (!m_connection)
        throw InvalidOperationError(QStringLiteral("X 连接不可用"));
    xcb_connection_t* raw = m_connection->Raw();
    ReadKeymap();
    // xcb takes requests from any thread: the watchdog thaws the keyboard
    // while this thread is stuck in the judge.
    m_keyVerdictWatchdog =
        std::make_unique<GrabVerdictWatchdog>(KeyVerdictTimeoutMs, [raw](quint32 time, quint32 keycode) {
            xcb_allow_events(raw, XCB_ALLOW_REPLAY_KEYBOARD, time);
            xcb_flush(raw);
            Core::AppLogger::Warn(QStringLiteral("全局按键判定超过 %1 毫秒未完成，已放行该键，键码：%2")
                                      .arg(KeyVerdictTimeoutMs)
                                      .arg(keycode));
        });
    m_hasXTest = m_connection->HasExtension(XcbExtension::XTest);
    // A held key must come as repeated presses, not as release and press:
    // a lone release would end a lead-key prefix.
    X11KeyGrab::EnableDetectableAutoRepeat(*m_connection);
    if (m_connection->HasExtension(XcbExtension::Xkb)) {
        const XcbReply<xcb_xkb_use_extension_reply_t> xkb(
            xcb_xkb_use_extension_reply(raw, xcb_xkb_use_extension(raw, 1, 0), nullptr));
        m_hasXkb = xkb && xkb->supported;
    }
    if (!m_connection->HasExtension(XcbExtension::XInput))
        return;
    const XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(raw, xcb_input_xi_query_version(raw, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return;
    m_inputOpcode = xcb_get_extension_data(raw, &xcb_input_id)->major_opcode;
    const XcbReply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(raw, xcb_input_xi_query_device(raw, XCB_INPUT_DEVICE_ALL), nullptr));
    if (devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem > 0;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (name.contains("XTEST"))
                m_xtestDevices.insert(it.data->deviceid);
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD && m_masterKeyboard == 0)
                m_masterKeyboard = it.data->deviceid;
        }
    }
    struct
    {
        xcb_input_event_mask_t Head;
        uint32_t Bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_input_xi_select_events(raw, m_connection->Root(), 1, &selection.Head);
    xcb_flush(raw);
}

void X11GlobalInputBackend::Stop()
{
    if (!m_connection)
        return;
    SetKeyGrabs({});
    SetButtonGrabs({});
    if (m_keyboardGrabKey != 0)
        xcb_ungrab_keyboard(m_connection->Raw(), XCB_CURRENT_TIME);
    GrabWholeKeyboard(false);
    m_keyVerdictWatchdog.reset();
    m_sink = nullptr;
}

void X11GlobalInputBackend::SetSink(Sink* sink)
{
    m_sink = sink;
}

void X11GlobalInputBackend::RunOnInputThread(const std::function<void()>& work, int timeoutMs)
{
    m_window.InvokeOnPumpThread<void>(work, timeoutMs);
}

bool X11GlobalInputBackend::PostMessage(quint32 msg)
{
    return m_window.PostMessage(msg);
}

bool X11GlobalInputBackend::SetTimer(quintptr id, int intervalMs)
{
    return m_window.SetTimer(id, intervalMs);
}

bool X11GlobalInputBackend::KillTimer(quintptr id)
{
    return m_window.KillTimer(id);
}

qint64 X11GlobalInputBackend::Now()
{
    return MouseActionGesture::SteadyNow();
}

// ---- hooks

bool X11GlobalInputBackend::InstallMouseHook()
{
    if (!m_connection || m_inputOpcode == 0 || !m_hasXTest) {
        m_lastError = NativeError::ExtensionMissing;
        return false;
    }
    m_mouseHook = true;
    return true;
}

bool X11GlobalInputBackend::RemoveMouseHook()
{
    m_mouseHook = false;
    SetButtonGrabs({});
    return true;
}

bool X11GlobalInputBackend::InstallKeyboardHook(int generation)
{
    if (!m_connection || m_inputOpcode == 0 || !m_hasXTest) {
        m_lastError = NativeError::ExtensionMissing;
        return false;
    }
    m_keyboardHooks.insert(generation);
    return true;
}

bool X11GlobalInputBackend::RemoveKeyboardHook(int generation)
{
    m_keyboardHooks.remove(generation);
    if (m_keyboardHooks.isEmpty())
        SetKeyGrabs({});
    return true;
}

bool X11GlobalInputBackend::SetPhysicalKeyboardListener(bool enabled)
{
    if (enabled && m_inputOpcode == 0) {
        m_lastError = NativeError::ExtensionMissing;
        return false;
    }
    m_listener = enabled;
    return true;
}

void X11GlobalInputBackend::ReadKeymap()
{
    m_keymap = std::make_unique<X11Keymap>(*m_connection);
    m_altMask = m_keymap->ModifierMaskOf(XK_Alt_L, XCB_MOD_MASK_1);
    m_winMask = m_keymap->ModifierMaskOf(XK_Super_L, XCB_MOD_MASK_4);
    m_numLockMask = m_keymap->ModifierMaskOf(XK_Num_Lock, XCB_MOD_MASK_2);
}

bool X11GlobalInputBackend::GrabWholeKeyboard(bool grab)
{
    if (!m_connection)
        return false;
    xcb_connection_t* raw = m_connection->Raw();
    if (!grab) {
        if (m_wholeKeyboard && m_masterKeyboard != 0)
            xcb_input_xi_ungrab_device(raw, XCB_CURRENT_TIME, m_masterKeyboard);
        else if (m_wholeKeyboard)
            xcb_ungrab_keyboard(raw, XCB_CURRENT_TIME);
        m_wholeKeyboard = false;
        xcb_flush(raw);
        return true;
    }
    uint8_t status = XCB_GRAB_STATUS_SUCCESS;
    if (m_masterKeyboard != 0) {
        // Its key events name the device they came from, so sent keys stay
        // told apart; the server gives the grabbing client no raw events.
        const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
        const XcbReply<xcb_input_xi_grab_device_reply_t> reply(xcb_input_xi_grab_device_reply(
            raw,
            xcb_input_xi_grab_device(raw, m_connection->Root(), XCB_CURRENT_TIME, XCB_NONE, m_masterKeyboard,
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, 1, &mask),
            nullptr));
        status = reply ? reply->status : uint8_t(0xFF);
    } else {
        const XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            raw,
            xcb_grab_keyboard(raw, 0, m_connection->Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        status = reply ? reply->status : uint8_t(0xFF);
    }
    if (status != XCB_GRAB_STATUS_SUCCESS) {
        m_lastError = status == 0xFF ? NativeError::NoReply : status;
        return false;
    }
    m_wholeKeyboard = true;
    return true;
}

QList<uint16_t> X11GlobalInputBackend::LockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

uint16_t X11GlobalInputBackend::ModifierMask(quint32 modifiers) const
{
    uint16_t mask = 0;
    if (modifiers & 0x4)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x2)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 0x1)
        mask |= m_altMask;
    if (modifiers & 0x8)
        mask |= m_winMask;
    return mask;
}

void X11GlobalInputBackend::ApplyButtonGrabs(const QList<ButtonGrab>& grabs, bool grab)
{
    xcb_connection_t* raw = m_connection->Raw();
    for (const ButtonGrab& entry : grabs) {
        const quint32 button = XButtonOf(entry.Button);
        if (button == 0)
            continue;
        const uint16_t base = ModifierMask(entry.Modifiers);
        for (const uint16_t lock : LockVariants()) {
            const uint16_t modifiers = base | lock;
            if (grab) {
                const XcbReply<xcb_generic_error_t> error(xcb_request_check(
                    raw, xcb_grab_button_checked(raw, 0, m_connection->Root(), GrabEventMask, XCB_GRAB_MODE_SYNC,
                                                 XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, uint8_t(button), modifiers)));
                if (error) {
                    Core::AppLogger::Warn(QStringLiteral("全局鼠标按键抓取失败，按键：%1，错误码：%2")
                                              .arg(entry.Button)
                                              .arg(error->error_code));
                    break;
                }
            } else {
                xcb_ungrab_button(raw, uint8_t(button), m_connection->Root(), modifiers);
            }
        }
    }
}

void X11GlobalInputBackend::SetButtonGrabs(const QList<ButtonGrab>& grabs)
{
    if (!m_connection || grabs == m_buttonGrabs)
        return;
    ApplyButtonGrabs(m_buttonGrabs, false);
    m_buttonGrabs = m_mouseHook ? grabs : QList<ButtonGrab>{};
    ApplyButtonGrabs(m_buttonGrabs, true);
    xcb_flush(m_connection->Raw());
}

void X11GlobalInputBackend::SetKeyGrabs(const QList<quint32>& virtualKeys)
{
    if (!m_connection)
        return;
    QList<xcb_keycode_t> keycodes;
    if (!m_keyboardHooks.isEmpty()) {
        for (const quint32 key : virtualKeys) {
            for (const xcb_keycode_t keycode : KeycodesOf(key)) {
                if (!keycodes.contains(keycode))
                    keycodes.append(keycode);
            }
        }
    }
    if (keycodes == m_grabbedKeycodes)
        return;
    xcb_connection_t* raw = m_connection->Raw();
    // Every combination of modifiers and locks one by one rather than
    // AnyModifier, which fails whole when another client holds one of them
    // (a window manager's Alt+Escape).
    QList<uint16_t> combinations;
    const uint16_t relevant = ModifierMask(0xF);
    for (uint16_t mask = 0; mask <= relevant; ++mask) {
        if ((mask & ~relevant) != 0)
            continue;
        for (const uint16_t lock : LockVariants())
            combinations.append(mask | lock);
    }
    for (const xcb_keycode_t keycode : std::as_const(m_grabbedKeycodes)) {
        if (keycodes.contains(keycode))
            continue;
        for (const uint16_t modifiers : std::as_const(combinations))
            xcb_ungrab_key(raw, keycode, m_connection->Root(), modifiers);
    }
    for (const xcb_keycode_t keycode : std::as_const(keycodes)) {
        if (m_grabbedKeycodes.contains(keycode))
            continue;
        QList<xcb_void_cookie_t> cookies;
        for (const uint16_t modifiers : std::as_const(combinations)) {
            cookies.append(xcb_grab_key_checked(raw, 0, m_connection->Root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_SYNC));
        }
        int refused = 0;
        quint32 code = 0;
        for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
            const XcbReply<xcb_generic_error_t> error(xcb_request_check(raw, cookie));
            if (error) {
                ++refused;
                code = error->error_code;
            }
        }
        if (refused != 0) {
            Core::AppLogger::Warn(QStringLiteral("全局引导键部分组合已被其他程序占用，键码：%1，组合数：%2，错误码：%3")
                                      .arg(keycode)
                                      .arg(refused)
                                      .arg(code));
        }
    }
    m_grabbedKeycodes = keycodes;
    xcb_flush(raw);
}

// ---- events

qintptr X11GlobalInputBackend::JudgeKey(const KeyboardHookEvent& event)
{
    // A verdict must always come: a grab waits frozen for it.
    try {
        // One grab serves every generation of the hook: the newest judges.
        const int generation =
            m_keyboardHooks.isEmpty() ? 0 : *std::max_element(m_keyboardHooks.begin(), m_keyboardHooks.end());
        return m_sink ? m_sink->OnKeyboardEvent(generation, event) : Pass;
    } catch (...) {
        return Pass;
    }
}

qintptr X11GlobalInputBackend::JudgeMouse(const MouseHookEvent& event)
{
    try {
        return m_sink ? m_sink->OnMouseEvent(event) : Pass;
    } catch (...) {
        return Pass;
    }
}

void X11GlobalInputBackend::OnWindowMessage(const WindowMessage& message)
{
    if (message.Msg == WindowMessage::WmXEvent) {
        if (message.Event)
            OnXEvent(*message.Event);
        return;
    }
    if (m_sink)
        m_sink->OnMessage(message.Msg, message.WParam);
}

void X11GlobalInputBackend::OnXEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        OnKeyEvent(reinterpret_cast<const xcb_key_press_event_t&>(event),
                   (event.response_type & 0x7f) == XCB_KEY_PRESS);
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        OnButtonEvent(reinterpret_cast<const xcb_button_press_event_t&>(event),
                      (event.response_type & 0x7f) == XCB_BUTTON_PRESS);
        break;
    case XCB_MOTION_NOTIFY:
        OnMotion(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        break;
    case XCB_GE_GENERIC:
        OnRawEvent(event);
        break;
    case XCB_MAPPING_NOTIFY:
        m_keymap = std::make_unique<X11Keymap>(*m_connection);
        break;
    default:
        break;
    }
}

void X11GlobalInputBackend::OnRawEvent(const xcb_generic_event_t& event)
{
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (m_inputOpcode == 0 || generic.extension != m_inputOpcode)
        return;
    if (generic.event_type == XCB_INPUT_KEY_PRESS || generic.event_type == XCB_INPUT_KEY_RELEASE) {
        if (m_wholeKeyboard)
            OnGrabbedKey(reinterpret_cast<const xcb_input_key_press_event_t&>(event),
                         generic.event_type == XCB_INPUT_KEY_PRESS);
        return;
    }
    const bool key = generic.event_type == XCB_INPUT_RAW_KEY_PRESS || generic.event_type == XCB_INPUT_RAW_KEY_RELEASE;
    const bool button =
        generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS || generic.event_type == XCB_INPUT_RAW_BUTTON_RELEASE;
    if (!key && !button)
        return;
    const auto& rawEvent = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    const bool press =
        generic.event_type == XCB_INPUT_RAW_KEY_PRESS || generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
    const quint32 detail = rawEvent.detail;
    const bool fromXTest = m_xtestDevices.contains(rawEvent.sourceid);
    // The grab's own events bring the keys.
    if (key && m_wholeKeyboard)
        return;

    if (const std::optional<Expected> expected = TakeExpected(key, press, detail, fromXTest)) {
        const Expected& ours = *expected;
        const auto keycode = xcb_keycode_t(detail);
        const bool grabCatches = key && press && m_keyboardGrabKey == 0 && m_grabbedKeycodes.contains(keycode);
        if (grabCatches) {
            // The core event that our own grab catches carries the mark.
            if (ours.Marker != 0)
                m_markedGrabPress.insert(keycode, ours.Marker);
            else
                m_passOnGrabPress.insert(keycode);
            return;
        }
        if (ours.Marker == 0 || !m_sink)
            return;
        if (key) {
            const KeyboardHookEvent hook{press ? KeyboardHookEvent::WmKeyDown : KeyboardHookEvent::WmKeyUp,
                                         VirtualKeyOf(keycode),
                                         0,
                                         KeyboardHookEvent::FlagInjected,
                                         rawEvent.time,
                                         ours.Marker};
            JudgeKey(hook);
        } else {
            const int hookButton = HookButtonOf(detail);
            if (hookButton != 0) {
                MouseHookEvent hook{
                    MessageOf(hookButton, press), {}, 0, MouseHookEvent::FlagInjected, rawEvent.time, ours.Marker};
                if (hookButton >= 4)
                    hook.MouseData = quint32(hookButton - 3) << 16;
                JudgeMouse(hook);
            }
        }
        return;
    }
    if (!key || !m_sink)
        return;
    const auto keycode = xcb_keycode_t(detail);
    // Releases that no grab brings still reach the judge, which must know
    // every key that is up again: keys held when its hook came, keys whose
    // press it passed on.
    const bool observeRelease = !press && m_keyboardGrabKey == 0 && !m_wholeKeyboard && !m_keyboardHooks.isEmpty();
    if (m_listener && !fromXTest) {
        const bool hookFollows = m_wholeKeyboard || m_keyboardGrabKey != 0 || observeRelease ||
                                 (press && m_grabbedKeycodes.contains(keycode));
        m_sink->OnPhysicalKey(VirtualKeyOf(keycode), !press, rawEvent.time, hookFollows);
    }
    if (observeRelease)
        JudgeKey({KeyboardHookEvent::WmKeyUp, VirtualKeyOf(keycode), 0, 0, rawEvent.time, 0});
}

std::optional<X11GlobalInputBackend::Expected> X11GlobalInputBackend::TakeExpected(bool key, bool press, quint32 detail,
                                                                                   bool fromXTest)
{
    const qint64 now = Now();
    m_expected.removeIf([now](const Expected& e) { return now - e.SentAt > ExpectedLifetimeMs; });
    if (!fromXTest || m_expected.isEmpty())
        return std::nullopt;
    const Expected& first = m_expected.first();
    if (first.Key != key || first.Press != press || first.Detail != detail)
        return std::nullopt;
    return m_expected.takeFirst();
}

void X11GlobalInputBackend::OnGrabbedKey(const xcb_input_key_press_event_t& event, bool press)
{
    // The recorder's grab: every key is its own.
    const auto keycode = xcb_keycode_t(event.detail);
    const bool fromXTest = m_xtestDevices.contains(event.sourceid);
    const std::optional<Expected> ours = TakeExpected(true, press, event.detail, fromXTest);
    if (!m_sink)
        return;
    if (m_listener && !fromXTest)
        m_sink->OnPhysicalKey(VirtualKeyOf(keycode), !press, event.time, true);
    if (!m_keyboardHooks.isEmpty()) {
        JudgeKey({press ? KeyboardHookEvent::WmKeyDown : KeyboardHookEvent::WmKeyUp, VirtualKeyOf(keycode), 0,
                  fromXTest ? KeyboardHookEvent::FlagInjected : 0u, event.time, ours ? ours->Marker : 0});
    }
}

void X11GlobalInputBackend::OnKeyEvent(const xcb_key_press_event_t& event, bool press)
{
    xcb_connection_t* raw = m_connection->Raw();
    if (m_wholeKeyboard) {
        // A core grab, where XInput has no master keyboard to take.
        if (m_sink && !m_keyboardHooks.isEmpty()) {
            JudgeKey({press ? KeyboardHookEvent::WmKeyDown : KeyboardHookEvent::WmKeyUp, VirtualKeyOf(event.detail), 0,
                      0, event.time, 0});
        }
        return;
    }
    const bool activates = press && m_keyboardGrabKey == 0;
    if (activates && m_passOnGrabPress.remove(event.detail)) {
        xcb_allow_events(raw, XCB_ALLOW_REPLAY_KEYBOARD, event.time);
        xcb_flush(raw);
        return;
    }
    const qint64 marker = activates ? m_markedGrabPress.take(event.detail) : 0;
    qintptr verdict = Pass;
    if (m_sink && !m_keyboardHooks.isEmpty()) {
        const KeyboardHookEvent hook{press ? KeyboardHookEvent::WmKeyDown : KeyboardHookEvent::WmKeyUp,
                                     VirtualKeyOf(event.detail),
                                     0,
                                     marker != 0 ? KeyboardHookEvent::FlagInjected : 0u,
                                     event.time,
                                     marker};
        // Only the press that starts the grab freezes the keyboard.
        if (activates)
            m_keyVerdictWatchdog->Arm(event.time, event.detail);
        verdict = JudgeKey(hook);
        // Too late: the key went on to its window already and the grab is over.
        if (activates && !m_keyVerdictWatchdog->Disarm())
            return;
    }
    const bool lockKey = m_keymap->KeysymOf(event.detail) == XK_Caps_Lock;
    if (activates) {
        if (verdict != Pass) {
            m_keyboardGrabKey = event.detail;
            xcb_allow_events(raw, XCB_ALLOW_ASYNC_KEYBOARD, event.time);
            // The server toggled the lock before the grab took the press.
            m_restoreLockAtRelease = lockKey;
            m_lockBefore = event.state;
            if (lockKey)
                RestoreLock(event.state);
        } else {
            xcb_allow_events(raw, XCB_ALLOW_REPLAY_KEYBOARD, event.time);
        }
        xcb_flush(raw);
        return;
    }
    const bool endsGrab = !press && event.detail == m_keyboardGrabKey;
    if (endsGrab) {
        m_keyboardGrabKey = 0;
        if (m_restoreLockAtRelease && verdict != Pass)
            RestoreLock(m_lockBefore);
        m_restoreLockAtRelease = false;
    }
    if (verdict == Pass && (m_keyboardGrabKey != 0 || endsGrab))
        PassOnKey(event.detail, press);
    xcb_flush(raw);
}

void X11GlobalInputBackend::OnButtonEvent(const xcb_button_press_event_t& event, bool press)
{
    xcb_connection_t* raw = m_connection->Raw();
    const int button = HookButtonOf(event.detail);
    const bool activates = press && m_pointerGrabButton == 0;
    qintptr verdict = Pass;
    if (m_sink && m_mouseHook && button != 0) {
        MouseHookEvent hook{MessageOf(button, press), {event.root_x, event.root_y}, 0, 0, event.time, 0};
        if (button >= 4)
            hook.MouseData = quint32(button - 3) << 16;
        verdict = JudgeMouse(hook);
    }
    if (activates) {
        if (verdict != Pass) {
            m_pointerGrabButton = event.detail;
            xcb_allow_events(raw, XCB_ALLOW_ASYNC_POINTER, event.time);
        } else {
            xcb_allow_events(raw, XCB_ALLOW_REPLAY_POINTER, event.time);
        }
    } else if (!press && event.detail == m_pointerGrabButton) {
        m_pointerGrabButton = 0;
    }
    xcb_flush(raw);
}

void X11GlobalInputBackend::OnMotion(const xcb_motion_notify_event_t& event)
{
    if (m_sink && m_mouseHook) {
        const MouseHookEvent hook{MouseHookEvent::WmMouseMove, {event.root_x, event.root_y}, 0, 0, event.time, 0};
        JudgeMouse(hook);
    }
}

void X11GlobalInputBackend::PassOnKey(xcb_keycode_t keycode, bool press)
{
    UngrabKeyboardForSend();
    FakeKey(keycode, press, 0);
    xcb_flush(m_connection->Raw());
}

void X11GlobalInputBackend::RestoreLock(uint16_t stateBefore)
{
    if (!m_hasXkb)
        return;
    xcb_xkb_latch_lock_state(m_connection->Raw(), XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK,
                             uint8_t(stateBefore & XCB_MOD_MASK_LOCK), 0, 0, 0, 0, 0);
}

// ---- sending

void X11GlobalInputBackend::UngrabKeyboardForSend()
{
    if (m_keyboardGrabKey == 0)
        return;
    // Sent input must reach the focus, not come back to our own grab.
    xcb_ungrab_keyboard(m_connection->Raw(), XCB_CURRENT_TIME);
    m_keyboardGrabKey = 0;
    m_restoreLockAtRelease = false;
}

void X11GlobalInputBackend::FakeKey(xcb_keycode_t keycode, bool press, qint64 marker)
{
    xcb_test_fake_input(m_connection->Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    m_expected.append({true, press, keycode, marker, Now()});
}

void X11GlobalInputBackend::FakeButton(quint32 button, bool press, qint64 marker)
{
    xcb_test_fake_input(m_connection->Raw(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    m_expected.append({false, press, button, marker, Now()});
}

void X11GlobalInputBackend::FakeMotion(QPoint point)
{
    xcb_test_fake_input(m_connection->Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_connection->Root(),
                        int16_t(point.x()), int16_t(point.y()), 0);
}

int X11GlobalInputBackend::Send(const QList<ReplayInput>& inputs)
{
    if (!m_connection || !m_hasXTest) {
        m_lastError = NativeError::ExtensionMissing;
        return 0;
    }
    UngrabKeyboardForSend();
    const QRect screen = VirtualScreen();
    int sent = 0;
    for (const ReplayInput& input : inputs) {
        if (input.IsKeyboard()) {
            const QList<xcb_keycode_t> keycodes =
                input.VirtualKey != 0 ? KeycodesOf(input.VirtualKey) : QList<xcb_keycode_t>{xcb_keycode_t(input.Scan)};
            if (!keycodes.isEmpty() && keycodes.first() >= 8)
                FakeKey(keycodes.first(), !input.IsRelease(), input.Extra);
            ++sent;
            continue;
        }
        if ((input.Flags & ReplayInput::MouseAbsolute) != 0)
            FakeMotion(MousePrefixNative::FromAbsolute(input.Dx, input.Dy, screen));
        const auto button = [&input](quint32 down, quint32 up, quint32 xButton) -> std::pair<quint32, int> {
            if (input.Flags & down)
                return {xButton, 1};
            if (input.Flags & up)
                return {xButton, 0};
            return {0, -1};
        };
        const std::pair<quint32, int> buttons[] = {
            button(ReplayInput::MouseLeftDown, ReplayInput::MouseLeftUp, 1),
            button(ReplayInput::MouseRightDown, ReplayInput::MouseRightUp, 3),
            button(ReplayInput::MouseMiddleDown, ReplayInput::MouseMiddleUp, 2),
            button(ReplayInput::MouseXDown, ReplayInput::MouseXUp, input.MouseData == 1 ? 8 : 9),
        };
        for (const auto& [xButton, press] : buttons) {
            if (press >= 0)
                FakeButton(xButton, press == 1, input.Extra);
        }
        if (input.Flags & (ReplayInput::MouseWheel | ReplayInput::MouseHWheel)) {
            const bool horizontal = (input.Flags & ReplayInput::MouseHWheel) != 0;
            const WheelClicks clicks = WheelClicksFor(horizontal, input.MouseData);
            for (int i = 0; i < clicks.Count; ++i) {
                FakeButton(clicks.Button, true, input.Extra);
                FakeButton(clicks.Button, false, input.Extra);
            }
        }
        ++sent;
    }
    xcb_flush(m_connection->Raw());
    return sent;
}

int X11GlobalInputBackend::SendRestoringPointer(const QList<ReplayInput>& inputs)
{
    const bool anyMouse =
        std::any_of(inputs.begin(), inputs.end(), [](const ReplayInput& i) { return !i.IsKeyboard(); });
    QPoint pointer;
    const bool restore = anyMouse && NativeMethods::GetCursorPos(pointer);
    const int sent = Send(inputs);
    if (restore && sent > 0) {
        FakeMotion(pointer);
        xcb_flush(m_connection->Raw());
    }
    return sent;
}

// ---- state of keys and windows

quint32 X11GlobalInputBackend::VirtualKeyOf(xcb_keycode_t keycode) const
{
    return VirtualKeys::VirtualKeyOfKeysym(m_keymap->KeysymOf(keycode));
}

QList<xcb_keycode_t> X11GlobalInputBackend::KeycodesOf(quint32 virtualKey) const
{
    return m_keymap->KeycodesOf(VirtualKeys::KeysymOf(virtualKey));
}

bool X11GlobalInputBackend::IsKeyDown(quint32 virtualKey)
{
    if (!m_connection)
        return false;
    QList<xcb_keycode_t> keycodes = KeycodesOf(virtualKey);
    if (virtualKey >= 16 && virtualKey <= 18) {
        // Generic Shift, Ctrl and Alt: either side.
        const quint32 left = 160 + (virtualKey - 16) * 2;
        keycodes += KeycodesOf(left);
        keycodes += KeycodesOf(left + 1);
    }
    if (keycodes.isEmpty())
        return false;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(raw, xcb_query_keymap(raw), nullptr));
    if (!keymap)
        return false;
    return std::any_of(keycodes.begin(), keycodes.end(),
                       [&](xcb_keycode_t k) { return (keymap->keys[k / 8] & (1 << (k % 8))) != 0; });
}

bool X11GlobalInputBackend::IsCapsLockOn()
{
    if (!m_connection)
        return false;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(raw, xcb_query_pointer(raw, m_connection->Root()), nullptr));
    return pointer && (pointer->mask & XCB_MOD_MASK_LOCK) != 0;
}

bool X11GlobalInputBackend::SetCapsLock(bool on)
{
    if (!m_connection || !m_hasXkb) {
        m_lastError = NativeError::ExtensionMissing;
        return false;
    }
    RestoreLock(on ? XCB_MOD_MASK_LOCK : 0);
    xcb_flush(m_connection->Raw());
    return true;
}

bool X11GlobalInputBackend::IsButtonDown(int button)
{
    if (!m_connection)
        return false;
    const quint32 xButton = XButtonOf(button);
    if (xButton == 0 || xButton > 5)
        return false;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(raw, xcb_query_pointer(raw, m_connection->Root()), nullptr));
    return pointer && (pointer->mask & (XCB_BUTTON_MASK_1 << (xButton - 1))) != 0;
}

std::optional<quint32> X11GlobalInputBackend::CardinalProperty(xcb_window_t window, const char* name)
{
    // Any 32-bit type: _NET_ACTIVE_WINDOW is a WINDOW, _NET_WM_PID a CARDINAL.
    xcb_connection_t* raw = m_connection->Raw();
    const xcb_atom_t atom = m_connection->Atom(QByteArray(name));
    if (atom == XCB_NONE)
        return std::nullopt;
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(raw, xcb_get_property(raw, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

NativeHandle X11GlobalInputBackend::ForegroundWindow()
{
    if (!m_connection)
        return 0;
    return CardinalProperty(m_connection->Root(), "_NET_ACTIVE_WINDOW").value_or(0);
}

NativeHandle X11GlobalInputBackend::ClientWindow(xcb_window_t window, int depth)
{
    if (CardinalProperty(window, "_NET_WM_PID") || depth == 0)
        return window;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(raw, xcb_query_tree(raw, window), nullptr));
    if (!tree)
        return window;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const NativeHandle client = ClientWindow(children[i], depth - 1);
        if (CardinalProperty(xcb_window_t(client), "_NET_WM_PID"))
            return client;
    }
    return window;
}

NativeHandle X11GlobalInputBackend::WindowFromPoint(QPoint)
{
    // Under an active grab the point is where the pointer is.
    if (!m_connection)
        return 0;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(raw, xcb_query_pointer(raw, m_connection->Root()), nullptr));
    if (!pointer || pointer->child == XCB_NONE)
        return 0;
    return ClientWindow(pointer->child, 2);
}

NativeHandle X11GlobalInputBackend::RootAncestor(NativeHandle window)
{
    if (!m_connection || window == 0)
        return 0;
    xcb_connection_t* raw = m_connection->Raw();
    auto current = xcb_window_t(window);
    for (int guard = 0; guard < 32; ++guard) {
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(raw, xcb_query_tree(raw, current), nullptr));
        if (!tree || tree->parent == XCB_NONE || tree->parent == tree->root)
            return current;
        current = tree->parent;
    }
    return current;
}

qint64 X11GlobalInputBackend::WindowProcessId(NativeHandle window)
{
    if (!m_connection || window == 0)
        return 0;
    return CardinalProperty(xcb_window_t(window), "_NET_WM_PID").value_or(0);
}

qint64 X11GlobalInputBackend::CurrentProcessId()
{
    return ::getpid();
}

MousePrefixNative::Context X11GlobalInputBackend::ReadContext()
{
    MousePrefixNative::Context context;
    if (!m_connection)
        return context;
    xcb_connection_t* raw = m_connection->Raw();
    const NativeHandle foreground = ForegroundWindow();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    if (foreground == 0 || !focus || focus->focus == XCB_NONE)
        return context;
    context.Foreground = foreground;
    context.Focus = focus->focus;
    context.Thread = quint32(WindowProcessId(foreground));
    if (m_hasXkb) {
        const XcbReply<xcb_xkb_get_state_reply_t> state(
            xcb_xkb_get_state_reply(raw, xcb_xkb_get_state(raw, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (state)
            context.Layout = state->group + 1;
    }
    return context;
}

QRect X11GlobalInputBackend::VirtualScreen()
{
    if (!m_connection)
        return {0, 0, 1, 1};
    const xcb_screen_t* screen = m_connection->Screen();
    return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
}

} // namespace X11

} // namespace Ostrane::Platform
