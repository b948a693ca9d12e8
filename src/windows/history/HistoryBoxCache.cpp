#include "windows/history/HistoryBoxCache.h"

#include <QMutexLocker>

namespace Ostrane::Windows {

HistoryBoxCache& HistoryBoxCache::Instance()
{
    static HistoryBoxCache cache;
    return cache;
}

std::optional<HistoryBoxCache::Lines> HistoryBoxCache::Find(const QString& path) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_boxes.constFind(path);
    if (it == m_boxes.constEnd())
        return std::nullopt;
    return *it;
}

bool HistoryBoxCache::Contains(const QString& path) const
{
    QMutexLocker locker(&m_lock);
    return m_boxes.contains(path);
}

void HistoryBoxCache::Put(const QString& path, Lines lines)
{
    QMutexLocker locker(&m_lock);
    m_boxes.insert(path, std::move(lines));
}

void HistoryBoxCache::Clear()
{
    QMutexLocker locker(&m_lock);
    m_boxes.clear();
}

} // namespace Ostrane::Windows
