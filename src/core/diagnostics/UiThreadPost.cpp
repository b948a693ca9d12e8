#include "core/diagnostics/UiThreadPost.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Ostrane::Core {

bool PostToUiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !work)
        return false;
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace Ostrane::Core
