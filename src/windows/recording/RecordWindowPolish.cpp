#include "windows/recording/RecordWindowPolish.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

namespace Ostrane::Windows {

void RecordWindowPolish::PolishNow(QWidget& window)
{
    window.ensurePolished();
    // The shown parts' own layouts too, the innermost first: left to the
    // show, each would lay its part out there and so invalidate its
    // parent's, which then lays the window out again before the first frame.
    const QList<QWidget*> parts = window.findChildren<QWidget*>();
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        QLayout* layout = (*part)->layout();
        if (layout != nullptr && !(*part)->isWindow() && (*part)->isVisibleTo(&window))
            layout->activate();
    }
    if (QLayout* layout = window.layout())
        layout->activate();
    DropPolishRequests(window);
}

void RecordWindowPolish::DropPolishRequests(QWidget& window)
{
    DropPosted(window, QEvent::PolishRequest);
}

void RecordWindowPolish::DropPosted(QWidget& window, QEvent::Type type)
{
    QCoreApplication::removePostedEvents(&window, type);
    for (QWidget* child : window.findChildren<QWidget*>())
        QCoreApplication::removePostedEvents(child, type);
}

} // namespace Ostrane::Windows
