#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// What re-creates one sticker from its capture-history image: kind, window
// state, the card baked into the image and its editable annotations.
struct StickerArchive
{
    struct StateFields
    {
        int X = 0;
        int Y = 0;
        int W = 0;
        int H = 0;
        double Scale = 1.0;
        bool Locked = false;
        bool Penetrate = false;
        bool Shadow = true;
        bool ShadowManual = false;
        std::optional<bool> CaptureShadowIntent;
        bool Thumbnail = false;
        double ThumbVpX = 0;
        double ThumbVpY = 0;

        friend bool operator==(const StateFields&, const StateFields&) = default;
    };

    struct CardFields
    {
        double ContentRadiusPx = 0;
        double StrokeWidthPx = 0;
        bool BakedShadow = false;

        friend bool operator==(const CardFields&, const CardFields&) = default;
    };

    QString HistoryId;
    QString Kind = QStringLiteral("image");
    std::optional<QString> Text;
    QDateTime ClosedAt;
    StateFields State;
    CardFields Card;
    QList<Core::Capture::Annotations::AnnotationShapePtr> Shapes;
    QList<TextLayerSnapshot> Texts;
};

} // namespace Ostrane::Services
