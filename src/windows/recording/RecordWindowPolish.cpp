#include "windows/recording/RecordWindowPolish.h"

#include <QCoreApplication>
#include <QEvent>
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
    QCoreApplication::removePostedEvents(&window, QEvent::PolishRequest);
    for (QWidget* child : window.findChildren<QWidget*>())
        QCoreApplication::removePostedEvents(child, QEvent::PolishRequest);
}

} // namespace Ostrane::Windows
