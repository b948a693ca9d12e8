#include "app/tooltips/ToolTipHold.h"

#include <QApplication>
#include <QHelpEvent>
#include <QRect>
#include <QToolTip>
#include <QWidget>

namespace Ostrane::App {

ToolTipHold::ToolTipHold(QObject* parent, ShowTip show)
    : QObject(parent)
    , m_show(std::move(show))
{
    if (!m_show)
        m_show = [](const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs) {
            QToolTip::showText(globalPos, text, widget, QRect(), displayMs);
        };
}

ToolTipHold* ToolTipHold::Install()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto* hold = new ToolTipHold(application);
    application->installEventFilter(hold);
    return hold;
}

bool ToolTipHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString text = widget->toolTip();
    if (text.isEmpty())
        return false;
    m_show(static_cast<QHelpEvent*>(event)->globalPos(), text, widget, HeldDisplayMs);
    return true;
}

} // namespace Ostrane::App
