#include "controls/text/ElidedTexts.h"

#include <QHash>

namespace Ostrane::Controls {

namespace {

// A process shows few such texts in few fonts.
constexpr qsizetype KeptTexts = 256;

} // namespace

QString ElidedTexts::ElideRight(const QFont& font, const QFontMetrics& metrics, const QString& text, int width)
{
    static QHash<QString, QString> shown;
    const QString key =
        font.key() + u'\n' + QString::number(metrics.fontDpi()) + u'\n' + QString::number(width) + u'\n' + text;
    if (const auto found = shown.constFind(key); found != shown.cend())
        return *found;
    if (shown.size() >= KeptTexts)
        shown.clear();
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    shown.insert(key, elided);
    return elided;
}

} // namespace Ostrane::Controls
