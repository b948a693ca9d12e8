// The toolbar editor's handlers in their first form: the scene choice
// switches the edited layout; the reset and the new group card come with
// the editor's commands.
#include "windows/settings/SettingsWindow.h"

#include "core/toolbar/ToolbarScenes.h"

#include <QComboBox>

namespace Ostrane::Windows {

void SettingsWindow::OnToolbarSceneChanged(QObject* sender)
{
    auto* scenes = qobject_cast<QComboBox*>(sender);
    if (!scenes || !m_toolbarLoaded || m_loading)
        return;
    const int index = scenes->currentIndex();
    if (index < 0 || index == m_toolbarScene)
        return;
    ++m_toolbarSceneChanges;
    m_toolbarScene = index;
    const auto scene = static_cast<Core::ToolbarScene>(index);
    m_toolbarDraft = Core::ToolbarScenes::Definition(scene).Parse(Core::ToolbarScenes::Read(*m_settings, scene));
    RenderToolbarPage();
}

void SettingsWindow::OnToolbarResetClick(QObject*)
{}

void SettingsWindow::OnToolbarNewGroupClick(QObject*)
{}

} // namespace Ostrane::Windows
