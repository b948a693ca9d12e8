#pragma once

class QWidget;

namespace Ostrane::Windows::SettingsLayout {

// One builder per page; each adds its panel (hidden) to pages and returns it.
QWidget* BuildOverviewPage(QWidget* pages);
QWidget* BuildBasicPage(QWidget* pages);
QWidget* BuildInteractPage(QWidget* pages);
QWidget* BuildAnnotPage(QWidget* pages);
QWidget* BuildActionsPage(QWidget* pages);
QWidget* BuildToolbarPage(QWidget* pages);
QWidget* BuildTranslatePage(QWidget* pages);
QWidget* BuildAiPage(QWidget* pages);
QWidget* BuildCloudSyncPage(QWidget* pages);
QWidget* BuildDepsPage(QWidget* pages);
QWidget* BuildStatsPage(QWidget* pages);
QWidget* BuildAboutPage(QWidget* pages);

} // namespace Ostrane::Windows::SettingsLayout
