#pragma once

#include <QCoroTask>
#include <QString>

namespace Ostrane::Core {

// Waits for a downloadable component before a feature uses it.
class DependencyGate
{
public:
    DependencyGate() = delete;

    // Starts offering a missing component without waiting. Nothing can be
    // downloaded in this build, so nothing starts.
    static void KickOff(const QString& componentId);
    // True at once for a ready component; otherwise whether it became ready.
    // Nothing can be downloaded in this build: a missing component stays missing.
    static QCoro::Task<bool> EnsureAsync(const QString& componentId);
};

} // namespace Ostrane::Core
