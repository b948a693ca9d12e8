#include "platform/audio/PcmAudioMixer.h"

#include "base/util/Numeric.h"
#include "platform/audio/AudioMixerFeed.h"
#include "platform/audio/WasapiDualCapture.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Ostrane::Platform {

PcmAudioMixer::PcmAudioMixer(const WasapiDualCapture& capture, bool hasSystem, bool hasMicrophone, float micGain)
    : m_hasSystem(hasSystem)
    , m_hasMicrophone(hasMicrophone)
    , m_systemResampler(capture.MakeResampler(WasapiStreamKind::SystemLoopback, 1.0f))
    , m_microphoneResampler(capture.MakeResampler(WasapiStreamKind::Microphone, AudioMixerFeed::ClampGain(micGain)))
{}

void PcmAudioMixer::ToPcm16(std::span<const float> a, std::span<const float> b, char* destination)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        double v = double(a[i]) + (b.empty() ? 0.0 : double(b[i]));
        if (!std::isfinite(v))
            v = 0.0;
        v = std::clamp(v, -1.0, 1.0);
        const double s = std::clamp(Core::RoundHalfEven(v * 32767.0), -32768.0, 32767.0);
        qToLittleEndian(qint16(s), destination + 2 * i);
    }
}

} // namespace Ostrane::Platform
