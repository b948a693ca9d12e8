// The lazily loaded pages of the settings window in their first form: the
// working copies they edit and a plain rendering of them.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/OverviewSky.h"
#include "controls/StyleClasses.h"
#include "controls/UsageChart.h"
#include "core/actions/ActionsStore.h"
#include "core/deps/DepSnapshot.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/toolbar/ToolbarScenes.h"
#include "core/update/UpdateService.h"
#include "windows/settings/SettingsActionsPage.h"
#include "windows/settings/SettingsDepsPage.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsStatsPage.h"
#include "windows/settings/SettingsToolbarPage.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace Ostrane::Windows {

// ---- actions page

void SettingsWindow::EnsureActionsLoaded()
{
    if (m_actionsLoaded)
        return;
    m_actionsLoaded = true;
    ++m_actionsLoads;
    m_actionsPage->LoadDrafts();
}

void SettingsWindow::LoadActionsDraft()
{
    m_actionsPage->LoadActionsDraft();
}

void SettingsWindow::LoadBuiltinShortcutsDraft()
{
    m_actionsPage->LoadBuiltinShortcutsDraft();
}

void SettingsWindow::RenderActionList()
{
    m_actionsPage->RenderActionList();
}

void SettingsWindow::OnActionTabSelectionChanged(QObject*)
{
    m_actionsPage->OnActionTabSelectionChanged();
}

void SettingsWindow::OnResetAllShortcutDefaultsClick(QObject*)
{
    m_actionsPage->OnResetAllShortcutDefaultsClick();
}

void SettingsWindow::OnAddActionClick(QObject*)
{
    (void)OnAddActionClick();
}

QCoro::Task<> SettingsWindow::OnAddActionClick()
{
    return m_actionsPage->OnAddActionClick();
}

void SettingsWindow::RenderBuiltinShortcutList()
{
    m_actionsPage->RenderBuiltinShortcutList();
}

// ---- AI page

void SettingsWindow::EnsureAiLoaded()
{
    if (m_aiLoaded)
        return;
    m_aiLoaded = true;
    ++m_aiLoads;
    RenderAiLists();
}

// ---- toolbar page

void SettingsWindow::EnsureToolbarLoaded()
{
    m_toolbarPage->EnsureToolbarLoaded();
}

void SettingsWindow::RenderToolbarPage()
{
    m_toolbarLookStale = false;
    m_toolbarPage->RenderToolbarPage();
}

void SettingsWindow::RenderStaleToolbarLook()
{
    if (m_toolbarLookStale)
        RenderToolbarPage();
}

void SettingsWindow::UpdateGroupColumns()
{
    m_toolbarPage->UpdateGroupColumns();
}

int SettingsWindow::GroupColumns() const
{
    return m_toolbarPage->GroupColumns();
}

int SettingsWindow::ToolbarLoads() const
{
    return m_toolbarPage->Loads();
}

int SettingsWindow::ToolbarSceneChanges() const
{
    return m_toolbarPage->SceneChanges();
}

// ---- overview

void SettingsWindow::RefreshOverviewUi()
{
    m_overviewPage->RefreshOverviewUi();
}

void SettingsWindow::UpdateOverviewMotion()
{
    if (m_overviewPage)
        m_overviewPage->UpdateOverviewMotion();
}

// ---- statistics

void SettingsWindow::OnStatsRangeChanged()
{
    m_statsPage->OnStatsRangeChanged();
}

void SettingsWindow::RefreshUsageStatsUi()
{
    m_statsPage->RefreshUsageStatsUi();
}

// ---- components page

void SettingsWindow::EnsureDepsLoaded()
{
    m_depsPage->EnsureDepsLoaded();
}

void SettingsWindow::RefreshDepsUi()
{
    m_depsPage->RefreshDepsUi();
}

} // namespace Ostrane::Windows
