#include "controls/ContinuousBorder.h"

#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/UsageChart.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

using SettingsNames::FieldHint;

TextBlock* HintText(QWidget* parent, const QString& name, const QString& text = {})
{
    TextBlock* block = Page::Classed(parent, text, FieldHint);
    if (!name.isEmpty())
        SettingsLayoutBuilder::Name(block, name, {FieldHint});
    Props::SetMargin(block, 0, 0, 0, 0);
    return block;
}

ContinuousBorder* SoftDivider(StackPanel* stack)
{
    ContinuousBorder* divider = Blocks::Border(stack, {}, {QStringLiteral("softDivider")});
    stack->Add(divider);
    return divider;
}

void Header(StackPanel* card, QObject* scope)
{
    auto* header = new Grid(card, {}, QStringLiteral("*,Auto,Auto"));
    auto* summary = new StackPanel(header);
    Props::SetVerticalAlignment(summary, Props::Alignment::Center);
    summary->Add(HintText(summary, QStringLiteral("TxtStatsSummary")));
    header->Add(summary);
    ContinuousBorder* range =
        Page::Choice(header, {{"RadStatsRange7", "7 天"}, {"RadStatsRange30", "30 天"}, {"RadStatsRange90", "90 天"}},
                     QStringLiteral("GrpStatsRange"), true, scope);
    Props::SetVerticalAlignment(range, Props::Alignment::Center);
    Props::SetMargin(range, 0, 0, 8, 0);
    header->Add(range, 0, 1);
    StyledButton* clear = Page::Button(header, QStringLiteral("BtnStatsClear"), {}, QStringLiteral("清空统计"), 88);
    Props::SetVerticalAlignment(clear, Props::Alignment::Center);
    header->Add(clear, 0, 2);
    card->Add(header);
}

void Counters(StackPanel* card)
{
    auto* row = new Grid(card, {}, QStringLiteral("*,1,*,1,*,1,*,1,*"));
    const char* const stems[] = {"Screenshot", "AiChat", "Ocr", "Translate", "Sticker"};
    const char* const labels[] = {"截图次数", "AI 对话次数", "OCR 次数", "翻译次数", "贴图次数"};
    for (int kind = 0; kind < 5; ++kind) {
        if (kind > 0) {
            ContinuousBorder* separator = Blocks::Border(row);
            Props::SetWidth(separator, 1);
            Props::SetMargin(separator, 0, 2, 0, 2);
            Blocks::Background(separator, QStringLiteral("OztSoftBorderBrush"));
            row->Add(separator, 0, kind * 2 - 1);
        }
        auto* cell = new StackPanel(row, Qt::Vertical, 2);
        Props::SetMargin(cell, kind == 0 ? 0 : 10, 0, kind == 4 ? 0 : 10, 0);
        const QString stem = QString::fromLatin1(stems[kind]);
        TextBlock* value = Blocks::Text(cell, QStringLiteral("0"), 20, QStringLiteral("OztTextPrimaryBrush"), 600);
        SettingsLayoutBuilder::Name(value, QStringLiteral("TxtStat") + stem);
        cell->Add(value);
        cell->Add(HintText(cell, {}, QString::fromUtf8(labels[kind])));
        cell->Add(HintText(cell, QStringLiteral("TxtStat") + stem + QStringLiteral("Delta")));
        row->Add(cell, 0, kind * 2);
    }
    card->Add(row);
}

void ChartAndLegend(StackPanel* card)
{
    auto* chart = new UsageChart(card);
    SettingsLayoutBuilder::Name(chart, QStringLiteral("ChartUsage"));
    chart->SetIsAreaChart(true);
    Props::SetHeight(chart, 180);
    chart->setFixedHeight(180);
    card->Add(chart);
    auto* legend = new StackPanel(card, Qt::Horizontal, 18);
    Props::SetHorizontalAlignment(legend, Props::Alignment::Center);
    const char* const labels[] = {"截图", "AI 对话", "OCR", "翻译", "贴图"};
    for (int kind = 0; kind < 5; ++kind) {
        auto* item = new StackPanel(legend, Qt::Horizontal, 6);
        auto* dot = new Ellipse(item);
        Props::SetSize(dot, 8, 8);
        Props::SetVerticalAlignment(dot, Props::Alignment::Center);
        dot->SetFillResource(QStringLiteral("OztChartSeries%1Brush").arg(kind + 1));
        item->Add(dot);
        TextBlock* label = HintText(item, {}, QString::fromUtf8(labels[kind]));
        Props::SetVerticalAlignment(label, Props::Alignment::Center);
        item->Add(label);
        legend->Add(item);
    }
    card->Add(legend);
}

void Shares(StackPanel* card)
{
    auto* block = new StackPanel(card, Qt::Vertical, 6);
    auto* heading = new Grid(block, {}, QStringLiteral("*,Auto"));
    heading->Add(HintText(heading, {}, QStringLiteral("时段构成")));
    heading->Add(HintText(heading, QStringLiteral("TxtStatsRatioHint")), 0, 1);
    block->Add(heading);
    ContinuousBorder* bar = Blocks::Border(block);
    Props::SetHeight(bar, 8);
    bar->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    Blocks::Background(bar, QStringLiteral("OztSubtleBrush"));
    auto* ratio = new Grid(bar, {}, QStringLiteral("*,*,*,*,*"));
    SettingsLayoutBuilder::Name(ratio, QStringLiteral("GridStatsRatio"));
    for (int kind = 0; kind < 5; ++kind) {
        ContinuousBorder* share = Blocks::Border(ratio);
        Blocks::Background(share, QStringLiteral("OztChartSeries%1Brush").arg(kind + 1));
        ratio->Add(share, 0, kind);
    }
    bar->SetChild(ratio);
    block->Add(bar);
    card->Add(block);
}

} // namespace

QWidget* BuildStatsPage(QWidget* pages)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelStats"), true);
    Page::Header(page, QStringLiteral("使用统计"), QStringLiteral("本机使用次数与趋势，仅记录本机，不参与云同步。"));
    StackPanel* card = Page::Card(page, 14);
    Header(card, page);
    SoftDivider(card);
    Counters(card);
    SoftDivider(card);
    ChartAndLegend(card);
    SoftDivider(card);
    Shares(card);
    SoftDivider(card);
    TextBlock* note =
        HintText(card, {},
                 QStringLiteral("仅记录本机成功调用的次数，不含内容与截图本身；不参与云同步，也不随配置导出。"
                                "趋势保留最近 90 天；贴图从升级后开始记录，旧数据无法补算。"
                                "截图与贴图分别累计，可能同时计数。清空后无法恢复。"));
    note->setWordWrap(true);
    card->Add(note);
    // Checked before any handler is attached: building runs none.
    if (auto* thirty = page->findChild<QAbstractButton*>(QStringLiteral("RadStatsRange30")))
        thirty->setChecked(true);
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
