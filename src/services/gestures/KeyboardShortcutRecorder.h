#pragma once

#include "services/gestures/GlobalKeyRecorder.h"
#include "services/gestures/RecordingState.h"

#include <functional>
#include <memory>

namespace Ostrane::Services {

// Records one global hotkey for the action editor: the chord pressed
// anywhere while the editor is in front, reported once as (modifiers,
// virtual key) when all its keys are up, or (0, 0) after Escape, a change of
// the foreground window or Dispose. Refused chords are told apart and the
// recording goes on. The keys reach neither other programs nor the program's
// own hotkeys. Single use.
class KeyboardShortcutRecorder final : public GlobalKeyRecorder
{
public:
    using FinishedCallback = std::function<void(quint32 modifiers, quint32 virtualKey)>;
    using RejectedCallback = std::function<void()>;

    static constexpr quintptr TimerId = 84;

    // Returns once the hook and the timer run on the recorder's input thread;
    // throws (after cleaning up) when they cannot be made or the thread does
    // not start in time. Both callbacks run on that thread. Without a
    // backend, the windowing system's own.
    static std::shared_ptr<KeyboardShortcutRecorder> Start(Platform::NativeHandle owner, FinishedCallback onFinished,
                                                           RejectedCallback onRejected, quint64 marker,
                                                           std::unique_ptr<Backend> backend = {});

private:
    KeyboardShortcutRecorder(Platform::NativeHandle owner, FinishedCallback onFinished, RejectedCallback onRejected,
                             quint64 marker, std::unique_ptr<Backend> backend);

    void Begin(const QSet<quint32>& heldAtStart) override { m_state = RecordingState(heldAtStart); }
    RecordedKeys& Keys() override { return m_state; }
    KeyStep Read(const Platform::KeyboardHookEvent& event) override
    {
        return m_state.Read(event.Key, event.IsRelease());
    }
    bool HoldsResult() const override { return m_state.Key != 0; }
    void Report() override;
    void Rejected() override;

    FinishedCallback m_onFinished;
    RejectedCallback m_onRejected;
    RecordingState m_state;
};

} // namespace Ostrane::Services
