#pragma once

#include "platform/media/ClipInfo.h"
#include "platform/media/MediaFoundation.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Ostrane::Platform {

// Decodes one stream of a finished recording in process: a video reader gives
// packed top-down BGRA frames with opaque alpha, an audio reader 48 kHz
// stereo 16-bit PCM. Synchronous; one thread drives a reader.
class WindowsMediaReader
{
public:
    static constexpr int MaxEmptyReads = 64;
    static constexpr qint64 TicksPerSecond = 10'000'000;

    // Track 0 of an audio reader is the file's last audio stream, track 1 the
    // one before it. Throws when the file or the stream cannot be set up.
    WindowsMediaReader(const QString& path, bool audio, int audioTrack = 0);
    ~WindowsMediaReader();
    WindowsMediaReader(const WindowsMediaReader&) = delete;
    WindowsMediaReader& operator=(const WindowsMediaReader&) = delete;

    // A video reader fills all of it; an audio reader only the duration.
    const ClipInfo& Info() const { return m_info; }

    // To the key frame at or before seconds, decoders flushed; below 0, -0
    // and NaN count as 0. What lies before the target is the caller's to drop.
    void Seek(double seconds);
    // The next block of PCM with its time in 100-ns units; false at the end.
    bool Read(const std::function<void(const uint8_t*, int, qint64)>& consumer);
    // The next frame into destination (Width x Height x 4); false at the end.
    bool ReadVideo(std::span<uint8_t> destination, double& seconds);

    static double FrameRate(int numerator, int denominator);
    static qint64 SeekTicks(double seconds);

private:
    bool ReadSample(const std::function<void(const AVFrame&, qint64)>& handler);
    void Renegotiate(const AVFrame& frame, int flags);
    MediaFoundation::VideoCopy ConvertInto(const AVFrame& frame, std::span<uint8_t> destination);
    void MakeOpaque(std::span<uint8_t> destination);

    ClipInfo m_info;
    bool m_audio = false;
    AvInputPtr m_input;
    AvCodecContextPtr m_codec;
    AvPacketPtr m_packet;
    AvFramePtr m_frame;
    AvFramePtr m_converted;
    AvFramePtr m_direct; // wraps the caller's buffer for one conversion
    SwsContextPtr m_scaler;
    SwrContextPtr m_resampler;
    int m_stream = -1;
    int m_defaultStride = 0;
    int m_bufferHeight = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceFormat = -1;
    bool m_firstFrameLogged = false;
    bool m_forceOpaque = true;
    bool m_opaqueChecked = false;
    bool m_draining = false;
    bool m_ended = false;
    std::vector<uint8_t> m_pcm;
};

} // namespace Ostrane::Platform
