#include "controls/ContinuousBorder.h"

#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/RadioGroups.h"
#include "controls/SegmentedDivider.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/annotations/NotchedSlider.h"
#include "windows/settings/layout/InteractPageTabs.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;
using Row = SettingsPageBlocks::ChoiceRow;

using SettingsNames::MutedBrush;

// clang-format off
const QList<SettingsPageBlocks::Segment> InteractTabSegments = {
    {"RadInteractTabCapture", "截图"}, {"RadInteractTabSticker", "贴图"}, {"RadInteractTabRecord", "录屏"}, {"RadInteractTabMatting", "抠图"},
};

const Row DetectionRow =
    {"自动检测模式", "控制截图时鼠标自动吸附窗口或内部元素的行为。", "GrpAutoDetect", {{"RadAutoDetectElement", "检测元素"}, {"RadAutoDetectWindow", "仅窗口"}, {"RadAutoDetectNone", "不检测"}}, true};
const QList<Row> OverlayRows = {
    {"截图辅助线", "截图时显示紫色参考线：起框前对齐窗口/元素，起框后对齐选区自身。", "GrpGuidelineMode", {{"RadGuidelineModeOff", "关闭"}, {"RadGuidelineModeHoldAlt", "开启"}, {"RadGuidelineModeAlways", "始终显示"}}, true},
    {"十字准星", "跟随鼠标、贯穿整屏的十字线与瞄准光标，起框后自动消失。", "GrpCrosshairMode", {{"RadCrosshairModeOff", "关闭"}, {"RadCrosshairModeHoldAlt", "开启"}, {"RadCrosshairModeAlways", "始终显示"}}, true},
    {"左下角提示", "开启后，在截图遮罩左下角显示当前操作与快捷键提示小抄。", "GrpShowCaptureHints", {{"RadShowCaptureHintsOff", "关闭"}, {"RadShowCaptureHintsOn", "开启"}}},
};
const Row LongScrollRow =
    {"长截图实时预览窗", "开启后，在长截图过程中显示拼接缩略图与视口导航窗口。", "GrpShowLongScrollPreview", {{"RadShowLongScrollPreviewOff", "关闭"}, {"RadShowLongScrollPreviewOn", "开启"}}};

// A field of the element-detection panel.
struct DwellField
{
    const char* Label;
    const char* Box;
    const char* Start;
    const char* Unit;
    const char* Hint;
    const char* Slider;
};
const DwellField DwellFields[] = {
    {"触发延时", "TxtDwellMs", "10", "ms", "鼠标停下后多久检测元素。越小越灵敏，越大越防抖。", "NsdElementDwellMs"},
    {"移动幅度", "TxtDwellDeadband", "20", "px", "忽略小幅移动的范围。鼠标微调小于该距离时不重新检测。", "NsdElementDwellDeadband"},
};
// clang-format on

StackPanel* Field(QWidget* parent, const DwellField& field, StyledTextBox** box)
{
    auto* stack = new StackPanel(parent, Qt::Vertical, 3);
    Props::SetMargin(stack, 12, 2, 12, 2);
    auto* heading = new Grid(stack, {}, QStringLiteral("1*,Auto"));
    TextBlock* label = Page::Classed(heading, QString::fromUtf8(field.Label), QStringLiteral("fieldLabel"));
    Props::SetVerticalAlignment(label, Props::Alignment::End);
    Props::SetMargin(label, 0, 0, 0, 2);
    heading->Add(label);
    heading->Add(Page::NumberBox(heading, QString::fromLatin1(field.Box), QString::fromLatin1(field.Start),
                                 QString::fromLatin1(field.Unit), box),
                 0, 1);
    stack->Add(heading);
    stack->Add(Page::Classed(stack, QString::fromUtf8(field.Hint), QStringLiteral("fieldHint")));
    stack->Add(Page::Slider(stack, QString::fromLatin1(field.Slider), 0, 0, 100, 40));
    stack->Add(Page::Scale(stack, QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("100")));
    return stack;
}

