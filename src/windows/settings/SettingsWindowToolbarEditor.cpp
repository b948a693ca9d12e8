// The toolbar editor's layout handlers: the page object does the work.
#include "windows/settings/SettingsWindow.h"

#include "windows/settings/SettingsToolbarPage.h"

#include <QComboBox>

namespace Ostrane::Windows {

void SettingsWindow::OnToolbarSceneChanged(QObject* sender)
{
    if (auto* scenes = qobject_cast<QComboBox*>(sender))
        m_toolbarPage->OnToolbarSceneChanged(scenes->currentIndex());
}

void SettingsWindow::OnToolbarResetClick(QObject*)
{
    m_toolbarPage->OnToolbarResetClick();
}

void SettingsWindow::OnToolbarNewGroupClick(QObject*)
{
    m_toolbarPage->OnToolbarNewGroupClick();
}

} // namespace Ostrane::Windows
