#pragma once

#include <QImage>

#include <mutex>
#include <optional>
#include <vector>

namespace Ostrane::LongScroll {

// Frame bitmaps kept for reuse; a bitmap belongs to one holder at a time.
// Any thread.
class LongScrollBitmapPool
{
public:
    void Return(QImage bitmap);
    std::optional<QImage> TryTake();
    int Count() const;

private:
    mutable std::mutex m_lock;
    std::vector<QImage> m_bitmaps;
};

} // namespace Ostrane::LongScroll
