#include "windows/settings/SettingsToolbarPage.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/GridLayout.h"
#include "controls/LayoutProperties.h"
#include "controls/ListReorderBehavior.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledRectangle.h"
#include "controls/TextBlock.h"
#include "controls/WrapPanel.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"
#include "themes/StyleValue.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Ostrane::Windows {

namespace {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Props = Controls::LayoutProperties;
using Align = Controls::LayoutProperties::Alignment;

const QString Divider = QStringLiteral("|");
const QString ChevronData = QStringLiteral("M 0 0 L 6.4 0 L 3.2 4 Z");
const QString HideRefusedTip = QStringLiteral("此项为必要入口，不能隐藏。");
const QString NewGroupTip = QStringLiteral("新建一张空组卡，从工具池往里面拖工具");

// Every child of the area goes, the cached tool controls back to the shelf first.
void ClearArea(QWidget* area, SettingsWindow& window)
{
    window.ShelveScenePreviews(area);
    for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

// A row in a box layout, as in the bars, so the controls keep their fixed sizes.
QHBoxLayout* Row(QWidget* panel)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Props::SetVerticalAlignment(panel, Align::Center);
    return row;
}

// Over the buttons' own hand, which their styles set.
void SizeAll(StyledButton* button)
{
    button->SetLocalValue(QStringLiteral("Cursor"), Themes::StyleValue::Of(static_cast<int>(Qt::SizeAllCursor)));
}

StyledPath* Chevron()
{
    auto* arrow = new StyledPath;
    arrow->SetData(ChevronData);
    arrow->SetBoxSize(6.4, 4);
    StyleClasses::Set(arrow, QStringLiteral("tbChevron"));
    return arrow;
}

TextBlock* Label(const QString& text)
{
    auto* label = new TextBlock(text);
    label->SetFontSize(13.5);
    Props::SetVerticalAlignment(label, Align::Center);
    return label;
}

// A transparent hit zone holding a thin vertical line.
ContinuousBorder* DividerZone(int height, int lineHeight, double radius)
{
    auto* zone = new ContinuousBorder;
    StyleClasses::Set(zone, QStringLiteral("toolbarHit"));
    auto* line = new ContinuousBorder;
    StyleClasses::Set(line, QStringLiteral("tbDividerV"));
    Props::SetSize(line, 1, lineHeight);
    line->setFixedSize(1, lineHeight);
    if (radius > 0)
        line->SetCornerRadius(Controls::CornerRadius(radius));
    Props::SetHorizontalAlignment(line, Align::Center);
    Props::SetVerticalAlignment(line, Align::Center);
    auto* holder = new QWidget;
    auto* row = Row(holder);
    row->addWidget(line, 0, Qt::AlignCenter);
    zone->SetChild(holder);
    zone->setFixedSize(9, height);
    return zone;
}

QString PoolTip(const Core::ToolbarSceneDefinition& definition, const Core::ToolbarButtonInfo& tool, bool used)
{
    if (used)
        return tool.Label + QStringLiteral("：已在工具栏或某个组里");
    if (definition.CanGroup(tool.Id))
        return tool.Label + QStringLiteral(" · 单击加到工具栏，或拖进某个组");
    return tool.Label + QStringLiteral("（出口键，不参与分组）· 单击或拖到工具栏");
}

ContinuousBorder* PoolItem(QWidget* icon, const QString& label, const QString& tip, bool used)
{
    auto* item = new ContinuousBorder;
    Props::SetMargin(item, 0, 0, 8, 8);
    StyleClasses::Set(item, QStringLiteral("toolbarItem"));
    StyleClasses::Set(item, QStringLiteral("inactive"), used);
    auto* row = new Controls::StackPanel(nullptr, Qt::Horizontal, 6);
    Props::SetVerticalAlignment(row, Align::Center);
    if (icon) {
        Props::SetVerticalAlignment(icon, Align::Center);
        row->Add(icon);
    }
    row->Add(Label(label));
    item->SetChild(row);
    item->setToolTip(tip);
    return item;
}

QWidget* DividerSwatch()
{
    auto* swatch = new ContinuousBorder;
    swatch->SetBackgroundResource(QStringLiteral("OztIconBrush"));
    swatch->SetCornerRadius(Controls::CornerRadius(1));
    Props::SetSize(swatch, 1.5, 15);
    swatch->setFixedSize(2, 15);
    return swatch;
}

// The annotation tools whose bar icon is the annotation toolbar's own.
bool HasAnnotationIcon(const QString& id)
{
    static const QStringList ids{QStringLiteral("text"),     QStringLiteral("undo"),      QStringLiteral("brush"),
                                 QStringLiteral("arrow"),    QStringLiteral("mosaic"),    QStringLiteral("eraser"),
                                 QStringLiteral("counter"),  QStringLiteral("rectangle"), QStringLiteral("spotlight"),
                                 QStringLiteral("watermark")};
    return ids.contains(id);
}

double IconScaleOf(const Core::ToolbarButtonInfo& tool)
{
    return tool.IconScale > 0 ? tool.IconScale : 1.0;
}

void SetSquare(QWidget* widget, double side)
{
    Props::SetSize(widget, side, side);
    const int pixels = qCeil(side);
    widget->setFixedSize(pixels, pixels);
}

using Reorder = Controls::ListReorderBehavior;

const QString TrashGlyph =
    QStringLiteral("M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z");

std::optional<QRectF> BoundsIn(const QWidget* control, const QWidget* relativeTo)
{
    if (!control || !control->isVisible())
        return std::nullopt;
    return Reorder::TryGetBounds(control, relativeTo);
}

bool Contains(const std::optional<QRectF>& bounds, const QPointF& p)
{
    return bounds && p.x() >= bounds->left() && p.x() <= bounds->right() && p.y() >= bounds->top() &&
           p.y() <= bounds->bottom();
}

void SetTextBlocksVisible(QWidget* panel, bool visible)
{
    for (QWidget* text : panel->findChildren<TextBlock*>(Qt::FindDirectChildrenOnly))
        text->setVisible(visible);
}

// Moves a class from the control that had it to the one that gets it.
void MoveClass(QPointer<QWidget>& holder, QWidget* target, const QString& name)
{
    if (holder == target)
        return;
    if (holder)
        StyleClasses::Set(holder, name, false);
    holder = target;
    if (target)
        StyleClasses::Set(target, name, true);
}

void SetOpacity(QWidget* widget, double opacity)
{
    Props::SetLocal(widget, "Opacity", opacity);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        effect->setOpacity(opacity);
}

void SetText(QWidget* label, const QString& text)
{
    if (auto* block = qobject_cast<QLabel*>(label); block && block->text() != text)
        block->setText(text);
}

} // namespace

