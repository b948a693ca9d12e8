#include "controls/ContinuousBorder.h"
#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/Image.h"
#include "controls/LayoutProperties.h"
#include "controls/OverviewSky.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/UsageChart.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

const QString Card = QStringLiteral("overviewCard");
const QString Detail = QStringLiteral("overviewDetail");
const QString Metric = QStringLiteral("overviewMetric");
const QStringList LinkClasses{QStringLiteral("secondary"), QStringLiteral("actionSurface")};

ContinuousBorder* CardOf(QWidget* parent, const QStringList& classes = {Card})
{
    return Blocks::Border(parent, {}, classes);
}

StyledButton* LinkButton(QWidget* parent, const QString& name, const QString& text, const QString& tag = {})
{
    StyledButton* button = Blocks::Button(parent, name, LinkClasses, text);
    // The shell opens the page whose name the tag holds.
    if (!tag.isEmpty())
        button->setProperty("tag", tag);
    return button;
}

// Title on the left, a link to another page on the right.
void CardHeader(StackPanel* stack, const QString& title, const QString& name, const QString& link, const QString& tag)
{
    auto* header = new Grid(stack, {}, QStringLiteral("1*,Auto"));
    TextBlock* heading = Blocks::Text(header, title);
    SettingsLayoutBuilder::Name(heading, {}, {QStringLiteral("sectionTitle"), QStringLiteral("overviewHeading")});
    header->Add(heading);
    header->Add(LinkButton(header, name, link, tag), 0, 1);
    stack->Add(header);
}

TextBlock* Named(QWidget* parent, const QString& name, const QString& text, const QString& styleClass)
{
    TextBlock* block = Page::Classed(parent, text, styleClass);
    SettingsLayoutBuilder::Name(block, name, {styleClass});
    return block;
}

void Welcome(StackPanel* left, Handlers& handlers)
{
    ContinuousBorder* welcome = Blocks::Border(left, QStringLiteral("OverviewWelcome"),
                                               {Card, QStringLiteral("overviewWelcome"), QStringLiteral("day")});
    welcome->SetPadding({});
    Props::SetHeight(welcome, 200);
    auto* layers = new Grid(welcome);
    auto* sky = new OverviewSky(layers);
    SettingsLayoutBuilder::Name(sky, QStringLiteral("SkyOverview"));
    Props::SetHitTestVisible(sky, false);
    sky->setAttribute(Qt::WA_TransparentForMouseEvents);
    layers->Add(sky);

    auto* texts = new StackPanel(layers, Qt::Vertical, 10);
    Props::SetMargin(texts, 24, 24, 24, 24);
    Props::SetVerticalAlignment(texts, Props::Alignment::Start);
    TextBlock* greeting = Blocks::Text(texts, QStringLiteral("你好！"), 30, {}, 700);
    SettingsLayoutBuilder::Name(greeting, QStringLiteral("TxtOverviewGreeting"));
    texts->Add(greeting);
    TextBlock* note = Blocks::Text(texts, {}, 13);
    SettingsLayoutBuilder::Name(note, QStringLiteral("TxtOverviewSkyNote"));
    note->setWordWrap(true);
    texts->Add(note);
    auto* links = new StackPanel(texts, Qt::Horizontal, 10);
    Props::SetMargin(links, 0, 8, 0, 0);
    Props::SetHorizontalAlignment(links, Props::Alignment::Start);
    StyledButton* github = LinkButton(links, QStringLiteral("BtnOverviewGitHub"), QStringLiteral("GitHub"));
    links->Add(github);
    StyledButton* website = LinkButton(links, QStringLiteral("BtnOverviewWebsite"), QStringLiteral("官网"));
    links->Add(website);
    texts->Add(links);
    layers->Add(texts);

    auto* weather = new StackPanel(layers, Qt::Vertical, 7);
    SettingsLayoutBuilder::Name(weather, QStringLiteral("OverviewWeatherPanel"), {QStringLiteral("weatherReading")});
    Props::SetMargin(weather, 20, 20, 20, 20);
    Props::SetHorizontalAlignment(weather, Props::Alignment::End);
    Props::SetVerticalAlignment(weather, Props::Alignment::End);
    Props::SetMaxWidth(weather, 180);
    TextBlock* reading = Blocks::Text(weather, {}, 20, {}, 600);
    SettingsLayoutBuilder::Name(reading, QStringLiteral("TxtOverviewWeather"));
    Props::SetHorizontalAlignment(reading, Props::Alignment::End);
    Props::SetVisible(reading, false);
    weather->Add(reading);
    StyledButton* region =
        Blocks::Button(weather, QStringLiteral("BtnOverviewRegion"),
                       {QStringLiteral("secondary"), QStringLiteral("actionSurface"), QStringLiteral("weatherAction")});
    Props::SetMaxWidth(region, 180);
    Props::SetHorizontalAlignment(region, Props::Alignment::End);
    TextBlock* regionText = Blocks::Text(region, QStringLiteral("选择地区 · 添加天气"));
    SettingsLayoutBuilder::Name(regionText, QStringLiteral("TxtOverviewRegion"));
    regionText->SetCharacterEllipsis(true);
    Props::SetMaxWidth(regionText, 168);
    region->SetContent(regionText);
    weather->Add(region);
    TextBlock* source = Blocks::Text(weather, QStringLiteral("Open-Meteo"), 10);
    SettingsLayoutBuilder::Name(source, QStringLiteral("TxtWeatherAttribution"));
    Props::SetHeight(source, 14);
    Props::SetHorizontalAlignment(source, Props::Alignment::End);
    Props::SetVisible(source, false);
    weather->Add(source);
    layers->Add(weather);
    welcome->SetChild(layers);
    left->Add(welcome);

    Events::Click(github, handlers, &Handlers::OnOpenGitHubClick, "OnOpenGitHubClick");
    Events::Click(website, handlers, &Handlers::OnOpenWebsiteClick, "OnOpenWebsiteClick");
}

