#include "windows/capture/CaptureToolbar.h"

#include "base/logging/AppLogger.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "core/toolbar/ToolbarRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include <exception>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Core::AppLogger;
using Core::ToolbarRegistry;

namespace {

const QString TagProperty = QStringLiteral("Tag");
const QString HeadClass = QStringLiteral("tbGroupHead");
const QString OpenedClass = QStringLiteral("opened");
const QString ChevronDown = QStringLiteral("M 0 0 L 6.4 0 L 3.2 4 Z");
const QString ChevronUp = QStringLiteral("M 3.2 0 L 6.4 4 L 0 4 Z");

QString CanonicalId(const QString& id)
{
    const Core::ToolbarButtonInfo* info = ToolbarRegistry::Find(id);
    return info ? info->Id : id.toLower();
}

QString TagOf(const QWidget* widget)
{
    return widget ? widget->property(TagProperty.toUtf8().constData()).toString() : QString();
}

QStringList WithoutDividers(const QStringList& members)
{
    QStringList ids;
    for (const QString& member : members) {
        if (member != CaptureToolbar::Divider)
            ids.append(member);
    }
    return ids;
}

// Removes every item from a layout without deleting its widgets.
void TakeAll(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

bool IsBrokenGroupSyntax(const QString& piece)
{
    return (piece.startsWith(u'[') || piece.endsWith(u']')) && !ToolbarRegistry::IsGroupToken(piece);
}

} // namespace

CaptureToolbar::CaptureToolbar(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_parking = new QWidget(m_parts.ItemsPanel);
    m_parking->setObjectName(QStringLiteral("ToolbarParking"));
    m_parking->hide();
    for (const auto& [id, button] : m_parts.Catalogue) {
        if (!button)
            continue;
        // Connected after the window's own click handler, so it runs second.
        connect(button, &QAbstractButton::clicked, this, [this, button = button] { OnButtonClicked(button); });
        button->installEventFilter(this);
    }
}

CaptureToolbar::~CaptureToolbar() = default;

QHBoxLayout* CaptureToolbar::ItemsLayout() const
{
    return static_cast<QHBoxLayout*>(m_parts.ItemsPanel->layout());
}

QHBoxLayout* CaptureToolbar::GroupLayout() const
{
    return static_cast<QHBoxLayout*>(m_parts.GroupItemsPanel->layout());
}

QList<StyledButton*> CaptureToolbar::DistinctButtons() const
{
    QList<StyledButton*> buttons;
    for (const auto& [id, button] : m_parts.Catalogue) {
        if (button && !buttons.contains(button))
            buttons.append(button);
    }
    return buttons;
}

StyledButton* CaptureToolbar::ButtonOf(const QString& id) const
{
    return m_buttonById.value(CanonicalId(id));
}

QString CaptureToolbar::IdOf(const QWidget* button) const
{
    return m_idByButton.value(button);
}

QWidget* CaptureToolbar::ChevronOf(const QString& headId) const
{
    return m_chevronById.value(CanonicalId(headId));
}

StyledPath* CaptureToolbar::ChevronPathOf(const QString& headId) const
{
    return m_chevronPathById.value(CanonicalId(headId));
}

std::optional<QStringList> CaptureToolbar::ExpandedGroup() const
{
    if (m_expanded < 0 || m_expanded >= m_groups.size())
        return std::nullopt;
    return m_groups[m_expanded];
}

std::optional<QStringList> CaptureToolbar::GroupOf(const QString& id) const
{
    for (const QStringList& group : m_groups) {
        if (group.contains(id, Qt::CaseInsensitive))
            return group;
    }
    return std::nullopt;
}

bool CaptureToolbar::IsOnMainBar(const QWidget* button) const
{
    const QWidget* parent = button ? button->parentWidget() : nullptr;
    return parent && (parent == m_parts.ItemsPanel || TagOf(parent) == GroupHostTag);
}

QWidget* CaptureToolbar::AnchorOf(QWidget* button) const
{
    if (!button || IsOnMainBar(button))
        return button;
    if (const auto group = GroupOf(IdOf(button)); group && !group->isEmpty()) {
        if (StyledButton* head = ButtonOf(group->constFirst()))
            return head;
    }
    return button;
}

QWidget* CaptureToolbar::CreateDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setFixedSize(1, 20);
    divider->setProperty(TagProperty.toUtf8().constData(), DynamicDividerTag);
    StyleClasses::Set(divider, QStringLiteral("tbDivider"));
    divider->setAttribute(Qt::WA_StyledBackground, false);
    divider->setAutoFillBackground(true);
    divider->setContentsMargins(0, 0, 0, 0);
    m_dynamic.append(divider);
    return divider;
}

