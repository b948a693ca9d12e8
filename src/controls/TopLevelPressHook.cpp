#include "controls/TopLevelPressHook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace Ostrane::Controls {

TopLevelPressHook::TopLevelPressHook(QWidget* owner, Handler handler)
    : QObject(owner)
    , m_owner(owner)
    , m_handler(std::move(handler))
{}

TopLevelPressHook::~TopLevelPressHook()
{
    Remove();
}

void TopLevelPressHook::Install()
{
    if (m_installed || qApp == nullptr)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void TopLevelPressHook::Remove()
{
    if (!m_installed)
        return;
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    m_installed = false;
}

bool TopLevelPressHook::InOwnersWindow(const QWidget* owner, const QWidget* pressed)
{
    const QWidget* ownerWindow = owner->window();
    for (const QWidget* window = pressed->window(); window != nullptr;) {
        if (window == ownerWindow)
            return true;
        const QWidget* parent = window->parentWidget();
        window = parent != nullptr ? parent->window() : nullptr;
    }
    return false;
}

bool TopLevelPressHook::IsInside(const QWidget* pressed, const QWidget* ancestor)
{
    for (const QWidget* w = pressed; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

bool TopLevelPressHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* pressed = qobject_cast<QWidget*>(watched);
    if (pressed == nullptr || !m_owner)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool repeated = event->type() == m_lastType && mouse->timestamp() == m_lastTimestamp &&
                          mouse->globalPosition() == m_lastGlobalPosition && mouse->button() == m_lastButton;
    if (repeated)
        return false;
    m_lastType = event->type();
    m_lastTimestamp = mouse->timestamp();
    m_lastGlobalPosition = mouse->globalPosition();
    m_lastButton = mouse->button();
    if (!InOwnersWindow(m_owner, pressed))
        return false;
    return m_handler(pressed, mouse);
}

} // namespace Ostrane::Controls
