#pragma once

#include "platform/gestures/MouseHookEvent.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Ostrane::Platform {
class X11RawButtonMonitor;
namespace X11 {
class X11WheelBlockGrab;
}
} // namespace Ostrane::Platform

namespace Ostrane::LongScroll {

// The run's watch over the mouse: the server's raw input on a thread and
// connection of its own, observed and never taken from anyone, handed to
// OnEvent on that thread. While LimitHolds says so, the wheel is held back
// within the block area (a grab of its own); the grab is taken at the first
// look that finds the limit and given up when it no longer holds.
class LongScrollMouseHook
{
public:
    struct Callbacks
    {
        std::function<void(const Platform::MouseHookEvent&)> OnEvent;
        std::function<bool()> LimitHolds;
        // The wheel block could not be taken; once per hook.
        std::function<void(quint32 errorCode)> BlockRefused;
    };

    struct InstallResult
    {
        std::unique_ptr<LongScrollMouseHook> Hook;
        QString Error;
    };
    static InstallResult Install(const QRect& blockArea, Callbacks callbacks);

    ~LongScrollMouseHook();
    LongScrollMouseHook(const LongScrollMouseHook&) = delete;
    LongScrollMouseHook& operator=(const LongScrollMouseHook&) = delete;

    quintptr Handle() const { return reinterpret_cast<quintptr>(this); }
    bool IsWheelBlocked() const { return m_blocked.load(); }
    int SwallowedWheels() const;

private:
    LongScrollMouseHook(std::unique_ptr<Platform::X11RawButtonMonitor> monitor, const QRect& blockArea,
                        Callbacks callbacks);
    void Run();
    void UpdateWheelBlock();

    std::unique_ptr<Platform::X11RawButtonMonitor> m_monitor;
    QRect m_blockArea;
    Callbacks m_callbacks;
    // Hook thread only.
    std::unique_ptr<Platform::X11::X11WheelBlockGrab> m_block;
    bool m_blockRefused = false;
    int m_swallowedBefore = 0;
    std::atomic<bool> m_blocked{false};
    std::atomic<int> m_swallowed{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace Ostrane::LongScroll
