#include "windows/settings/layout/SettingsOverlayLayers.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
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
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsLayoutHandlers.h"
#include "windows/settings/layout/SettingsStyleNames.h"

namespace Ostrane::Windows {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Props = LayoutProperties;
using Handlers = SettingsLayoutHandlers;

using SettingsNames::MutedBrush;
using SettingsNames::WorkspaceIcon;
const QString InfoIcon = QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 "
                                        "1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z");

void Name(QWidget* widget, const char* name, const QStringList& classes = {})
{
    SettingsLayoutBuilder::Name(widget, QString::fromLatin1(name), classes);
}

void SearchField(Grid* header, Handlers& handlers)
{
    ContinuousBorder* field =
        Blocks::Border(header, QStringLiteral("BorderSearchField"), {QStringLiteral("searchBox")});
    field->SetBorderThickness(1);
    Blocks::Note(field, QStringLiteral("borderThickness"), QStringLiteral("1"));
    Props::SetHeight(field, 34);
    Props::SetVerticalAlignment(field, Props::Alignment::Center);
    auto* grid = new Grid(field, {}, QStringLiteral("16,8,1*,8,Auto"));
    Props::SetMargin(grid, 10, 0, 10, 0);
    grid->Add(
        Blocks::Icon(grid, QStringLiteral("M10 3a7 7 0 1 0 0 14a7 7 0 1 0 0 -14 M15 15l6 6"), {WorkspaceIcon}, 14, 14));
    auto* box = new StyledTextBox({}, grid);
    Name(box, "TxtSearchBox", {QStringLiteral("searchInput")});
    box->setAttribute(Qt::WA_TranslucentBackground);
    Blocks::Note(box, QStringLiteral("bg"), QStringLiteral("#00FFFFFF"));
    box->setTextMargins(0, 0, 0, 0);
    QFont font = box->font();
    font.setPixelSize(12);
    box->setFont(font);
    box->setPlaceholderText(QStringLiteral("搜索设置…"));
    box->setAccessibleName(QStringLiteral("搜索设置"));
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Props::SetVerticalAlignment(box, Props::Alignment::Center);
    grid->Add(box, 0, 2);
    TextBlock* chord = Blocks::Text(grid, QStringLiteral("Ctrl K"), 10, MutedBrush);
    Props::SetVerticalAlignment(chord, Props::Alignment::Center);
    Props::SetHitTestVisible(chord, false);
    grid->Add(chord, 0, 4);
    field->SetChild(grid);
    header->Add(field, 0, 1);

    // The popup's panel waits hidden beside the field until it opens.
    ContinuousBorder* panel = Blocks::Border(header, {}, {QStringLiteral("searchResultPanel")});
    // Narrow enough to open inside the window, as a child that leaves the
    // keyboard with the box.
    Props::SetWidth(panel, 440);
    auto* stack = new StackPanel(panel);
    auto* headers = new StackPanel(stack);
    Name(headers, "SearchResultHeaderList");
    stack->Add(headers);
    auto* scroll = new ScrollViewer(stack, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff);
    Props::SetMaxHeight(scroll, 264);
    auto* results = new StackPanel(scroll);
    Name(results, "SearchResultList");
    scroll->SetContent(results);
    stack->Add(scroll);
    panel->SetChild(stack);
    auto* popup = new ToolPopup(panel, header);
    popup->setObjectName(QStringLiteral("SearchResultPopup"));
    popup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedRight);
    popup->SetOffsets(0, 8);
    popup->SetPlacementTarget(field);
    popup->SetLightDismiss(true);

    Events::TextChanged(box, handlers, &Handlers::OnSearchBoxTextChanged, "OnSearchBoxTextChanged");
    Events::KeyDown(box, handlers, &Handlers::OnSearchBoxKeyDown, "OnSearchBoxKeyDown");
    Events::GotFocus(box, handlers, &Handlers::OnSearchBoxGotFocus, "OnSearchBoxGotFocus");
    Events::Closed(popup, handlers, &Handlers::OnSearchPopupClosed, "OnSearchPopupClosed");
}

