#pragma once

#include <QString>

namespace Ostrane::Core {

// One model a provider offers.
struct AiModelItem
{
    // Sent as the model of a request.
    QString Id = QStringLiteral("");
    QString DisplayName = QStringLiteral("");
    // Reported by chat-completions providers.
    QString OwnedBy = QStringLiteral("");

    // The display name, or the id when there is none.
    QString ToString() const;
};

} // namespace Ostrane::Core
