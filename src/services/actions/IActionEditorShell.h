#pragma once

#include "platform/gestures/GlobalInputBackend.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace Ostrane::Services {

// What the action editor reaches in the application shell: the global
// hotkeys it suspends while a key is recorded, and the run of a script as
// the application runs an action. UI thread.
class IActionEditorShell
{
public:
    virtual ~IActionEditorShell() = default;

    virtual bool GlobalHotkeysSuspended() const = 0;
    // Also pauses the mouse gestures and the recording shortcut.
    virtual void SuspendGlobalHotkeys() = 0;
    virtual void ResumeGlobalHotkeys() = 0;
    // Runs the script without a trigger gesture; true when every command
    // ran, false when the run stopped early. Throws with the reason when the
    // script cannot run or a command fails.
    virtual QCoro::Task<bool> RunScriptAsync(QString script) = 0;
    // What the key recorders read: keys with this marker (0: the keyboard
    // itself) through this backend (none: the windowing system's own).
    virtual quint64 RecorderMarker() const { return 0; }
    virtual std::unique_ptr<Platform::GlobalInputBackend> CreateRecorderBackend() { return {}; }
};

} // namespace Ostrane::Services
