#include "core/recording/FfmpegProcess.h"

#include "base/logging/AppLogger.h"
#include "platform/process/BoundedRun.h"
#include "platform/process/ChildProcessLauncher.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

#include <mutex>
#include <stdexcept>

namespace Ostrane::Core {

using Platform::BoundedRun;
using Platform::ChildProcessLauncher;
using Platform::ProcessArguments;

namespace {

constexpr int KillGraceMs = 200;

struct DdaCache
{
    std::mutex Lock;
    bool Filled = false;
    QList<DdaOutput> Outputs;
    QString FfmpegPath;
    QDateTime ProbedUtc;
};

DdaCache& TheDdaCache()
{
    static DdaCache cache;
    return cache;
}

QString CrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

double InvariantNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 0.0;
}

} // namespace

FfmpegProcess::FfmpegProcess()
    : m_process(new QProcess(this))
{}

FfmpegProcess::~FfmpegProcess()
{
    Dispose();
}

std::unique_ptr<FfmpegProcess> FfmpegProcess::Start(const QString& program, const ProcessArguments& arguments)
{
    std::unique_ptr<FfmpegProcess> instance(new FfmpegProcess());
    QProcess& process = *instance->m_process;
    connect(&process, &QProcess::readyReadStandardError, instance.get(), &FfmpegProcess::ReadStderr);
    // Read as it comes, so that the child never blocks on a full pipe.
    connect(&process, &QProcess::readyReadStandardOutput, instance.get(), &FfmpegProcess::ReadProgress);
    connect(&process, &QProcess::finished, instance.get(), &FfmpegProcess::OnFinished);
    AppLogger::Info(QStringLiteral("FfmpegProcess.Start: ") + program + u' ' + arguments.Text());
    instance->m_startTime.start();
    if (!ChildProcessLauncher::Start(process, program, arguments))
        throw std::runtime_error(QString(QStringLiteral("无法启动 FFmpeg: ") + process.errorString()).toStdString());
    instance->m_processId = process.processId();
    return instance;
}

void FfmpegProcess::ReadStderr()
{
    if (m_process)
        AppendLines(m_stderrLines.Feed(m_process->readAllStandardError()));
}

void FfmpegProcess::ReadProgress()
{
    if (m_process)
        TakeProgress(m_progressLines.Feed(m_process->readAllStandardOutput()));
}

void FfmpegProcess::TakeProgress(const QStringList& lines)
{
    static const QString key = QStringLiteral("out_time_us=");
    for (const QString& line : lines) {
        if (!line.startsWith(key))
            continue;
        bool ok = false;
        // "N/A" until the first packet is written.
        const qint64 value = QStringView(line).mid(key.size()).toLongLong(&ok);
        if (ok && value > m_outTimeUs.load())
            m_outTimeUs.store(value);
    }
}

