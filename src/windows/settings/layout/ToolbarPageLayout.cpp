// The toolbar page: its title, the selection border card with the mock
// capture that shows the chosen border, then the toolbar editor's cards.
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledRectangle.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/ToolbarEditorLayout.h"

#include <QLinearGradient>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Align = LayoutProperties::Alignment;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

// A mock page line: height, width (0 stretches) and its side.
struct MockLine
{
    double Height;
    double Width;
    Align Side;
};

constexpr MockLine MockLines[] = {
    {12, 0, Align::Stretch},
    {8, 188, Align::Start},
    {8, 132, Align::Start},
    {30, 92, Align::End},
};

// A corner handle: its alignments and the margin that centres it on the corner.
struct Handle
{
    Align Horizontal;
    Align Vertical;
    QMarginsF Margin;
};

const Handle Handles[] = {
    {Align::Start, Align::Start, {-3.5, -3.5, 0, 0}},
    {Align::End, Align::Start, {0, -3.5, -3.5, 0}},
    {Align::Start, Align::End, {-3.5, 0, 0, -3.5}},
    {Align::End, Align::End, {0, 0, -3.5, -3.5}},
};

constexpr std::pair<double, QRgb> RainbowStops[] = {
    {0, 0xFFFF4D4F}, {0.22, 0xFFFFC53D}, {0.42, 0xFF52C41A}, {0.62, 0xFF13C2C2}, {0.8, 0xFF2F54EB}, {1, 0xFFEB2F96},
};

StyledRectangle* Rectangle(QWidget* parent, const QString& name, const QString& styleClass)
{
    auto* rectangle = new StyledRectangle(parent);
    SettingsLayoutBuilder::Name(rectangle, name, styleClass.isEmpty() ? QStringList() : QStringList{styleClass});
    return rectangle;
}

// The selection as the overlay draws it before the settings load: white,
// two pixels, solid.
StyledRectangle* SelectionBorder(QWidget* parent)
{
    StyledRectangle* border = Rectangle(parent, QStringLiteral("PrevSelectionBorder"), {});
    border->SetStroke(QColor::fromRgba(0xFFFFFFFF), 2, {});
    Blocks::Note(border, QStringLiteral("stroke"), QStringLiteral("#FFFFFFFF"));
    Blocks::Note(border, QStringLiteral("strokeThickness"), QStringLiteral("2"));
    return border;
}

// The handles and the size tag reach out of the selection by their
// margins, so they share the stage grid's middle cell with it rather than
// sit in a widget of the selection's size, which would clip them.
Grid* Stage(QWidget* parent)
{
    auto* grid = new Grid(parent, QStringLiteral("28,96,28"), QStringLiteral("1*,210,1*"));
    auto* mockPage = new StackPanel(grid, Qt::Vertical, 11);
    Props::SetMargin(mockPage, 22, 18, 22, 18);
    for (const MockLine& line : MockLines) {
        StyledRectangle* content = Rectangle(mockPage, {}, QStringLiteral("previewContent"));
        Props::SetHeight(content, line.Height);
        if (line.Width > 0)
            Props::SetWidth(content, line.Width);
        if (line.Side != Align::Stretch)
            Props::SetHorizontalAlignment(content, line.Side);
        mockPage->Add(content);
    }
    grid->Add(mockPage, 0, 0, 3, 3);
    grid->Add(Rectangle(grid, {}, QStringLiteral("previewMask")), 0, 0, 1, 3);
    grid->Add(Rectangle(grid, {}, QStringLiteral("previewMask")), 2, 0, 1, 3);
    grid->Add(Rectangle(grid, {}, QStringLiteral("previewMask")), 1, 0);
    grid->Add(Rectangle(grid, {}, QStringLiteral("previewMask")), 1, 2);
    grid->Add(SelectionBorder(grid), 1, 1);
    for (const Handle& corner : Handles) {
        ContinuousBorder* handle = Blocks::Border(grid, {}, {QStringLiteral("previewHandle")});
        Props::SetHorizontalAlignment(handle, corner.Horizontal);
        Props::SetVerticalAlignment(handle, corner.Vertical);
        Props::SetMargin(handle, corner.Margin);
        grid->Add(handle, 1, 1);
    }
    ContinuousBorder* tag = Blocks::Border(grid, {}, {QStringLiteral("previewSizeTag")});
    Props::SetHorizontalAlignment(tag, Align::Center);
    Props::SetVerticalAlignment(tag, Align::Start);
    Props::SetMargin(tag, 0, -24, 0, 0);
    tag->SetChild(Page::Classed(tag, QStringLiteral("640 × 360"), QStringLiteral("previewSizeText")));
    grid->Add(tag, 1, 1);
    return grid;
}

