#include "services/sticker/CanvasDropRule.h"

#include <QMimeData>
#include <QUrl>

namespace Ostrane::Services {

bool CanvasDropRule::CanAccept(const Target& target, const DragOut& dragOut, const QMimeData* data,
                               Qt::KeyboardModifiers modifiers)
{
    if (target.Locked || target.ClickThrough || target.ResizingBoard || target.CutOutRunning ||
        target.TranslationRunning)
        return false;
    if (!target.HasSourceImage || target.TextSticker || target.ColorSticker || target.ThumbnailOrTransition)
        return false;
    if (!dragOut.Source || dragOut.Source == target.Sticker || dragOut.SourceClosed || dragOut.Path.isEmpty())
        return false;
    if (!modifiers.testFlag(Qt::ControlModifier))
        return false;
    return OffersFile(data, dragOut.Path);
}

bool CanvasDropRule::OffersFile(const QMimeData* data, const QString& path)
{
    if (!data || path.isEmpty() || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && url.toLocalFile() == path)
            return true;
    }
    return false;
}

} // namespace Ostrane::Services