QWidget* CaptureToolbar::BuildGroupCell(const QString& headId, StyledButton* head)
{
    StyleClasses::Set(head, HeadClass);
    auto* cell = new QWidget(m_parts.ItemsPanel);
    cell->setProperty(TagProperty.toUtf8().constData(), GroupHostTag);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignVCenter);
    row->addWidget(head);

    auto* chevron = new StyledButton(cell);
    StyleClasses::Set(chevron, QStringLiteral("toolIcon"));
    StyleClasses::Set(chevron, QStringLiteral("tbGroupChevron"));
    auto* path = new StyledPath;
    path->SetData(ChevronDown);
    path->SetFillResource(QStringLiteral("OztIconBrush"));
    path->SetBoxSize(6.4, 4);
    chevron->SetContent(path);
    connect(chevron, &QAbstractButton::clicked, this, [this, headId] { ToggleGroup(headId); });
    row->addWidget(chevron);
    m_chevronById.insert(headId, chevron);
    m_chevronPathById.insert(headId, path);
    m_dynamic.append(cell);
    return cell;
}

void CaptureToolbar::ClearGroupItems()
{
    TakeAll(GroupLayout());
    for (QWidget* child : m_parts.GroupItemsPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (TagOf(child) == DynamicDividerTag) {
            child->hide();
            child->deleteLater();
        } else {
            // Members go back to wait with the other folded ones.
            child->setParent(m_parking);
        }
    }
}

void CaptureToolbar::ApplyLayout(const QString& layout)
{
    try {
        const QStringList tokens = ToolbarRegistry::Parse(layout);

        // Undo the previous layout: heads leave their cells, then the cells,
        // chevrons and extra dividers go.
        QHBoxLayout* items = ItemsLayout();
        for (QWidget* child : m_parts.ItemsPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (TagOf(child) != GroupHostTag)
                continue;
            const QList<StyledButton*> heads = child->findChildren<StyledButton*>(Qt::FindDirectChildrenOnly);
            for (StyledButton* head : heads) {
                if (!m_idByButton.contains(head) && !DistinctButtons().contains(head))
                    continue;
                StyleClasses::Set(head, HeadClass, false);
                head->setParent(m_parts.ItemsPanel);
            }
        }
        TakeAll(items);
        for (const QPointer<QWidget>& dynamic : std::as_const(m_dynamic)) {
            if (dynamic) {
                dynamic->hide();
                dynamic->deleteLater();
            }
        }
        m_dynamic.clear();
        for (QWidget* divider : m_parts.Dividers)
            divider->hide();
        m_groups.clear();
        m_buttonById.clear();
        m_idByButton.clear();
        m_chevronById.clear();
        m_chevronPathById.clear();
        m_expanded = -1;
        ClearGroupItems();
        m_parts.GroupBar->hide();

        QList<QWidget*> children;
        QSet<StyledButton*> placed;
        qsizetype declaredUsed = 0;
        const auto record = [&](const QString& id, StyledButton* button) {
            m_buttonById.insert(id, button);
            m_idByButton.insert(button, id);
            placed.insert(button);
        };
        const auto catalogued = [&](const QString& id) -> StyledButton* {
            const QString canonical = CanonicalId(id);
            for (const auto& [key, button] : m_parts.Catalogue) {
                if (CanonicalId(key) == canonical)
                    return button;
            }
            return nullptr;
        };
        for (const QString& token : tokens) {
            if (token == Divider) {
                QWidget* divider = declaredUsed < m_parts.Dividers.size() ? m_parts.Dividers[declaredUsed++]
                                                                          : CreateDivider(m_parts.ItemsPanel);
                divider->show();
                children.append(divider);
            } else if (ToolbarRegistry::IsGroupToken(token)) {
                const QStringList members = ToolbarRegistry::GroupMembers(token);
                StyledButton* head = members.isEmpty() ? nullptr : catalogued(members.constFirst());
                if (!head)
                    continue;
                m_groups.append(members);
                children.append(BuildGroupCell(CanonicalId(members.constFirst()), head));
                for (qsizetype i = 0; i < members.size(); ++i) {
                    StyledButton* button = catalogued(members[i]);
                    if (!button)
                        continue;
                    if (i > 0)
                        button->setParent(m_parking);
                    record(CanonicalId(members[i]), button);
                }
            } else if (StyledButton* button = catalogued(token)) {
                record(CanonicalId(token), button);
                children.append(button);
            }
        }
        QList<QWidget*> hidden;
        for (StyledButton* button : DistinctButtons()) {
            const bool isPlaced = placed.contains(button);
            button->setHidden(!isPlaced);
            if (!isPlaced) {
                button->setParent(m_parts.ItemsPanel);
                hidden.append(button);
            }
        }
        children.append(hidden);
        for (qsizetype i = declaredUsed; i < m_parts.Dividers.size(); ++i)
            children.append(m_parts.Dividers[i]);
        for (QWidget* child : children) {
            if (child->parentWidget() != m_parts.ItemsPanel)
                child->setParent(m_parts.ItemsPanel);
            items->addWidget(child, 0, Qt::AlignVCenter);
        }
        // setParent hides a widget; the placed ones show again.
        for (QWidget* child : children) {
            const bool declaredUnused = m_parts.Dividers.indexOf(child) >= declaredUsed;
            child->setVisible(!hidden.contains(child) && !declaredUnused);
        }
        for (const QStringList& group : std::as_const(m_groups)) {
            for (const QString& member : group) {
                if (StyledButton* button = ButtonOf(member); button && button->parentWidget() == m_parking)
                    button->setVisible(true);
            }
        }
        UpdateChevronVisuals();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("ApplyToolbarLayout 失败：") + QString::fromUtf8(error.what()));
    }
}