// Hands the pointer events of the editor's cells and pool items to the page.
class ToolbarPointerRelay : public QObject
{
public:
    explicit ToolbarPointerRelay(SettingsToolbarPage& page)
        : m_page(page)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool poolItem = widget->objectName().startsWith(QStringLiteral("ToolbarPool"));
        ToolbarEditorCell* cell = nullptr;
        for (QWidget* up = widget; up && !cell && !poolItem; up = up->parentWidget())
            cell = qobject_cast<ToolbarEditorCell*>(up);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (poolItem)
                return m_page.OnToolbarPoolPointerPressed(widget, mouse, widget->property("poolTool").toString());
            return cell && m_page.OnToolbarCellPointerPressed(cell, mouse);
        case QEvent::MouseMove:
            return m_page.OnToolbarItemPointerMoved(mouse);
        default:
            return poolItem ? m_page.OnToolbarPoolPointerReleased(mouse) : m_page.OnToolbarCellPointerReleased(mouse);
        }
    }

private:
    SettingsToolbarPage& m_page;
};

SettingsToolbarPage::SettingsToolbarPage(SettingsWindow& window, ToolbarEditorModel& model)
    : m_window(window)
    , m_model(model)
    , m_pointerRelay(std::make_unique<ToolbarPointerRelay>(*this))
    , _toolbarReorder(std::make_unique<Reorder>())
{
    _toolbarReorder->SetDragThreshold(6);
    _toolbarReorder->SetUseManhattanDistance(true);
    // A lost pointer ends the drag without a drop, a render or a save.
    QObject::connect(_toolbarReorder.get(), &Reorder::Canceled, _toolbarReorder.get(), [this] { ResetToolbarDrag(); });
}

SettingsToolbarPage::~SettingsToolbarPage() = default;

void SettingsToolbarPage::EnsureToolbarLoaded()
{
    if (_toolbarLoaded)
        return;
    _toolbarLoaded = true;
    ++m_loads;
    // The window's filter sees the grid's size changes and runs UpdateGroupColumns.
    if (QWidget* cards = m_window.Control(QStringLiteral("ToolbarGroupCards")))
        cards->installEventFilter(&m_window);
    UpdateGroupColumns();
    RenderToolbarPage();
}

void SettingsToolbarPage::RenderToolbarPage()
{
    m_model.SyncCardsIntoDraft();
    m_model.NormalizeToolbarDraft();
    RenderToolbarLayout();
    if (auto* title = m_window.Control<QLabel>(QStringLiteral("ToolbarSceneTitle")))
        title->setText(m_model.Definition().Title() + QStringLiteral("工具栏"));
    if (QWidget* area = m_window.Control(QStringLiteral("ToolbarGroupsArea")))
        area->setVisible(true);
    RenderToolbarGroupCards();
    RenderToolbarPool();
    RenderToolbarUsage();
}

void SettingsToolbarPage::OnToolbarSceneChanged(int index)
{
    if (!_toolbarLoaded || m_window.LoadingGuard())
        return;
    if (index < 0 || index == static_cast<int>(m_model.Scene()) || index >= Core::ToolbarScenes::Definitions().size())
        return;
    // The scene being left is stored first.
    m_window.AutoSaveSettings();
    ++m_sceneChanges;
    ResetToolbarDrag();
    m_model.LoadScene(*m_window.Settings(), static_cast<Core::ToolbarScene>(index));
    _toolbarCardRows.clear();
    _toolbarCardBorders.clear();
    RenderToolbarPage();
}

void SettingsToolbarPage::OnToolbarNewGroupClick()
{
    m_model.AddEmptyCard();
    RenderToolbarPage();
    m_window.ShowStatusCore(m_model.NewGroupMessage(), SettingsWindow::StatusInfo);
}

void SettingsToolbarPage::OnToolbarResetClick()
{
    if (m_model.ToolbarCards().isEmpty()) {
        DoToolbarReset();
        return;
    }
    m_window.ShowConfirmation(QStringLiteral("恢复默认工具栏布局？"), m_model.ResetConfirmBody(),
                              QStringLiteral("恢复默认"), [this] { DoToolbarReset(); });
}

void SettingsToolbarPage::DoToolbarReset()
{
    m_model.ResetToDefault();
    RenderToolbarPage();
    m_window.AutoSaveSettings();
    m_window.ShowStatusCore(m_model.ResetDoneMessage(), SettingsWindow::StatusInfo);
}

QMenu* SettingsToolbarPage::CreateToolbarCellMenu(const QString& token, int index)
{
    const int count = static_cast<int>(m_model.ToolbarDraft().size());
    auto* menu = new QMenu(&m_window);
    menu->setToolTipsVisible(true);
    const auto move = [this](int from, int to) {
        if (!m_model.MoveToolbarCell(from, to))
            return;
        RenderToolbarPage();
        m_window.AutoSaveSettings();
    };
    const auto add = [&](const QString& text, bool enabled, int to) {
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, [move, index, to] { move(index, to); });
    };
    add(QStringLiteral("前移"), index > 0, index - 1);
    add(QStringLiteral("后移"), index + 1 < count, index + 1);
    add(QStringLiteral("移到开头"), index > 0, 0);
    add(QStringLiteral("移到末尾"), index + 1 < count, count - 1);
    QAction* hide = menu->addAction(QStringLiteral("隐藏"));
    const bool canHide = m_model.Definition().CanHide(token, m_model.ToolbarDraft());
    hide->setEnabled(canHide);
    if (!canHide)
        hide->setToolTip(HideRefusedTip);
    QObject::connect(hide, &QAction::triggered, menu, [this, index] {
        // The bar may have changed since the menu was made.
        if (!m_model.HideToolbarCell(index))
            return;
        RenderToolbarPage();
        m_window.AutoSaveSettings();
    });
    return menu;
}

void SettingsToolbarPage::RenderToolbarLayout()
{
    auto* preview = m_window.Control<Controls::StackPanel>(QStringLiteral("ToolbarLayoutPreview"));
    if (!preview)
        return;
    ClearArea(preview, m_window);
    const QStringList draft = m_model.ToolbarDraft();
    for (int index = 0; index < draft.size(); ++index)
        preview->Add(BuildBarCell(draft[index], index));
}

