#include "controls/ContinuousBorder.h"

#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

#include <QComboBox>
#include <QListWidget>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

using SettingsNames::FieldHint;
using SettingsNames::MutedBrush;

void Name(QWidget* widget, const char* name, const QStringList& classes = {})
{
    SettingsLayoutBuilder::Name(widget, QString::fromLatin1(name), classes);
}

// A label over a drop-down that stays unselected under its placeholder.
QComboBox* Cascade(StackPanel* body, const QString& label, const char* name, const QString& placeholder)
{
    body->Add(Page::Classed(body, label, QStringLiteral("fieldLabel")));
    auto* list = new QComboBox(body);
    Name(list, name);
    list->setPlaceholderText(placeholder);
    list->setCurrentIndex(-1);
    // A list below the box, whose row count the height limit sets, rather
    // than a menu over it with every row.
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    list->setMaxVisibleItems(7);
    body->Add(list);
    return list;
}

void Search(StackPanel* stack)
{
    stack->Add(Page::Classed(stack, QStringLiteral("搜索地区"), QStringLiteral("fieldLabel")));
    ContinuousBorder* field =
        Blocks::Border(stack, QStringLiteral("WeatherSearchField"), {QStringLiteral("searchBox")});
    field->SetBorderThickness(1);
    Props::SetHeight(field, 34);
    auto* grid = new Grid(field, {}, QStringLiteral("1*,Auto"));
    Props::SetMargin(grid, 10, 0, 6, 0);
    auto* box = new StyledTextBox({}, grid);
    Name(box, "TxtWeatherSearch", {QStringLiteral("searchInput")});
    box->setPlaceholderText(QStringLiteral("城市、区县或拼音，例如：杭州 西湖"));
    box->setAccessibleName(QStringLiteral("搜索地区"));
    box->setFrame(false);
    Props::SetVerticalAlignment(box, Props::Alignment::Center);
    grid->Add(box);
    StyledButton* clear = Blocks::Button(grid, QStringLiteral("BtnWeatherClearSearch"), {QStringLiteral("secondary")},
                                         QStringLiteral("清空"));
    Props::SetVisible(clear, false);
    Props::SetVerticalAlignment(clear, Props::Alignment::Center);
    grid->Add(clear, 0, 1);
    field->SetChild(grid);
    stack->Add(field);

    ContinuousBorder* surface =
        Blocks::Border(stack, QStringLiteral("WeatherSearchSurface"), {QStringLiteral("searchResultPanel")});
    auto* results = new StackPanel(surface, Qt::Vertical, 4);
    TextBlock* header = Blocks::Text(results, {});
    Name(header, "TxtWeatherSearchHeader", {QStringLiteral("searchRHeaderTitle")});
    results->Add(header);
    auto* list = new QListWidget(results);
    Name(list, "WeatherSearchResults", {QStringLiteral("searchResults")});
    list->setAccessibleName(QStringLiteral("匹配的地区"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    list->setMaximumHeight(154);
    list->setFocusPolicy(Qt::ClickFocus);
    list->setVisible(false);
    Props::SetVisible(list, false);
    results->Add(list);
    TextBlock* empty = Page::Classed(results, QStringLiteral("试试省市名称，或清空搜索后选择。"), FieldHint);
    Name(empty, "WeatherSearchEmpty", {FieldHint});
    Props::SetVisible(empty, false);
    results->Add(empty);
    surface->SetChild(results);
    surface->hide();
    auto* popup = new ToolPopup(surface, stack);
    popup->setObjectName(QStringLiteral("WeatherSearchPopup"));
    popup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedLeft);
    popup->SetOffsets(0, 8);
    popup->SetPlacementTarget(field);
    popup->SetLightDismiss(true, true);
    // The surface keeps the field's width, clear button included.
    QObject::connect(field, &ContinuousBorder::SizeChanged, surface,
                     [surface](const QSize& size) { surface->setFixedWidth(size.width()); });
}

void Body(StackPanel* stack)
{
    auto* scroll = new ScrollViewer(stack, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff);
    Name(scroll, "WeatherCascadeScroll");
    auto* body = new StackPanel(scroll, Qt::Vertical, 8);
    Name(body, "WeatherCascadeBody");
    Cascade(body, QStringLiteral("省份"), "CmbWeatherProvince", QStringLiteral("选择省份"));
    Cascade(body, QStringLiteral("城市"), "CmbWeatherCity", QStringLiteral("选择城市"));
    Cascade(body, QStringLiteral("区／县"), "CmbWeatherDistrict", QStringLiteral("选择区县"));
    TextBlock* draft = Blocks::Text(body, QStringLiteral("请选择一个区县"), 13, {}, 600);
    Name(draft, "TxtWeatherDraft");
    draft->SetToolTipFollowsText(true);
    draft->SetCharacterEllipsis(true);
    body->Add(draft);
    TextBlock* hint = Page::Classed(body, QStringLiteral("仅查询所选区县的天气，不获取设备定位。"), FieldHint);
    Name(hint, "TxtWeatherPickerHint", {FieldHint});
    hint->setWordWrap(true);
    body->Add(hint);
    scroll->SetContent(body);
    stack->Add(scroll);
}

void Buttons(StackPanel* stack)
{
    auto* row = new Grid(stack, {}, QStringLiteral("Auto,1*,Auto,Auto"));
    StyledButton* disable = Blocks::Button(row, QStringLiteral("BtnWeatherDisable"), {QStringLiteral("secondary")},
                                           QStringLiteral("关闭天气"));
    Props::SetVisible(disable, false);
    row->Add(disable);
    StyledButton* cancel =
        Blocks::Button(row, QStringLiteral("BtnWeatherCancel"), {QStringLiteral("secondary")}, QStringLiteral("取消"));
    Props::SetMinWidth(cancel, 64);
    cancel->SetMinWidth(64);
    Props::SetMargin(cancel, 0, 0, 8, 0);
    row->Add(cancel, 0, 2);
    StyledButton* apply = Blocks::Button(row, QStringLiteral("BtnWeatherApply"), {QStringLiteral("primary")},
                                         QStringLiteral("使用这个地区"));
    apply->setEnabled(false);
    row->Add(apply, 0, 3);
    for (StyledButton* button : {disable, cancel, apply})
        button->setFocusPolicy(Qt::StrongFocus);
    stack->Add(row);
}

} // namespace

