#pragma once

#include <QList>

#include <utility>

namespace Ostrane::Controls {

// Values made recently, by what made them; the least recently used goes
// first once capacity is reached. Keys compare exactly; a value is shared
// (Qt's implicitly shared types copy cheaply). UI thread only.
template<typename Key, typename Value> class RecentValues
{
public:
    explicit RecentValues(qsizetype capacity)
        : m_capacity(capacity)
    {}

    // The value made for key, made by make() when none is kept.
    template<typename Make> Value Get(const Key& key, Make&& make)
    {
        for (qsizetype i = m_recent.size() - 1; i >= 0; --i) {
            if (m_recent.at(i).first == key) {
                if (i != m_recent.size() - 1)
                    m_recent.move(i, m_recent.size() - 1);
                return m_recent.constLast().second;
            }
        }
        Value value = std::forward<Make>(make)();
        if (m_recent.size() >= m_capacity)
            m_recent.removeFirst();
        m_recent.append({key, value});
        return value;
    }

private:
    qsizetype m_capacity;
    QList<std::pair<Key, Value>> m_recent; // most recently used last
};

} // namespace Ostrane::Controls
