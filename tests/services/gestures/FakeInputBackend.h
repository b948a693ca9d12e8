#pragma once

#include "platform/gestures/GlobalInputBackend.h"
#include "platform/messaging/WindowMessage.h"
#include "platform/native/TimeoutError.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

namespace Tamrix::Test {

// An input system made of plain state: the test types keys and clicks, the
// backend hands them to the judge and records what the foreground program
// would receive (events passed on, replays delivered).
class FakeInputBackend final : public Ostrane::Platform::GlobalInputBackend
{
public:
    using KeyEvent = Ostrane::Platform::KeyboardHookEvent;
    using MouseEvent = Ostrane::Platform::MouseHookEvent;
    using Input = Ostrane::Platform::ReplayInput;
    using Context = Ostrane::Platform::MousePrefixNative::Context;

    // What reached the foreground program, as (virtual key or -button, release).
    struct Delivered
    {
        int Code = 0;
        bool Release = false;
        friend bool operator==(const Delivered&, const Delivered&) = default;
    };

    static constexpr quint32 CapsLockKey = 20;

    Sink* TheSink = nullptr;
    qint64 Clock = 1000;
    QList<quint32> Posted;
    QSet<quintptr> Timers;
    bool MouseHook = false;
    QSet<int> KeyboardHooks;
    QSet<quint32> KeysDown;
    QSet<int> ButtonsDown;
    QList<ButtonGrab> Buttons;
    QList<quint32> Keys;
    bool Listener = false;
    bool WholeKeyboard = false;
    // As on X: a CapsLock press toggles it whatever the judge says.
    bool CapsLock = false;
    Ostrane::Platform::NativeHandle Foreground = 100;
    QHash<Ostrane::Platform::NativeHandle, qint64> Pids{{100, 2}};
    qint64 OwnPid = 1;
    Context CurrentContext{100, 101, 7, 0x409};
    bool Replayable = true;
    bool FailKeyboardHook = false;
    // An input thread that never takes work.
    bool Stalled = false;
    std::function<qintptr(const KeyEvent&)> NextHook;
    QList<QList<Input>> Batches;
    QList<Input> SentOther;
    int SendLimit = -1;
    QList<Delivered> App;
    quint32 Time = 1;
    // Sees the state as it is left when the owner destroys the backend.
    std::function<void(const FakeInputBackend&)> OnDestroyed;

    ~FakeInputBackend() override
    {
        if (OnDestroyed)
            OnDestroyed(*this);
    }

    void SetSink(Sink* sink) override { TheSink = sink; }
    void RunOnInputThread(const std::function<void()>& work, int) override
    {
        if (Stalled)
            throw Ostrane::Platform::TimeoutError(u"消息泵线程未在指定时间内执行委托。"_qs);
        work();
    }
    bool PostMessage(quint32 msg) override
    {
        Posted.append(msg);
        return true;
    }
    bool SetTimer(quintptr id, int) override
    {
        Timers.insert(id);
        return true;
    }
    bool KillTimer(quintptr id) override { return Timers.remove(id); }
    qint64 Now() override { return Clock; }
    quint32 LastError() override { return 5; }
    bool InstallMouseHook() override { return MouseHook = true; }
    bool RemoveMouseHook() override
    {
        MouseHook = false;
        return true;
    }
    bool InstallKeyboardHook(int generation) override
    {
        if (FailKeyboardHook)
            return false;
        KeyboardHooks.insert(generation);
        return true;
    }
    bool RemoveKeyboardHook(int generation) override { return KeyboardHooks.remove(generation); }
    qintptr CallNextKeyboardHook(const KeyEvent& event) override { return NextHook ? NextHook(event) : 0; }
    void SetButtonGrabs(const QList<ButtonGrab>& grabs) override { Buttons = grabs; }
    void SetKeyGrabs(const QList<quint32>& keys) override { Keys = keys; }
    bool SetPhysicalKeyboardListener(bool enabled) override
    {
        Listener = enabled;
        return true;
    }
    bool GrabWholeKeyboard(bool grab) override
    {
        WholeKeyboard = grab;
        return !FailKeyboardHook;
    }
    bool IsKeyDown(quint32 key) override
    {
        if (key == 16)
            return KeysDown.contains(16) || KeysDown.contains(160) || KeysDown.contains(161);
        if (key == 17)
            return KeysDown.contains(17) || KeysDown.contains(162) || KeysDown.contains(163);
        if (key == 18)
            return KeysDown.contains(18) || KeysDown.contains(164) || KeysDown.contains(165);
        return KeysDown.contains(key);
    }
    bool IsCapsLockOn() override { return CapsLock; }
    bool SetCapsLock(bool on) override
    {
        CapsLock = on;
        return true;
    }
    bool IsButtonDown(int button) override { return ButtonsDown.contains(button); }
    Ostrane::Platform::NativeHandle ForegroundWindow() override { return Foreground; }
    Ostrane::Platform::NativeHandle WindowFromPoint(QPoint) override { return Foreground; }
    Ostrane::Platform::NativeHandle RootAncestor(Ostrane::Platform::NativeHandle window) override { return window; }
    qint64 WindowProcessId(Ostrane::Platform::NativeHandle window) override { return Pids.value(window, 0); }
    qint64 CurrentProcessId() override { return OwnPid; }
    Context ReadContext() override { return CurrentContext; }
    bool CanReplay(const Context& context) override { return Replayable && !context.IsEmpty(); }
    QRect VirtualScreen() override { return {0, 0, 1280, 800}; }
    int SendRestoringPointer(const QList<Input>& inputs) override
    {
        const int sent = SendLimit < 0 ? int(inputs.size()) : std::min<int>(SendLimit, int(inputs.size()));
        Batches.append(inputs.mid(0, sent));
        return sent;
    }
    int Send(const QList<Input>& inputs) override
    {
        SentOther.append(inputs);
        return int(inputs.size());
    }

