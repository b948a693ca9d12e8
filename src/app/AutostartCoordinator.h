#pragma once

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::App {

// Brings the start at login in line with the settings; called by start-up
// on a pool thread, by the admin-mode switch and by the settings window.
class AutostartCoordinator
{
public:
    AutostartCoordinator() = delete;

    // False for no settings. One apply at a time in the process; any thread,
    // with settings no other thread changes meanwhile (a copy, off the UI
    // thread).
    static bool Apply(const Core::AppSettings* settings);

private:
    static bool ApplyCore(const Core::AppSettings& settings);
};

} // namespace Ostrane::App
