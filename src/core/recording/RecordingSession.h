#pragma once

#include "core/recording/IRecordingSession.h"
#include "core/recording/QualityProfile.h"
#include "core/recording/RecordingOptions.h"
#include "platform/process/ProcessArguments.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QMutex>
#include <QRect>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

class QTimer;

namespace Ostrane::Platform {
class AudioMixerFeed;
class WasapiDualCapture;
enum class WasapiStreamKind;
} // namespace Ostrane::Platform

namespace Ostrane::Core {

class FfmpegProcess;

// The ffmpeg engine: one ffmpeg child per segment grabbing the region with
// x11grab and reading the sound from the mixer's FIFOs; a pause ends the
// segment, a resume starts the next, Stop merges them into the master MP4.
// The children, the progress timer and every step run on the session's own
// engine thread: the public calls hand their work to it and wait.
class RecordingSession final : public IRecordingSession
{
    Q_OBJECT

public:
    // Bytes free to the user on the drive of a folder.
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

    static constexpr int TickMs = 250;
    static constexpr int SegmentStopLimitMs = 600;
    static constexpr qint64 MinSegmentBytes = 256;
    static constexpr int SelfCheckLimitMs = 20000;
    // How long ffmpeg may go without new output while it opens its inputs,
    // or while it encodes what it grabbed before a segment ended.
    static constexpr int OutputStallLimitMs = 5000;

    explicit RecordingSession(RecordingOptions options, FreeSpaceProbe freeSpace = {});
    ~RecordingSession() override;

    bool Start(QString& error) override;
    void Pause() override;
    void Resume() override;
    void AutoPause() override;
    void Stop() override;
    void Abort() override;
    void Dispose() override;

    bool IsPaused() const override;
    bool IsRecording() const;
    RecordEngine Engine() const override { return RecordEngine::Ffmpeg; }
    QString MasterMp4Path() const override;
    QSize MasterSizePx() const override;
    qint64 Elapsed() const;
    QString SessionFolder() const;

    // What the capture-path decision found: on X11 always x11grab.
    struct CapturePath
    {
        QRect MonitorBounds;
        QString Reason;
    };
    static CapturePath ProbeCapturePath(const RecordingOptions& options, const QString& ffmpegPath);

    // The arguments of one segment; no pipes gives "-an", two the split tracks.
    static Platform::ProcessArguments BuildArgs(const RecordingOptions& options, const QualityProfile& profile,
                                                const QRect& rootWindow, const QString& display,
                                                const QStringList& pipePaths, const QString& segmentPath);
    static QString SegmentFileName(int index);
    // Longer than MinSegmentBytes: a shorter file holds no picture.
    static bool IsValidSegment(const QString& path);

private:
    void RunOnEngine(const std::function<void()>& step);
    bool StartOnEngine(QString& error);
    bool FailStart(QString& error, const QString& message);
    bool SetupAudio();
    void OnChannelLost(Platform::WasapiStreamKind kind);
    void StartSegment();
    void OnUnexpectedExit();
    void Tick();
    void PauseOnEngine();
    void ResumeOnEngine();
    void StopOnEngine();
    void AbortOnEngine();
    void GracefulEndSegment();
    void AddCurrentSegmentIfValid();
    void DisposeAudio();
    void SelfCheckAndLog(const QString& masterPath, QSize size);
    QString CaptureText() const;

    const RecordingOptions m_options;
    const QualityProfile m_profile;
    const FreeSpaceProbe m_freeSpace;

    QThread m_engineThread;
    std::unique_ptr<QObject> m_engine; // lives on the engine thread

    QString m_ffmpegPath;
    QString m_folder;
    CapturePath m_capturePath;
    QStringList m_segments;
    QString m_currentSegment;
    int m_segmentIndex = 0;
    std::unique_ptr<FfmpegProcess> m_process;
    std::unique_ptr<Platform::WasapiDualCapture> m_capture;
    std::unique_ptr<Platform::AudioMixerFeed> m_mixer;
    QTimer* m_timer = nullptr; // a child of m_engine
    bool m_segmentEnding = false;
    bool m_diskLowWarned = false;

    mutable QMutex m_lock; // the flags and the timing
    bool m_recording = false;
    bool m_paused = false;
    bool m_stopping = false;
    qint64 m_accumulatedMs = 0;
    QElapsedTimer m_stretch;

    QString m_masterPath;
    QSize m_masterSize{0, 0};
    qint64 m_writtenBlocks = 0;
    int m_systemStarved = 0;
    int m_microphoneStarved = 0;
    bool m_allStarved = false;
    QFuture<void> m_selfCheck;
};

} // namespace Ostrane::Core
