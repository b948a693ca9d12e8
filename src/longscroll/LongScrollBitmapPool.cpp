#include "longscroll/LongScrollBitmapPool.h"

namespace Ostrane::LongScroll {

void LongScrollBitmapPool::Return(QImage bitmap)
{
    if (bitmap.isNull())
        return;
    const std::lock_guard guard(m_lock);
    m_bitmaps.push_back(std::move(bitmap));
}

std::optional<QImage> LongScrollBitmapPool::TryTake()
{
    const std::lock_guard guard(m_lock);
    if (m_bitmaps.empty())
        return std::nullopt;
    QImage bitmap = std::move(m_bitmaps.back());
    m_bitmaps.pop_back();
    return bitmap;
}

int LongScrollBitmapPool::Count() const
{
    const std::lock_guard guard(m_lock);
    return static_cast<int>(m_bitmaps.size());
}

} // namespace Ostrane::LongScroll