TextBlock* NoMargin(TextBlock* text)
{
    Props::SetMargin(text, 0, 0, 0, 0);
    return text;
}

// Label (or card title) over hint, both flush.
StackPanel* Info(QWidget* parent, const QString& labelClass, const QString& label, const QString& hint)
{
    auto* info = new StackPanel(parent, Qt::Vertical, 0);
    Props::SetVerticalAlignment(info, Align::Center);
    info->Add(NoMargin(Page::Classed(info, label, labelClass)));
    info->Add(NoMargin(Page::Classed(info, hint, QStringLiteral("fieldHint"))));
    return info;
}

// Column 0 the info, column 1 the control, vertically centred.
Grid* TwoColumns(StackPanel* list, QWidget* left, QWidget* right, double minHeight)
{
    auto* grid = new Grid(list, {}, QStringLiteral("1*,Auto"));
    if (minHeight > 0)
        Props::SetLocal(grid, "MinHeight", minHeight);
    left->setParent(grid);
    right->setParent(grid);
    Props::SetVerticalAlignment(right, Align::Center);
    grid->Add(left);
    grid->Add(right, 0, 1);
    list->Add(grid);
    return grid;
}

StyledButton* ColorButton(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    StyledButton* button =
        Blocks::Button(parent, QStringLiteral("BtnSelectionBorderColor"), {QStringLiteral("colorTile")});
    button->setToolTip(QStringLiteral("自定义边框颜色…"));
    auto* layers = new Grid(button);
    Props::SetSize(layers, 24, 24);
    ContinuousBorder* rainbow = Blocks::Border(layers, {}, {QStringLiteral("colorTileRainbow")});
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    for (const auto& [offset, colour] : RainbowStops)
        gradient.setColorAt(offset, QColor::fromRgba(colour));
    rainbow->SetBackground(gradient);
    Blocks::Note(rainbow, QStringLiteral("bg"), QStringLiteral("rainbow"));
    layers->Add(rainbow);
    layers->Add(Blocks::Border(layers, QStringLiteral("BorderSelectionColorPreview"),
                               {QStringLiteral("colorTileRainbowPreview")}));
    button->SetContent(layers);
    Events::Click(button, handlers, &SettingsLayoutHandlers::OnSelectionBorderColorClick,
                  "OnSelectionBorderColorClick");
    return button;
}

