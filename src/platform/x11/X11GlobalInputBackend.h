#pragma once

#include "platform/gestures/GlobalInputBackend.h"
#include "platform/messaging/MessageOnlyWindow.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <optional>

#include <memory>

namespace Ostrane::Platform::X11 {

class GrabVerdictWatchdog;
class X11Keymap;
class XcbConnection;

// The input backend on X11. X has no hooks that see all input and may drop
// any of it, so the hooks are made of grabs on the root window: passive
// button grabs for the mouse bindings (the active grab that a press starts
// brings its motion and release) and passive key grabs for lead and prefix
// keys (the active grab brings every key until the grabbed one is released).
// A grab's first event freezes its device until the verdict: swallowing
// thaws it for us, passing replays the event to the window below. Other
// events that must pass on, and held-back input, are sent through XTest;
// a key whose verdict takes longer than KeyVerdictTimeoutMs is replayed
// without it, so a stalled judge cannot freeze the keyboard;
// XInput2 raw events, which name the device they came from, tell which of
// those arrivals are ours by a list of the events we expect back.
class X11GlobalInputBackend final : public GlobalInputBackend
{
public:
    static constexpr int KeyVerdictTimeoutMs = 300;

    X11GlobalInputBackend();
    ~X11GlobalInputBackend() override;

    void SetSink(Sink* sink) override;
    void RunOnInputThread(const std::function<void()>& work, int timeoutMs) override;
    bool PostMessage(quint32 msg) override;
    bool SetTimer(quintptr id, int intervalMs) override;
    bool KillTimer(quintptr id) override;
    qint64 Now() override;
    quint32 LastError() override { return m_lastError; }

    bool InstallMouseHook() override;
    bool RemoveMouseHook() override;
    bool InstallKeyboardHook(int generation) override;
    bool RemoveKeyboardHook(int generation) override;
    qintptr CallNextKeyboardHook(const KeyboardHookEvent&) override { return Pass; }
    void SetButtonGrabs(const QList<ButtonGrab>& grabs) override;
    void SetKeyGrabs(const QList<quint32>& virtualKeys) override;
    bool SetPhysicalKeyboardListener(bool enabled) override;
    bool GrabWholeKeyboard(bool grab) override;

    bool IsKeyDown(quint32 virtualKey) override;
    bool IsCapsLockOn() override;
    bool SetCapsLock(bool on) override;
    bool IsButtonDown(int button) override;
    NativeHandle ForegroundWindow() override;
    NativeHandle WindowFromPoint(QPoint point) override;
    NativeHandle RootAncestor(NativeHandle window) override;
    qint64 WindowProcessId(NativeHandle window) override;
    qint64 CurrentProcessId() override;
    MousePrefixNative::Context ReadContext() override;
    bool CanReplay(const MousePrefixNative::Context& context) override { return !context.IsEmpty(); }
    QRect VirtualScreen() override;
    int SendRestoringPointer(const QList<ReplayInput>& inputs) override;
    int Send(const QList<ReplayInput>& inputs) override;

private:
    struct Expected
    {
        bool Key = true;
        bool Press = true;
        quint32 Detail = 0;
        // 0: input passed on for the backend itself; else the sender's marker.
        qint64 Marker = 0;
        qint64 SentAt = 0;
    };

    void Start();
    void Stop();
    void OnWindowMessage(const WindowMessage& message);
    void OnXEvent(const xcb_generic_event_t& event);
    void OnRawEvent(const xcb_generic_event_t& event);
    std::optional<Expected> TakeExpected(bool key, bool press, quint32 detail, bool fromXTest);
    void OnKeyEvent(const xcb_key_press_event_t& event, bool press);
    void OnGrabbedKey(const xcb_input_key_press_event_t& event, bool press);
    void OnButtonEvent(const xcb_button_press_event_t& event, bool press);
    void OnMotion(const xcb_motion_notify_event_t& event);
    qintptr JudgeKey(const KeyboardHookEvent& event);
    qintptr JudgeMouse(const MouseHookEvent& event);
    void PassOnKey(xcb_keycode_t keycode, bool press);
    void RestoreLock(uint16_t stateBefore);
    void UngrabKeyboardForSend();
    void FakeKey(xcb_keycode_t keycode, bool press, qint64 marker);
    void FakeButton(quint32 button, bool press, qint64 marker);
    void FakeMotion(QPoint point);
    void ApplyButtonGrabs(const QList<ButtonGrab>& grabs, bool grab);
    void ReadKeymap();
    uint16_t ModifierMask(quint32 modifiers) const;
    QList<uint16_t> LockVariants() const;
    quint32 VirtualKeyOf(xcb_keycode_t keycode) const;
    QList<xcb_keycode_t> KeycodesOf(quint32 virtualKey) const;
    NativeHandle ClientWindow(xcb_window_t window, int depth);
    std::optional<quint32> CardinalProperty(xcb_window_t window, const char* name);

    MessageOnlyWindow m_window;
    MessageOnlyWindow::HandlerToken m_handler = 0;
    Sink* m_sink = nullptr;
    XcbConnection* m_connection = nullptr;
    std::unique_ptr<X11Keymap> m_keymap;
    std::unique_ptr<GrabVerdictWatchdog> m_keyVerdictWatchdog;
    uint16_t m_altMask = XCB_MOD_MASK_1;
    uint16_t m_winMask = XCB_MOD_MASK_4;
    uint16_t m_numLockMask = XCB_MOD_MASK_2;
    quint32 m_lastError = 0;
    uint8_t m_inputOpcode = 0;
    // The master keyboard, which the whole-keyboard grab takes.
    quint16 m_masterKeyboard = 0;
    QSet<quint16> m_xtestDevices;
    bool m_hasXTest = false;
    bool m_hasXkb = false;
    bool m_mouseHook = false;
    QSet<int> m_keyboardHooks;
    bool m_listener = false;
    bool m_wholeKeyboard = false;
    QList<ButtonGrab> m_buttonGrabs;
    QList<xcb_keycode_t> m_grabbedKeycodes;
    // The key whose passive grab is active, 0 when none.
    xcb_keycode_t m_keyboardGrabKey = 0;
    uint16_t m_lockBefore = 0;
    bool m_restoreLockAtRelease = false;
    quint32 m_pointerGrabButton = 0;
    QList<Expected> m_expected;
    QHash<xcb_keycode_t, qint64> m_markedGrabPress;
    QSet<xcb_keycode_t> m_passOnGrabPress;
};

} // namespace Ostrane::Platform::X11
