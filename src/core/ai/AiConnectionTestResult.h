#pragma once

#include "core/ai/AiModelItem.h"

#include <QList>
#include <QString>

namespace Ostrane::Core {

// How a provider's connection test went.
struct AiConnectionTestResult
{
    bool IsSuccess = false;
    // Elapsed whole milliseconds.
    qint64 LatencyMs = 0;
    // Shown to the user.
    QString Message = QStringLiteral("");
    QList<AiModelItem> Models;
};

} // namespace Ostrane::Core
