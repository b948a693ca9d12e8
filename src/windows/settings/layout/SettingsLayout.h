#pragma once

class QWidget;

namespace Ostrane::Controls {
class Grid;
}

namespace Ostrane::Windows {
class SettingsLayoutHandlers;
}

namespace Ostrane::Windows::SettingsLayout {

// One builder per page; each adds its panel (hidden) to pages and returns it.
QWidget* BuildOverviewPage(QWidget* pages, SettingsLayoutHandlers& handlers);
// Those given handlers wire their elements to them.
QWidget* BuildBasicPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildInteractPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildAnnotPage(QWidget* pages);
QWidget* BuildActionsPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildToolbarPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildTranslatePage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildAiPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildCloudSyncPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildDepsPage(QWidget* pages, SettingsLayoutHandlers& handlers);
QWidget* BuildStatsPage(QWidget* pages);
QWidget* BuildAboutPage(QWidget* pages, SettingsLayoutHandlers& handlers);
// The region picker over the whole window, hidden; the window builds it on
// its first opening, then stacks the root by ZIndex.
QWidget* BuildWeatherPicker(Controls::Grid* root);

} // namespace Ostrane::Windows::SettingsLayout
