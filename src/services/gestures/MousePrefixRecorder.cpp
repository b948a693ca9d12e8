#include "services/gestures/MousePrefixRecorder.h"

namespace Ostrane::Services {

std::shared_ptr<MousePrefixRecorder> MousePrefixRecorder::Start(Platform::NativeHandle target, Callback callback,
                                                                std::unique_ptr<Backend> backend, quint64 marker)
{
    std::shared_ptr<MousePrefixRecorder> recorder(
        new MousePrefixRecorder(target, std::move(callback), std::move(backend), marker));
    // Without its hook the recorder stays silent until disposed.
    Launch(recorder, false);
    return recorder;
}

MousePrefixRecorder::MousePrefixRecorder(Platform::NativeHandle target, Callback callback,
                                         std::unique_ptr<Backend> backend, quint64 marker)
    : GlobalKeyRecorder(target, marker, TimerId, std::move(backend))
    , m_callback(std::move(callback))
{}

KeyStep MousePrefixRecorder::Read(const Platform::KeyboardHookEvent& event)
{
    const quint32 key = event.Key;
    const bool release = event.IsRelease();
    if (m_keys.PassesHeld(key, release))
        return {};
    if (m_keys.Pressed.contains(key)) {
        if (!release)
            return {.Handled = true};
        m_keys.Pressed.remove(key);
        return {.Handled = true, .Finish = m_keys.Pressed.isEmpty()};
    }
    const Core::ActionMouseKey pressed{key, event.Scan, event.IsExtended()};
    if (!m_keys.Active || !event.IsPress() || !pressed.IsValid())
        return {};
    if (m_recorded.IsEmpty())
        m_recorded = pressed;
    m_keys.Pressed.insert(key);
    return {.Handled = true};
}

void MousePrefixRecorder::Report()
{
    if (m_callback)
        m_callback(m_keys.Active ? m_recorded : Core::ActionMouseKey{});
}

} // namespace Ostrane::Services
