#pragma once

#include <QList>
#include <QRect>

namespace Ostrane::Services {

// Work areas that shrink for a moment (a monitor briefly dropped while the
// desktop reconfigures) must not pull stickers in: a smaller reading within
// 300 ms of the last accepted one is merged with it, a later one accepted.
// UI thread only; the caller passes the clock.
class StickerWorkAreaCache
{
public:
    static constexpr qint64 ShrinkGuardMs = 300;

    // The process-wide cache the sticker windows share.
    static StickerWorkAreaCache& Shared();

    QList<QRect> Stable(const QList<QRect>& fresh, qint64 nowMs);

private:
    QList<QRect> m_rects;
    QRect m_union;
    qint64 m_acceptedMs = 0;
};

} // namespace Ostrane::Services
