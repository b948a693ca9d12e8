#pragma once

#include "core/actions/ActionMouseKey.h"
#include "platform/gestures/GlobalInputBackend.h"

#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Ostrane::Services {

// Records one prefix key for the action editor: the first key pressed while
// the editor is in front, reported once every key is up again; a change of
// the foreground window cancels (the empty key). While it records, the keys
// go to the recorder only. Keys already down when it starts are ignored
// until released. A cancelled recorder whose keys are still held stays
// alive until they are released (at most 3 seconds).
class MousePrefixRecorder final : private Platform::GlobalInputBackend::Sink,
                                  public std::enable_shared_from_this<MousePrefixRecorder>
{
public:
    using Callback = std::function<void(const Core::ActionMouseKey&)>;
    using Backend = Platform::GlobalInputBackend;

    static constexpr quintptr TimerId = 83;
    static constexpr int TimerIntervalMs = 100;
    static constexpr qint64 HeldAfterCancelMs = 3000;
    static constexpr int InvokeTimeoutMs = 3000;

    // The callback runs on the recorder's input thread. Without a backend,
    // the windowing system's own.
    static std::shared_ptr<MousePrefixRecorder> Start(Platform::NativeHandle target, Callback callback,
                                                      std::unique_ptr<Backend> backend = {});
    ~MousePrefixRecorder() override;
    MousePrefixRecorder(const MousePrefixRecorder&) = delete;
    MousePrefixRecorder& operator=(const MousePrefixRecorder&) = delete;

    void Dispose();

    bool IsActive() const { return m_active; }
    bool IsFinished() const { return m_finished; }
    // Recorders kept alive after a cancel.
    static int LingeringCount();

private:
    MousePrefixRecorder(Platform::NativeHandle target, Callback callback, std::unique_ptr<Backend> backend);

    void Install();
    qintptr OnMouseEvent(const Platform::MouseHookEvent&) override { return Backend::Pass; }
    qintptr OnKeyboardEvent(int generation, const Platform::KeyboardHookEvent& event) override;
    void OnPhysicalKey(quint32, bool, quint32, bool) override {}
    void OnMessage(quint32 msg, quintptr wParam) override;
    void Cancel();
    void Finish(const Core::ActionMouseKey& key);

    Platform::NativeHandle m_target = 0;
    Callback m_callback;
    std::unique_ptr<Backend> m_backend;
    QSet<quint32> m_heldAtStart;
    QSet<quint32> m_held;
    Core::ActionMouseKey m_recorded;
    bool m_hooked = false;
    std::atomic<bool> m_active = true;
    // Read from other threads: whether the callback has run.
    std::atomic<bool> m_finished = false;
    qint64 m_cancelTime = 0;
};

} // namespace Ostrane::Services
