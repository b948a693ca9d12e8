#pragma once

#include "core/recording/IRecordingSession.h"
#include "core/recording/QualityProfile.h"
#include "core/recording/RecordingOptions.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace Ostrane::Core {

// The in-process engine: one thread grabs the region through the shared X11
// grab, takes the sound from the capture and the mixer and encodes H.264 and
// AAC into one master MP4 through libav. Frames and sound are timed by one
// clock that stands still while the recording is paused, so the file has no
// gap there. Needs no downloaded component.
class WindowsRecordingSession final : public IRecordingSession
{
public:
    // Bytes free to the user on the drive of a folder.
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
    // A steady time in 100-ns units.
    using TickSource = std::function<qint64()>;

    // What tests and the engine selection may replace.
    struct Seams
    {
        FreeSpaceProbe FreeSpace;
        TickSource Clock;
        QString SoftwareEncoder = QStringLiteral("libx264");
    };

    static constexpr qint64 TicksPerSecond = 10'000'000;
    static constexpr int BlockFrames = 480;
    static constexpr qint64 ProgressTicks = 2'500'000;
    static constexpr int WakeMs = 2;

    explicit WindowsRecordingSession(RecordingOptions options);
    WindowsRecordingSession(RecordingOptions options, Seams seams);
    ~WindowsRecordingSession() override;

    bool Start(QString& error) override;
    void Pause() override;
    void Resume() override;
    void AutoPause() override;
    void Stop() override;
    void Abort() override;
    void Dispose() override;

    bool IsPaused() const override { return m_paused.load(); }
    bool IsRunning() const { return m_running.load(); }
    RecordEngine Engine() const override { return RecordEngine::Windows; }
    QString MasterMp4Path() const override;
    QSize MasterSizePx() const override;
    QString SessionFolder() const;

    // The free space below which the recording ends itself: fifteen seconds
    // at the video bit rate and 40,000 bytes a second more.
    static qint64 DiskMargin(qint64 videoBitsPerSecond);

private:
    struct Run;

    void RunThread();
    void SetStarted();
    void Wake();
    bool OnOwnThread() const;

    const RecordingOptions m_options;
    const QualityProfile m_profile;
    Seams m_seams;

    std::unique_ptr<QThread> m_thread;
    std::mutex m_signalLock;
    std::condition_variable m_signal;
    bool m_started = false;
    bool m_woken = false;
    QString m_startError;

    mutable QMutex m_lock; // the paths
    QString m_folder;
    QString m_masterPath;
    QSize m_masterSize{0, 0};

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pauseRequested{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<bool> m_disposed{false};
};

} // namespace Ostrane::Core
