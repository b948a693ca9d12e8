#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include "controls/OverviewSky.h"
#include "controls/UsageChart.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildOverviewPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelOverview"), pages, false));
    page.Section(QStringLiteral("概览"));
    auto* sky = new Controls::OverviewSky(page.Panel());
    SettingsLayoutBuilder::Name(sky, QStringLiteral("SkyOverview"));
    sky->setFixedHeight(120);
    page.Layout()->addWidget(sky);
    page.Text(QStringLiteral("ImgOverviewLogo"), QString())->setFixedSize(48, 48);
    page.Text(QStringLiteral("TxtOverviewDate"), QString());
    page.Text(QStringLiteral("TxtOverviewClock"), QString(), {QStringLiteral("hint")});
    page.Text(QStringLiteral("TxtOverviewToday"), QString());
    auto* chart = new Controls::UsageChart(page.Panel());
    SettingsLayoutBuilder::Name(chart, QStringLiteral("ChartOverview"));
    chart->SetIsAreaChart(true);
    chart->setFixedHeight(140);
    page.Layout()->addWidget(chart);
    page.Text(QStringLiteral("TxtOverviewDeps"), QString(), {QStringLiteral("hint")});
    page.Text(QStringLiteral("TxtOverviewVersion"), QString(), {QStringLiteral("hint")});
    // Links into the other pages carry the page's name as their tag.
    page.Button(QStringLiteral("BtnOverviewOpenStats"), QStringLiteral("查看使用统计"))
        ->setProperty("tag", QStringLiteral("Stats"));
    page.Button(QStringLiteral("BtnOverviewOpenDeps"), QStringLiteral("管理依赖组件"))
        ->setProperty("tag", QStringLiteral("Deps"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