QWidget* SettingsToolbarPage::BuildBarCell(const QString& token, int index)
{
    const bool capture = m_model.IsCaptureScene();
    const bool group = Core::ToolbarRegistry::IsGroupToken(token);
    const QStringList members = group ? m_model.ToolbarGroupMembers(token) : QStringList();
    QWidget* content = nullptr;
    if (token == Divider) {
        content = capture ? DividerZone(20, 20, 0) : m_window.CreateSceneDivider().release();
    } else if (capture) {
        const QString id = group ? members.value(0) : token;
        auto* button = new StyledButton;
        StyleClasses::Set(button, QStringLiteral("toolIcon"));
        SizeAll(button);
        content = button;
        if (const Core::ToolbarButtonInfo* tool = m_model.FindToolbarTool(id)) {
            button->SetContent(CreateCaptureToolbarIcon(*tool).release());
            if (group) {
                button->setToolTip(
                    tool->Label + QStringLiteral(" 等 ") + QString::number(members.size()) +
                    QStringLiteral(" 项（整组）：在栏里左右拖＝改位置；拖出栏＝撤下这一格（保留在卡里）；"
                                   "拖到工具池＝解散整组"));
                content = BuildPreviewGroupCell(button);
            } else {
                button->setToolTip(tool->Label);
            }
        }
    } else if (group) {
        if (QWidget* head = members.isEmpty() ? nullptr : m_window.TakeScenePreview(members.constFirst()))
            content = BuildPreviewGroupCell(head);
    } else {
        content = m_window.TakeScenePreview(token);
    }
    if (!content)
        content = new QWidget;

    ToolbarDragSource source;
    source.BarIndex = index;
    source.CardIndex = group ? m_model.CardOwningToken(members) : -1;
    ToolbarEditorCell* cell = BuildDraggableCell(content, source, true);
    cell->SetMenuFactory([this, token, index] { return CreateToolbarCellMenu(token, index); });
    // The scene's tool controls are deaf to the pointer, so the whole cell takes it.
    if (!capture)
        cell->setToolTip(m_model.ToolName(token) + QStringLiteral("：拖动排序或入组，右键调整或隐藏"));
    cell->setFocusPolicy(Qt::StrongFocus);
    cell->setAccessibleName(token == Divider ? QStringLiteral("分隔线") : m_model.ToolName(token));
    return cell;
}

QWidget* SettingsToolbarPage::BuildPreviewGroupCell(QWidget* head)
{
    auto* cell = new Controls::StackPanel(nullptr, Qt::Horizontal, 0);
    StyleClasses::Set(cell, QStringLiteral("toolbarPreviewGroup"));
    Props::SetVerticalAlignment(cell, Align::Center);
    StyleClasses::Set(head, QStringLiteral("tbGroupHead"));
    cell->Add(head);
    auto* chevron = new StyledButton;
    StyleClasses::Set(chevron, QStringLiteral("toolIcon"));
    StyleClasses::Set(chevron, QStringLiteral("tbGroupChevron"));
    SizeAll(chevron);
    chevron->SetContent(Chevron());
    cell->Add(chevron);
    return cell;
}

