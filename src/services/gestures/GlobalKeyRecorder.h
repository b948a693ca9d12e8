#pragma once

#include "platform/gestures/GlobalInputBackend.h"
#include "services/gestures/RecordedKeys.h"

#include <atomic>
#include <memory>

namespace Ostrane::Services {

// What every recorder of global keys shares: it reads the keyboard on an
// input thread of its own, swallows what it records, cancels when another
// window comes to the front and finishes once. Keys down at the start pass
// on until released; only then does the keyboard become the recorder's
// (grabbed whole where the system catches input by grabs). A cancelled
// recording, or one holding its result, whose keys are still down ends when
// they are up, or 3 s after the cancel or the last key event. Until then a
// static set keeps the recorder alive, so an owner may let go of it early.
//
// With marker 0 only physical keys count; with a marker, only keys sent
// with it.
class GlobalKeyRecorder : private Platform::GlobalInputBackend::Sink,
                          public std::enable_shared_from_this<GlobalKeyRecorder>
{
public:
    using Backend = Platform::GlobalInputBackend;

    static constexpr int TimerIntervalMs = 100;
    static constexpr qint64 DrainLimitMs = 3000;
    static constexpr int InvokeTimeoutMs = 3000;
    static constexpr quint32 CapsLockKey = 20;

    ~GlobalKeyRecorder() override;
    GlobalKeyRecorder(const GlobalKeyRecorder&) = delete;
    GlobalKeyRecorder& operator=(const GlobalKeyRecorder&) = delete;

    // Cancels an unfinished recording; nothing after it finished.
    void Dispose();

    bool IsActive() const { return m_active; }
    // The result went out.
    bool IsFinished() const { return m_reported; }
    // Recorders kept alive until their keys are up.
    static int DrainingCount();

protected:
    GlobalKeyRecorder(Platform::NativeHandle owner, quint64 marker, quintptr timerId, std::unique_ptr<Backend> backend);

    // Hook and timer on the input thread; returns once they run. With
    // requireHook a hook or timer that cannot be made throws; without, the
    // recorder stays silent until disposed. Cleans up before it rethrows.
    static void Launch(const std::shared_ptr<GlobalKeyRecorder>& recorder, bool requireHook);

    // On the input thread, before the hook: the keys down now.
    virtual void Begin(const QSet<quint32>& heldAtStart) = 0;
    virtual RecordedKeys& Keys() = 0;
    virtual KeyStep Read(const Platform::KeyboardHookEvent& event) = 0;
    // A chord is taken and waits for its keys to come up.
    virtual bool HoldsResult() const = 0;
    // Once, at the end; the result when Keys().Active, else none.
    virtual void Report() = 0;
    virtual void Rejected() {}

private:
    void Install(bool requireHook);
    qintptr OnMouseEvent(const Platform::MouseHookEvent&) override { return Backend::Pass; }
    qintptr OnKeyboardEvent(int generation, const Platform::KeyboardHookEvent& event) override;
    void OnPhysicalKey(quint32, bool, quint32, bool) override {}
    void OnMessage(quint32 msg, quintptr wParam) override;
    bool Accepts(const Platform::KeyboardHookEvent& event) const;
    void Apply(const KeyStep& step);
    void TakeKeyboard();
    void Cancel();
    void KeepForDrain();
    void Finish();

    Platform::NativeHandle m_owner = 0;
    quint64 m_marker = 0;
    quintptr m_timerId = 0;
    std::unique_ptr<Backend> m_backend;
    bool m_hooked = false;
    bool m_grabbed = false;
    bool m_grabFailureLogged = false;
    // The lock as it was when the keyboard became ours; a CapsLock we
    // swallowed may still have toggled it.
    bool m_capsLockAtStart = false;
    bool m_capsLockSwallowed = false;
    qint64 m_drainStart = 0;
    qint64 m_lastKeyTime = 0;
    // Read from other threads.
    std::atomic<bool> m_active = true;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_reported = false;
};

} // namespace Ostrane::Services
