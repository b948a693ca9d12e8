#include "core/capture/annotations/LruImageCache.h"

#include <algorithm>

namespace Ostrane::Core::Capture::Annotations {

LruImageCache::LruImageCache(int capacity)
    : m_capacity(std::max(1, capacity))
{}

QImage LruImageCache::GetOrBuild(int key, const std::function<QImage()>& build)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].Key == key) {
            m_entries.move(i, 0);
            return m_entries.front().Image;
        }
    }
    QImage image = build();
    if (image.isNull())
        return image;
    m_entries.prepend({key, image});
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
    return image;
}

bool LruImageCache::Contains(int key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [key](const Entry& e) { return e.Key == key; });
}

} // namespace Ostrane::Core::Capture::Annotations