void SettingsToolbarPage::RenderToolbarGroupCards()
{
    auto* grid = m_window.Control<Controls::Grid>(QStringLiteral("ToolbarGroupCards"));
    if (!grid)
        return;
    for (QWidget* child : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    _toolbarCardRows.clear();
    _toolbarCardBorders.clear();
    const QList<QStringList> cards = m_model.ToolbarCards();
    for (int card = 0; card < cards.size(); ++card) {
        const QStringList& members = cards[card];
        const int barIndex = m_model.BarIndexOfCard(card);
        const bool onBar = barIndex >= 0;
        auto* frame = new ContinuousBorder(grid);
        Props::SetMargin(frame, 0, 0, 10, 10);
        StyleClasses::Set(frame, QStringLiteral("tbGroupCard"));
        StyleClasses::Set(frame, QStringLiteral("off"), !onBar);
        auto* inside = new Controls::Grid(nullptr, {}, QStringLiteral("Auto,1*"));
        Props::SetMargin(inside, 0, 2, 0, 0);

        QString head;
        for (const QString& member : members) {
            if (member != Divider) {
                head = member;
                break;
            }
        }
        auto* grip = new StyledButton;
        grip->SetContent(BuildGroupCellContent(m_model.FindToolbarTool(head)));
        Props::SetHorizontalAlignment(grip, Align::Start);
        Props::SetVerticalAlignment(grip, Align::Start);
        StyleClasses::Set(grip, QStringLiteral("tbGrip"));
        if (members.isEmpty())
            grip->setToolTip(QStringLiteral("拖到下方工具池或卡外＝删除此空组；从工具池拖入工具即可添加成员"));
        else if (onBar)
            grip->setToolTip(QStringLiteral(
                "在工具栏里左右拖＝改位置；拖出工具栏＝撤下此格（组保留在卡里）；拖到工具池＝解散整组并删除卡片"));
        else
            grip->setToolTip(
                QStringLiteral("按住拖进上方工具栏＝上栏；拖到别的组卡上＝并过去；拖到工具池＝解散整组并删除卡片"));
        ToolbarDragSource gripSource;
        gripSource.BarIndex = barIndex;
        gripSource.CardIndex = card;
        gripSource.WholeCard = true;
        ToolbarEditorCell* gripCell = BuildDraggableCell(grip, gripSource, true);
        Props::SetHorizontalAlignment(gripCell, Align::Start);
        Props::SetVerticalAlignment(gripCell, Align::Start);
        inside->Add(gripCell, 0, 0);

        auto* row = new ContinuousBorder;
        Props::SetMargin(row, 6, 0, 0, 0);
        Props::SetVerticalAlignment(row, Align::Start);
        StyleClasses::Set(row, QStringLiteral("tbGroupRow"));
        auto* wrap = new Controls::WrapPanel;
        if (members.isEmpty()) {
            auto* hint =
                new TextBlock(QStringLiteral("拖工具进来 · 满 ") + QString::number(ToolbarEditorModel::MinGroupSize) +
                              QStringLiteral(" 枚才算一组"));
            StyleClasses::Set(hint, QStringLiteral("fieldHint"));
            Props::SetMargin(hint, 2, 0, 2, 0);
            Props::SetHeight(hint, 26);
            Props::SetLocal(hint, "LineHeight", 26);
            hint->setFixedHeight(26);
            Props::SetVerticalAlignment(hint, Align::Start);
            wrap->Add(hint);
        } else {
            for (int member = 0; member < members.size(); ++member)
                wrap->Add(BuildMemberCell(card, member, members[member]));
        }
        row->SetChild(wrap);
        inside->Add(row, 0, 1);
        frame->SetChild(inside);
        _toolbarCardRows.append(row);
        _toolbarCardBorders.append(frame);
    }
    const bool any = !cards.isEmpty();
    grid->setVisible(any);
    if (QWidget* empty = m_window.Control(QStringLiteral("ToolbarGroupEmpty")))
        empty->setVisible(!any);
    if (any) {
        auto* tile = new Controls::Grid(grid);
        Props::SetMargin(tile, 0, 0, 10, 10);
        auto* dash = new Controls::StyledRectangle;
        StyleClasses::Set(dash, QStringLiteral("tbGroupDash"));
        Props::SetMargin(dash, 0.5, 0.5, 0.5, 0.5);
        tile->Add(dash);
        auto* button = new StyledButton;
        StyleClasses::Set(button, QStringLiteral("tbGroupNew"));
        auto* text = new TextBlock(QStringLiteral("新建组"));
        text->SetFontSize(13.5);
        Props::SetVerticalAlignment(text, Align::Center);
        button->SetContent(text);
        button->setToolTip(NewGroupTip);
        // Queued: the render deletes the button that was clicked.
        QObject::connect(
            button, &QAbstractButton::clicked, &m_window, [this] { OnToolbarNewGroupClick(); }, Qt::QueuedConnection);
        tile->Add(button);
        _toolbarNewGroupTile = tile;
        _toolbarNewGroupDash = dash;
        _toolbarNewGroupButton = button;
        _toolbarNewGroupText = text;
    } else {
        _toolbarNewGroupTile = nullptr;
        _toolbarNewGroupDash = nullptr;
        _toolbarNewGroupButton = nullptr;
        _toolbarNewGroupText = nullptr;
    }
    PlaceGroupCells();
    if (any)
        UpdateGroupColumns();
    if (auto* usage = m_window.Control<QLabel>(QStringLiteral("ToolbarGroupUsage")))
        usage->setText(m_model.CardUsageText());
}

void SettingsToolbarPage::PlaceGroupCells()
{
    auto* grid = m_window.Control<Controls::Grid>(QStringLiteral("ToolbarGroupCards"));
    if (!grid)
        return;
    QList<QWidget*> cells;
    for (const QPointer<QWidget>& border : std::as_const(_toolbarCardBorders)) {
        if (border)
            cells.append(border);
    }
    if (_toolbarNewGroupTile)
        cells.append(_toolbarNewGroupTile);
    const int columns = std::max(1, m_groupColumns);
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    grid->Layout()->SetColumns(QList<Controls::GridLength>(columns, Controls::GridLength::Star(1)));
    grid->Layout()->SetRows(QList<Controls::GridLength>(std::max(rows, 1), Controls::GridLength::Auto()));
    for (int at = 0; at < cells.size(); ++at) {
        Props::SetCell(cells[at], at / columns, at % columns);
        if (grid->Layout()->indexOf(cells[at]) < 0)
            grid->Layout()->addWidget(cells[at]);
    }
    grid->Layout()->invalidate();
}

QWidget* SettingsToolbarPage::BuildGroupCellContent(const Core::ToolbarButtonInfo* tool)
{
    auto* panel = new Controls::StackPanel(nullptr, Qt::Horizontal, 0);
    Props::SetVerticalAlignment(panel, Align::Center);
    if (std::unique_ptr<QWidget> icon = CreateToolbarIcon(tool, 14))
        panel->Add(icon.release());
    else
        panel->Add(Label(tool ? tool->Label : QStringLiteral("组")));
    StyledPath* chevron = Chevron();
    Props::SetMargin(chevron, 2, 0, 0, 0);
    panel->Add(chevron);
    return panel;
}

QWidget* SettingsToolbarPage::BuildMemberCell(int card, int member, const QString& token)
{
    QWidget* content = nullptr;
    if (token == Divider) {
        content = DividerZone(26, 16, 0.5);
        content->setToolTip(
            QStringLiteral("分隔线：在组内拖动调整排序；拖到一级工具栏移出为独立分隔线；拖到工具池删除"));
    } else {
        auto* button = new StyledButton;
        SizeAll(button);
        StyleClasses::Set(button, QStringLiteral("simIcon"));
        const Core::ToolbarButtonInfo* tool = m_model.FindToolbarTool(token);
        if (std::unique_ptr<QWidget> icon = CreateToolbarIcon(tool, 14))
            button->SetContent(icon.release());
        else if (tool)
            button->SetContent(Label(tool->Label));
        button->setToolTip((tool ? tool->Label : token) +
                           QStringLiteral("：在本行里拖＝组内改序（拖到最左＝换组头）；拖到别的卡＝并过去；"
                                          "拖到截图工具栏＝移出本组变独立格；拖出一切栏＝退回工具池"));
        content = button;
    }
    ToolbarDragSource source;
    source.CardIndex = card;
    source.MemberIndex = member;
    return BuildDraggableCell(content, source, true);
}

void SettingsToolbarPage::UpdateGroupColumns()
{
    const QWidget* grid = m_window.Control(QStringLiteral("ToolbarGroupCards"));
    const int columns = ToolbarEditorModel::GroupColumnsFor(grid ? grid->width() : 0, m_groupColumns);
    if (columns == m_groupColumns)
        return;
    m_groupColumns = columns;
    PlaceGroupCells();
}

void SettingsToolbarPage::RenderToolbarPool()
{
    auto* pool = m_window.Control<Controls::WrapPanel>(QStringLiteral("ToolbarButtonPool"));
    if (!pool)
        return;
    ClearArea(pool, m_window);
    const Core::ToolbarSceneDefinition& definition = m_model.Definition();
    for (const Core::ToolbarButtonInfo& tool : definition.Tools()) {
        const bool used = m_model.IsToolUsed(tool.Id);
        ContinuousBorder* item =
            PoolItem(CreateToolbarIcon(&tool, 15).release(), tool.Label, PoolTip(definition, tool, used), used);
        item->setObjectName(QStringLiteral("ToolbarPoolItem_") + tool.Id);
        // Only a free tool can be taken; the drag handlers read it.
        if (!used)
            item->setProperty("poolTool", tool.Id);
        item->installEventFilter(m_pointerRelay.get());
        pool->Add(item);
    }
    ContinuousBorder* divider = PoolItem(
        DividerSwatch(), QStringLiteral("分隔线"),
        QStringLiteral("分隔线 · 无限使用：单击插到最后一个工具之前，或直接拖到工具栏/组卡里想隔开的位置"), false);
    divider->setObjectName(QStringLiteral("ToolbarPoolDivider"));
    divider->setProperty("poolTool", Divider);
    divider->installEventFilter(m_pointerRelay.get());
    pool->Add(divider);
}

void SettingsToolbarPage::RenderToolbarUsage()
{
    auto* usage = m_window.Control<QLabel>(QStringLiteral("ToolbarLayoutUsage"));
    if (!usage)
        return;
    if (m_model.IsCaptureScene()) {
        usage->setText(m_model.CaptureUsageText());
        return;
    }
    // The bar's width with room to spare: the cells side by side.
    double width = 0;
    if (QWidget* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"))) {
        for (const QWidget* cell : preview->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            width += cell->sizeHint().width();
    }
    usage->setText(m_model.SceneUsageText(width));
}

std::unique_ptr<QWidget> SettingsToolbarPage::CreateCaptureToolbarIcon(const Core::ToolbarButtonInfo& tool)
{
    if (HasAnnotationIcon(tool.Id))
        return Controls::AnnotationToolButton::CreateIcon(tool.Id);
    auto path = std::make_unique<StyledPath>();
    path->SetData(tool.Icon);
    const double side = 16 * IconScaleOf(tool);
    path->SetBoxSize(side, side);
    path->SetStretch(StyledPath::Stretch::Uniform);
    const bool record = tool.Id == QLatin1String("record");
    if (!tool.FilledIcon || record)
        StyleClasses::Set(path.get(), QStringLiteral("icon"));
    if (record)
        StyleClasses::Set(path.get(), QStringLiteral("iconFill"));
    if (tool.FilledIcon)
        path->SetFillResource(QStringLiteral("OztIconBrush"));
    if (tool.Color && !tool.Color->isEmpty())
        path->SetStroke(QColor(*tool.Color));
    if (tool.Id == QLatin1String("aivision"))
        path->SetRenderOffset(QPointF(0, 1.8));
    return path;
}

std::unique_ptr<QWidget> SettingsToolbarPage::CreateToolbarIcon(const Core::ToolbarButtonInfo* tool, int size)
{
    if (!tool)
        return nullptr;
    if (!m_model.IsCaptureScene())
        return m_window.CreateScenePoolIcon(tool->Id, size);
    const double side = size * IconScaleOf(*tool);
    if (tool->Id == QLatin1String("mosaic")) {
        std::unique_ptr<StyledPath> icon = Controls::AnnotationToolButton::CreateIcon(tool->Id);
        icon->SetBoxSize(side, side);
        SetSquare(icon.get(), side);
        return icon;
    }
    if (tool->Icon.isEmpty())
        return nullptr;
    auto path = std::make_unique<StyledPath>();
    path->SetData(tool->Icon);
    path->SetBoxSize(side, side);
    SetSquare(path.get(), side);
    // The uniform stretch centres the drawing in its square both ways.
    path->SetStretch(StyledPath::Stretch::Uniform);
    StyleClasses::Set(path.get(), tool->FilledIcon ? QStringLiteral("tbFill") : QStringLiteral("tbStroke"));
    if (!tool->FilledIcon && tool->Color && !tool->Color->isEmpty())
        path->SetStroke(QColor(*tool->Color));
    return path;
}

ToolbarEditorCell* SettingsToolbarPage::BuildDraggableCell(QWidget* content, ToolbarDragSource prepare, bool draggable)
{
    auto* cell = new ToolbarEditorCell(content, std::move(prepare), draggable);
    if (draggable) {
        // Buttons inside take the press themselves; the cell takes the rest.
        cell->installEventFilter(m_pointerRelay.get());
        content->installEventFilter(m_pointerRelay.get());
        for (QWidget* inner : content->findChildren<QWidget*>())
            inner->installEventFilter(m_pointerRelay.get());
    }
    return cell;
}

QPointF SettingsToolbarPage::WindowPoint(const QMouseEvent* event) const
{
    return m_window.mapFromGlobal(event->globalPosition());
}

QPointF SettingsToolbarPage::PreviewPoint(const QMouseEvent* event) const
{
    const QWidget* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"));
    return preview ? preview->mapFromGlobal(event->globalPosition()) : QPointF();
}

QWidget* SettingsToolbarPage::BarPlaceholder() const
{
    return _toolbarBarPlaceholder;
}

QWidget* SettingsToolbarPage::GroupPlaceholder() const
{
    return _toolbarGroupPlaceholder;
}

bool SettingsToolbarPage::OnToolbarCellPointerPressed(ToolbarEditorCell* cell, QMouseEvent* press)
{
    if (!cell->Draggable() || !(press->buttons() & Qt::LeftButton))
        return false;
    _toolbarDrag = cell->Source();
    _toolbarDrag.PoolTool.clear();
    _toolbarDragVisual = cell->Content();
    _toolbarDragStarted = false;
    _toolbarReorder->Begin(cell->Content(), press, &m_window);
    return true;
}

bool SettingsToolbarPage::OnToolbarPoolPointerPressed(QWidget* item, QMouseEvent* press, const QString& tool)
{
    if (!(press->buttons() & Qt::LeftButton) || tool.isEmpty())
        return false;
    _toolbarDrag.BarIndex = -1;
    _toolbarDrag.CardIndex = -1;
    _toolbarDrag.MemberIndex = -1;
    _toolbarDrag.PoolTool = tool;
    _toolbarDragVisual = item;
    _toolbarDragStarted = false;
    _toolbarReorder->Begin(item, press, &m_window);
    return true;
}

bool SettingsToolbarPage::OnToolbarItemPointerMoved(QMouseEvent* move)
{
    if (!_toolbarDragVisual)
        return false;
    if (!_toolbarDragStarted) {
        if (!_toolbarReorder->Update(move))
            return false;
        _toolbarDragStarted = true;
        StyleClasses::Set(_toolbarDragVisual, QStringLiteral("dragging"));
    }
    const QPointF p = WindowPoint(move);
    UpdateToolbarDragDropVisuals(p);
    UpdateToolbarPoolDropMask(p);
    const QPointF q = PreviewPoint(move);
    if (_toolbarDragStarted && PointerInsidePreview(q))
        UpdateToolbarDropPlaceholder(q);
    else
        RemoveBarPlaceholder();
    move->accept();
    return true;
}

int SettingsToolbarPage::GroupPlaceholderSlot(int card) const
{
    if (!_toolbarGroupPlaceholder || card < 0 || card >= _toolbarCardRows.size() || !_toolbarCardRows[card])
        return -1;
    QWidget* panel = _toolbarGroupPlaceholder->parentWidget();
    const auto* row = qobject_cast<ContinuousBorder*>(_toolbarCardRows[card].data());
    if (!panel || !row || row->Child() != panel || !panel->layout())
        return -1;
    return panel->layout()->indexOf(_toolbarGroupPlaceholder);
}

bool SettingsToolbarPage::ReleaseOverCard(const QPointF& p)
{
    QPointF offset;
    const int card = HitGroupCard(p, &offset);
    if (card < 0)
        return false;
    int slot = GroupPlaceholderSlot(card);
    if (slot < 0)
        slot = ComputeRowSlotIndex(card, offset, nullptr);
    RemoveGroupDropPlaceholder();
    ShowDropResult(m_model.DropIntoCard(_toolbarDrag, card, slot));
    return true;
}

bool SettingsToolbarPage::OnToolbarCellPointerReleased(QMouseEvent* release)
{
    if (!_toolbarDragVisual || _toolbarDrag.IsPoolDrag() || release->button() != Qt::LeftButton)
        return false;
    const bool started = _toolbarDragStarted;
    if (started) {
        const QPointF p = WindowPoint(release);
        if (!ReleaseOverCard(p)) {
            const QPointF q = PreviewPoint(release);
            if (PointerInsideGroupArea(p))
                ShowDropResult(m_model.DropIntoGroupBlank(_toolbarDrag));
            else if (PointerInsidePreview(q))
                ShowDropResult(m_model.DropIntoBar(_toolbarDrag, ComputeBarDropIndex(q)));
            else
                ShowDropResult(m_model.DropOutOfBar(_toolbarDrag, PointerOverPool(p)));
        }
        m_model.NormalizeToolbarDraft();
    }
    FinishRelease();
    if (started)
        release->accept();
    return started;
}

bool SettingsToolbarPage::OnToolbarPoolPointerReleased(QMouseEvent* release)
{
    if (!_toolbarDragVisual || release->button() != Qt::LeftButton)
        return false;
    const QString tool = _toolbarDrag.PoolTool;
    const bool started = _toolbarDragStarted;
    if (!tool.isEmpty()) {
        if (!started) {
            ShowDropResult(m_model.ClickPoolItem(tool));
        } else {
            const QPointF p = WindowPoint(release);
            if (!ReleaseOverCard(p)) {
                const QPointF q = PreviewPoint(release);
                if (PointerInsideGroupArea(p))
                    ShowDropResult(m_model.DropIntoGroupBlank(_toolbarDrag));
                else if (PointerInsidePreview(q))
                    ShowDropResult(m_model.DropIntoBar(_toolbarDrag, ComputeBarDropIndex(q)));
            }
            m_model.NormalizeToolbarDraft();
        }
    }
    FinishRelease();
    if (started)
        release->accept();
    return started;
}

int SettingsToolbarPage::ComputeBarDropIndex(const QPointF& q) const
{
    const QWidget* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"));
    if (_toolbarBarPlaceholder && preview && _toolbarBarPlaceholder->parentWidget() == preview && preview->layout()) {
        const int at = preview->layout()->indexOf(_toolbarBarPlaceholder);
        if (at >= 0)
            return at;
    }
    return std::clamp(ComputeToolbarDropIndex(q), 0, static_cast<int>(m_model.ToolbarDraft().size()));
}

void SettingsToolbarPage::FinishRelease()
{
    ResetToolbarDrag();
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            RenderToolbarPage();
            m_window.AutoSaveSettings();
        },
        Qt::QueuedConnection);
}

