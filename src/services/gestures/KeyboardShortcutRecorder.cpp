#include "services/gestures/KeyboardShortcutRecorder.h"

namespace Ostrane::Services {

std::shared_ptr<KeyboardShortcutRecorder> KeyboardShortcutRecorder::Start(Platform::NativeHandle owner,
                                                                          FinishedCallback onFinished,
                                                                          RejectedCallback onRejected, quint64 marker,
                                                                          std::unique_ptr<Backend> backend)
{
    std::shared_ptr<KeyboardShortcutRecorder> recorder(
        new KeyboardShortcutRecorder(owner, std::move(onFinished), std::move(onRejected), marker, std::move(backend)));
    Launch(recorder, true);
    return recorder;
}

KeyboardShortcutRecorder::KeyboardShortcutRecorder(Platform::NativeHandle owner, FinishedCallback onFinished,
                                                   RejectedCallback onRejected, quint64 marker,
                                                   std::unique_ptr<Backend> backend)
    : GlobalKeyRecorder(owner, marker, TimerId, std::move(backend))
    , m_onFinished(std::move(onFinished))
    , m_onRejected(std::move(onRejected))
{}

void KeyboardShortcutRecorder::Report()
{
    if (!m_onFinished)
        return;
    if (m_state.Active)
        m_onFinished(m_state.Modifiers, m_state.Key);
    else
        m_onFinished(0, 0);
}

void KeyboardShortcutRecorder::Rejected()
{
    if (m_onRejected)
        m_onRejected();
}

} // namespace Ostrane::Services
