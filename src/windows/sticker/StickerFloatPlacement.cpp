#include "windows/sticker/StickerFloatPlacement.h"

#include "windows/sticker/StickerSharedText.h"

#include <algorithm>

namespace Ostrane::Windows {

namespace {

constexpr double Margin = 4;
constexpr double DotSize = 16;

} // namespace

double StickerFloatPlacement::ToolbarMaxWidth(double rootWidth)
{
    return std::max(60.0, rootWidth - 8);
}

std::optional<QPointF> StickerFloatPlacement::PlaceSelectionToolbar(const QList<QRectF>& selection, const QSizeF& root,
                                                                    const QSizeF& toolbar)
{
    if (selection.isEmpty() || toolbar.width() <= 0 || toolbar.height() <= 0)
        return std::nullopt;
    double left = selection.first().left(), right = selection.first().right(), bottom = selection.first().bottom();
    for (const QRectF& rect : selection) {
        left = std::min(left, rect.left());
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    const double w = toolbar.width(), h = toolbar.height();
    const double x = std::clamp((left + right) / 2 - w / 2, Margin, std::max(Margin, root.width() - w - Margin));
    const double y = std::min(bottom + 8, std::max(Margin, root.height() - h - Margin));
    return QPointF(x, y);
}

QPointF StickerFloatPlacement::PlaceTranslateDot(const QRectF& firstLine, const QSizeF& root)
{
    double left = firstLine.right() + 5 - DotSize / 2;
    double top = firstLine.top() + 1 - DotSize / 2;
    if (root.width() > 0)
        left = std::clamp(left, 2.0, std::max(2.0, root.width() - 18));
    if (root.height() > 0)
        top = std::clamp(top, 2.0, std::max(2.0, root.height() - 18));
    return QPointF(left, top);
}

double StickerFloatPlacement::BubbleMaxWidth(double rootWidth)
{
    return std::max(120.0, rootWidth - 8);
}

std::optional<StickerFloatPlacement::Bubble>
StickerFloatPlacement::PlaceTranslateBubble(const QPointF& dot, const QSizeF& root, const QSizeF& bubble)
{
    const double w = bubble.width(), h = bubble.height();
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const double W = root.width(), H = root.height();
    const double cx = dot.x() + DotSize / 2;
    Bubble placed;
    const double left = std::clamp(cx - w / 2, Margin, std::max(Margin, W - w - Margin));
    double top = dot.y() + DotSize + 6;
    if (top + h > H - Margin) {
        top = dot.y() - 6 - h;
        placed.Above = true;
        if (top < Margin) {
            top = std::min(dot.y() + 22, std::max(Margin, H - h - Margin));
            placed.Above = false;
        }
    }
    placed.TopLeft = QPointF(left, top);
    const double caretX = left + std::clamp(cx - 4.5 - left, 10.0, std::max(10.0, w - 19));
    placed.Caret = QPointF(caretX, placed.Above ? top + h - 4.5 : top - 4.5);
    return placed;
}

QList<int> StickerFloatPlacement::ResolveWordIndicesForAction(const QSet<int>& live, const QList<int>& snapshot,
                                                              const StickerWordModel& model)
{
    if (!model.HasCharacters())
        return {};
    const QList<int> ordered = model.OrderedIndices(live);
    return !ordered.isEmpty() ? ordered : model.OrderedIndices(IndexSet(snapshot));
}

QString StickerFloatPlacement::GetSelectedTextForAction(const QSet<int>& live, const QList<int>& snapshot,
                                                        const QString& snapshotText, const QStringList& rangeTexts,
                                                        const QString& releaseSnapshot, const StickerWordModel& model)
{
    if (const QString text = model.TextOf(live); !text.isEmpty())
        return text;
    if (!snapshot.isEmpty()) {
        const QList<int> ordered = model.OrderedIndices(IndexSet(snapshot));
        const QString text = ordered.isEmpty() ? snapshotText : model.TextOf(IndexSet(ordered));
        if (!text.isEmpty())
            return text;
    }
    if (const QString text = rangeTexts.join(QStringLiteral("\r\n")); !text.isEmpty())
        return text;
    return releaseSnapshot;
}

} // namespace Ostrane::Windows
