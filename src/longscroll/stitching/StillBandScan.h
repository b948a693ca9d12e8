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
    // Samples counted elsewhere: how many, how many close, their capped sum.
    void AddCounted(qint64 samples, qint64 close, qint64 capped)
    {
        m_samples += samples;
        m_close += close;
        m_capped += capped;
    }
    bool Matches() const { return m_samples > 0 && m_close * 100 >= m_samples * 85 && m_capped <= 10 * m_samples; }

private:
    qint64 m_samples = 0;
    qint64 m_close = 0;
    qint64 m_capped = 0;
};

// The still-band scan from one end: up to 4 differing rows inside a still
// band are bridged, differing rows after the last match never count. Rows
// that match but that the page's step explains as well (they look the same
// wherever the content moved, as blank rows do) show nothing still: they
// neither extend the band nor end it.
template<typename RowMatches, typename RowExplained>
int ScanStill(int maxRows, const RowMatches& matches, const RowExplained& explained)
{
    int lastMatch = -1;
    int misses = 0;
    for (int j = 0; j < maxRows; ++j) {
        if (matches(j)) {
            if (!explained(j)) {
                lastMatch = j;
                misses = 0;
            }
            continue;
        }
        if (lastMatch < 0 || misses >= 4)
            break;
        ++misses;
    }
    return lastMatch + 1;
}

template<typename RowMatches> int ScanStill(int maxRows, const RowMatches& matches)
{
    return ScanStill(maxRows, matches, [](int) { return false; });
}

} // namespace Ostrane::LongScroll
