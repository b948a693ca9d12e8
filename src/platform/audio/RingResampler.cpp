#include "platform/audio/RingResampler.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Platform {

RingResampler::RingResampler(RingSource ring, IntSource channels, IntSource rate, float gain)
    : m_ring(std::move(ring))
    , m_channels(std::move(channels))
    , m_rate(std::move(rate))
    , m_gain(gain)
{}

double RingResampler::Ratio(int sourceRate)
{
    return double(std::max(sourceRate, MinimumSourceRate)) / OutputRate;
}

void RingResampler::Reset()
{
    m_carried = 0;
    m_phase = 0.0;
}

void RingResampler::Next(int n, float* destination)
{
    if (n <= 0)
        return;
    const int c = std::max(m_channels ? m_channels() : 1, 1);
    const double ratio = Ratio(m_rate ? m_rate() : OutputRate);
    // Frames carried in another channel layout mean nothing any more.
    if (m_carriedChannels != c)
        m_carried = 0;
    m_carriedChannels = c;
    const int need = c * (int(std::ceil((n - 1) * ratio + m_phase)) + 2);
    if (int(m_work.size()) < need)
        m_work.resize(std::size_t(need));
    const int carriedSamples = c * m_carried;
    std::copy(m_carry.begin(), m_carry.begin() + carriedSamples, m_work.begin());
    int read = 0;
    if (SampleRing* ring = m_ring ? m_ring() : nullptr)
        read = ring->Read(m_work.data(), carriedSamples, need - carriedSamples);
    const int available = m_carried + read / c;
    m_carried = 0;

    int i = 0;
    for (; i < n; ++i) {
        const double pos = i * ratio + m_phase;
        const int k = int(pos);
        if (k >= available) {
            ++m_starveCount;
            break;
        }
        const double f = pos - k;
        const float l0 = m_work[std::size_t(c * k)];
        const float r0 = c >= 2 ? m_work[std::size_t(c * k + 1)] : l0;
        float l1 = l0;
        float r1 = r0;
        if (k + 1 < available) {
            l1 = m_work[std::size_t(c * (k + 1))];
            r1 = c >= 2 ? m_work[std::size_t(c * (k + 1) + 1)] : l1;
        }
        destination[2 * i] = float(((l1 - l0) * f + l0) * m_gain);
        destination[2 * i + 1] = float(((r1 - r0) * f + r0) * m_gain);
    }
    const double pos = i * ratio + m_phase;
    const int used = std::min(int(pos), available);
    m_phase = pos - used;
    if (m_phase >= 1.0)
        m_phase = 0.0;
    const int left = available - used;
    if (left > 0) {
        if (int(m_carry.size()) < c * left)
            m_carry.resize(std::size_t(c * left));
        std::copy(m_work.begin() + c * used, m_work.begin() + c * available, m_carry.begin());
        m_carried = left;
    }
}

} // namespace Ostrane::Platform
