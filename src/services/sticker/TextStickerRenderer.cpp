#include "services/sticker/TextStickerRenderer.h"

#include <QStringList>

namespace Ostrane::Services {

bool TextStickerRenderer::IsCodeOrFormatted(const QString& text)
{
    if (text.contains(QLatin1Char('\t')))
        return true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1StringView("  ")))
            return true;
    }
    return false;
}

} // namespace Ostrane::Services