void CaptureToolbar::UpdateChevronVisuals()
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const QStringList& group = m_groups[i];
        if (group.isEmpty())
            continue;
        const QString head = CanonicalId(group.constFirst());
        QWidget* chevron = m_chevronById.value(head);
        StyledPath* path = m_chevronPathById.value(head);
        if (!chevron || !path)
            continue;
        const bool open = i == m_expanded;
        path->SetData(open ? ChevronUp : ChevronDown);
        StyleClasses::Set(chevron, OpenedClass, open);
        const Core::ToolbarButtonInfo* info = ToolbarRegistry::Find(head);
        const QString label = info ? info->Label : QString();
        const QString tip = open ? QString(QStringLiteral("收起「") + label + QStringLiteral("」组"))
                                 : QString(QStringLiteral("展开「") + label + QStringLiteral("」组 · ") +
                                           QString::number(group.size()) + QStringLiteral(" 项"));
        chevron->setToolTip(tip);
    }
}

void CaptureToolbar::ToggleGroup(const QString& headId)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (!m_groups[i].isEmpty() && m_groups[i].constFirst().compare(headId, Qt::CaseInsensitive) == 0) {
            if (i == m_expanded)
                CollapseGroup(true);
            else
                ExpandGroup(static_cast<int>(i));
            return;
        }
    }
}

void CaptureToolbar::ExpandGroup(int index)
{
    if (index == m_expanded || index < 0 || index >= m_groups.size())
        return;
    m_expanded = index;
    ClearGroupItems();
    const QStringList& group = m_groups[index];
    for (qsizetype i = 1; i < group.size(); ++i) {
        QWidget* entry = nullptr;
        if (group[i] == Divider) {
            entry = CreateDivider(m_parts.GroupItemsPanel);
        } else if (StyledButton* button = ButtonOf(group[i])) {
            button->setParent(m_parts.GroupItemsPanel);
            entry = button;
        }
        if (entry) {
            GroupLayout()->addWidget(entry, 0, Qt::AlignVCenter);
            entry->show();
        }
    }
    UpdateChevronVisuals();
    emit GroupExpanded();
}