void SettingsToolbarPage::ShowDropResult(const ToolbarDropResult& result)
{
    if (!result.Message.isEmpty())
        m_window.ShowStatusCore(result.Message,
                                result.Error ? SettingsWindow::StatusError : SettingsWindow::StatusInfo);
}

bool SettingsToolbarPage::CancelToolbarDragByKey()
{
    if (!_toolbarReorder->IsActive())
        return false;
    ResetToolbarDrag();
    // The focused control may be one the render replaces.
    QMetaObject::invokeMethod(
        &m_window, [this] { RenderToolbarPage(); }, Qt::QueuedConnection);
    return true;
}

void SettingsToolbarPage::RemoveBarPlaceholder()
{
    if (!_toolbarBarPlaceholder)
        return;
    Reorder::RemovePlaceholder(_toolbarBarPlaceholder);
    delete _toolbarBarPlaceholder.data();
}

void SettingsToolbarPage::ResetToolbarDrag()
{
    RemoveBarPlaceholder();
    RemoveGroupDropPlaceholder();
    UpdateGroupAreaBlankVisuals(false);
    if (_toolbarDragVisual)
        StyleClasses::Set(_toolbarDragVisual, QStringLiteral("dragging"), false);
    MoveClass(_toolbarOverRow, nullptr, QStringLiteral("over"));
    MoveClass(_toolbarOverCard, nullptr, QStringLiteral("dropOver"));
    if (QWidget* mask = m_window.Control(QStringLiteral("ToolbarPoolDropMask")))
        Props::SetVisible(mask, false);
    _toolbarDragVisual = nullptr;
    _toolbarDrag = ToolbarDragSource();
    _toolbarDragStarted = false;
    _toolbarReorder->Reset();
}