    // ---- typing

    // Physical key: the judge decides; a passed event reaches the program.
    qintptr Key(quint32 key, bool release, qint64 extra = 0, quint32 scan = 0, quint32 flags = 0)
    {
        if (release)
            KeysDown.remove(key);
        else
            KeysDown.insert(key);
        if (key == CapsLockKey && !release)
            CapsLock = !CapsLock;
        KeyEvent event{release ? KeyEvent::WmKeyUp : KeyEvent::WmKeyDown, key, scan, flags, Time++, extra};
        const qintptr verdict = TheSink->OnKeyboardEvent(CurrentGeneration(), event);
        if (verdict == 0)
            App.append({int(key), release});
        return verdict;
    }
    // A key another program sends, with its marker.
    qintptr Sent(quint32 key, bool release, qint64 marker = 0)
    {
        return Key(key, release, marker, 0, KeyEvent::FlagInjected);
    }
    // A key that only the physical listener sees (another hook took it first).
    void Physical(quint32 key, bool release)
    {
        if (release)
            KeysDown.remove(key);
        else
            KeysDown.insert(key);
        TheSink->OnPhysicalKey(key, release, Time++, false);
    }
    // A key both the device and then the hook report, at one time.
    qintptr PhysicalAndHook(quint32 key, bool release)
    {
        TheSink->OnPhysicalKey(key, release, Time, true);
        return Key(key, release);
    }
    qintptr Tap(quint32 key)
    {
        const qintptr down = Key(key, false);
        return Key(key, true) | down;
    }
    qintptr Mouse(quint32 message, QPoint point, int button = 0, bool press = false)
    {
        if (button != 0) {
            if (press)
                ButtonsDown.insert(button);
            else
                ButtonsDown.remove(button);
        }
        MouseEvent event{message, point, 0, 0, Time++, 0};
        const qintptr verdict = TheSink->OnMouseEvent(event);
        if (verdict == 0 && button != 0)
            App.append({-button, !press});
        return verdict;
    }
    qintptr LeftDown(QPoint p) { return Mouse(MouseEvent::WmLButtonDown, p, 1, true); }
    qintptr LeftUp(QPoint p) { return Mouse(MouseEvent::WmLButtonUp, p, 1, false); }
    qintptr Move(QPoint p) { return Mouse(MouseEvent::WmMouseMove, p); }

    // Runs the posted messages, and hands every sent batch back through the
    // hooks as the system would, marked as it was sent.
    void Pump()
    {
        for (int round = 0; round < 20 && (!Posted.isEmpty() || m_delivered < Batches.size()); ++round) {
            const QList<quint32> posted = std::exchange(Posted, {});
            for (const quint32 msg : posted)
                TheSink->OnMessage(msg, 0);
            DeliverBatches();
        }
    }
    // One tick of every running timer.
    void Tick(qint64 advanceMs = 100)
    {
        Clock += advanceMs;
        const QSet<quintptr> timers = Timers;
        for (const quintptr id : timers)
            TheSink->OnMessage(Ostrane::Platform::WindowMessage::WmTimer, id);
    }
    QList<Input> AllReplayed() const
    {
        QList<Input> all;
        for (const auto& batch : Batches)
            all.append(batch);
        return all;
    }

private:
    int CurrentGeneration() const
    {
        int generation = 0;
        for (const int g : KeyboardHooks)
            generation = std::max(generation, g);
        return generation;
    }
    void DeliverBatches()
    {
        while (m_delivered < Batches.size()) {
            const QList<Input> batch = Batches[m_delivered++];
            for (const Input& input : batch) {
                if (input.IsKeyboard()) {
                    KeyEvent event{input.IsRelease() ? KeyEvent::WmKeyUp : KeyEvent::WmKeyDown,
                                   input.VirtualKey != 0 ? input.VirtualKey : m_scanToKey.value(input.Scan),
                                   input.Scan,
                                   KeyEvent::FlagInjected,
                                   Time++,
                                   input.Extra};
                    if (TheSink->OnKeyboardEvent(CurrentGeneration(), event) == 0)
                        App.append({int(event.Key), input.IsRelease()});
                } else {
                    MouseEvent event{input.IsRelease() ? MouseEvent::WmLButtonUp : MouseEvent::WmLButtonDown,
                                     {},
                                     0,
                                     MouseEvent::FlagInjected,
                                     Time++,
                                     input.Extra};
                    if (TheSink->OnMouseEvent(event) == 0)
                        App.append({-1, input.IsRelease()});
                }
            }
        }
    }
    qsizetype m_delivered = 0;
    QHash<quint32, quint32> m_scanToKey;
};

} // namespace Tamrix::Test