QWidget* BuildWeatherPicker(Controls::Grid* root)
{
    ContinuousBorder* overlay = Blocks::Border(root, QStringLiteral("WeatherPickerOverlay"));
    Blocks::Background(overlay, QStringLiteral("OztWorkspaceScrimBrush"));
    Props::SetZIndex(overlay, 200);
    Props::SetVisible(overlay, false);
    ContinuousBorder* card = Blocks::Border(overlay, QStringLiteral("WeatherPickerCard"),
                                            {QStringLiteral("weatherPickerCard"), QStringLiteral("confirmCard")});
    Props::SetSize(card, 440, 476);
    card->setFixedSize(440, 476);
    // The card's own surface over the scrim.
    Blocks::Background(card, QStringLiteral("OztCardBrush"));
    card->SetBorderBrushResource(QStringLiteral("OztCardBorderBrush"));
    card->SetBorderThickness(1);
    card->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    card->SetPadding(QMarginsF(20, 18, 20, 18));
    Props::SetHorizontalAlignment(card, Props::Alignment::Center);
    Props::SetVerticalAlignment(card, Props::Alignment::Center);
    auto* stack = new StackPanel(card, Qt::Vertical, 10);

    auto* title = new Grid(stack, {}, QStringLiteral("1*,Auto"));
    auto* titles = new StackPanel(title, Qt::Vertical, 4);
    titles->Add(Blocks::Text(titles, QStringLiteral("选择天气地区"), 16, QStringLiteral("OztTextPrimaryBrush"), 600));
    titles->Add(Blocks::Text(titles, QStringLiteral("把当地的天空带进来"), 12, MutedBrush));
    title->Add(titles);
    StyledButton* close = Blocks::Button(title, QStringLiteral("BtnWeatherClose"), {QStringLiteral("statusClose")});
    Blocks::Describe(close, QStringLiteral("关闭"), QStringLiteral("关闭地区选择"));
    Props::SetSize(close, 36, 36);
    close->setFixedSize(36, 36);
    close->setFocusPolicy(Qt::StrongFocus);
    StyledPath* cross =
        Blocks::Icon(close, QStringLiteral("M6 6l12 12 M18 6L6 18"), {QStringLiteral("workspaceIcon")}, 10, 10);
    cross->SetStrokeResource(MutedBrush);
    close->SetContent(cross);
    title->Add(close, 0, 1);
    stack->Add(title);

    Search(stack);
    Body(stack);
    Buttons(stack);
    card->SetChild(stack);
    overlay->SetChild(card);
    root->Add(overlay, 0, 0, 2, 1);
    return overlay;
}

} // namespace Ostrane::Windows::SettingsLayout
