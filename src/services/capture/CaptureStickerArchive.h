#pragma once

#include "services/sticker/StickerArchive.h"

#include <QRect>
#include <QSize>

namespace Ostrane::Services {

// The archive a capture leaves in the history for the sticker it can be
// reopened as: the window sits up-left of the region by the effect margin
// and the sticker's shadow margin, so the reopened content covers the
// screen area it was taken from.
class CaptureStickerArchive
{
public:
    CaptureStickerArchive() = delete;

    struct Input
    {
        QString HistoryId;
        QRect Region;
        QSize BakedSize;
        int EffectMargin = 0;
        // The frame's; 1 without a frame.
        double DpiScale = 1.0;
        double ContentRadiusPx = 0;
        double StrokeWidthPx = 0;
        bool BakedShadow = false;
        // Already in the baked image's coordinates.
        QList<Core::Capture::Annotations::AnnotationShapePtr> Shapes;
        QList<TextLayerSnapshot> Texts;
        QDateTime ClosedAt;
    };

    static StickerArchive Build(const Input& input);
};

} // namespace Ostrane::Services