int SettingsToolbarPage::HitGroupCard(const QPointF& p, QPointF* offset) const
{
    if (offset)
        *offset = QPointF();
    for (int card = 0; card < _toolbarCardRows.size(); ++card) {
        const std::optional<QRectF> row = BoundsIn(_toolbarCardRows[card], &m_window);
        if (!row)
            continue;
        if (p.x() >= row->left() - 10 && p.x() <= row->right() + 10 && p.y() >= row->top() - 12 &&
            p.y() <= row->bottom() + 12) {
            if (offset)
                *offset = p - row->topLeft();
            return card;
        }
    }
    for (int card = 0; card < _toolbarCardBorders.size(); ++card) {
        if (!Contains(BoundsIn(_toolbarCardBorders[card], &m_window), p))
            continue;
        if (offset && card < _toolbarCardRows.size()) {
            if (const std::optional<QRectF> row = BoundsIn(_toolbarCardRows[card], &m_window))
                *offset = p - row->topLeft();
        }
        return card;
    }
    return -1;
}

bool SettingsToolbarPage::PointerInsideGroupArea(const QPointF& p) const
{
    return Contains(BoundsIn(m_window.Control(QStringLiteral("ToolbarGroupsArea")), &m_window), p);
}

bool SettingsToolbarPage::PointerInsidePreview(const QPointF& q) const
{
    const QWidget* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"));
    if (!preview)
        return false;
    return q.x() >= -20 && q.x() <= preview->width() + 20 && q.y() >= -24 && q.y() <= preview->height() + 24;
}

bool SettingsToolbarPage::PointerOverPool(const QPointF& p) const
{
    return Contains(BoundsIn(m_window.Control(QStringLiteral("ToolbarPoolCard")), &m_window), p);
}

