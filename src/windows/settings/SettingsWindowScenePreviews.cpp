// The toolbar editor's bar preview and tool pool drawn from the real
// controls of the edited toolbar; the capture bar keeps its text line until
// its own cells come.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/WrapPanel.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Ostrane::Windows {

namespace {

using Controls::LayoutProperties;
using Core::ToolbarScene;

const QString Divider = QStringLiteral("|");

// Every child of the area goes, the cached tool controls back to the shelf first.
void ClearArea(QWidget* area, ToolbarScenePreviews& previews)
{
    previews.Shelve(area);
    for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

QString ToolName(const Core::ToolbarSceneDefinition& definition, const QString& token)
{
    if (token == Divider)
        return QStringLiteral("分隔线");
    const QStringList members =
        Core::ToolbarRegistry::IsGroupToken(token) ? definition.GroupMembers(token) : QStringList();
    const QString head = members.isEmpty() ? token : members.constFirst();
    const Core::ToolbarButtonInfo* tool = definition.Find(head);
    return tool ? tool->Label : head;
}

// A row in a box layout, as in the bars, so the controls keep their fixed sizes.
QHBoxLayout* Row(QWidget* panel)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    LayoutProperties::SetVerticalAlignment(panel, LayoutProperties::Alignment::Center);
    return row;
}

// The head of a group on the bar, with the chevron that stands for the rest.
QWidget* PreviewGroupCell(QWidget* head)
{
    auto* cell = new QWidget;
    Controls::StyleClasses::Set(cell, QStringLiteral("toolbarPreviewGroup"));
    QHBoxLayout* row = Row(cell);
    row->addWidget(head, 0, Qt::AlignVCenter);
    Controls::StyleClasses::Set(head, QStringLiteral("tbGroupHead"));
    auto* chevron = new Controls::StyledButton;
    Controls::StyleClasses::Set(chevron, QStringLiteral("toolIcon"));
    Controls::StyleClasses::Set(chevron, QStringLiteral("tbGroupChevron"));
    chevron->setCursor(Qt::SizeAllCursor);
    auto* arrow = new Controls::StyledPath;
    arrow->SetData(QStringLiteral("M 0 0 L 6.4 0 L 3.2 4 Z"));
    arrow->SetBoxSize(6.4, 4);
    Controls::StyleClasses::Set(arrow, QStringLiteral("tbChevron"));
    chevron->SetContent(arrow);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return cell;
}

QWidget* BarCell(QWidget* content, const QString& name)
{
    auto* cell = new QWidget;
    const QMarginsF margin = LayoutProperties::Margin(content);
    QHBoxLayout* row = Row(cell);
    row->setContentsMargins(qRound(margin.left()), qRound(margin.top()), qRound(margin.right()),
                            qRound(margin.bottom()));
    row->addWidget(content, 0, Qt::AlignVCenter);
    cell->setFocusPolicy(Qt::StrongFocus);
    cell->setAccessibleName(name);
    cell->setToolTip(name + QStringLiteral("：拖动排序或入组，右键调整或隐藏"));
    return cell;
}

QString PoolTip(const Core::ToolbarSceneDefinition& definition, const Core::ToolbarButtonInfo& tool, bool used)
{
    if (used)
        return tool.Label + QStringLiteral("：已在工具栏或某个组里");
    if (definition.CanGroup(tool.Id))
        return tool.Label + QStringLiteral(" · 单击加到工具栏，或拖进某个组");
    return tool.Label + QStringLiteral("（出口键，不参与分组）· 单击或拖到工具栏");
}

Controls::ContinuousBorder* PoolItem(QWidget* icon, const QString& label, const QString& tip, bool used)
{
    auto* item = new Controls::ContinuousBorder;
    LayoutProperties::SetMargin(item, 0, 0, 8, 8);
    Controls::StyleClasses::Set(item, QStringLiteral("toolbarItem"));
    Controls::StyleClasses::Set(item, QStringLiteral("inactive"), used);
    auto* row = new Controls::StackPanel(nullptr, Qt::Horizontal, 6);
    LayoutProperties::SetVerticalAlignment(row, LayoutProperties::Alignment::Center);
    if (icon) {
        LayoutProperties::SetVerticalAlignment(icon, LayoutProperties::Alignment::Center);
        row->Add(icon);
    }
    auto* text = new Controls::TextBlock(label);
    text->SetFontSize(13.5);
    LayoutProperties::SetVerticalAlignment(text, LayoutProperties::Alignment::Center);
    row->Add(text);
    item->SetChild(row);
    item->setToolTip(tip);
    return item;
}

QWidget* DividerSwatch()
{
    auto* swatch = new Controls::ContinuousBorder;
    swatch->SetBackgroundResource(QStringLiteral("OztIconBrush"));
    swatch->SetCornerRadius(Controls::CornerRadius(1));
    LayoutProperties::SetSize(swatch, 1.5, 15);
    swatch->setFixedSize(2, 15);
    return swatch;
}

} // namespace

