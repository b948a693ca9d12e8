#include "windows/settings/layout/SettingsPageBlocks.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/RadioGroups.h"
#include "controls/SegmentedDivider.h"
#include "controls/SegmentedDividerBehavior.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/annotations/NotchedSlider.h"
#include "themes/OztStyle.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsStyleNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace Ostrane::Windows {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Props = LayoutProperties;

using SettingsNames::MutedBrush;

// clang-format off
const char* const EyeIcon = "M12,4.5C7,4.5 2.73,7.61 1,12c1.73,4.39 6,7.5 11,7.5s9.27,-3.11 11,-7.5c-1.73,-4.39 -6,-7.5 -11,-7.5zM12,17c-2.76,0 -5,-2.24 -5,-5s2.24,-5 5,-5 5,2.24 5,5 -2.24,5 -5,5zM12,9c-1.66,0 -3,1.34 -3,3s1.34,3 3,3 3,-1.34 3,-3 -1.34,-3 -3,-3z";
const char* const EyeOffIcon = "M12,7c2.76,0 5,2.24 5,5 0,0.65 -0.13,1.26 -0.36,1.83l2.92,2.92c1.51,-1.26 2.7,-2.89 3.43,-4.75 -1.73,-4.39 -6,-7.5 -11,-7.5 -1.4,0 -2.74,0.25 -3.98,0.7l2.16,2.16C10.74,7.13 11.35,7 12,7zM2,4.27l2.28,2.28 0.46,0.46C3.08,8.3 1.78,10.02 1,12c1.73,4.39 6,7.5 11,7.5 1.55,0 3.03,-0.3 4.38,-0.84l0.42,0.42L19.73,22 21,20.73 3.27,3 2,4.27zM7.53,9.8l1.55,1.55c-0.05,0.21 -0.08,0.43 -0.08,0.65 0,1.66 1.34,3 3,3 0.22,0 0.44,-0.03 0.65,-0.08l1.55,1.55c-0.67,0.33 -1.41,0.53 -2.2,0.53 -2.76,0 -5,-2.24 -5,-5 0,-0.79 0.2,-1.53 0.53,-2.2z";
// clang-format on

QString BlockText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

StackPanel* SettingsPageBlocks::Page(QWidget* pages, const QString& name, bool hidden)
{
    auto* page = new StackPanel(pages, Qt::Vertical, 24);
    SettingsLayoutBuilder::Name(page, name);
    if (hidden)
        Props::SetVisible(page, false);
    return page;
}

void SettingsPageBlocks::Header(StackPanel* page, const QString& title, const QString& description)
{
    auto* header = new StackPanel(page, Qt::Vertical, 8);
    Props::SetMargin(header, 0, 0, 0, 4);
    header->Add(Classed(header, title, QStringLiteral("pageTitle")));
    header->Add(Classed(header, description, QStringLiteral("pageDescription")));
    page->Add(header);
}

StackPanel* SettingsPageBlocks::Card(StackPanel* parent, int spacing, const QString& title)
{
    ContinuousBorder* card = Blocks::Border(parent, {}, {QStringLiteral("card")});
    auto* list = new StackPanel(card, Qt::Vertical, spacing);
    if (!title.isEmpty())
        list->Add(Classed(list, title, QStringLiteral("sectionTitle")));
    card->SetChild(list);
    parent->Add(card);
    return list;
}

void SettingsPageBlocks::Divider(StackPanel* list)
{
    list->Add(Blocks::Border(list, {}, {QStringLiteral("softDivider")}));
}

void SettingsPageBlocks::Rows(StackPanel* list, const QList<ChoiceRow>& rows, QObject* scope)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            Divider(list);
        Row(list, rows.at(i), scope);
    }
}

Grid* SettingsPageBlocks::Row(StackPanel* list, const ChoiceRow& row, QObject* scope)
{
    QWidget* info = Info(list, BlockText(row.Label), BlockText(row.Hint), row.Look, BlockText(row.HintName));
    ContinuousBorder* choice = Choice(list, row.Buttons, BlockText(row.Group), row.Dividers, scope);
    Grid* grid = FieldRow(list, info, choice);
    SettingsLayoutBuilder::Name(grid, BlockText(row.RowName));
    return grid;
}

