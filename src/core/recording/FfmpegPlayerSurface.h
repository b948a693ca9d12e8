#pragma once

#include "platform/media/ClipInfo.h"
#include "platform/media/ShowFrame.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

class QThread;

namespace Ostrane::Platform {
class WaveOutAudioPlayer;
class WindowsFramePump;
} // namespace Ostrane::Platform

namespace Ostrane::Core {

class FfmpegFramePump;

// Plays a finished clip into one bitmap: a frame pump decodes, a pacing
// thread of its own hands each frame to the UI thread when the wall clock
// reaches it, and the sound restarts at the first frame shown after every
// start, seek and loop, then runs free. A seek bumps a generation so frames
// read before it never reach the bitmap. Public operations: UI thread.
class FfmpegPlayerSurface final : public QObject
{
    Q_OBJECT

public:
    // Seeks land this far before the end, so the last frames still show.
    static constexpr double EndMargin = 0.05;

    explicit FfmpegPlayerSurface(bool useWindowsEngine, QObject* parent = nullptr);
    ~FfmpegPlayerSurface() override;

    // True when the clip can play; else false with LastError set.
    QCoro::Task<bool> InitAsync(QString clipPath, bool loop);
    void Play();
    void Pause();
    // Playback always runs afterwards.
    void SeekTo(qint64 milliseconds);
    qint64 GetTimeMs() const;
    void Dispose();

    bool IsPlaying() const { return m_playing.load(); }
    // 0 when the probe found none: no end detection then.
    double Duration() const { return m_duration; }
    // BGRA premultiplied, the clip's size; null before InitAsync succeeded.
    const QImage& Bitmap() const { return m_bitmap; }
    QString LastError() const { return m_lastError; }
    bool UseWindowsEngine() const { return m_useWindowsEngine; }
    bool HasAudioPlayer() const { return static_cast<bool>(m_audio); }
    qint64 FramesPresented() const { return m_framesPresented.load(); }
    qint64 SeekGeneration() const { return m_seekGeneration.load(); }
    double LastPresentedTime() const { return m_lastPresented; }

    // What the pacing thread posts to the UI thread: a frame read at a seek
    // generation (disposed in every case), and the end of the clip.
    void Present(Platform::ShowFrame& frame, qint64 generation);
    void HandleEof();

    static void Log(const QString& text);

signals:
    void FramePresented();

private:
    struct PaceState
    {
        double Pos = 0.0;
        qint64 Stamp = 0;
    };

    static qint64 Now();
    double ClockPos() const;
    void Anchor(double position);
    PaceState ReadPace() const;
    bool HasPump() const { return m_ffmpegPump || m_windowsPump; }
    void Run();
    void StartPacing();
    QCoro::Task<> PaceLoopAsync(std::stop_token token);
    void WaitPrecise(double due, const PaceState& state, qint64 generation, const std::stop_token& token);
    void WaitFor(int milliseconds, const std::stop_token& token, qint64 generation);
    void PresentCore(const Platform::ShowFrame& frame, qint64 generation);
    void Blit(const QByteArray& buffer);
    void StartPump(const QString& clipPath);
    void RestartPump(double seconds);

    const bool m_useWindowsEngine;
    // Points at this surface until it goes: posted work checks it.
    const std::shared_ptr<FfmpegPlayerSurface*> m_self;
    std::optional<Platform::ClipInfo> m_info;
    std::unique_ptr<FfmpegFramePump> m_ffmpegPump;
    std::unique_ptr<Platform::WindowsFramePump> m_windowsPump;
    std::unique_ptr<Platform::WaveOutAudioPlayer> m_audio;
    QImage m_bitmap;
    QString m_lastError;
    QString m_ffmpegPath;

    mutable std::mutex m_paceLock;
    PaceState m_pace;
    std::mutex m_waitLock;
    std::condition_variable_any m_wake;
    std::stop_source m_stop;
    std::unique_ptr<QThread> m_pacer;

    double m_anchorPos = 0.0;
    double m_position = 0.0;
    qint64 m_anchorStamp = 0;
    double m_duration = 0.0;
    double m_fps = 25.0;
    double m_lastPresented = -1.0;
    std::optional<qint64> m_firstFrameStart;
    std::atomic<qint64> m_seekGeneration{0};
    std::atomic<qint64> m_framesPresented{0};
    std::atomic<qint64> m_framesPosted{0}; // by the pacing thread
    bool m_loop = false;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_disposed{false};
    bool m_awaitingResync = false;
    std::atomic<bool> m_endPosted{false};
    bool m_pacingStarted = false;
};

} // namespace Ostrane::Core
