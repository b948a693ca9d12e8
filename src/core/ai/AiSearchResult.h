#pragma once

#include <QString>

namespace Ostrane::Core {

// One page a web search found.
struct AiSearchResult
{
    QString Title = QStringLiteral("");
    QString Url = QStringLiteral("");
    QString Snippet = QStringLiteral("");
    // The engine that found it.
    QString Source = QStringLiteral("");
    // A picture of the page; empty when none was found.
    QString ThumbnailUrl = QStringLiteral("");
};

} // namespace Ostrane::Core