QWidget* SettingsPageBlocks::Info(QWidget* parent, const QString& label, const QString& hint, HintLook look,
                                  const QString& hintName)
{
    if (hint.isEmpty() && hintName.isEmpty())
        return Classed(parent, label, QStringLiteral("fieldLabel"));
    auto* info = new StackPanel(parent, Qt::Vertical, 0);
    SettingsLayoutBuilder::Name(info, {}, {QStringLiteral("fieldInfo")});
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    if (look == HintLook::WideWrap)
        Props::SetMargin(info, 0, 0, 12, 0);
    info->Add(Classed(info, label, QStringLiteral("fieldLabel")));
    TextBlock* hintText = Classed(info, hint, QStringLiteral("fieldHint"));
    SettingsLayoutBuilder::Name(hintText, hintName);
    hintText->setWordWrap(look != HintLook::Plain);
    info->Add(hintText);
    return info;
}

Grid* SettingsPageBlocks::FieldRow(StackPanel* list, QWidget* left, QWidget* right)
{
    auto* grid = new Grid(list, {}, QStringLiteral("1*,Auto"));
    SettingsLayoutBuilder::Name(grid, {}, {QStringLiteral("fieldRow")});
    left->setParent(grid);
    right->setParent(grid);
    Props::SetVerticalAlignment(right, Props::Alignment::Center);
    grid->Add(left);
    grid->Add(right, 0, 1);
    list->Add(grid);
    return grid;
}

Grid* SettingsPageBlocks::HeadingRow(StackPanel* list, const QString& label, const QList<Segment>& buttons,
                                     const QString& group, bool dividers, QObject* scope)
{
    auto* grid = new Grid(list, {}, QStringLiteral("1*,Auto"));
    TextBlock* text = Classed(grid, label, QStringLiteral("fieldLabel"));
    Props::SetVerticalAlignment(text, Props::Alignment::Center);
    grid->Add(text);
    grid->Add(Choice(grid, buttons, group, dividers, scope), 0, 1);
    list->Add(grid);
    return grid;
}

SettingsPageBlocks::Secret SettingsPageBlocks::SecretBox(QWidget* parent, const QString& name, const QString& watermark)
{
    auto* cell = new Grid(parent);
    auto* box = new StyledTextBox(QString(), cell);
    SettingsLayoutBuilder::Name(box, name);
    box->setPlaceholderText(watermark);
    // The box reads its mask from the style on a style change.
    box->setProperty(Themes::OztStyle::PasswordCharProperty, QStringLiteral("*"));
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(box, &styleChange);
    box->setEchoMode(QLineEdit::Password);
    Blocks::Note(box, QStringLiteral("passwordChar"), QStringLiteral("*"));
    box->SetPadding(QMarginsF(10, 6, 36, 6));
    Blocks::Note(box, QStringLiteral("padding"), QStringLiteral("10,6,36,6"));
    cell->Add(box);
    StyledButton* eye = Blocks::Button(cell, {}, {QStringLiteral("eyeToggle")});
    Props::SetHorizontalAlignment(eye, Props::Alignment::End);
    Props::SetMargin(eye, 0, 0, 4, 0);
    auto* icons = new Grid(eye);
    icons->Add(Blocks::Icon(icons, BlockText(EyeIcon), {QStringLiteral("eyeIcon")}));
    StyledPath* off = Blocks::Icon(icons, BlockText(EyeOffIcon), {QStringLiteral("eyeOffIcon")});
    Props::SetVisible(off, false);
    icons->Add(off);
    eye->ContentRow()->addWidget(icons);
    cell->Add(eye);
    return {cell, box, eye};
}

ContinuousBorder* SettingsPageBlocks::Choice(QWidget* parent, const QList<Segment>& buttons, const QString& group,
                                             bool dividers, QObject* scope)
{
    ContinuousBorder* border = Blocks::Border(parent, {}, {QStringLiteral("segmentedGroup")});
    // The group's style asks for it; nothing reads that value, so it is set here.
    SegmentedDividerBehavior::SetAutoCollapse(border, true);
    auto* strip = new StackPanel(border, Qt::Horizontal, 0);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (i > 0 && dividers)
            strip->Add(new SegmentedDivider(strip));
        const Segment& segment = buttons.at(i);
        auto* button = new StyledButton(QStringLiteral("RadioButton"), strip);
        SettingsLayoutBuilder::Name(button, BlockText(segment.Name), {QStringLiteral("segmented")});
        button->setText(BlockText(segment.Content));
        if (segment.ToolTip)
            button->setToolTip(BlockText(segment.ToolTip));
        RadioGroups::Join(button, group, scope);
        strip->Add(button);
    }
    border->SetChild(strip);
    return border;
}

