#pragma once

#include <QImage>
#include <QList>

#include <functional>

namespace Ostrane::Core::Capture::Annotations {

// A few images by integer key, the least recently used dropped first: the
// previews' downscaled copies of a whole screen, one per blur level or mosaic
// block size, which a slider sweep would otherwise pile up.
class LruImageCache
{
public:
    explicit LruImageCache(int capacity);

    // The cached image, or the built one, which is kept when it is not null.
    QImage GetOrBuild(int key, const std::function<QImage()>& build);
    bool Contains(int key) const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Capacity() const { return m_capacity; }
    void Clear() { m_entries.clear(); }

private:
    struct Entry
    {
        int Key;
        QImage Image;
    };

    int m_capacity;
    QList<Entry> m_entries; // most recent first
};

} // namespace Ostrane::Core::Capture::Annotations
