#include "longscroll/LongScrollMouseHook.h"

#include "platform/x11/X11RawButtonMonitor.h"
#include "platform/x11/X11WheelBlockGrab.h"

#include <chrono>

namespace Ostrane::LongScroll {
namespace {

// How soon a limit reached without any input takes the wheel block.
constexpr std::chrono::milliseconds LimitLookInterval{100};

} // namespace

LongScrollMouseHook::InstallResult LongScrollMouseHook::Install(const QRect& blockArea, Callbacks callbacks)
{
    Platform::X11RawButtonMonitor::OpenResult opened =
        Platform::X11RawButtonMonitor::Open(Platform::X11RawButtonMonitor::Selection::Mouse);
    if (!opened.Monitor)
        return {nullptr, opened.Error};
    return {std::unique_ptr<LongScrollMouseHook>(
                new LongScrollMouseHook(std::move(opened.Monitor), blockArea, std::move(callbacks))),
            {}};
}

LongScrollMouseHook::LongScrollMouseHook(std::unique_ptr<Platform::X11RawButtonMonitor> monitor, const QRect& blockArea,
                                         Callbacks callbacks)
    : m_monitor(std::move(monitor))
    , m_blockArea(blockArea)
    , m_callbacks(std::move(callbacks))
{
    m_thread = std::thread([this] { Run(); });
}

LongScrollMouseHook::~LongScrollMouseHook()
{
    m_stopping = true;
    m_monitor->Interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

int LongScrollMouseHook::SwallowedWheels() const
{
    return m_swallowed.load();
}

void LongScrollMouseHook::Run()
{
    while (!m_stopping.load() && !m_monitor->IsBroken()) {
        const QList<Platform::MouseHookEvent> events = m_monitor->WaitForMouseEvents(LimitLookInterval);
        for (const Platform::MouseHookEvent& event : events) {
            if (m_stopping.load())
                break;
            if (m_callbacks.OnEvent)
                m_callbacks.OnEvent(event);
        }
        UpdateWheelBlock();
    }
    m_block.reset();
    m_blocked = false;
}

void LongScrollMouseHook::UpdateWheelBlock()
{
    const bool limit = m_callbacks.LimitHolds && m_callbacks.LimitHolds();
    if (m_block)
        m_swallowed = m_swallowedBefore + m_block->Swallowed();
    if (limit && !m_block && !m_blockRefused) {
        Platform::X11::X11WheelBlockGrab::TakeResult taken = Platform::X11::X11WheelBlockGrab::Take(m_blockArea);
        if (taken.Grab) {
            m_block = std::move(taken.Grab);
        } else {
            m_blockRefused = true;
            if (m_callbacks.BlockRefused)
                m_callbacks.BlockRefused(taken.ErrorCode);
        }
    } else if (!limit && m_block) {
        m_swallowedBefore += m_block->Swallowed();
        m_block.reset();
    }
    m_blocked = m_block != nullptr;
}

} // namespace Ostrane::LongScroll