StyledButton* SettingsPageBlocks::Button(QWidget* parent, const QString& name, const QString& styleClass,
                                         const QString& text, double minWidth)
{
    StyledButton* button =
        Blocks::Button(parent, name, styleClass.isEmpty() ? QStringList() : QStringList{styleClass}, text);
    if (minWidth > 0)
        Props::SetMinWidth(button, minWidth);
    return button;
}

std::pair<StyledButton*, StyledButton*> SettingsPageBlocks::Folder(StackPanel* list, const FolderRow& row)
{
    auto* folder = new StackPanel(list, Qt::Vertical, 6);
    folder->Add(Classed(folder, BlockText(row.Label), QStringLiteral("secondary")));
    auto* grid = new Grid(folder, {}, QStringLiteral("1*,Auto,Auto"));
    auto* box = new StyledTextBox(QString(), grid);
    SettingsLayoutBuilder::Name(box, BlockText(row.BoxName));
    box->setPlaceholderText(BlockText(row.Watermark));
    grid->Add(box);
    StyledButton* browse =
        Button(grid, BlockText(row.BrowseName), QStringLiteral("primary"), QStringLiteral("浏览…"), 76);
    Props::SetMargin(browse, 8, 0, 0, 0);
    grid->Add(browse, 0, 1);
    StyledButton* open = Button(grid, {}, QStringLiteral("secondary"), QStringLiteral("打开"), 76);
    Props::SetMargin(open, 8, 0, 0, 0);
    grid->Add(open, 0, 2);
    folder->Add(grid);
    list->Add(folder);
    return {browse, open};
}

NotchedSlider* SettingsPageBlocks::Slider(QWidget* parent, const QString& name, double width, double minimum,
                                          double maximum, int cells)
{
    auto* slider = new NotchedSlider(parent);
    SettingsLayoutBuilder::Name(slider, name);
    slider->SetShowInput(false);
    Blocks::Note(slider, QStringLiteral("showInput"), QStringLiteral("false"));
    if (width > 0)
        Props::SetWidth(slider, width);
    // In this order a minimum never passes the maximum.
    slider->SetMinimum(minimum);
    Blocks::Note(slider, QStringLiteral("min"), QString::number(minimum));
    slider->SetMaximum(maximum);
    Blocks::Note(slider, QStringLiteral("max"), QString::number(maximum));
    slider->SetCellCount(cells);
    Blocks::Note(slider, QStringLiteral("cells"), QString::number(cells));
    return slider;
}

StackPanel* SettingsPageBlocks::NumberBox(QWidget* parent, const QString& name, const QString& text,
                                          const QString& unit, StyledTextBox** box)
{
    auto* pair = new StackPanel(parent, Qt::Horizontal, 2);
    auto* number = new StyledTextBox(text, pair);
    SettingsLayoutBuilder::Name(number, name, {QStringLiteral("bigVal")});
    Props::SetMinWidth(number, 40);
    pair->Add(number);
    TextBlock* unitText = Blocks::Text(pair, unit, 11, MutedBrush);
    Props::SetMargin(unitText, 0, 0, 0, 2);
    pair->Add(unitText);
    if (box)
        *box = number;
    return pair;
}

Grid* SettingsPageBlocks::Scale(QWidget* parent, const QString& low, const QString& middle, const QString& high)
{
    auto* scale = new Grid(parent, {}, QStringLiteral("1*,1*,1*"));
    const std::pair<const QString*, Props::Alignment> marks[] = {
        {&low, Props::Alignment::Stretch}, {&middle, Props::Alignment::Center}, {&high, Props::Alignment::End}};
    for (int column = 0; column < 3; ++column) {
        TextBlock* mark = Blocks::Text(scale, *marks[column].first, 10, MutedBrush);
        Props::SetLocal(mark, "Opacity", 0.7);
        auto* faded = new QGraphicsOpacityEffect(mark);
        faded->setOpacity(0.7);
        mark->setGraphicsEffect(faded);
        if (marks[column].second != Props::Alignment::Stretch)
            Props::SetHorizontalAlignment(mark, marks[column].second);
        scale->Add(mark, 0, column);
    }
    return scale;
}

TextBlock* SettingsPageBlocks::Classed(QWidget* parent, const QString& text, const QString& styleClass)
{
    TextBlock* block = Blocks::Text(parent, text);
    SettingsLayoutBuilder::Name(block, {}, {styleClass});
    return block;
}

} // namespace Ostrane::Windows
