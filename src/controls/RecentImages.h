#pragma once

#include "controls/RecentValues.h"

#include <QImage>
#include <QPointF>

#include <functional>

namespace Ostrane::Controls {

// Images made recently (or looks that hold one), by what made them, each with
// the point it is placed at; the least recently used goes first once capacity
// is reached. A window opened again finds the pictures of its looks made. UI
// thread only.
template<typename Key, typename Value = QImage> class RecentImages
{
public:
    explicit RecentImages(qsizetype capacity)
        : m_recent(capacity)
    {}

    // The image made for key, made by make (which sets where it is placed)
    // when none is kept.
    Value Get(const Key& key, QPointF* placedAt, const std::function<Value(QPointF*)>& make)
    {
        const Placed placed = m_recent.Get(key, [&make] {
            Placed made;
            made.Image = make(&made.At);
            return made;
        });
        *placedAt = placed.At;
        return placed.Image;
    }

private:
    struct Placed
    {
        Value Image;
        QPointF At;
    };
    RecentValues<Key, Placed> m_recent;
};

} // namespace Ostrane::Controls
