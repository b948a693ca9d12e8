// The toolbar editor's real tool controls of the edited toolbar, and the
// page's renders the window forwards to its toolbar page.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "core/toolbar/ToolbarScene.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/ToolbarEditorModel.h"

namespace Ostrane::Windows {

const ToolbarScenePreviews::Table& SettingsWindow::CreateScenePreviews(int scene)
{
    return m_scenePreviews->CreateScenePreviews(static_cast<Core::ToolbarScene>(scene));
}

QWidget* SettingsWindow::TakeScenePreview(const QString& id)
{
    return m_scenePreviews->TakeScenePreview(m_toolbarModel->Scene(), id);
}

std::unique_ptr<Controls::ContinuousBorder> SettingsWindow::CreateSceneDivider()
{
    return m_scenePreviews->CreateSceneDivider(m_toolbarModel->Scene());
}

std::unique_ptr<QWidget> SettingsWindow::CreateScenePoolIcon(const QString& id, int size)
{
    return m_scenePreviews->CreateScenePoolIcon(m_toolbarModel->Scene(), id, size);
}

void SettingsWindow::ShelveScenePreviews(QWidget* area)
{
    m_scenePreviews->Shelve(area);
}

void SettingsWindow::RenderToolbarLayout()
{
    m_toolbarPage->RenderToolbarLayout();
}

void SettingsWindow::RenderToolbarPool()
{
    m_toolbarPage->RenderToolbarPool();
}

} // namespace Ostrane::Windows
