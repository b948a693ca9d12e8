#pragma once

#include "core/deps/DepState.h"

#include <QString>
#include <QtGlobal>

namespace Ostrane::Core {

// What a window shows of one component, copied at one moment.
struct DepSnapshot
{
    QString Id;
    QString Version;
    QString Error;
    qint64 DoneBytes = 0;
    qint64 TotalBytes = 0;
    double BytesPerSecond = 0;
    qint64 InstalledBytes = 0;
    DepState State = DepState::Absent;

    // 0 to 100; 0 while the total is unknown.
    qint32 Percent() const;
    // Whole seconds left at the current speed; 0 when unknown or done.
    qint64 EtaSeconds() const;
};

} // namespace Ostrane::Core