void Today(StackPanel* left)
{
    ContinuousBorder* card = CardOf(left);
    card->SetPadding(QMarginsF(20, 6, 20, 6));
    auto* stack = new StackPanel(card, Qt::Vertical, 6);
    CardHeader(stack, QStringLiteral("今日使用"), QStringLiteral("BtnOverviewTodayStats"), QStringLiteral("详情"),
               QStringLiteral("Stats"));
    auto* cells = new Grid(stack, {}, QStringLiteral("1*,1*,1*,1*,1*"));
    const std::pair<const char*, const char*> metrics[] = {{"TxtOverviewScreenshot", "截图"},
                                                           {"TxtOverviewOcr", "OCR"},
                                                           {"TxtOverviewTranslate", "翻译"},
                                                           {"TxtOverviewAi", "AI 对话"},
                                                           {"TxtOverviewSticker", "贴图"}};
    int column = 0;
    for (const auto& [name, label] : metrics) {
        auto* cell = new StackPanel(cells, Qt::Vertical, 4);
        cell->Add(Named(cell, QString::fromLatin1(name), QStringLiteral("—"), Metric));
        cell->Add(Page::Classed(cell, QString::fromUtf8(label), Detail));
        cells->Add(cell, 0, column++);
    }
    stack->Add(cells);
    TextBlock* date = Named(stack, QStringLiteral("TxtOverviewDate"), {}, Detail);
    QFont font = date->font();
    font.setPixelSize(11);
    date->setFont(font);
    stack->Add(date);
    card->SetChild(stack);
    left->Add(card);
}

void Trend(StackPanel* left)
{
    ContinuousBorder* card = CardOf(left);
    auto* stack = new StackPanel(card, Qt::Vertical, 10);
    CardHeader(stack, QStringLiteral("近 7 天使用趋势"), QStringLiteral("BtnOverviewTrendStats"),
               QStringLiteral("完整统计"), QStringLiteral("Stats"));
    auto* chart = new UsageChart(stack);
    SettingsLayoutBuilder::Name(chart, QStringLiteral("ChartOverview"));
    chart->SetIsAreaChart(true);
    Props::SetHeight(chart, 140);
    chart->setFixedHeight(140);
    stack->Add(chart);
    // The chart's series order, which differs from the cells above.
    auto* legend = new StackPanel(stack, Qt::Horizontal, 12);
    Props::SetHorizontalAlignment(legend, Props::Alignment::Start);
    const char* const labels[] = {"截图", "AI", "OCR", "翻译", "贴图"};
    for (int series = 0; series < 5; ++series) {
        auto* item = new StackPanel(legend, Qt::Horizontal, 5);
        auto* dot = new Ellipse(item);
        Props::SetSize(dot, 6, 6);
        Props::SetVerticalAlignment(dot, Props::Alignment::Center);
        dot->SetFillResource(QStringLiteral("OztChartSeries%1Brush").arg(series + 1));
        item->Add(dot);
        item->Add(Page::Classed(item, QString::fromUtf8(labels[series]), Detail));
        legend->Add(item);
    }
    stack->Add(legend);
    card->SetChild(stack);
    left->Add(card);
}

