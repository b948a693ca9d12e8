#pragma once

#include "platform/audio/SampleRing.h"

#include <atomic>
#include <functional>
#include <vector>

namespace Ostrane::Platform {

// Pulls a source of any rate and channel count out of its ring and gives
// stereo 48 kHz frames by linear interpolation, times a gain. The phase and
// the source frames not yet used carry over from one call to the next. The
// sources are asked afresh on every call. One thread uses it.
class RingResampler
{
public:
    using RingSource = std::function<SampleRing*()>;
    using IntSource = std::function<int()>;

    static constexpr int OutputRate = 48000;
    static constexpr int MinimumSourceRate = 8000;

    RingResampler(RingSource ring, IntSource channels, IntSource rate, float gain);

    // Fills up to 2n floats of destination; stops early when the source runs dry.
    void Next(int n, float* destination);
    void Reset();

    // Source frames per output frame.
    static double Ratio(int sourceRate);
    float Gain() const { return m_gain; }
    int StarveCount() const { return m_starveCount.load(); }

private:
    RingSource m_ring;
    IntSource m_channels;
    IntSource m_rate;
    float m_gain;
    std::vector<float> m_work = std::vector<float>(4096);
    std::vector<float> m_carry = std::vector<float>(64);
    int m_carried = 0;
    int m_carriedChannels = 0;
    double m_phase = 0.0;
    std::atomic<int> m_starveCount{0};
};

} // namespace Ostrane::Platform
