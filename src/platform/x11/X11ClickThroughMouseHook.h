#pragma once

#include "platform/gestures/ClickThroughMouseHook.h"
#include "platform/x11/XcbConnection.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace Ostrane::Platform::X11 {

// A passive synchronous grab of the right button with any modifiers on the
// root window, on a connection and thread of its own. Every grabbed press
// freezes the pointer until it is answered, so the thread answers each at
// once: a hit keeps the press (the grab then holds the pointer until the
// button is released, and only then is the hit reported, so that a menu
// opened for it can take the pointer), a miss replays it to the window below.
class X11ClickThroughMouseHook final : public ClickThroughMouseHook
{
public:
    explicit X11ClickThroughMouseHook(HitHandler onHit);
    ~X11ClickThroughMouseHook() override;

    bool Install(quint32& errorCode) override;
    void Publish(std::shared_ptr<const Targets> targets) override;

private:
    void Run();
    void OnPress(const xcb_button_press_event_t& event);
    void OnRelease(const xcb_button_release_event_t& event);

    HitHandler m_onHit;
    std::unique_ptr<XcbConnection> m_connection;
    std::atomic<std::shared_ptr<const Targets>> m_targets;
    int m_wake = -1;
    std::thread m_thread;
    // Hook thread only: the kept press waiting for its release.
    std::optional<std::pair<NativeHandle, QPoint>> m_pending;
};

} // namespace Ostrane::Platform::X11
