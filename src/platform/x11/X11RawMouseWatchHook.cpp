#include "platform/x11/X11RawMouseWatchHook.h"

#include "platform/x11/X11RawButtonMonitor.h"

namespace Ostrane::Platform {

X11RawMouseWatchHook::InstallResult X11RawMouseWatchHook::Install(Callback callback)
{
    X11RawButtonMonitor::OpenResult opened = X11RawButtonMonitor::Open(X11RawButtonMonitor::Selection::Mouse);
    if (!opened.Monitor)
        return {nullptr, opened.Error};
    return {
        std::unique_ptr<X11RawMouseWatchHook>(new X11RawMouseWatchHook(std::move(opened.Monitor), std::move(callback))),
        {}};
}

X11RawMouseWatchHook::X11RawMouseWatchHook(std::unique_ptr<X11RawButtonMonitor> monitor, Callback callback)
    : m_monitor(std::move(monitor))
    , m_callback(std::move(callback))
{
    m_thread = std::thread([this] { Run(); });
}

X11RawMouseWatchHook::~X11RawMouseWatchHook()
{
    m_stopping = true;
    m_monitor->Interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

void X11RawMouseWatchHook::Run()
{
    while (!m_stopping.load() && !m_monitor->IsBroken()) {
        for (const MouseHookEvent& event : m_monitor->WaitForMouseEvents(std::nullopt)) {
            if (m_stopping.load())
                return;
            if (m_callback)
                m_callback(event);
        }
    }
}

} // namespace Ostrane::Platform
