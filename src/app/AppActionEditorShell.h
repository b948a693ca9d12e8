#pragma once

#include "services/actions/IActionEditorShell.h"

#include <QPointer>

namespace Ostrane::App {

class App;

// The shell as the action editor sees it; does nothing once the shell is gone.
class AppActionEditorShell final : public Services::IActionEditorShell
{
public:
    explicit AppActionEditorShell(App& app);

    bool GlobalHotkeysSuspended() const override;
    void SuspendGlobalHotkeys() override;
    void ResumeGlobalHotkeys() override;
    QCoro::Task<bool> RunScriptAsync(QString script) override;

private:
    QPointer<App> m_app;
};

} // namespace Ostrane::App
