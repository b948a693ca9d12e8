#pragma once

#include "core/recording/DdaOutput.h"
#include "core/recording/MasterInfo.h"
#include "platform/process/OutputLines.h"
#include "platform/process/ProcessArguments.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QProcess;

namespace Ostrane::Core {

// How much a finished clip moves from frame to frame.
struct MotionProbe
{
    double PeakDifference = 0.0; // 0-255 luma scale
    int ChangedFrames = -1;      // -1 when the probe failed
    int FrameCount = 0;

    bool operator==(const MotionProbe&) const = default;
};

// The one place that runs ffmpeg for recording and the checks around it. An
// instance wraps one long-running child (one recording segment): asked to
// finish through its standard input, followed through the progress it
// writes to standard output ("-progress pipe:1") and watched for an exit
// nobody asked for. It lives on the thread that starts it, which needs an event loop for
// the standard error reader and the exit notification, and must outlive the
// child (see ChildProcessLauncher).
class FfmpegProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int StderrTailLimit = 12000;
    static constexpr int EarlyExitMs = 2500;
    static constexpr int MasterProbeLimitMs = 20000;
    static constexpr int DdaCacheSeconds = 600;

    // Throws std::runtime_error when the program cannot be launched.
    static std::unique_ptr<FfmpegProcess> Start(const QString& program, const Platform::ProcessArguments& arguments);
    ~FfmpegProcess() override;

    // Waits until ffmpeg's output reaches outTimeUs (0: its first output,
    // once its inputs run). False when it exited first, or when its output
    // stood still for stallLimitMs. Signals of the child may come meanwhile.
    bool WaitForOutputTime(qint64 outTimeUs, int stallLimitMs) noexcept;
    // The end of what ffmpeg has written, in microseconds of the output; -1
    // before its first progress.
    qint64 OutputTimeUs() const { return m_outTimeUs.load(); }
    // Since the launch: nothing ffmpeg records is older.
    qint64 RunningMs() const { return m_startTime.elapsed(); }
    // From now on the child's exit is not unexpected.
    void ExpectExit() noexcept;
    // UnexpectedExited was raised (to whoever was connected then).
    bool ExitReported() const { return m_exitReported.load(); }
    // Writes "q" to ffmpeg's standard input and waits up to limitMs for it to
    // finish its output; then kills its process group.
    void GracefulStop(int limitMs) noexcept;
    // Kills the child at once.
    void KillFast() noexcept;
    // KillFast, then lets the child go; later exits are not reported.
    void Dispose() noexcept;

    // The last StderrTailLimit characters of standard error, lines ended with CR LF.
    QString StderrTail() const;
    qint64 ProcessId() const { return m_processId; }

    // Probes: they never throw. Output is standard error when it is not
    // empty, else standard output; false when the program did not start or
    // ran past the limit (and was killed).
    static bool RunProbe(const QString& program, const Platform::ProcessArguments& arguments, QString& output,
                         int limitMs);
    // Standard error, each line followed by CR LF.
    static bool RunCollectStderr(const QString& program, const Platform::ProcessArguments& arguments, int limitMs,
                                 QString& stderrText);

    // The desktop-duplication grabber does not exist on X11, so the list is
    // empty; it is cached per ffmpeg path like a probed one.
    static QList<DdaOutput> DdaOutputs(const QString& ffmpegPath, bool force);
    static void InvalidateDdaCache();
    // The output of the monitor's size, or -1; reason says why, for the log.
    static int PickDdaOutput(const QString& ffmpegPath, int monitorWidth, int monitorHeight, QString& reason);
    static int PickDdaOutput(const QList<DdaOutput>& outputs, int monitorWidth, int monitorHeight, QString& reason);

    static MotionProbe ProbeMotionFrames(const QString& ffmpegPath, const QString& file, int limitMs);
    static MasterInfo ProbeMasterInfo(const QString& ffmpegPath, const QString& file);

signals:
    // At most once, for an exit neither GracefulStop nor KillFast asked for.
    void UnexpectedExited(bool exitedEarly);

private:
    FfmpegProcess();

    void ReadStderr();
    void ReadProgress();
    void TakeProgress(const QStringList& lines);
    void AppendLines(const QStringList& lines);
    void OnFinished();

    QProcess* m_process = nullptr; // a child of this object until Dispose
    qint64 m_processId = 0;
    std::atomic<qint64> m_expectedExitId{0};
    std::atomic<bool> m_exitReported{false};
    bool m_inExitHandler = false;
    QElapsedTimer m_startTime;
    Platform::OutputLines m_stderrLines;
    Platform::OutputLines m_progressLines;
    std::atomic<qint64> m_outTimeUs{-1};
    mutable QMutex m_tailLock;
    QString m_stderrTail;
};

} // namespace Ostrane::Core
