#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

namespace Ostrane::Platform {

// The master MP4 of the in-process engine: one H.264 stream fed with 32-bit
// B, G, R, X frames and zero to two AAC streams fed with 16-bit stereo PCM at
// 48 kHz, muxed by libavformat. The caller times every sample in 100-ns
// units. A video frame is converted on the caller's thread into one of
// QueueFrames pooled pictures that wait for the writer's encoder thread, so
// a lagging encoder costs frames, never memory or the caller's time; sound
// is encoded on the caller's thread. One thread owns the writer.
class WindowsMp4Writer
{
public:
    static constexpr int QueueFrames = 8;
    static constexpr qint64 MinVideoBitRate = 100'000;
    static constexpr qint64 MaxVideoBitRate = 200'000'000;
    static constexpr int AudioBitRate = 160'000;
    static constexpr int SampleRate = 48'000;
    static constexpr qint64 TicksPerSecond = 10'000'000;

    // Throws std::invalid_argument "编码尺寸必须为正偶数，音轨最多两路" before
    // anything is made when a size is below 2 or odd, fps below 1 or the
    // track count outside 0..2; libav failures through MediaFoundation::Check.
    // With hardwareTransforms and a DRM render node the encoder is h264_vaapi,
    // else softwareEncoder.
    WindowsMp4Writer(const QString& path, int width, int height, int fps, qint64 videoBitsPerSecond, int audioTracks,
                     bool hardwareTransforms, const QString& softwareEncoder = QStringLiteral("libx264"));
    ~WindowsMp4Writer();
    WindowsMp4Writer(const WindowsMp4Writer&) = delete;
    WindowsMp4Writer& operator=(const WindowsMp4Writer&) = delete;

    int VideoStream() const;
    int AudioTracks() const;
    qint64 VideoBitRate() const;
    QString EncoderName() const;

    // False while QueueFrames frames wait for the encoder; throws the encoder
    // thread's error once it failed.
    bool CanAcceptVideo() const;

    // One video frame of width x height x 4 bytes, top-down, or one block of
    // an audio stream; copied once, so bytes may be reused on return. False
    // when the video queue was full and the frame was left out. Throws
    // ObjectDisposedError after Finish or Dispose, and the encoder thread's
    // error once it failed.
    bool Write(int streamIndex, std::span<const uint8_t> bytes, qint64 time, qint64 duration);

    // A block of 16-bit stereo frames of track 0 or 1 starting at startFrame
    // (48 kHz frames since the start). std::out_of_range for another track.
    void WriteAudio(int track, std::span<const uint8_t> pcmBytes, qint64 startFrame);

    struct Span
    {
        qint64 Time = 0;
        qint64 Duration = 0;
    };
    // The block's time and duration; consecutive blocks tile with no gap.
    static Span AudioSpan(qint64 startFrame, qint64 byteCount);
    static qint64 ClampBitRate(qint64 bitsPerSecond);

    // Drains the encoders and writes the trailer once; a failed Finish may
    // be tried again.
    void Finish();
    // Releases everything; without Finish the file stays incomplete.
    void Dispose();

private:
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
    bool m_finished = false;
};

} // namespace Ostrane::Platform
