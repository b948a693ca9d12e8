#pragma once

#include "platform/audio/PipeHub.h"
#include "platform/audio/RingResampler.h"
#include "platform/audio/WasapiDualCapture.h"

#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Ostrane::Platform {

// The sound of the ffmpeg engine: its own thread makes one 10 ms block of
// 48 kHz stereo float per period and writes it into the FIFO (or, split,
// the two FIFOs) that the segment's ffmpeg reads. Nothing is taken from the
// rings while no reader is connected. The owner's thread changes the pipes
// and the paused mark.
class AudioMixerFeed : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    static constexpr int BlockFrames = 480;
    static constexpr int BlockFloats = BlockFrames * 2;
    static constexpr int BlockBytes = BlockFloats * 4;
    static constexpr std::chrono::milliseconds Period{10};

    // The FIFOs are made in pipeFolder.
    AudioMixerFeed(WasapiDualCapture& capture, bool hasSystem, bool hasMicrophone, float micGain, bool split,
                   QString pipeFolder);
    ~AudioMixerFeed() override;

    // Fresh pipes (the previous ones closed); the path ffmpeg reads first.
    QString StartNewSegment();
    // Closes every pipe: ffmpeg's sound inputs reach their end.
    void EndSegment();
    void SetPaused(bool paused) { m_paused.store(paused); }
    // Stops the thread (joined: its waits wake at once) and closes the pipes.
    void Dispose();

    QString PipePath() const;
    QString PipePathSystem() const;
    QString PipePathMic() const;
    QPair<int, int> StarveTicks() const;
    qint64 WrittenBlocks() const { return m_written.load(); }
    bool AllStarved() const;

    static float ClampGain(float gain);
    // Adds the microphone into the system block (a plain sum).
    static void MixInto(float* system, const float* microphone, int count);
    // Clamped to [-1, 1], little-endian float32.
    static void EncodeBlock(const float* samples, char* bytes);
    static bool IsAllStarved(qint64 written, bool hasSystem, int systemStarved, bool hasMicrophone,
                             int microphoneStarved);
    // The next period's deadline: one period on, or now when that has passed
    // (no burst of periods to catch up).
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now);

signals:
    void ChannelLost(Ostrane::Platform::WasapiStreamKind kind);

private:
    struct Pipes
    {
        std::shared_ptr<PipeHub> Mixed;
        std::shared_ptr<PipeHub> System;
        std::shared_ptr<PipeHub> Microphone;
    };

    void MixLoop();
    void RunPeriod(float* system, float* microphone, char* bytes);
    bool TryWrite(PipeHub& pipe, const float* block, char* bytes);
    Pipes TakePipes();
    Pipes CurrentPipes() const;

    WasapiDualCapture& m_capture;
    const bool m_hasSystem;
    const bool m_hasMicrophone;
    const bool m_split;
    const QString m_pipeFolder;
    RingResampler m_systemResampler;
    RingResampler m_microphoneResampler;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_disposed{false};
    std::atomic<qint64> m_written{0};
    mutable std::mutex m_pipesLock;
    Pipes m_pipes;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace Ostrane::Platform
