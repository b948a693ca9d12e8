#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

#include <functional>

namespace Ostrane::Controls {

// Images made recently, by what made them, each with the point it is placed
// at; the least recently used goes first once capacity is reached. A window
// opened again finds the pictures of its looks made. UI thread only.
template<typename Key> class RecentImages
{
public:
    explicit RecentImages(qsizetype capacity)
        : m_capacity(capacity)
    {}

    // The image made for key, made by make (which sets where it is placed)
    // when none is kept.
    QImage Get(const Key& key, QPointF* placedAt, const std::function<QImage(QPointF*)>& make)
    {
        for (qsizetype i = m_recent.size() - 1; i >= 0; --i) {
            if (m_recent.at(i).Of == key) {
                Entry found = m_recent.takeAt(i);
                *placedAt = found.PlacedAt;
                QImage image = found.Image;
                m_recent.append(std::move(found));
                return image;
            }
        }
        Entry entry{key, {}, {}};
        entry.Image = make(&entry.PlacedAt);
        *placedAt = entry.PlacedAt;
        if (m_recent.size() >= m_capacity)
            m_recent.removeFirst();
        m_recent.append(entry);
        return entry.Image;
    }

private:
    struct Entry
    {
        Key Of;
        QImage Image;
        QPointF PlacedAt;
    };
    qsizetype m_capacity;
    QList<Entry> m_recent; // most recently used last
};

} // namespace Ostrane::Controls
