#pragma once

#include <QObject>
#include <QString>

namespace Ostrane::Core {

// The component manager's notifications. Raised on the thread that made the
// change (mostly its worker thread), never under its lock; receivers connect
// queued to reach their own thread.
class DependencyEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // A component's state changed.
    void Changed(const QString& id);
    // Download progress, at most every 250 ms per component.
    void ProgressTick(const QString& id);
};

} // namespace Ostrane::Core
