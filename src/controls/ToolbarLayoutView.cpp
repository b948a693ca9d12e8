#include "controls/ToolbarLayoutView.h"

#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/ThemedContentControl.h"
#include "controls/ToolbarDivider.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"
#include "themes/ControlResources.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

const QString DividerToken = QStringLiteral("|");
const QString GroupHeadClass = QStringLiteral("tbGroupHead");
const QString GroupedToolClass = QStringLiteral("toolbarGroupedTool");
const char* const TagProperty = "Tag";

QWidget* HorizontalStack()
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignVCenter);
    return panel;
}

// The screen under the window's centre, else the one its native window
// reports; none for a window that was never shown.
QScreen* ScreenOf(const QWidget* window)
{
    if (window == nullptr || window->windowHandle() == nullptr)
        return nullptr;
    if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    return window->windowHandle()->screen();
}

void ClearLayout(QLayout* layout)
{
    while (layout->count() > 0)
        delete layout->takeAt(0);
}

} // namespace

ToolbarLayoutView::ToolbarLayoutView(QWidget* host, Core::ToolbarScene scene, ToolMap tools, QList<QWidget*> leading)
    : QObject(host)
    , m_host(host)
    , m_scene(scene)
    , m_tools(std::move(tools))
    , m_leading(std::move(leading))
{
    const QList<QWidget*> mapped = Controls();
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<ContinuousBorder*>(child) != nullptr && !m_leading.contains(child) && !mapped.contains(child))
            m_templateDividers.append(child);
    }
    for (QWidget* control : mapped)
        m_initialVisibility.insert(control, control->isVisibleTo(host));
    host->installEventFilter(this);
    OnHostChanged();
}

ToolbarLayoutView::~ToolbarLayoutView()
{
    Detach();
    for (const auto& group : m_groups)
        delete group->Popup.data();
}

QList<QWidget*> ToolbarLayoutView::Controls() const
{
    QList<QWidget*> controls;
    for (const auto& [id, list] : m_tools) {
        for (QWidget* control : list) {
            if (!controls.contains(control))
                controls.append(control);
        }
    }
    return controls;
}

const QList<QWidget*>* ToolbarLayoutView::ControlsOf(const QString& id) const
{
    for (const auto& [key, list] : m_tools) {
        if (key == id)
            return &list;
    }
    return nullptr;
}

void ToolbarLayoutView::DetachFromLayout(QWidget* control)
{
    if (QWidget* parent = control->parentWidget(); parent != nullptr && parent->layout() != nullptr)
        parent->layout()->removeWidget(control);
    if (control->parentWidget() != m_host)
        control->setParent(m_host);
}

