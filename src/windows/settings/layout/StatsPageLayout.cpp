#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include "controls/UsageChart.h"

#include <QVBoxLayout>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildStatsPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelStats"), pages));
    page.Section(QStringLiteral("使用统计"));
    page.RadioRow(QStringLiteral("范围"), {{QStringLiteral("RadStatsRange7"), QStringLiteral("7 天")},
                                           {QStringLiteral("RadStatsRange30"), QStringLiteral("30 天")},
                                           {QStringLiteral("RadStatsRange90"), QStringLiteral("90 天")}});
    page.Text(QStringLiteral("TxtStatsSummary"), QString());
    page.Text(QStringLiteral("TxtStatsTotals"), QString(), {QStringLiteral("hint")});
    auto* chart = new Controls::UsageChart(page.Panel());
    SettingsLayoutBuilder::Name(chart, QStringLiteral("ChartUsage"));
    chart->SetIsAreaChart(true);
    chart->setFixedHeight(180);
    page.Layout()->addWidget(chart);
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
