#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/selection/CardGeometry.h"
#include "core/matting/MattingModelType.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// One sticker to open on the desktop.
struct StickerPinRequest
{
    QImage Image;
    // The picture under the editable annotations; null when there is none.
    QImage CleanImage;
    QList<Core::Capture::Annotations::AnnotationShapePtr> Shapes;
    // Editable text layers, in DIPs of the content.
    QList<TextLayerSnapshot> Texts;
    double InitialScale = 1.0;
    std::optional<QString> HistoryId;
    std::optional<bool> CaptureShadowIntent;
    // Counted once as a pinned sticker in the usage statistics when it opens.
    bool CountsAsPinned = true;
    // The card effects baked into Image, with the margin they add.
    std::optional<Core::Capture::CardGeometry> BakedCard;
    bool BakedShadow = false;
    int EffectMargin = 0;
    // Where the content's top-left corner goes, physical screen pixels.
    QPoint ScreenPosition;
    // Starts a background removal on the new sticker with this model; the
    // sticker closes when the component cannot be made ready.
    std::optional<Core::MattingModelType> Matting;
};

// How services open stickers; the sticker windows implement it. UI thread.
class StickerPinner
{
public:
    virtual ~StickerPinner() = default;

    // Brings an open image sticker with exactly these pixels (alpha
    // included) to the front with a toast; false when there is none.
    virtual bool RevealSameImage(const QImage& image, const QString& reason) = 0;
    // Opens, shows and focuses the sticker. Throws when it cannot be made.
    virtual void Pin(StickerPinRequest request) = 0;
};

} // namespace Ostrane::Services
