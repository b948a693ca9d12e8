#pragma once

#include "platform/audio/RingResampler.h"

#include <span>

namespace Ostrane::Platform {

class WasapiDualCapture;

// The sound of the in-process encoder: the same two resamplers as the ffmpeg
// engine's feed, pulled by the encoder's audio writer, and the float-to-16-bit
// step. One thread uses it.
class PcmAudioMixer
{
public:
    PcmAudioMixer(const WasapiDualCapture& capture, bool hasSystem, bool hasMicrophone, float micGain);

    bool HasSystem() const { return m_hasSystem; }
    bool HasMicrophone() const { return m_hasMicrophone; }
    RingResampler& System() { return m_systemResampler; }
    RingResampler& Microphone() { return m_microphoneResampler; }

    // a[i] + b[i] (b may be empty), non-finite as 0, clamped to [-1, 1],
    // times 32767 rounded halves to even; little-endian into destination,
    // which holds 2 * a.size() bytes.
    static void ToPcm16(std::span<const float> a, std::span<const float> b, char* destination);

private:
    const bool m_hasSystem;
    const bool m_hasMicrophone;
    RingResampler m_systemResampler;
    RingResampler m_microphoneResampler;
};

} // namespace Ostrane::Platform
