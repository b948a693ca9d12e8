#pragma once

#include "windows/sticker/StickerWordModel.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <optional>

namespace Ostrane::Windows {

// Where the selection toolbar, a translation dot and the translation bubble
// stand in the sticker's root grid (DIP), and what the selection actions
// work on when the live selection is gone. No widget involved.
class StickerFloatPlacement
{
public:
    StickerFloatPlacement() = delete;

    static double ToolbarMaxWidth(double rootWidth);
    // Centred under the selection, 8 DIP below its lowest edge, kept 4 DIP
    // inside the grid; none without rectangles or a size.
    static std::optional<QPointF> PlaceSelectionToolbar(const QList<QRectF>& selection, const QSizeF& root,
                                                        const QSizeF& toolbar);

    // The 16 DIP hit area of a translation dot whose centre is 5 DIP right of
    // the first line's right end and 1 DIP below its top.
    static QPointF PlaceTranslateDot(const QRectF& firstLine, const QSizeF& root);

    struct Bubble
    {
        QPointF TopLeft;
        QPointF Caret;
        bool Above = false;
    };
    static double BubbleMaxWidth(double rootWidth);
    // Below the dot, else above it, else as low as the grid allows.
    static std::optional<Bubble> PlaceTranslateBubble(const QPointF& dotTopLeft, const QSizeF& root,
                                                      const QSizeF& bubble);

    // The characters an action works on: the live selection, else the
    // snapshot of the last toolbar placement, in reading order.
    static QList<int> ResolveWordIndicesForAction(const QSet<int>& live, const QList<int>& snapshot,
                                                  const StickerWordModel& model);
    // The first non-empty of: the live characters, the snapshot characters
    // (or their stored text once they are no longer recognised), the range
    // texts joined by CR LF, the text taken at the last release.
    static QString GetSelectedTextForAction(const QSet<int>& live, const QList<int>& snapshot,
                                            const QString& snapshotText, const QStringList& rangeTexts,
                                            const QString& releaseSnapshot, const StickerWordModel& model);
};

} // namespace Ostrane::Windows
