#include "services/sticker/StickerWorkAreaCache.h"

#include "services/sticker/StickerGeometry.h"

namespace Ostrane::Services {

StickerWorkAreaCache& StickerWorkAreaCache::Shared()
{
    static StickerWorkAreaCache cache;
    return cache;
}

QList<QRect> StickerWorkAreaCache::Stable(const QList<QRect>& fresh, qint64 nowMs)
{
    const QRect u = StickerGeometry::WorkAreaBounds(fresh);
    if (u.width() <= 0 || u.height() <= 0)
        return fresh;
    const bool cached = m_union.width() > 0 && m_union.height() > 0;
    const bool shrunk = m_union.width() > u.width() || m_union.height() > u.height();
    if (cached && nowMs - m_acceptedMs <= ShrinkGuardMs && shrunk)
        return m_rects + fresh;
    m_rects = fresh;
    m_union = u;
    m_acceptedMs = nowMs;
    return fresh;
}

} // namespace Ostrane::Services
