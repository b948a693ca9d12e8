#include "app/tooltips/ToolTipHold.h"

#include "controls/ThemedToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

namespace Ostrane::App {

ToolTipHold::ToolTipHold(QObject* parent, ShowTip show)
    : QObject(parent)
    , m_show(std::move(show))
{
    if (!m_show)
        m_show = [](const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs) {
            Controls::ThemedToolTip::ShowText(globalPos, text, widget, displayMs);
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
