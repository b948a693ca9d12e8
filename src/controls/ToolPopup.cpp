#include "controls/ToolPopup.h"

#include "controls/LayoutMetrics.h"
#include "controls/TopLevelPressHook.h"
#include "platform/windows/ToolkitPositionSync.h"

#include <QVBoxLayout>

namespace Ostrane::Controls {

ToolPopup::ToolPopup(QWidget* child, QObject* parent)
    : QObject(parent)
    , m_child(child)
{
    child->hide();
}

ToolPopup::~ToolPopup()
{
    if (m_host)
        delete m_host.data();
    else
        delete m_child.data();
}

void ToolPopup::SetOffsets(double horizontal, double vertical)
{
    m_horizontalOffset = horizontal;
    m_verticalOffset = vertical;
    if (m_open)
        Open();
}

QPoint ToolPopup::GlobalPlacement() const
{
    if (!m_target || !m_child)
        return {};
    const QSize size = LayoutMetrics::MeasureNow(m_child);
    const QPoint offset(qRound(m_horizontalOffset), qRound(m_verticalOffset));
    const int left = m_placement == Placement::BottomEdgeAlignedRight ? m_target->width() - size.width() : 0;
    return m_target->mapToGlobal(QPoint(left, m_target->height()) + offset);
}

void ToolPopup::SetLightDismiss(bool enabled, bool passThrough)
{
    m_lightDismiss = enabled;
    m_passThrough = passThrough;
    if (!enabled && m_dismissHook)
        m_dismissHook->Remove();
}

void ToolPopup::Open()
{
    if (!m_target || !m_child)
        return;
    if (m_lightDismiss) {
        if (!m_dismissHook) {
            m_dismissHook = new TopLevelPressHook(m_target, [this](QWidget* pressed, QMouseEvent*) {
                if (!m_open || (m_child && TopLevelPressHook::IsInside(pressed, m_child)))
                    return false;
                Close();
                return !m_passThrough;
            });
        }
        m_dismissHook->Install();
    }
    QWidget* window = m_target->window();
    const QSize size = LayoutMetrics::MeasureNow(m_child);
    const QPoint global = GlobalPlacement();
    const QRect inWindow(window->mapFromGlobal(global), size);
    const bool asChild = !m_alwaysOwnWindow && window->rect().contains(inWindow);

    QWidget* wanted = nullptr;
    if (m_host && (m_host->isWindow() != asChild) && m_host->parentWidget() == window)
        wanted = m_host;
    if (wanted == nullptr) {
        auto* host = asChild ? new QWidget(window)
                             : new QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        host->setAttribute(Qt::WA_ShowWithoutActivating);
        if (!asChild) {
            host->setAttribute(Qt::WA_TranslucentBackground);
            Platform::ToolkitPositionSync::Watch(host);
        }
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_child);
        m_child->show();
        if (m_host)
            m_host->deleteLater();
        m_host = host;
    }
    m_host->resize(size);
    if (asChild) {
        m_host->move(inWindow.topLeft());
        m_host->raise();
    } else {
        m_host->move(global);
    }
    m_host->show();
    // Children never shown measure empty until their host shows them: once
    // they have their real size, place the popup again by it.
    if (!m_replacing && LayoutMetrics::MeasureNow(m_child) != size) {
        m_replacing = true;
        Open();
        m_replacing = false;
    }
    if (!m_open) {
        m_open = true;
        emit Opened();
    }
}

void ToolPopup::Close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_dismissHook)
        m_dismissHook->Remove();
    if (m_host)
        m_host->hide();
    emit Closed();
}

} // namespace Ostrane::Controls
