#include "windows/settings/layout/ToolbarEditorLayout.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledRectangle.h"
#include "controls/TextBlock.h"
#include "controls/WrapPanel.h"
#include "themes/ToolbarStyleSheet.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLayout>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Align = LayoutProperties::Alignment;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

// The card's padding, which the overhanging cards keep inside their panel.
constexpr QMargins CardInset(24, 20, 24, 20);
const QString BinGlyph =
    QStringLiteral("M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z");

// In scene order: the index is the scene.
const char* const SceneNames[] = {"截图", "贴图标注", "录屏准备", "录制中", "录屏预览", "长截图"};

TextBlock* Flush(TextBlock* text)
{
    Props::SetMargin(text, 0, 0, 0, 0);
    return text;
}

void Opacity(QWidget* widget, double opacity)
{
    Props::SetLocal(widget, "Opacity", opacity);
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

void Radius(ContinuousBorder* border, const QString& key)
{
    border->SetCornerRadiusResource(key);
    Blocks::Note(border, QStringLiteral("radius"), key);
}

// A card whose panel spans the whole box and keeps the card's padding as its
// own inset: a child with negative margins reaches into the padding, which a
// panel inside the padding would clip.
ContinuousBorder* OverhangCard(StackPanel* page, const QString& name, QWidget* panel)
{
    auto* card = qobject_cast<ContinuousBorder*>(panel->parentWidget());
    SettingsLayoutBuilder::Name(card, name, {QStringLiteral("card")});
    card->SetPadding(QMarginsF());
    Blocks::Note(card, QStringLiteral("padding"), QStringLiteral("0"));
    panel->layout()->setContentsMargins(CardInset);
    Blocks::Note(panel, QStringLiteral("inset"), QStringLiteral("24,20,24,20"));
    card->SetChild(panel);
    page->Add(card);
    return card;
}

// Title over hint, both flush, vertically centred.
StackPanel* Heading(QWidget* parent, TextBlock* title, const QString& hint, const QString& hintName = {})
{
    auto* info = new StackPanel(parent, Qt::Vertical, 0);
    Props::SetVerticalAlignment(info, Align::Center);
    title->setParent(info);
    info->Add(Flush(title));
    TextBlock* hintText = Flush(Page::Classed(info, hint, QStringLiteral("fieldHint")));
    SettingsLayoutBuilder::Name(hintText, hintName);
    info->Add(hintText);
    return info;
}

Grid* Header(StackPanel* list, QWidget* left, QWidget* right)
{
    auto* grid = new Grid(list, {}, QStringLiteral("1*,Auto"));
    left->setParent(grid);
    grid->Add(left);
    if (right) {
        right->setParent(grid);
        Props::SetVerticalAlignment(right, Align::Center);
        grid->Add(right, 0, 1);
    }
    list->Add(grid);
    return grid;
}

QComboBox* SceneChoice(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    auto* scenes = new QComboBox(parent);
    SettingsLayoutBuilder::Name(scenes, QStringLiteral("CmbToolbarScene"));
    Props::SetWidth(scenes, 124);
    scenes->setFixedWidth(124);
    scenes->setAccessibleName(QStringLiteral("编辑工具栏"));
    // Adding the first item already chooses it; the handler comes after.
    for (const char* name : SceneNames)
        scenes->addItem(QString::fromUtf8(name));
    scenes->setCurrentIndex(0);
    Events::SelectionChanged(scenes, handlers, &SettingsLayoutHandlers::OnToolbarSceneChanged, "OnToolbarSceneChanged");
    return scenes;
}

// The preview toolbar: the capture bar's surface, carrying the toolbar
// sheet so that the cells the editor builds inside look like the bar's.
ContinuousBorder* PreviewSurface(QWidget* parent)
{
    ContinuousBorder* surface = Blocks::Border(parent, QStringLiteral("ToolbarPreviewSurface"));
    Themes::ToolbarStyleSheet::IncludeInto(surface);
    Blocks::Note(surface, QStringLiteral("styles"), QStringLiteral("Toolbar"));
    Blocks::Background(surface, QStringLiteral("OztControlBarOuterBrush"));
    Radius(surface, QStringLiteral("OztRadiusToolbar"));
    surface->SetPadding(QMarginsF(1, 1, 1, 1));
    Blocks::Note(surface, QStringLiteral("padding"), QStringLiteral("1"));
    Props::SetHorizontalAlignment(surface, Align::Start);
    surface->SetBoxShadow({BoxShadow{0, 5, 20, 0, QColor::fromRgba(0x33000000)}});
    Blocks::Note(surface, QStringLiteral("shadow"), QStringLiteral("0 5 20 0 #33000000"));

    ContinuousBorder* inner = Blocks::Border(surface);
    Blocks::Background(inner, QStringLiteral("OztPanelBrush"));
    Radius(inner, QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    Blocks::Note(inner, QStringLiteral("padding"), QStringLiteral("8,4,8,4"));
    Props::SetLocal(inner, "MinHeight", 42);
    inner->setMinimumHeight(42);
    auto* preview = new StackPanel(inner, Qt::Horizontal, 0);
    SettingsLayoutBuilder::Name(preview, QStringLiteral("ToolbarLayoutPreview"));
    Props::SetVerticalAlignment(preview, Align::Center);
    inner->SetChild(preview);
    surface->SetChild(inner);
    return surface;
}

// Horizontal only; its margin and its content's padding cancel, so the
// preview starts at the card's content edge and its shadow has room.
ScrollViewer* PreviewScroll(QWidget* parent)
{
    auto* scroll = new ScrollViewer(parent, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
    SettingsLayoutBuilder::Name(scroll, QStringLiteral("ToolbarLayoutScroll"));
    Props::SetMargin(scroll, -20, -12, -20, -12);
    ContinuousBorder* room = Blocks::Border(scroll);
    room->SetPadding(QMarginsF(20, 12, 20, 12));
    Blocks::Note(room, QStringLiteral("padding"), QStringLiteral("20,12,20,12"));
    room->SetBackground(QColor::fromRgba(0x00FFFFFF));
    Blocks::Note(room, QStringLiteral("bg"), QStringLiteral("#00FFFFFF"));
    room->SetChild(PreviewSurface(room));
    scroll->SetContent(room);
    return scroll;
}

void LayoutCard(StackPanel* page, SettingsLayoutHandlers& handlers)
{
    ContinuousBorder* card = Blocks::Border(page);
    auto* list = new StackPanel(card, Qt::Vertical, 10);
    TextBlock* title = Page::Classed(list, QStringLiteral("截图工具栏"), QStringLiteral("cardTitle"));
    SettingsLayoutBuilder::Name(title, QStringLiteral("ToolbarSceneTitle"));
    StackPanel* heading = Heading(list, title, {}, QStringLiteral("ToolbarLayoutUsage"));
    auto* actions = new StackPanel(list, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(actions, Align::Center);
    actions->Add(SceneChoice(actions, handlers));
    StyledButton* reset =
        Page::Button(actions, QStringLiteral("BtnToolbarReset"), {}, QStringLiteral("恢复默认布局"), 100);
    Events::Click(reset, handlers, &SettingsLayoutHandlers::OnToolbarResetClick, "OnToolbarResetClick");
    actions->Add(reset);
    Header(list, heading, actions);
    list->Add(PreviewScroll(list));
    OverhangCard(page, {}, list);
}

// Shown while the scene has no group card: a dashed tile inviting the first.
Grid* GroupEmptyState(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    auto* empty = new Grid(parent);
    SettingsLayoutBuilder::Name(empty, QStringLiteral("ToolbarGroupEmpty"));
    Props::SetVisible(empty, false);
    Props::SetLocal(empty, "MinHeight", 68);
    auto* dash = new StyledRectangle(empty);
    SettingsLayoutBuilder::Name(dash, {}, {QStringLiteral("tbGroupDash")});
    Props::SetMargin(dash, 0.5, 0.5, 0.5, 0.5);
    empty->Add(dash);

    StyledButton* create = Blocks::Button(empty, {}, {QStringLiteral("tbGroupNew")});
    create->setToolTip(QStringLiteral("新建一张空组卡，从工具池往里面拖工具"));
    auto* texts = new StackPanel(create, Qt::Vertical, 4);
    Props::SetHorizontalAlignment(texts, Align::Center);
    Props::SetVerticalAlignment(texts, Align::Center);
    TextBlock* title = Blocks::Text(texts, QStringLiteral("＋ 新建组"), 13.5, {}, 600);
    SettingsLayoutBuilder::Name(title, QStringLiteral("TxtToolbarGroupEmptyTitle"));
    Props::SetHorizontalAlignment(title, Align::Center);
    texts->Add(title);
    TextBlock* hint = Flush(Page::Classed(
        texts, QStringLiteral("点击新建第一张组卡，从下方工具池拖入至少 2 枚工具组合"), QStringLiteral("fieldHint")));
    Props::SetHorizontalAlignment(hint, Align::Center);
    texts->Add(hint);
    create->SetContent(texts);
    Events::Click(create, handlers, &SettingsLayoutHandlers::OnToolbarNewGroupClick, "OnToolbarNewGroupClick");
    empty->Add(create);
    return empty;
}

void GroupsCard(StackPanel* page, SettingsLayoutHandlers& handlers)
{
    ContinuousBorder* card = Blocks::Border(page, QStringLiteral("ToolbarGroupsArea"), {QStringLiteral("card")});
    auto* list = new StackPanel(card, Qt::Vertical, 10);
    TextBlock* usage = Flush(Page::Classed(list, {}, QStringLiteral("fieldHint")));
    SettingsLayoutBuilder::Name(usage, QStringLiteral("ToolbarGroupUsage"));
    Header(list,
           Heading(list, Page::Classed(list, QStringLiteral("组"), QStringLiteral("cardTitle")),
                   QStringLiteral("2 枚起 · 数量不限 · 拖进上方工具栏才生效")),
           usage);
    // Equal columns; the code sets their count from the width.
    auto* cards = new Grid(list, {}, QStringLiteral("1*"));
    SettingsLayoutBuilder::Name(cards, QStringLiteral("ToolbarGroupCards"));
    list->Add(cards);
    list->Add(GroupEmptyState(list, handlers));
    card->SetChild(list);
    page->Add(card);
}

// Covers the pool card while a drag is under way, to take a tool or a
// group back; it takes no pointer input, so the pool stays reachable and
// the code decides a drop by the card's bounds.
ContinuousBorder* PoolDropMask(QWidget* parent)
{
    ContinuousBorder* mask = Blocks::Border(parent, QStringLiteral("ToolbarPoolDropMask"));
    Props::SetVisible(mask, false);
    Props::SetMargin(mask, -24, -20, -24, -20);
    Radius(mask, QStringLiteral("OztRadiusCard"));
    mask->SetBorderThickness(1.5);
    Blocks::Note(mask, QStringLiteral("borderThickness"), QStringLiteral("1.5"));
    mask->SetBorderBrushResource(QStringLiteral("OztAccentBrush"));
    Blocks::Note(mask, QStringLiteral("borderBrush"), QStringLiteral("OztAccentBrush"));
    Blocks::Background(mask, QStringLiteral("OztPanelBrush"));
    Opacity(mask, 0.96);
    Props::SetHitTestVisible(mask, false);

    auto* layers = new Grid(mask);
    ContinuousBorder* tint = Blocks::Border(layers, QStringLiteral("ToolbarPoolDropMaskTint"));
    Radius(tint, QStringLiteral("OztRadiusCard"));
    Blocks::Background(tint, QStringLiteral("OztAccentBrush"));
    Opacity(tint, 0.12);
    layers->Add(tint);

    auto* message = new StackPanel(layers, Qt::Vertical, 8);
    Props::SetHorizontalAlignment(message, Align::Center);
    Props::SetVerticalAlignment(message, Align::Center);
    ContinuousBorder* badge = Blocks::Border(message, QStringLiteral("ToolbarPoolDropMaskIconWrap"));
    Props::SetSize(badge, 40, 40);
    Radius(badge, QStringLiteral("OztRadiusSidebar"));
    Blocks::Background(badge, QStringLiteral("OztAccentBrush"));
    Props::SetHorizontalAlignment(badge, Align::Center);
    // The glyph sits 2 px right of the centre: a margin that keeps its slot's size.
    auto* glyphCell = new Grid(badge);
    StyledPath* glyph = Blocks::Icon(glyphCell, BinGlyph, {}, 18, 18);
    SettingsLayoutBuilder::Name(glyph, QStringLiteral("ToolbarPoolDropMaskIcon"));
    glyph->SetStretch(StyledPath::Stretch::Uniform);
    Blocks::Note(glyph, QStringLiteral("stretch"), QStringLiteral("Uniform"));
    glyph->SetFill(QColor::fromRgba(0xFFFFFFFF));
    Blocks::Note(glyph, QStringLiteral("fill"), QStringLiteral("#FFFFFFFF"));
    Props::SetHorizontalAlignment(glyph, Align::Center);
    Props::SetVerticalAlignment(glyph, Align::Center);
    Props::SetMargin(glyph, 2, 0, -2, 0);
    glyphCell->Add(glyph);
    badge->SetChild(glyphCell);
    message->Add(badge);
    TextBlock* title =
        Blocks::Text(message, QStringLiteral("拖拽到此处解散该组"), 14, QStringLiteral("OztAccentBrush"), 600);
    SettingsLayoutBuilder::Name(title, QStringLiteral("ToolbarPoolDropMaskTitle"));
    Props::SetHorizontalAlignment(title, Align::Center);
    message->Add(title);
    TextBlock* description =
        Flush(Page::Classed(message, QStringLiteral("组内所有工具将全数归还工具池"), QStringLiteral("fieldHint")));
    SettingsLayoutBuilder::Name(description, QStringLiteral("ToolbarPoolDropMaskDesc"));
    description->SetFontSize(12);
    Props::SetHorizontalAlignment(description, Align::Center);
    message->Add(description);
    layers->Add(message);
    mask->SetChild(layers);
    return mask;
}

void PoolCard(StackPanel* page)
{
    ContinuousBorder* card = Blocks::Border(page);
    auto* layers = new Grid(card);
    auto* pool = new StackPanel(layers, Qt::Vertical, 10);
    pool->Add(Heading(pool, Page::Classed(pool, QStringLiteral("工具池"), QStringLiteral("cardTitle")),
                      QStringLiteral("拖到上面任意位置")));
    auto* items = new WrapPanel(pool);
    SettingsLayoutBuilder::Name(items, QStringLiteral("ToolbarButtonPool"));
    pool->Add(items);
    layers->Add(pool);
    layers->Add(PoolDropMask(layers));
    OverhangCard(page, QStringLiteral("ToolbarPoolCard"), layers);
}

} // namespace

void BuildToolbarEditorCards(StackPanel* page, SettingsLayoutHandlers& handlers)
{
    LayoutCard(page, handlers);
    GroupsCard(page, handlers);
    PoolCard(page);
}

} // namespace Ostrane::Windows::SettingsLayout