bool FfmpegProcess::WaitForOutputTime(qint64 outTimeUs, int stallLimitMs) noexcept
{
    try {
        QElapsedTimer still;
        still.start();
        qint64 seen = m_outTimeUs.load();
        while (m_outTimeUs.load() < outTimeUs) {
            if (!m_process || m_process->state() == QProcess::NotRunning)
                return false;
            const qint64 left = stallLimitMs - still.elapsed();
            if (left <= 0)
                return false;
            // Standard output is the channel waited on; the handlers read it.
            m_process->waitForReadyRead(int(left));
            if (m_outTimeUs.load() > seen) {
                seen = m_outTimeUs.load();
                still.restart();
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

void FfmpegProcess::ExpectExit() noexcept
{
    m_expectedExitId.store(m_processId);
}

void FfmpegProcess::AppendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const QMutexLocker locker(&m_tailLock);
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        m_stderrTail += line + QStringLiteral("\r\n");
    }
    if (m_stderrTail.size() > StderrTailLimit)
        m_stderrTail.remove(0, m_stderrTail.size() - StderrTailLimit);
}

QString FfmpegProcess::StderrTail() const
{
    const QMutexLocker locker(&m_tailLock);
    return m_stderrTail;
}

void FfmpegProcess::OnFinished()
{
    ReadStderr();
    AppendLines(m_stderrLines.Finish());
    ReadProgress();
    TakeProgress(m_progressLines.Finish());
    if (m_processId != 0 && m_expectedExitId.load() == m_processId)
        return;
    if (m_exitReported.exchange(true))
        return;
    const bool exitedEarly = m_startTime.elapsed() < EarlyExitMs;
    // A handler may delete this object.
    const QPointer<FfmpegProcess> self(this);
    m_inExitHandler = true;
    try {
        emit UnexpectedExited(exitedEarly);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("FfmpegProcess: 退出通知处理异常"), error);
    } catch (...) {
        AppLogger::Warn(QStringLiteral("FfmpegProcess: 退出通知处理异常"));
    }
    if (self)
        m_inExitHandler = false;
}

void FfmpegProcess::GracefulStop(int limitMs) noexcept
{
    if (!m_process)
        return;
    ExpectExit();
    try {
        if (m_process->state() == QProcess::NotRunning)
            return;
        // ffmpeg takes "q" as the request to finish its output and exit.
        const QDeadlineTimer deadline(limitMs);
        m_process->write("q\n");
        m_process->waitForBytesWritten(int(deadline.remainingTime()));
        m_process->closeWriteChannel();
        if (m_process->waitForFinished(int(deadline.remainingTime())))
            return;
        ChildProcessLauncher::KillGroup(*m_process);
        m_process->waitForFinished(KillGraceMs);
    } catch (...) {
        try {
            ChildProcessLauncher::KillGroup(*m_process);
        } catch (...) {
        }
    }
}

void FfmpegProcess::KillFast() noexcept
{
    if (!m_process)
        return;
    ExpectExit();
    try {
        if (m_process->state() != QProcess::NotRunning)
            m_process->kill();
    } catch (...) {
    }
}

void FfmpegProcess::Dispose() noexcept
{
    if (!m_process)
        return;
    KillFast();
    try {
        disconnect(m_process, nullptr, this, nullptr);
        // A handler of the exit may dispose us while QProcess is still in
        // its own signal.
        if (m_inExitHandler) {
            m_process->setParent(nullptr);
            m_process->deleteLater();
        } else
            delete m_process;
        m_process = nullptr;
    } catch (...) {
    }
}

bool FfmpegProcess::RunProbe(const QString& program, const ProcessArguments& arguments, QString& output, int limitMs)
{
    output.clear();
    try {
        const BoundedRun::Result run = BoundedRun::Run(program, arguments, limitMs);
        if (run.Kind != BoundedRun::Outcome::Exited)
            return false;
        output = QString::fromUtf8(run.StdErr.isEmpty() ? run.StdOut : run.StdErr);
        return true;
    } catch (...) {
        return false;
    }
}

bool FfmpegProcess::RunCollectStderr(const QString& program, const ProcessArguments& arguments, int limitMs,
                                     QString& stderrText)
{
    stderrText.clear();
    try {
        const BoundedRun::Result run = BoundedRun::Run(program, arguments, limitMs, true);
        if (run.Kind != BoundedRun::Outcome::Exited)
            return false;
        stderrText = CrLfLines(Platform::OutputLines::Split(run.StdErr));
        return true;
    } catch (...) {
        return false;
    }
}

QList<DdaOutput> FfmpegProcess::DdaOutputs(const QString& ffmpegPath, bool force)
{
    DdaCache& cache = TheDdaCache();
    const std::lock_guard locker(cache.Lock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!force && cache.Filled && cache.FfmpegPath == ffmpegPath &&
        cache.ProbedUtc.msecsTo(now) < qint64(DdaCacheSeconds) * 1000)
        return cache.Outputs;
    // X11 has no desktop-duplication grabber to probe: no output opens.
    cache.Filled = true;
    cache.Outputs = {};
    cache.FfmpegPath = ffmpegPath;
    cache.ProbedUtc = now;
    return cache.Outputs;
}

void FfmpegProcess::InvalidateDdaCache()
{
    DdaCache& cache = TheDdaCache();
    const std::lock_guard locker(cache.Lock);
    cache.Filled = false;
    cache.Outputs.clear();
    cache.FfmpegPath.clear();
}

int FfmpegProcess::PickDdaOutput(const QString& ffmpegPath, int monitorWidth, int monitorHeight, QString& reason)
{
    return PickDdaOutput(DdaOutputs(ffmpegPath, false), monitorWidth, monitorHeight, reason);
}

int FfmpegProcess::PickDdaOutput(const QList<DdaOutput>& outputs, int monitorWidth, int monitorHeight, QString& reason)
{
    if (outputs.isEmpty()) {
        reason = QStringLiteral("ddagrab 一个输出都打不开");
        return -1;
    }
    QStringList candidates;
    int count = 0;
    int index = -1;
    for (const DdaOutput& output : outputs) {
        candidates.append(QStringLiteral("%1=%2x%3").arg(output.Idx).arg(output.Width).arg(output.Height));
        if (output.Width == monitorWidth && output.Height == monitorHeight) {
            ++count;
            index = output.Idx;
        }
    }
    const QString size = QString::number(monitorWidth) + u'x' + QString::number(monitorHeight);
    const QString candidateText =
        QStringLiteral("（候选 ") + candidates.join(QStringLiteral(", ")) + QStringLiteral("）");
    if (count == 0) {
        reason = QStringLiteral("没有 ") + size + QStringLiteral(" 的输出") + candidateText;
        return -1;
    }
    if (count == 1) {
        reason = QStringLiteral("选区屏 ") + size + QStringLiteral(" → output_idx=") + QString::number(index) +
                 candidateText;
        return index;
    }
    reason = QString::number(count) + QStringLiteral(" 块输出同为 ") + size + QStringLiteral("，按尺寸无法唯一确定") +
             candidateText;
    return -1;
}

MotionProbe FfmpegProcess::ProbeMotionFrames(const QString& ffmpegPath, const QString& file, int limitMs)
{
    // tpad repeats the first frame, so that tblend's first difference is of
    // the first frame with itself and every frame of the file is counted.
    ProcessArguments arguments;
    arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-i")})
        .AddQuoted(file)
        .Add(QStringLiteral("-vf"))
        .AddQuoted(QStringLiteral("format=gray,tpad=start=1:start_mode=clone,tblend=all_mode=difference,signalstats,"
                                  "metadata=mode=print:key=lavfi.signalstats.YAVG"))
        .Add({QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    QString stderrText;
    if (!RunCollectStderr(ffmpegPath, arguments, limitMs, stderrText))
        return {0.0, -1, 0};
    static const QRegularExpression yavg(QStringLiteral("YAVG=([0-9.]+)"));
    MotionProbe result{0.0, 0, 0};
    for (auto it = yavg.globalMatch(stderrText); it.hasNext();) {
        const double value = InvariantNumber(it.next().captured(1));
        if (result.FrameCount++ == 0)
            continue;
        result.PeakDifference = qMax(result.PeakDifference, value);
        if (value > 2.0)
            ++result.ChangedFrames;
    }
    return result;
}

MasterInfo FfmpegProcess::ProbeMasterInfo(const QString& ffmpegPath, const QString& file)
{
    try {
        ProcessArguments arguments;
        arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-i")}).AddQuoted(file);
        // Without an output ffmpeg only describes the input, then exits with an error.
        const BoundedRun::Result run = BoundedRun::Run(ffmpegPath, arguments, MasterProbeLimitMs, true);
        if (run.Kind == BoundedRun::Outcome::NotStarted)
            return {};
        if (run.Kind == BoundedRun::Outcome::TimedOut)
            AppLogger::Warn(QStringLiteral("FfmpegProcess.ProbeMasterInfo: FFmpeg 超过 %1 ms 未结束，已终止: ")
                                .arg(MasterProbeLimitMs) +
                            file);
        const QString text = QString::fromUtf8(run.StdErr);
        MasterInfo info;
        static const QRegularExpression duration(QStringLiteral(R"(Duration: (\d{2}):(\d{2}):(\d{2}\.\d{2}))"));
        if (const QRegularExpressionMatch match = duration.match(text); match.hasMatch())
            info.DurationSec = InvariantNumber(match.captured(1)) * 3600 + InvariantNumber(match.captured(2)) * 60 +
                               InvariantNumber(match.captured(3));
        static const QRegularExpression size(QStringLiteral(R"(Video:[^\r\n]*?\b(\d{2,5})x(\d{2,5})\b)"));
        if (const QRegularExpressionMatch match = size.match(text); match.hasMatch()) {
            info.Width = match.captured(1).toInt();
            info.Height = match.captured(2).toInt();
        }
        return info;
    } catch (...) {
        return {};
    }
}

} // namespace Ostrane::Core
