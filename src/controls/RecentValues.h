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
        if (const Value* kept = Find(key))
            return *kept;
        Value value = std::forward<Make>(make)();
        Put(key, value);
        return value;
    }

    // The value kept for key, now the most recently used; null when none.
    const Value* Find(const Key& key)
    {
        for (qsizetype i = m_recent.size() - 1; i >= 0; --i) {
            if (m_recent.at(i).first == key) {
                if (i != m_recent.size() - 1)
                    m_recent.move(i, m_recent.size() - 1);
                return &m_recent.constLast().second;
            }
        }
        return nullptr;
    }

    // Keeps value for key, in place of one kept before.
    void Put(const Key& key, Value value)
    {
        for (qsizetype i = 0; i < m_recent.size(); ++i) {
            if (m_recent.at(i).first == key) {
                m_recent.removeAt(i);
                break;
            }
        }
        if (m_recent.size() >= m_capacity)
            m_recent.removeFirst();
        m_recent.append({key, std::move(value)});
    }

private:
    qsizetype m_capacity;
    QList<std::pair<Key, Value>> m_recent; // most recently used last
};

} // namespace Ostrane::Controls
