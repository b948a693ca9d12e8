#pragma once

#include <QList>

#include <utility>

namespace Ostrane::Controls {

// Values made recently, by what made them; the least recently used goes
// first once capacity is reached, or once the values' costs would come to
// more than the budget (0: no budget). Keys compare exactly; a value is
// shared (Qt's implicitly shared types copy cheaply). UI thread only.
template<typename Key, typename Value> class RecentValues
{
public:
    explicit RecentValues(qsizetype capacity, qint64 budget = 0)
        : m_capacity(capacity)
        , m_budget(budget)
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
            if (m_recent.at(i).Of == key) {
                if (i != m_recent.size() - 1)
                    m_recent.move(i, m_recent.size() - 1);
                return &m_recent.constLast().Kept;
            }
        }
        return nullptr;
    }

    // Keeps value for key, in place of one kept before; cost counts against
    // the budget.
    void Put(const Key& key, Value value, qint64 cost = 0)
    {
        for (qsizetype i = 0; i < m_recent.size(); ++i) {
            if (m_recent.at(i).Of == key) {
                m_spent -= m_recent.at(i).Cost;
                m_recent.removeAt(i);
                break;
            }
        }
        while (!m_recent.isEmpty() && (m_recent.size() >= m_capacity || (m_budget > 0 && m_spent + cost > m_budget))) {
            m_spent -= m_recent.constFirst().Cost;
            m_recent.removeFirst();
        }
        m_spent += cost;
        m_recent.append({key, std::move(value), cost});
    }

private:
    struct Entry
    {
        Key Of;
        Value Kept;
        qint64 Cost = 0;
    };

    qsizetype m_capacity;
    qint64 m_budget;
    qint64 m_spent = 0;
    QList<Entry> m_recent; // most recently used last
};

} // namespace Ostrane::Controls