void ToolbarLayoutView::Apply(const Core::AppSettings& settings)
{
    if (!m_host)
        return;
    const Core::ToolbarSceneDefinition& definition = Core::ToolbarScenes::Definition(m_scene);
    const QString normalized = definition.Normalize(Core::ToolbarScenes::Read(settings, m_scene));
    const QStringList tokens = definition.Parse(normalized);
    const QStringList ids = definition.ToolIds(tokens);
    m_visibleIds = QSet<QString>(ids.begin(), ids.end());
    if (m_lastLayout ? *m_lastLayout == normalized : normalized == definition.DefaultLayout())
        return;
    m_lastLayout = normalized;
    CloseGroups();

    auto* layout = qobject_cast<QBoxLayout*>(m_host->layout());
    for (const auto& [id, controls] : m_tools) {
        for (QWidget* control : controls) {
            DetachFromLayout(control);
            StyleClasses::Set(control, GroupHeadClass, false);
            StyleClasses::Set(control, GroupedToolClass, false);
            control->setVisible(m_visibleIds.contains(id) && m_initialVisibility.value(control, true));
        }
    }
    for (const auto& group : m_groups) {
        delete group->Popup.data();
        delete group->Panel;
    }
    m_groups.clear();
    for (const QPointer<QWidget>& divider : m_createdDividers)
        delete divider.data();
    m_createdDividers.clear();
    ClearLayout(layout);
    for (QWidget* divider : m_templateDividers)
        divider->hide();

    for (QWidget* control : m_leading)
        layout->addWidget(control, 0, Qt::AlignVCenter);
    int nextDivider = 0;
    for (const QString& token : tokens) {
        if (token == DividerToken) {
            QWidget* divider =
                nextDivider < m_templateDividers.size() ? m_templateDividers[nextDivider++] : CreateDivider();
            divider->show();
            layout->addWidget(divider, 0, Qt::AlignVCenter);
        } else if (const QStringList members = definition.GroupMembers(token); token.startsWith(u'[')) {
            layout->addWidget(BuildGroup(members), 0, Qt::AlignVCenter);
        } else if (const QList<QWidget*>* controls = ControlsOf(token)) {
            for (QWidget* control : *controls)
                layout->addWidget(control, 0, Qt::AlignVCenter);
        }
    }
    for (const auto& [id, controls] : m_tools) {
        if (m_visibleIds.contains(id))
            continue;
        for (QWidget* control : controls)
            layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    layout->invalidate();
    m_host->updateGeometry();
}

QWidget* ToolbarLayoutView::CreateDivider()
{
    const auto* first = m_templateDividers.isEmpty() ? nullptr : qobject_cast<ToolbarDivider*>(m_templateDividers[0]);
    auto* divider = new ToolbarDivider(first ? first->LineHeight() : 20, first ? first->SideMargin() : 4, m_host);
    divider->setProperty(TagProperty, QStringLiteral("toolbarSceneDivider"));
    m_createdDividers.append(divider);
    return divider;
}

QWidget* ToolbarLayoutView::BuildGroup(const QStringList& members)
{
    auto group = std::make_unique<Group>();
    group->Members = members;
    const auto firstId =
        std::find_if(members.begin(), members.end(), [](const QString& m) { return m != DividerToken; });
    group->Head = firstId != members.end() ? *firstId : QString();

    group->Panel = HorizontalStack();
    group->Panel->setParent(m_host);
    group->Panel->setProperty(TagProperty, QStringLiteral("toolbarSceneGroup"));
    group->HeadPanel = HorizontalStack();
    group->PopupPanel = HorizontalStack();
    group->Chevron = new StyledButton;
    StyleClasses::Set(group->Chevron, QStringLiteral("toolIcon"));
    StyleClasses::Set(group->Chevron, QStringLiteral("tbGroupChevron"));
    StyleClasses::Set(group->Chevron, GroupedToolClass);
    group->Chevron->setAccessibleName(QStringLiteral("展开工具组"));
    auto* triangle = new StyledPath;
    triangle->SetData(QStringLiteral("M 0 0 L 6.4 0 L 3.2 4 Z"));
    triangle->SetFillResource(QStringLiteral("OztIconBrush"));
    triangle->SetBoxSize(6.4, 4);
    group->Chevron->SetContent(triangle);
    group->Panel->layout()->addWidget(group->HeadPanel);
    group->Panel->layout()->addWidget(group->Chevron);

    // Light dismiss: a Qt popup closes on a press outside it.
    group->Popup = new QWidget(m_window, Qt::Popup | Qt::FramelessWindowHint);
    group->Popup->setAttribute(Qt::WA_TranslucentBackground);
    group->Popup->setProperty(TagProperty, QStringLiteral("toolbarSceneGroupPopup"));
    auto* popupLayout = new QVBoxLayout(group->Popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    auto* surface = new ThemedContentControl(
        Themes::ControlResources::Instance().Theme(QStringLiteral("OztContinuousToolbarSurfaceTheme")));
    surface->SetPadding(QMarginsF(8, 6, 8, 6));
    surface->SetBorderThickness(1);
    surface->setMinimumHeight(44);
    surface->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    surface->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    surface->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    group->Scroller = new QScrollArea;
    group->Scroller->setFrameShape(QFrame::NoFrame);
    group->Scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    group->Scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    group->Scroller->setMaximumWidth(900);
    group->Scroller->setWidgetResizable(true);
    group->Scroller->viewport()->setAutoFillBackground(false);
    group->Scroller->setWidget(group->PopupPanel);
    surface->SetContent(group->Scroller);
    popupLayout->addWidget(surface);
    group->Popup->installEventFilter(this);

    for (const QString& member : members) {
        const QList<QWidget*>* controls = ControlsOf(member);
        if (controls == nullptr)
            continue;
        for (QWidget* control : *controls) {
            QList<QWidget*> candidates;
            if (qobject_cast<QAbstractButton*>(control) != nullptr)
                candidates.append(control);
            else
                candidates = control->findChildren<QWidget*>();
            for (QWidget* candidate : candidates) {
                if (StyleClasses::Has(candidate, QStringLiteral("tool")) ||
                    StyleClasses::Has(candidate, QStringLiteral("toolIcon")))
                    StyleClasses::Set(candidate, GroupedToolClass);
            }
        }
    }

    Group* raw = group.get();
    connect(group->Chevron, &QAbstractButton::clicked, this, [this, raw] {
        const bool wasOpen = raw->Popup && raw->Popup->isVisible();
        CloseGroups();
        if (!wasOpen && raw->Popup)
            OpenGroup(*raw);
    });
    m_groups.push_back(std::move(group));
    FillGroup(*raw);
    return raw->Panel;
}

void ToolbarLayoutView::OpenGroup(Group& group)
{
    StyleClasses::Set(group.Chevron, QStringLiteral("opened"));
    if (QScreen* screen = ScreenOf(m_window))
        group.Scroller->setMaximumWidth(std::max(1, screen->availableGeometry().width() - 50));
    group.Popup->adjustSize();
    group.Popup->move(group.Chevron->mapToGlobal(QPoint(group.Chevron->width() + 6, 0)));
    group.Popup->show();
}

void ToolbarLayoutView::FillGroup(Group& group)
{
    for (const QString& member : group.Members) {
        if (const QList<QWidget*>* controls = ControlsOf(member)) {
            for (QWidget* control : *controls) {
                DetachFromLayout(control);
                StyleClasses::Set(control, GroupHeadClass, false);
            }
        }
    }
    ClearLayout(group.HeadPanel->layout());
    ClearLayout(group.PopupPanel->layout());
    if (const QList<QWidget*>* controls = ControlsOf(group.Head)) {
        for (QWidget* control : *controls) {
            StyleClasses::Set(control, GroupHeadClass);
            group.HeadPanel->layout()->addWidget(control);
        }
    }
    QList<QWidget*> list;
    for (const QString& member : group.Members) {
        if (member == group.Head)
            continue;
        if (member == DividerToken) {
            if (!list.isEmpty() && qobject_cast<ToolbarDivider*>(list.constLast()) == nullptr)
                list.append(CreateDivider());
            continue;
        }
        if (const QList<QWidget*>* controls = ControlsOf(member))
            list.append(*controls);
    }
    if (!list.isEmpty() && qobject_cast<ToolbarDivider*>(list.constLast()) != nullptr)
        delete list.takeLast();
    for (QWidget* control : list)
        group.PopupPanel->layout()->addWidget(control);
}

void ToolbarLayoutView::SelectTool(const std::optional<QString>& id)
{
    if (!id)
        return;
    for (const auto& group : m_groups) {
        if (!group->Members.contains(*id))
            continue;
        if (group->Head != *id) {
            group->Head = *id;
            FillGroup(*group);
            if (m_host)
                m_host->updateGeometry();
        }
        CloseGroups();
        return;
    }
}

QWidget* ToolbarLayoutView::Anchor(const QString& id) const
{
    for (const auto& group : m_groups) {
        if (group->Members.contains(id))
            return group->Panel;
    }
    if (const QList<QWidget*>* controls = ControlsOf(id)) {
        for (QWidget* control : *controls) {
            if (!control->isHidden())
                return control;
        }
    }
    return nullptr;
}

void ToolbarLayoutView::SetPresented(bool presented, const Availability& isAvailable)
{
    if (!presented)
        CloseGroups();
    QHash<QWidget*, bool> shown;
    for (const auto& [id, controls] : m_tools) {
        const bool admitted = presented && m_visibleIds.contains(id) && (!isAvailable || isAvailable(id));
        for (QWidget* control : controls)
            shown[control] = shown.value(control) || (admitted && m_initialVisibility.value(control, true));
    }
    const auto hasShownControl = [&](const QString& id) {
        const QList<QWidget*>* controls = ControlsOf(id);
        return controls != nullptr &&
               std::any_of(controls->begin(), controls->end(), [&](QWidget* c) { return shown.value(c); });
    };

    QList<Group*> hiddenGroups;
    for (const auto& group : m_groups) {
        if (hasShownControl(group->Head))
            continue;
        const auto next = std::find_if(group->Members.begin(), group->Members.end(), [&](const QString& member) {
            return member != DividerToken && hasShownControl(member);
        });
        if (next == group->Members.end()) {
            hiddenGroups.append(group.get());
        } else {
            group->Head = *next;
            FillGroup(*group);
        }
    }
    // After the refills, which move controls between panels.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        it.key()->setVisible(it.value());
    for (const auto& group : m_groups)
        group->Panel->setVisible(presented && !hiddenGroups.contains(group.get()));
    if (m_host)
        m_host->updateGeometry();
}

void ToolbarLayoutView::CloseNested(const Group& group) const
{
    for (const QString& member : group.Members) {
        if (const QList<QWidget*>* controls = ControlsOf(member)) {
            for (QWidget* control : *controls) {
                for (AnchoredPopup* nested : control->findChildren<AnchoredPopup*>())
                    nested->Close();
            }
        }
    }
}

void ToolbarLayoutView::CloseGroups()
{
    for (const auto& group : m_groups) {
        CloseNested(*group);
        if (group->Popup)
            group->Popup->hide();
    }
}

bool ToolbarLayoutView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host || m_watchedAncestors.contains(qobject_cast<QWidget*>(watched))) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !widget->isEnabled()))
            CloseGroups();
        else if (event->type() == QEvent::ParentChange)
            OnHostChanged();
        return false;
    }
    for (const auto& group : m_groups) {
        if (watched != group->Popup)
            continue;
        if (event->type() == QEvent::Hide) {
            StyleClasses::Set(group->Chevron, QStringLiteral("opened"), false);
            CloseNested(*group);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            group->Popup->hide();
            return true;
        }
    }
    return false;
}

void ToolbarLayoutView::OnHostChanged()
{
    if (!m_host)
        return;
    QWidget* window = m_host->window();
    if (window != m_window) {
        CloseGroups();
        Detach();
        m_window = window;
        for (const auto& group : m_groups) {
            if (group->Popup)
                group->Popup->setParent(window, group->Popup->windowFlags());
        }
    }
    // The chain may have changed inside the same window as well.
    UnwatchAncestors();
    for (QWidget* ancestor = m_host->isWindow() ? nullptr : m_host->parentWidget(); ancestor != nullptr;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

void ToolbarLayoutView::UnwatchAncestors()
{
    for (const QPointer<QWidget>& ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_watchedAncestors.clear();
}

void ToolbarLayoutView::Detach()
{
    UnwatchAncestors();
    m_window = nullptr;
}

} // namespace Ostrane::Controls