void StatusBar(Grid* content, Handlers& handlers)
{
    ContinuousBorder* bar = Blocks::Border(content, QStringLiteral("PnlStatusBar"), {QStringLiteral("statusBar")});
    Props::SetZIndex(bar, 20);
    Props::SetHorizontalAlignment(bar, Props::Alignment::End);
    Props::SetVerticalAlignment(bar, Props::Alignment::End);
    Props::SetMargin(bar, 28, 0, 16, 16);
    Props::SetMinWidth(bar, 280);
    Props::SetMaxWidth(bar, 560);
    // Hidden until a message; the styles fade it.
    bar->SetOpacity(0);
    Props::SetHitTestVisible(bar, false);
    ContinuousBorder* surface = Blocks::Border(bar, QStringLiteral("StatusSurface"), {QStringLiteral("statusSurface")});
    auto* grid = new Grid(surface, {}, QStringLiteral("Auto,1*,Auto"));
    StyledPath* icon = Blocks::Icon(grid, InfoIcon, {QStringLiteral("statusBarIcon")});
    Name(icon, "IconStatusBar");
    grid->Add(icon);
    auto* scroll = new ScrollViewer(grid, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff);
    Props::SetMaxHeight(scroll, 144);
    TextBlock* text = Blocks::Text(scroll, {});
    Name(text, "TxtStatusBar", {QStringLiteral("statusBarText")});
    text->setWordWrap(true);
    text->SetToolTipFollowsText(true);
    scroll->SetContent(text);
    grid->Add(scroll, 0, 1);
    StyledButton* close = Blocks::Button(grid, QStringLiteral("BtnStatusClose"), {QStringLiteral("statusClose")});
    Blocks::Describe(close, QStringLiteral("关闭提示"), QStringLiteral("关闭提示"));
    Props::SetVisible(close, false);
    StyledPath* cross = Blocks::Icon(close, QStringLiteral("M6 6l12 12 M18 6L6 18"), {WorkspaceIcon}, 10, 10);
    cross->SetStrokeResource(MutedBrush);
    Blocks::Note(cross, QStringLiteral("stroke"), MutedBrush);
    close->SetContent(cross);
    grid->Add(close, 0, 2);
    surface->SetChild(grid);
    bar->SetChild(surface);
    content->Add(bar, 1, 0);

    Events::Click(close, handlers, &Handlers::OnStatusCloseClick, "OnStatusCloseClick");
}

void Scrim(Grid* root)
{
    ContinuousBorder* scrim = Blocks::Border(root, QStringLiteral("SearchScrim"));
    Props::SetZIndex(scrim, 100);
    Blocks::Background(scrim, QStringLiteral("OztWorkspaceScrimBrush"));
    Props::SetVisible(scrim, false);
    root->Add(scrim, 1, 0);
}

void Confirmation(Grid* root, Handlers& handlers)
{
    ContinuousBorder* overlay =
        Blocks::Border(root, QStringLiteral("ConfirmOverlay"), {QStringLiteral("confirmOverlay")});
    Props::SetZIndex(overlay, 300);
    ContinuousBorder* card = Blocks::Border(overlay, {}, {QStringLiteral("confirmCard")});
    Props::SetHorizontalAlignment(card, Props::Alignment::Center);
    Props::SetVerticalAlignment(card, Props::Alignment::Center);
    auto* stack = new StackPanel(card, Qt::Vertical, 16);
    TextBlock* title =
        Blocks::Text(stack, QStringLiteral("恢复默认工具栏布局？"), 13.5, QStringLiteral("OztTextPrimaryBrush"), 600);
    Name(title, "TxtConfirmTitle");
    stack->Add(title);
    TextBlock* body = Blocks::Text(stack, {}, 12, QStringLiteral("OztTextTertiaryBrush"));
    Name(body, "TxtConfirmBody");
    body->setWordWrap(true);
    Props::SetMaxWidth(body, 380);
    stack->Add(body);
    auto* buttons = new StackPanel(stack, Qt::Horizontal, 10);
    Props::SetHorizontalAlignment(buttons, Props::Alignment::End);
    StyledButton* cancel = Blocks::Button(buttons, QStringLiteral("BtnConfirmCancel"), {}, QStringLiteral("取消"));
    Props::SetMinWidth(cancel, 80);
    cancel->SetMinWidth(80);
    buttons->Add(cancel);
    StyledButton* ok = Blocks::Button(buttons, QStringLiteral("BtnConfirmOk"), {QStringLiteral("primary")},
                                      QStringLiteral("恢复默认"));
    Props::SetMinWidth(ok, 96);
    ok->SetMinWidth(96);
    buttons->Add(ok);
    // The keyboard stays on the card's two buttons while it is shown.
    for (StyledButton* button : {cancel, ok})
        button->setFocusPolicy(Qt::StrongFocus);
    stack->Add(buttons);
    card->SetChild(stack);
    overlay->SetChild(card);
    root->Add(overlay, 0, 0, 2, 1);

    Events::Click(cancel, handlers, &Handlers::OnConfirmCancelClick, "OnConfirmCancelClick");
    Events::Click(ok, handlers, &Handlers::OnConfirmOkClick, "OnConfirmOkClick");
}

} // namespace

void SettingsOverlayLayers::Build(const SettingsFrameLayout::Parts& frame, Handlers& handlers)
{
    SearchField(frame.Header, handlers);
    StatusBar(frame.Content, handlers);
    Scrim(frame.Root);
    Confirmation(frame.Root, handlers);
}

} // namespace Ostrane::Windows