void CaptureToolbar::CollapseGroup(bool relayout)
{
    if (m_expanded < 0)
        return;
    m_expanded = -1;
    ClearGroupItems();
    m_parts.GroupBar->hide();
    UpdateChevronVisuals();
    emit GroupCollapsed(relayout);
}

void CaptureToolbar::RevealGroupOf(const QString& id)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const QStringList& group = m_groups[i];
        if (!group.contains(id, Qt::CaseInsensitive))
            continue;
        if (group.constFirst().compare(id, Qt::CaseInsensitive) != 0)
            ExpandGroup(static_cast<int>(i));
        return;
    }
}

void CaptureToolbar::OnPointerPressedTunnel(QWidget* source)
{
    if (m_expanded < 0)
        return;
    QString id;
    for (QWidget* widget = source; widget; widget = widget->parentWidget()) {
        if (m_idByButton.contains(widget)) {
            id = m_idByButton.value(widget);
            break;
        }
    }
    if (id.isEmpty())
        return;
    const auto group = GroupOf(id);
    if (!group || *group != m_groups[m_expanded])
        CollapseGroup(true);
}

bool CaptureToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
        OnPointerPressedTunnel(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void CaptureToolbar::OnButtonClicked(StyledButton* button)
{
    if (button->parentWidget() != m_parts.GroupItemsPanel)
        return;
    const QString id = IdOf(button);
    // Rebuilding inside the button's own clicked signal would reparent it
    // while the signal is still being delivered.
    QTimer::singleShot(0, this, [this, id] { OnGroupMemberClick(id); });
}

void CaptureToolbar::OnGroupMemberClick(const QString& id)
{
    if (id.isEmpty())
        return;
    for (QStringList& group : m_groups) {
        if (!group.contains(id, Qt::CaseInsensitive))
            continue;
        if (group.constFirst().compare(id, Qt::CaseInsensitive) == 0)
            return;
        QStringList reordered{id};
        for (const QString& member : std::as_const(group)) {
            if (member.compare(id, Qt::CaseInsensitive) != 0)
                reordered.append(member);
        }
        group = ToolbarRegistry::CleanGroup(reordered);
        emit GroupHeadChosen(group);
        return;
    }
}

std::optional<QString> CaptureToolbar::RewriteGroupHead(const QString& stored, const QStringList& group)
{
    QSet<QString> wanted;
    for (const QString& id : WithoutDividers(group))
        wanted.insert(id.toLower());
    if (wanted.isEmpty())
        return std::nullopt;
    QStringList pieces = stored.split(u',', Qt::KeepEmptyParts);
    for (const QString& piece : std::as_const(pieces)) {
        if (IsBrokenGroupSyntax(piece.trimmed())) {
            AppLogger::Warn(QStringLiteral("PersistGroupHead 失败：工具栏布局的组语法不完整，未改写：") + stored);
            return std::nullopt;
        }
    }
    for (QString& piece : pieces) {
        const QString token = piece.trimmed();
        if (!ToolbarRegistry::IsGroupToken(token))
            continue;
        QStringList members;
        for (const QString& member : WithoutDividers(ToolbarRegistry::GroupMembers(token))) {
            if (!ToolbarRegistry::IsNoGroupId(member))
                members.append(member.toLower());
        }
        if (members.size() != wanted.size())
            continue;
        bool all = true;
        for (const QString& member : std::as_const(members))
            all = all && wanted.contains(member);
        if (!all)
            continue;
        // Ids this version does not know stay in the token, after the known ones.
        QStringList kept = ToolbarRegistry::CleanGroup(group);
        for (const QString& raw : token.mid(1, token.size() - 2).split(u'+', Qt::SkipEmptyParts)) {
            const QString member = raw.trimmed();
            if (member != Divider && !member.isEmpty() && !ToolbarRegistry::Find(member))
                kept.append(member);
        }
        const qsizetype lead = piece.indexOf(token);
        piece = piece.left(lead) + u'[' + kept.join(u'+') + u']' + piece.mid(lead + token.size());
        return pieces.join(u',');
    }
    return std::nullopt;
}

} // namespace Ostrane::Windows