const ToolbarScenePreviews::Table& SettingsWindow::CreateScenePreviews(int scene)
{
    return m_scenePreviews->CreateScenePreviews(static_cast<ToolbarScene>(scene));
}

QWidget* SettingsWindow::TakeScenePreview(const QString& id)
{
    return m_scenePreviews->TakeScenePreview(static_cast<ToolbarScene>(m_toolbarScene), id);
}

std::unique_ptr<Controls::ContinuousBorder> SettingsWindow::CreateSceneDivider()
{
    return m_scenePreviews->CreateSceneDivider(static_cast<ToolbarScene>(m_toolbarScene));
}

std::unique_ptr<QWidget> SettingsWindow::CreateScenePoolIcon(const QString& id, int size)
{
    return m_scenePreviews->CreateScenePoolIcon(static_cast<ToolbarScene>(m_toolbarScene), id, size);
}

void SettingsWindow::RenderToolbarLayout()
{
    auto* preview = Control<Controls::StackPanel>(QStringLiteral("ToolbarLayoutPreview"));
    if (!preview)
        return;
    ClearArea(preview, *m_scenePreviews);
    const auto scene = static_cast<ToolbarScene>(m_toolbarScene);
    if (scene == ToolbarScene::Capture) {
        auto* line = new QLabel(m_toolbarDraft.join(QStringLiteral("  ")));
        preview->Add(line);
        return;
    }
    const Core::ToolbarSceneDefinition& definition = Core::ToolbarScenes::Definition(scene);
    for (const QString& token : std::as_const(m_toolbarDraft)) {
        QWidget* content = nullptr;
        if (token == Divider) {
            content = CreateSceneDivider().release();
        } else if (Core::ToolbarRegistry::IsGroupToken(token)) {
            const QStringList members = definition.GroupMembers(token);
            if (QWidget* head = members.isEmpty() ? nullptr : TakeScenePreview(members.constFirst()))
                content = PreviewGroupCell(head);
        } else {
            content = TakeScenePreview(token);
        }
        if (content)
            preview->Add(BarCell(content, ToolName(definition, token)));
    }
}

void SettingsWindow::RenderToolbarPool()
{
    auto* pool = Control<Controls::WrapPanel>(QStringLiteral("ToolbarButtonPool"));
    if (!pool)
        return;
    ClearArea(pool, *m_scenePreviews);
    const auto scene = static_cast<ToolbarScene>(m_toolbarScene);
    if (scene == ToolbarScene::Capture)
        return;
    const Core::ToolbarSceneDefinition& definition = Core::ToolbarScenes::Definition(scene);
    const QStringList used = definition.ToolIds(m_toolbarDraft);
    for (const Core::ToolbarButtonInfo& tool : definition.Tools()) {
        const bool isUsed = used.contains(tool.Id);
        Controls::ContinuousBorder* item =
            PoolItem(CreateScenePoolIcon(tool.Id, 15).release(), tool.Label, PoolTip(definition, tool, isUsed), isUsed);
        item->setObjectName(QStringLiteral("ToolbarPoolItem_") + tool.Id);
        pool->Add(item);
    }
    Controls::ContinuousBorder* divider = PoolItem(
        DividerSwatch(), QStringLiteral("分隔线"),
        QStringLiteral("分隔线 · 无限使用：单击插到最后一个工具之前，或直接拖到工具栏/组卡里想隔开的位置"), false);
    pool->Add(divider);
}

} // namespace Ostrane::Windows
