#pragma once

#include <QList>
#include <QRect>

namespace Ostrane::Core::Capture {

// Alignment guideline positions of a rectangle: its two edges, plus the
// centre line once the side is at least MinCentredSide long.
class GuidelineEngine
{
public:
    static constexpr int MinCentredSide = 60;

    GuidelineEngine() = delete;

    static QList<int> VerticalLines(const QRect& rect);
    static QList<int> HorizontalLines(const QRect& rect);
};

} // namespace Ostrane::Core::Capture