void SettingsToolbarPage::UpdateToolbarDragDropVisuals(const QPointF& p)
{
    int card = -1;
    QPointF offset;
    bool areaHit = false;
    if (_toolbarDragStarted) {
        card = HitGroupCard(p, &offset);
        if (card < 0)
            areaHit = PointerInsideGroupArea(p);
    }
    const bool inRows = card >= 0 && card < _toolbarCardRows.size();
    MoveClass(_toolbarOverCard, inRows ? _toolbarCardBorders.value(card).data() : nullptr, QStringLiteral("dropOver"));
    MoveClass(_toolbarOverRow, inRows ? _toolbarCardRows[card].data() : nullptr, QStringLiteral("over"));
    const bool groupDrag = m_model.IsGroupDrag(_toolbarDrag);
    if (!inRows || groupDrag)
        RemoveGroupDropPlaceholder();
    else
        UpdateGroupDropPlaceholder(card, offset);
    UpdateGroupAreaBlankVisuals(_toolbarDragStarted && !groupDrag && !inRows && areaHit &&
                                m_model.Definition().CanGroup(m_model.DraggedToken(_toolbarDrag)));
}

void SettingsToolbarPage::UpdateGroupAreaBlankVisuals(bool on)
{
    if (on == _toolbarBlankHintOn)
        return;
    _toolbarBlankHintOn = on;
    if (QWidget* area = m_window.Control(QStringLiteral("ToolbarGroupsArea")))
        StyleClasses::Set(area, QStringLiteral("dropHint"), on);
    if (_toolbarNewGroupDash)
        StyleClasses::Set(_toolbarNewGroupDash, QStringLiteral("active"), on);
    if (_toolbarNewGroupButton)
        StyleClasses::Set(_toolbarNewGroupButton, QStringLiteral("active"), on);
    if (_toolbarNewGroupText)
        SetText(_toolbarNewGroupText, on ? QStringLiteral("松手创建新组") : QStringLiteral("新建组"));
    QWidget* empty = m_window.Control(QStringLiteral("ToolbarGroupEmpty"));
    if (empty && (!on || empty->isVisible()))
        StyleClasses::Set(empty, QStringLiteral("active"), on);
    if (!on || (empty && empty->isVisible()))
        SetText(m_window.Control(QStringLiteral("TxtToolbarGroupEmptyTitle")),
                on ? QStringLiteral("松手在此创建新组") : QStringLiteral("＋ 新建组"));
}

void SettingsToolbarPage::UpdateGroupDropPlaceholder(int card, const QPointF& offset)
{
    const QString token = m_model.DraggedToken(_toolbarDrag);
    const bool divider = token == Divider;
    const bool fits = card >= 0 && card < _toolbarCardRows.size() && !token.isEmpty() &&
                      (!divider || ToolbarEditorModel::ToolCount(m_model.ToolbarCards().value(card)) > 0);
    const auto* row = fits ? qobject_cast<ContinuousBorder*>(_toolbarCardRows[card].data()) : nullptr;
    auto* panel = row ? qobject_cast<Controls::WrapPanel*>(row->Child()) : nullptr;
    if (!panel) {
        RemoveGroupDropPlaceholder();
        return;
    }
    if (!_toolbarGroupPlaceholder) {
        _toolbarGroupPlaceholder = new Controls::StyledRectangle(panel);
        _toolbarGroupPlaceholder->hide();
        StyleClasses::Set(_toolbarGroupPlaceholder, QStringLiteral("reorderPlaceholder"));
    }
    const QSize size = divider ? QSize(6, 18) : QSize(26, 26);
    if (_toolbarGroupPlaceholder->size() != size || _toolbarGroupPlaceholder->minimumSize() != size) {
        Props::SetSize(_toolbarGroupPlaceholder, size.width(), size.height());
        _toolbarGroupPlaceholder->setFixedSize(size);
        _toolbarGroupPlaceholder->SetRadius(divider ? 2 : 6);
    }
    if (_toolbarGroupPlaceholderCard >= 0 && _toolbarGroupPlaceholderCard != card) {
        // Into another card: out of the old row first, the same rectangle kept.
        Reorder::RemovePlaceholder(_toolbarGroupPlaceholder);
        if (_toolbarGroupPlaceholderCard < _toolbarCardRows.size() &&
            m_model.ToolbarCards().value(_toolbarGroupPlaceholderCard).isEmpty()) {
            if (const auto* old =
                    qobject_cast<ContinuousBorder*>(_toolbarCardRows[_toolbarGroupPlaceholderCard].data());
                old && old->Child())
                SetTextBlocksVisible(old->Child(), true);
        }
        _toolbarGroupPlaceholderCard = -1;
    }
    SetTextBlocksVisible(panel, false);
    int slot = ComputeRowSlotIndex(card, offset, _toolbarGroupPlaceholder);
    if (divider)
        slot = std::max(slot, 1);
    Reorder::MovePlaceholder(panel, _toolbarGroupPlaceholder, slot);
    _toolbarGroupPlaceholderCard = card;
}

void SettingsToolbarPage::RemoveGroupDropPlaceholder()
{
    if (_toolbarGroupPlaceholder) {
        Reorder::RemovePlaceholder(_toolbarGroupPlaceholder);
        delete _toolbarGroupPlaceholder.data();
    }
    const int card = _toolbarGroupPlaceholderCard;
    if (card >= 0 && card < _toolbarCardRows.size() && m_model.ToolbarCards().value(card).isEmpty()) {
        if (const auto* row = qobject_cast<ContinuousBorder*>(_toolbarCardRows[card].data()); row && row->Child())
            SetTextBlocksVisible(row->Child(), true);
    }
    _toolbarGroupPlaceholderCard = -1;
}

