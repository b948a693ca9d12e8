#include "app/AppActionEditorShell.h"

#include "app/App.h"

#include <stdexcept>

namespace Ostrane::App {

AppActionEditorShell::AppActionEditorShell(App& app)
    : m_app(&app)
{}

bool AppActionEditorShell::GlobalHotkeysSuspended() const
{
    return m_app && m_app->HotkeysSuspended();
}

void AppActionEditorShell::SuspendGlobalHotkeys()
{
    if (m_app)
        m_app->SuspendGlobalHotkeys();
}

void AppActionEditorShell::ResumeGlobalHotkeys()
{
    if (m_app)
        m_app->ResumeGlobalHotkeys();
}

QCoro::Task<bool> AppActionEditorShell::RunScriptAsync(QString script)
{
    if (!m_app)
        throw std::runtime_error("程序正在退出");
    QPointer<App> app = m_app;
    QCoro::Task<bool> run = app->RunScriptOrThrowAsync(std::move(script));
    const bool result = co_await std::move(run);
    co_return result;
}

} // namespace Ostrane::App
