#include "windows/recording/RecordWindowPolish.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

namespace Ostrane::Windows {

void RecordWindowPolish::PolishNow(QWidget& window)
{
    window.ensurePolished();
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
