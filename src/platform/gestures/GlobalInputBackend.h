#pragma once

#include "platform/gestures/KeyboardHookEvent.h"
#include "platform/gestures/MouseHookEvent.h"
#include "platform/gestures/MousePrefixNative.h"
#include "platform/gestures/ReplayInput.h"
#include "platform/native/NativeHandle.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

namespace Ostrane::Platform {

// What the global input service asks of the windowing system: its thread,
// the hooks that judge every key and button event, the state of keys and
// windows, and sending input on. Everything but RunOnInputThread is called
// on the input thread; hook events and messages arrive there too.
class GlobalInputBackend
{
public:
    // Hook verdicts: what a judge returns for an event.
    static constexpr qintptr Pass = 0;
    static constexpr qintptr Swallow = 1;

    struct Sink
    {
        virtual ~Sink() = default;
        // A non-zero result swallows the event.
        virtual qintptr OnMouseEvent(const MouseHookEvent& event) = 0;
        virtual qintptr OnKeyboardEvent(int generation, const KeyboardHookEvent& event) = 0;
        // A key of a physical keyboard, as its device reports it. hookFollows:
        // the same key event reaches OnKeyboardEvent next, which takes the
        // physical state up to it after its own book-keeping.
        virtual void OnPhysicalKey(quint32 virtualKey, bool released, quint32 time, bool hookFollows) = 0;
        virtual void OnMessage(quint32 msg, quintptr wParam) = 0;
    };

    // What the hooks must catch on a system where input is caught by grabs
    // rather than seen whole: mouse buttons with their modifiers, and keys.
    struct ButtonGrab
    {
        int Button = 0;
        quint32 Modifiers = 0;
        friend bool operator==(const ButtonGrab&, const ButtonGrab&) = default;
    };

    virtual ~GlobalInputBackend() = default;

    // The windowing system's own: grabs on the X root window, key state from
    // the server, input sent through XTest.
    static std::unique_ptr<GlobalInputBackend> CreateDefault();

    virtual void SetSink(Sink* sink) = 0;
    // Runs work on the input thread and waits for it; throws on time-out.
    virtual void RunOnInputThread(const std::function<void()>& work, int timeoutMs) = 0;
    virtual bool PostMessage(quint32 msg) = 0;
    virtual bool SetTimer(quintptr id, int intervalMs) = 0;
    virtual bool KillTimer(quintptr id) = 0;
    virtual qint64 Now() = 0;
    virtual quint32 LastError() = 0;

    virtual bool InstallMouseHook() = 0;
    virtual bool RemoveMouseHook() = 0;
    virtual bool InstallKeyboardHook(int generation) = 0;
    virtual bool RemoveKeyboardHook(int generation) = 0;
    virtual qintptr CallNextKeyboardHook(const KeyboardHookEvent& event) = 0;
    virtual void SetButtonGrabs(const QList<ButtonGrab>& grabs) = 0;
    virtual void SetKeyGrabs(const QList<quint32>& virtualKeys) = 0;
    virtual bool SetPhysicalKeyboardListener(bool enabled) = 0;
    // Every key to the keyboard hook and to nobody else (a key recorder).
    // Events whose source is known keep it: sent ones arrive injected and
    // with their sender's marker.
    virtual bool GrabWholeKeyboard(bool grab) = 0;

    virtual bool IsKeyDown(quint32 virtualKey) = 0;
    // The CapsLock lock, which a grab that keeps the key does not stop from
    // toggling.
    virtual bool IsCapsLockOn() = 0;
    virtual bool SetCapsLock(bool on) = 0;
    virtual bool IsButtonDown(int button) = 0;
    virtual NativeHandle ForegroundWindow() = 0;
    virtual NativeHandle WindowFromPoint(QPoint point) = 0;
    virtual NativeHandle RootAncestor(NativeHandle window) = 0;
    virtual qint64 WindowProcessId(NativeHandle window) = 0;
    virtual qint64 CurrentProcessId() = 0;
    virtual MousePrefixNative::Context ReadContext() = 0;
    virtual bool CanReplay(const MousePrefixNative::Context& context) = 0;
    virtual QRect VirtualScreen() = 0;
    // Sends the inputs in order, then moves the pointer back to where it is
    // now when any was a mouse input; the number of the given inputs sent.
    virtual int SendRestoringPointer(const QList<ReplayInput>& inputs) = 0;
    virtual int Send(const QList<ReplayInput>& inputs) = 0;
};

} // namespace Ostrane::Platform
