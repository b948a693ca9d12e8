#pragma once

#include "core/actions/ActionMouseKey.h"
#include "services/gestures/GlobalKeyRecorder.h"

#include <functional>
#include <memory>

namespace Ostrane::Services {

// Records one prefix key for the action editor: the first key pressed while
// the editor is in front, reported once every key is up again; a change of
// the foreground window cancels (the empty key).
class MousePrefixRecorder final : public GlobalKeyRecorder
{
public:
    using Callback = std::function<void(const Core::ActionMouseKey&)>;

    static constexpr quintptr TimerId = 83;

    // The callback runs on the recorder's input thread. Without a backend,
    // the windowing system's own.
    static std::shared_ptr<MousePrefixRecorder> Start(Platform::NativeHandle target, Callback callback,
                                                      std::unique_ptr<Backend> backend = {}, quint64 marker = 0);

private:
    MousePrefixRecorder(Platform::NativeHandle target, Callback callback, std::unique_ptr<Backend> backend,
                        quint64 marker);

    void Begin(const QSet<quint32>& heldAtStart) override { m_keys = RecordedKeys(heldAtStart); }
    RecordedKeys& Keys() override { return m_keys; }
    KeyStep Read(const Platform::KeyboardHookEvent& event) override;
    bool HoldsResult() const override { return !m_recorded.IsEmpty(); }
    void Report() override;

    Callback m_callback;
    RecordedKeys m_keys;
    Core::ActionMouseKey m_recorded;
};

} // namespace Ostrane::Services