// The element-detection panel, hidden until element detection is chosen.
ContinuousBorder* DwellPanel(QWidget* parent, StyledTextBox** delay, StyledTextBox** distance)
{
    ContinuousBorder* panel = Blocks::Border(parent, QStringLiteral("PnlElementDwell"));
    Blocks::Background(panel, QStringLiteral("OztSubtleBrush"));
    panel->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    Blocks::Note(panel, QStringLiteral("borderBrush"), QStringLiteral("OztSoftBorderBrush"));
    panel->SetBorderThickness(1);
    Blocks::Note(panel, QStringLiteral("borderThickness"), QStringLiteral("1"));
    panel->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    Blocks::Note(panel, QStringLiteral("radius"), QStringLiteral("OztRadiusCard"));
    panel->SetPadding(QMarginsF(2, 6, 2, 6));
    Blocks::Note(panel, QStringLiteral("padding"), QStringLiteral("2,6,2,6"));
    Props::SetVisible(panel, false);
    auto* grid = new Grid(panel, {}, QStringLiteral("1*,Auto,1*"));
    grid->Add(Field(grid, DwellFields[0], delay));
    ContinuousBorder* rule = Blocks::Border(grid);
    Blocks::Background(rule, QStringLiteral("OztSeparatorBrush"));
    Props::SetWidth(rule, 1);
    Props::SetMargin(rule, 0, 2, 0, 2);
    grid->Add(rule, 0, 1);
    grid->Add(Field(grid, DwellFields[1], distance), 0, 2);
    panel->SetChild(grid);
    return panel;
}

StackPanel* TabPanel(StackPanel* page, const QString& name, bool hidden)
{
    auto* panel = new StackPanel(page, Qt::Vertical, 24);
    SettingsLayoutBuilder::Name(panel, name);
    if (hidden)
        Props::SetVisible(panel, false);
    page->Add(panel);
    return panel;
}

} // namespace

void InteractTabs::WireNumberBox(StyledTextBox* box, SettingsLayoutHandlers& handlers,
                                 SettingsLayoutEvents::Typed typed, const char* typedName,
                                 SettingsLayoutEvents::Key key, const char* keyName, SettingsLayoutEvents::Plain lost,
                                 const char* lostName)
{
    // The key handler comes last so that it sees a press first.
    Events::TextInput(box, handlers, typed, typedName);
    Events::KeyDown(box, handlers, key, keyName);
    Events::LostFocus(box, handlers, lost, lostName);
}

QWidget* BuildInteractPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelInteract"), true);
    Page::Header(page, QStringLiteral("交互与行为"), QStringLiteral("截图、贴图、录屏与抠图各自的操作体验。"));
    ContinuousBorder* strip = Page::Choice(page, InteractTabSegments, QStringLiteral("GrpInteractTabs"), true, page);
    Props::SetHorizontalAlignment(strip, Props::Alignment::Start);
    page->Add(strip);
    QList<StyledButton*> tabs = strip->findChildren<StyledButton*>();
    tabs.first()->setChecked(true);

    StackPanel* capture = TabPanel(page, QStringLiteral("PnlInteractCapture"), false);
    StackPanel* detection = Page::Card(capture, 10);
    Page::Row(detection, DetectionRow, page);
    StyledTextBox* delay = nullptr;
    StyledTextBox* distance = nullptr;
    detection->Add(DwellPanel(detection, &delay, &distance));
    for (const Row& row : OverlayRows) {
        Page::Divider(detection);
        Page::Row(detection, row, page);
    }
    Page::Row(Page::Card(capture, 10), LongScrollRow, page);

    InteractTabs::BuildSticker(TabPanel(page, QStringLiteral("PnlInteractSticker"), true), page);
    InteractTabs::BuildRecord(TabPanel(page, QStringLiteral("PnlInteractRecord"), true), page, handlers);
    InteractTabs::BuildMatting(TabPanel(page, QStringLiteral("PnlInteractMatting"), true), page);

    // Wired after every start value is set.
    for (StyledButton* tab : tabs)
        Events::CheckedChanged(tab, handlers, &SettingsLayoutHandlers::OnInteractTabSelectionChanged,
                               "OnInteractTabSelectionChanged");
    Events::CheckedChanged(page->findChild<StyledButton*>(QStringLiteral("RadAutoDetectElement")), handlers,
                           &SettingsLayoutHandlers::OnRadAutoDetectElementCheckedChanged,
                           "OnRadAutoDetectElementCheckedChanged");
    InteractTabs::WireNumberBox(delay, handlers, &SettingsLayoutHandlers::OnTxtDwellMsTextInput,
                                "OnTxtDwellMsTextInput", &SettingsLayoutHandlers::OnTxtDwellMsKeyDown,
                                "OnTxtDwellMsKeyDown", &SettingsLayoutHandlers::OnTxtDwellMsLostFocus,
                                "OnTxtDwellMsLostFocus");
    InteractTabs::WireNumberBox(distance, handlers, &SettingsLayoutHandlers::OnTxtDwellDeadbandTextInput,
                                "OnTxtDwellDeadbandTextInput", &SettingsLayoutHandlers::OnTxtDwellDeadbandKeyDown,
                                "OnTxtDwellDeadbandKeyDown", &SettingsLayoutHandlers::OnTxtDwellDeadbandLostFocus,
                                "OnTxtDwellDeadbandLostFocus");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