StackPanel* ColorControls(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    auto* controls = new StackPanel(parent, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(controls, Align::Center);
    auto* tiles = new StackPanel(controls, Qt::Horizontal, 0);
    Props::SetVerticalAlignment(tiles, Align::Center);
    tiles->Add(ColorButton(tiles, handlers));
    auto* chips = new StackPanel(tiles, Qt::Horizontal, 0);
    SettingsLayoutBuilder::Name(chips, QStringLiteral("PanelSelectionColorChips"));
    Props::SetVerticalAlignment(chips, Align::Center);
    tiles->Add(chips);
    controls->Add(tiles);
    // The text comes before the handlers, so building raises none.
    auto* hex = new StyledTextBox(QStringLiteral("#FFFFFF"), controls);
    SettingsLayoutBuilder::Name(hex, QStringLiteral("TxtSelectionBorderColorHex"), {QStringLiteral("hexInput")});
    Events::KeyDown(hex, handlers, &SettingsLayoutHandlers::OnSelectionBorderHexKeyDown, "OnSelectionBorderHexKeyDown");
    Events::LostFocus(hex, handlers, &SettingsLayoutHandlers::OnSelectionBorderHexLostFocus,
                      "OnSelectionBorderHexLostFocus");
    Events::TextChanged(hex, handlers, &SettingsLayoutHandlers::OnSelectionBorderHexChanged,
                        "OnSelectionBorderHexChanged");
    controls->Add(hex);
    return controls;
}

ContinuousBorder* ThicknessChoice(QWidget* parent, QObject* scope, SettingsLayoutHandlers& handlers)
{
    static const QList<Page::Segment> segments = {
        {"RadSelectionBorderThickness0", "0"}, {"RadSelectionBorderThickness1", "1"},
        {"RadSelectionBorderThickness2", "2"}, {"RadSelectionBorderThickness3", "3"},
        {"RadSelectionBorderThickness4", "4"}, {"RadSelectionBorderThickness5", "5"},
    };
    ContinuousBorder* choice =
        Page::Choice(parent, segments, QStringLiteral("GrpSelectionBorderThickness"), true, scope);
    for (int i = 0; i <= 5; ++i) {
        auto* button = choice->findChild<StyledButton*>(QStringLiteral("RadSelectionBorderThickness%1").arg(i));
        // The code reads the thickness from the tag, not from the position.
        button->setProperty("tag", QString::number(i));
        // Checked before its handler, so building raises none.
        if (i == 2)
            button->setChecked(true);
        Events::CheckedChanged(button, handlers, &SettingsLayoutHandlers::OnSelectionBorderThicknessCheckedChanged,
                               "OnSelectionBorderThicknessCheckedChanged");
    }
    Props::SetVerticalAlignment(choice, Align::Center);
    return choice;
}

void SelectionBorderCard(StackPanel* page, SettingsLayoutHandlers& handlers)
{
    StackPanel* list = Page::Card(page, 14);
    ContinuousBorder* style =
        Page::Choice(list, {{"RadSelectionBorderDashed", "虚线"}, {"RadSelectionBorderSolid", "实线"}},
                     QStringLiteral("GrpSelectionBorderStyle"), true, page);
    TwoColumns(list,
               Info(list, QStringLiteral("cardTitle"), QStringLiteral("截图选框样式"),
                    QStringLiteral("截图时选区边框的线型、颜色与粗细，下方预览实时生效。")),
               style, 0);

    ContinuousBorder* stage = Blocks::Border(list, {}, {QStringLiteral("previewStage")});
    Props::SetHeight(stage, 152);
    stage->SetChild(Stage(stage));
    list->Add(stage);

    TwoColumns(list,
               Info(list, QStringLiteral("fieldLabel"), QStringLiteral("颜色"),
                    QStringLiteral("点选预设色，或用左侧取色器自定义；默认白色。")),
               ColorControls(list, handlers), 38);
    TwoColumns(list,
               Info(list, QStringLiteral("fieldLabel"), QStringLiteral("粗细"),
                    QStringLiteral("截图时选区边框的线条粗细（像素），0 表示不绘制边框。")),
               ThicknessChoice(list, page, handlers), 38);
}

} // namespace

QWidget* BuildToolbarPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelToolbar"), true);
    TextBlock* title = Page::Classed(page, QStringLiteral("工具栏与样式"), QStringLiteral("pageTitle"));
    Props::SetMargin(title, 0, 0, 0, 4);
    page->Add(title);
    SelectionBorderCard(page, handlers);
    BuildToolbarEditorCards(page, handlers);
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