void VersionAndSummary(StackPanel* right)
{
    auto* pair = new Grid(right, {}, QStringLiteral("1*,1*"));
    ContinuousBorder* version = CardOf(pair);
    version->SetPadding(QMarginsF(16, 16, 16, 16));
    Props::SetMargin(version, 0, 0, 8, 0);
    Props::SetHeight(version, 156);
    auto* versionRows = new Grid(version, QStringLiteral("24,1*,32"));
    auto* brand = new StackPanel(versionRows, Qt::Horizontal, 8);
    auto* logo = new Image(brand);
    SettingsLayoutBuilder::Name(logo, QStringLiteral("ImgOverviewLogo"));
    Props::SetSize(logo, 24, 24);
    logo->setFixedSize(24, 24);
    brand->Add(logo);
    TextBlock* product = Blocks::Text(brand, QStringLiteral("Tamrix"), 14, {}, 600);
    Props::SetVerticalAlignment(product, Props::Alignment::Center);
    brand->Add(product);
    versionRows->Add(brand);
    auto* state = new StackPanel(versionRows, Qt::Vertical, 6);
    Props::SetVerticalAlignment(state, Props::Alignment::Center);
    state->Add(Named(state, QStringLiteral("TxtOverviewVersion"), QStringLiteral("—"), Detail));
    state->Add(Named(state, QStringLiteral("TxtOverviewUpdate"), QStringLiteral("尚未检查"), Detail));
    versionRows->Add(state, 1, 0);
    StyledButton* update = LinkButton(versionRows, QStringLiteral("BtnOverviewUpdate"), QStringLiteral("检查更新"));
    Props::SetHorizontalAlignment(update, Props::Alignment::Start);
    versionRows->Add(update, 2, 0);
    version->SetChild(versionRows);
    pair->Add(version);

    ContinuousBorder* summary = CardOf(pair);
    summary->SetPadding(QMarginsF(16, 16, 16, 16));
    Props::SetMargin(summary, 8, 0, 0, 0);
    Props::SetHeight(summary, 156);
    auto* summaryRows = new Grid(summary, QStringLiteral("24,1*,32"));
    TextBlock* title = Blocks::Text(summaryRows, QStringLiteral("运行依赖"), 14, {}, 600);
    Props::SetVerticalAlignment(title, Props::Alignment::Center);
    summaryRows->Add(title);
    auto* counts = new StackPanel(summaryRows, Qt::Vertical, 2);
    Props::SetVerticalAlignment(counts, Props::Alignment::Center);
    counts->Add(Named(counts, QStringLiteral("TxtOverviewDepsCount"), QStringLiteral("— / 3"), Metric));
    counts->Add(Named(counts, QStringLiteral("TxtOverviewDepsState"), QStringLiteral("读取状态中"), Detail));
    summaryRows->Add(counts, 1, 0);
    StyledButton* manage = LinkButton(summaryRows, QStringLiteral("BtnOverviewManageDeps"), QStringLiteral("管理依赖"),
                                      QStringLiteral("Deps"));
    Props::SetHorizontalAlignment(manage, Props::Alignment::Start);
    summaryRows->Add(manage, 2, 0);
    summary->SetChild(summaryRows);
    pair->Add(summary, 0, 1);
    right->Add(pair);
}

void Components(StackPanel* right)
{
    ContinuousBorder* card = CardOf(right);
    card->SetPadding(QMarginsF(20, 16, 20, 16));
    auto* stack = new StackPanel(card, Qt::Vertical, 12);
    CardHeader(stack, QStringLiteral("运行组件"), QStringLiteral("BtnOverviewComponents"), QStringLiteral("管理"),
               QStringLiteral("Deps"));
    stack->Add(Page::Classed(stack, QStringLiteral("按需安装，启用对应功能。"), Detail));
    auto* rows = new StackPanel(stack, Qt::Vertical, 12);
    SettingsLayoutBuilder::Name(rows, QStringLiteral("OverviewDependencies"));
    stack->Add(rows);
    card->SetChild(stack);
    right->Add(card);
}

} // namespace

QWidget* BuildOverviewPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    auto* page = new Grid(pages, {}, QStringLiteral("1.4*,1*"));
    SettingsLayoutBuilder::Name(page, QStringLiteral("PanelOverview"));
    auto* left = new StackPanel(page, Qt::Vertical, 16);
    Props::SetMargin(left, 0, 0, 16, 0);
    Welcome(left, handlers);
    Today(left);
    Trend(left);
    page->Add(left);
    auto* right = new StackPanel(page, Qt::Vertical, 16);
    Props::SetVerticalAlignment(right, Props::Alignment::Start);
    VersionAndSummary(right);
    Components(right);
    page->Add(right, 0, 1);
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
