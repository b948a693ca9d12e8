#include "services/sticker/CanvasTextProjection.h"

#include "services/sticker/CanvasLayout.h"

namespace Ostrane::Services {

bool CanvasTextProjection::BandMayClaim(int firstIndex, const QList<int>& owners, const QPointF& boardPx, double s,
                                        const QSizeF& board, const QList<StackEntry>& stack)
{
    const QPointF dip(boardPx.x() / s, boardPx.y() / s);
    if (dip.x() < 0 || dip.y() < 0 || dip.x() > board.width() || dip.y() > board.height())
        return false;
    if (firstIndex < 0 || firstIndex >= owners.size())
        return false;
    QList<QRectF> rects;
    rects.reserve(stack.size());
    for (const StackEntry& entry : stack)
        rects.append(entry.Rect);
    const int top = CanvasLayout::HitPicture(rects, dip);
    return top >= 0 && stack[top].Id == owners[firstIndex];
}

bool CanvasTextProjection::BandsSharePicture(int firstA, int firstB, const QList<int>& owners)
{
    if (firstA < 0 || firstB < 0 || firstA >= owners.size() || firstB >= owners.size())
        return true;
    return owners[firstA] == owners[firstB];
}

} // namespace Ostrane::Services