int SettingsToolbarPage::ComputeRowSlotIndex(int card, const QPointF& point, const QWidget* skip) const
{
    if (card < 0 || card >= _toolbarCardRows.size())
        return 0;
    const auto* row = qobject_cast<ContinuousBorder*>(_toolbarCardRows[card].data());
    QWidget* panel = row ? row->Child() : nullptr;
    const std::optional<QRectF> inRow = panel ? Reorder::TryGetBounds(panel, row) : std::nullopt;
    if (!panel || !panel->layout() || !inRow)
        return static_cast<int>(m_model.ToolbarCards().value(card).size());
    const QPointF at = point - inRow->topLeft();
    struct Item
    {
        double Top;
        double Bottom;
        double Centre;
    };
    QList<Item> items;
    QLayout* layout = panel->layout();
    for (int index = 0; index < layout->count(); ++index) {
        const QWidget* child = layout->itemAt(index)->widget();
        if (!child || child == skip || qobject_cast<const TextBlock*>(child) || child->width() <= 0 ||
            child->height() <= 0)
            continue;
        const QRect box = child->geometry();
        items.append({double(box.top()), double(box.top() + box.height()), box.left() + box.width() / 2.0});
    }
    if (items.isEmpty())
        return 0;
    // Lines of items: [first, last] positions in items, with their top and bottom.
    struct Line
    {
        int First;
        int Last;
        double Top;
        double Bottom;
    };
    QList<Line> lines;
    for (int index = 0; index < items.size(); ++index) {
        if (!lines.isEmpty() && std::abs(items[index].Top - lines.last().Top) < 0.5) {
            lines.last().Last = index;
            lines.last().Bottom = std::max(lines.last().Bottom, items[index].Bottom);
        } else {
            lines.append({index, index, items[index].Top, items[index].Bottom});
        }
    }
    const Line* chosen = nullptr;
    for (const Line& line : lines) {
        if (line.Top <= at.y() && at.y() < line.Bottom) {
            chosen = &line;
            break;
        }
    }
    if (!chosen) {
        for (const Line& line : lines) {
            if (line.Bottom <= at.y())
                chosen = &line;
        }
    }
    if (!chosen)
        chosen = &lines.constFirst();
    for (int index = chosen->First; index <= chosen->Last; ++index) {
        if (items[index].Centre > at.x())
            return index;
    }
    return chosen->Last + 1;
}

void SettingsToolbarPage::UpdateToolbarDropPlaceholder(const QPointF& q)
{
    const QString token = m_model.DraggedToken(_toolbarDrag);
    auto* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"));
    if (token.isEmpty() || !preview)
        return;
    if (!_toolbarBarPlaceholder) {
        _toolbarBarPlaceholder = new Controls::StyledRectangle(preview);
        _toolbarBarPlaceholder->hide();
        StyleClasses::Set(_toolbarBarPlaceholder, QStringLiteral("reorderPlaceholder"));
        QSize size(26, 26);
        double radius = 6;
        if (token == Divider) {
            size = QSize(6, 20);
            radius = 2;
        } else if (Core::ToolbarRegistry::IsGroupToken(token)) {
            size = QSize(36, 26);
        }
        Props::SetSize(_toolbarBarPlaceholder, size.width(), size.height());
        _toolbarBarPlaceholder->setFixedSize(size);
        _toolbarBarPlaceholder->SetRadius(radius);
        Props::SetVerticalAlignment(_toolbarBarPlaceholder, Align::Center);
    }
    Reorder::MovePlaceholder(preview, _toolbarBarPlaceholder,
                             Reorder::GetInsertionIndex(preview, q, _toolbarBarPlaceholder));
}

int SettingsToolbarPage::ComputeToolbarDropIndex(const QPointF& q) const
{
    const QWidget* preview = m_window.Control(QStringLiteral("ToolbarLayoutPreview"));
    if (!preview || !preview->layout())
        return static_cast<int>(m_model.ToolbarDraft().size());
    int index = 0;
    for (int at = 0; at < preview->layout()->count(); ++at) {
        const QWidget* child = preview->layout()->itemAt(at)->widget();
        if (!child || child == _toolbarBarPlaceholder)
            continue;
        const QPointF top = child->mapTo(preview, QPointF(child->width() / 2.0, 0));
        if (top.x() > q.x())
            return index;
        ++index;
    }
    return static_cast<int>(m_model.ToolbarDraft().size());
}

void SettingsToolbarPage::UpdateToolbarPoolDropMask(const QPointF& p)
{
    QWidget* mask = m_window.Control(QStringLiteral("ToolbarPoolDropMask"));
    if (!mask)
        return;
    const bool shown = _toolbarDragStarted && !_toolbarDrag.IsPoolDrag() && _toolbarDragVisual;
    if (!shown) {
        if (mask->isVisible())
            Props::SetVisible(mask, false);
        return;
    }
    if (!mask->isVisible()) {
        if (auto* icon = m_window.Control<StyledPath>(QStringLiteral("ToolbarPoolDropMaskIcon"));
            icon && icon->Data().isEmpty())
            icon->SetData(TrashGlyph);
        Props::SetVisible(mask, true);
        mask->raise();
    }
    const bool over = PointerOverPool(p);
    if (auto* border = qobject_cast<ContinuousBorder*>(mask))
        border->SetBorderThickness(over ? 2.0 : 1.5);
    if (QWidget* tint = m_window.Control(QStringLiteral("ToolbarPoolDropMaskTint")))
        SetOpacity(tint, over ? 0.22 : 0.12);

    QString title;
    QString description;
    const QList<QStringList>& cards = m_model.ToolbarCards();
    if (_toolbarDrag.MemberIndex < 0 && _toolbarDrag.CardIndex >= 0) {
        const QStringList members = cards.value(_toolbarDrag.CardIndex);
        if (members.isEmpty()) {
            title = over ? QStringLiteral("松手立即删除空组卡") : QStringLiteral("拖拽到此处删除空组");
            description = QStringLiteral("释放即可移除此组卡片");
        } else {
            const QString name = m_model.ToolName(members.constFirst());
            title = over ? QStringLiteral("松手立即解散「") + name + QStringLiteral("」组")
                         : QStringLiteral("拖拽到此处解散该组");
            description = over ? QStringLiteral("组内共 ") + QString::number(members.size()) +
                                     QStringLiteral(" 枚工具将全数归还工具池")
                               : QStringLiteral("组内所有工具将全数归还工具池");
        }
    } else if (const QString token = m_model.DraggedToken(_toolbarDrag); token == Divider) {
        title = over ? QStringLiteral("松手立即删除分隔线") : QStringLiteral("拖拽到此处删除分隔线");
        description =
            over ? QStringLiteral("释放后该分隔线将从工具栏/组中移除") : QStringLiteral("释放即可移除此分隔线");
    } else {
        const QString name = m_model.ToolName(token);
        title = over ? QStringLiteral("松手立即退还「") + name + QStringLiteral("」")
                     : QStringLiteral("拖拽到此处退还工具");
        description = over ? QStringLiteral("该工具将全数归还工具池并重新点亮")
                           : QStringLiteral("释放即可将「") + name + QStringLiteral("」归还至工具池");
    }
    SetText(m_window.Control(QStringLiteral("ToolbarPoolDropMaskTitle")), title);
    SetText(m_window.Control(QStringLiteral("ToolbarPoolDropMaskDesc")), description);
}

} // namespace Ostrane::Windows
