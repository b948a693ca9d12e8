#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

namespace Ostrane::LongScroll {

// Matching rows: most samples close, and the capped mean small.
class RowMatchTally
{
public:
    void Add(int previous, int current)
    {
        const int d = std::abs(previous - current);
        ++m_samples;
        m_close += d <= 8 ? 1 : 0;
        m_capped += std::min(d, 32);
    }
    bool Matches() const { return m_samples > 0 && m_close * 100 >= m_samples * 85 && m_capped <= 10 * m_samples; }

private:
    qint64 m_samples = 0;
    qint64 m_close = 0;
    qint64 m_capped = 0;
};

// The still-band scan from one end: up to 4 differing rows inside a still
// band are bridged, differing rows after the last match never count.
template<typename RowMatches> int ScanStill(int maxRows, const RowMatches& matches)
{
    int lastMatch = -1;
    int misses = 0;
    for (int j = 0; j < maxRows; ++j) {
        if (matches(j)) {
            lastMatch = j;
            misses = 0;
            continue;
        }
        if (lastMatch < 0 || misses >= 4)
            break;
        ++misses;
    }
    return lastMatch + 1;
}

} // namespace Ostrane::LongScroll
