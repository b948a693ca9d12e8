#pragma once

#include "platform/media/BoundedQueue.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class QThread;

namespace Ostrane::Platform {

// Plays a clip's sound, 48 kHz stereo 16-bit, from any position through the
// default output device. A decoder fills a queue of 50 ms chunks; the output
// thread "tamrix-waveout" keeps 300 ms queued at the sink, refilling every
// 20 ms, and writes silence when no chunk is ready so the sink never stalls.
// There is no clock here: the player surface restarts the sound at the
// picture's position. Open, Restart, Start, Pause and Dispose: UI thread.
class WaveOutAudioPlayer
{
public:
    using LogAction = std::function<void(const QString&)>;
    using ChunkQueue = BoundedQueue<QByteArray>;
    // Fills queue with the sound from startSeconds on in chunks of chunkBytes
    // until the end or the token; runs on a decoder thread of its own and
    // leaves the queue completed.
    using Decoder = std::function<void(double startSeconds, ChunkQueue& queue, int chunkBytes, std::stop_token token)>;

    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int ChunkBytes = SampleRate / 20 * Channels * 2;
    static constexpr int DeviceBuffers = 6;
    static constexpr int QueueChunks = 24;
    static constexpr int RefillMs = 20;

    WaveOutAudioPlayer(Decoder decoder, LogAction log = {});
    ~WaveOutAudioPlayer();
    WaveOutAudioPlayer(const WaveOutAudioPlayer&) = delete;
    WaveOutAudioPlayer& operator=(const WaveOutAudioPlayer&) = delete;

    // The in-process decoder of the clip's first sound track.
    static Decoder InProcessDecoder(QString clipPath, LogAction log);

    // True when the device is (already) open; else false and LastError says why.
    bool Open();
    // Drops what is queued at the device and decodes again from seconds.
    void Restart(double seconds);
    void Start();
    void Pause();
    void Dispose();

    bool IsOpen() const { return static_cast<bool>(m_output); }
    QString LastError() const { return m_lastError; }

private:
    class Output;

    void StopDecoder();
    void Log(const QString& text) const;

    const Decoder m_decoder;
    const LogAction m_log;
    QString m_lastError;
    std::unique_ptr<QThread> m_thread;
    Output* m_output = nullptr; // lives on m_thread, deleted there
    std::stop_source m_decoderStop;
    std::thread m_decoderThread;
};

} // namespace Ostrane::Platform
