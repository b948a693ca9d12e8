#include "core/recording/FfmpegFramePump.h"

#include "base/util/OperationCanceledError.h"
#include "core/recording/PcmPipe.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/process/ChildProcessLauncher.h"

#include <QCoroTimer>
#include <QProcess>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace Ostrane::Core {

namespace {

constexpr qint64 QueueBudgetBytes = 32'000'000;
constexpr int ExtraRingBuffers = 3; // the pending, the current and the one being filled
constexpr int StderrWaitMs = 2000;
// Fewer wake-ups per frame than the default 64 KiB pipe.
constexpr int FramePipeBytes = 1 << 20;

} // namespace

struct FfmpegFramePump::Run
{
    double Start = 0.0;
    qint64 Generation = 0;
    std::stop_source Stop;
    std::atomic<bool> Ended{false};
    std::mutex ChildLock;
    qint64 ChildId = 0; // 0 once the loop let its child go
    std::thread Thread;
};

FfmpegFramePump::FfmpegFramePump(QString ffmpegPath, QString clipPath, const Platform::ClipInfo& info, LogAction log)
    : m_ffmpegPath(std::move(ffmpegPath))
    , m_clipPath(std::move(clipPath))
    , m_info(info)
    , m_log(std::move(log))
    , m_frameBytes(static_cast<qint64>(qMax(info.Width, 0)) * qMax(info.Height, 0) * 4)
    , m_depth(QueueDepth(m_frameBytes))
    , m_queue(static_cast<std::size_t>(m_depth))
{
    m_ring.reserve(static_cast<std::size_t>(m_depth + ExtraRingBuffers));
    for (int i = 0; i < m_depth + ExtraRingBuffers; ++i)
        m_ring.emplace_back(m_frameBytes, Qt::Uninitialized);
}

FfmpegFramePump::~FfmpegFramePump()
{
    Dispose();
}

int FfmpegFramePump::QueueDepth(qint64 frameBytes)
{
    if (frameBytes <= 1)
        return 8;
    return static_cast<int>(qBound<qint64>(qint64{4}, QueueBudgetBytes / frameBytes, qint64{8}));
}

Platform::ProcessArguments FfmpegFramePump::DecodeArguments(const QString& clipPath, double startSeconds, double fps)
{
    // The fps filter makes the stream's frames match the stamps start + k / fps
    // even where the master skipped frames.
    Platform::ProcessArguments arguments;
    arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-nostdin"), QStringLiteral("-ss"), QString::number(startSeconds, 'f', 3),
                   QStringLiteral("-i")});
    arguments.AddQuoted(clipPath);
    arguments.Add({QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
                   QStringLiteral("fps=") + QString::number(fps, 'g', 12) + QStringLiteral(",format=bgra"),
                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"),
                   QStringLiteral("-an"), QStringLiteral("-sn"), QStringLiteral("-")});
    return arguments;
}

void FfmpegFramePump::Restart(double seconds)
{
    KillCurrent();
    // What the ended run left queued goes now, so the new one never waits on it.
    while (m_queue.TryTake()) {
    }
    auto run = std::make_shared<Run>();
    run->Start = seconds;
    {
        std::lock_guard lock(m_stateLock);
        if (m_disposed)
            return;
        m_pending.reset();
        m_current.reset();
        run->Generation = ++m_generation;
    }
    std::promise<bool> started;
    std::future<bool> startedResult = started.get_future();
    const Platform::ProcessArguments arguments = DecodeArguments(m_clipPath, seconds, m_info.Fps);
    // The loop's own thread starts the child: the child dies with that thread,
    // and its QProcess is only touched there.
    run->Thread = std::thread([this, &run = *run, arguments, started = std::move(started)]() mutable {
        QProcess process;
        process.setReadChannel(QProcess::StandardOutput);
        if (!Platform::ChildProcessLauncher::Start(process, m_ffmpegPath, arguments, FramePipeBytes)) {
            started.set_value(false);
            return;
        }
        {
            std::lock_guard lock(run.ChildLock);
            run.ChildId = process.processId();
        }
        started.set_value(true);
        RunLoop(run, process);
    });
    if (!startedResult.get()) {
        run->Thread.join();
        throw Platform::InvalidOperationError(QStringLiteral("ffmpeg 供帧进程启动失败：") + m_ffmpegPath);
    }
    std::lock_guard lock(m_stateLock);
    m_run = std::move(run);
}

void FfmpegFramePump::RunLoop(Run& run, QProcess& process)
{
    const std::stop_token token = run.Stop.get_token();
    const double fps = m_info.Fps > 0 ? m_info.Fps : 25.0;
    qint64 counter = 0;
    try {
        while (!token.stop_requested() && m_frameBytes > 0) {
            QByteArray& slot = m_ring[static_cast<std::size_t>(counter % static_cast<qint64>(m_ring.size()))];
            // A frame somebody still holds keeps its bytes; the slot takes new ones.
            if (!slot.isDetached())
                slot = QByteArray(m_frameBytes, Qt::Uninitialized);
            if (PcmPipe::ReadFull(process, slot.data(), m_frameBytes) < m_frameBytes)
                break;
            Item item{slot, run.Start + static_cast<double>(counter) / fps, run.Generation};
            ++counter;
            if (!m_queue.Push(item, token))
                break;
        }
    } catch (const std::exception& error) {
        if (m_log)
            m_log(QStringLiteral("[供帧] 读线程异常：") + QString::fromUtf8(error.what()));
    }
    if (!token.stop_requested()) {
        process.waitForFinished(StderrWaitMs);
        const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (!text.isEmpty() && m_log)
            m_log(QStringLiteral("[供帧] stderr：") + text);
        run.Ended = true;
    }
    std::lock_guard lock(run.ChildLock);
    Platform::ChildProcessLauncher::KillGroup(process);
    run.ChildId = 0;
    process.waitForFinished(StderrWaitMs);
}

void FfmpegFramePump::KillCurrent()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard lock(m_stateLock);
        run = std::move(m_run);
    }
    if (!run)
        return;
    run->Stop.request_stop();
    {
        std::lock_guard lock(run->ChildLock);
        Platform::ChildProcessLauncher::KillGroup(run->ChildId);
    }
    // The ring is the next run's only once this loop has let go of it.
    if (run->Thread.joinable())
        run->Thread.join();
}

QCoro::Task<std::optional<Platform::ShowFrame>> FfmpegFramePump::ReadUpToAsync(double seconds, std::stop_token token)
{
    std::optional<Held> candidate;
    {
        std::lock_guard lock(m_stateLock);
        if (m_pending) {
            if (m_pending->Pts > seconds)
                co_return Lend(m_current);
            candidate = std::move(m_pending);
            m_pending.reset();
        }
    }
    while (!token.stop_requested()) {
        // Only due frames leave the queue here: a take wakes the read loop,
        // which would compete for the CPU just when the frame is due.
        const std::optional<bool> frontDue = m_queue.ReadFront(
            [&](const Item& item) { return item.Generation != m_generation.load() || item.Pts <= seconds; });
        if (frontDue == false)
            break;
        if (frontDue) {
            std::optional<Item> item = m_queue.TryTake();
            // A Restart meanwhile drained the queue or refilled it.
            if (!item || item->Generation != m_generation.load())
                continue;
            Held held{std::move(item->Buffer), item->Pts, item->Generation};
            if (held.Pts <= seconds) {
                candidate = std::move(held);
                continue;
            }
            std::lock_guard lock(m_stateLock);
            if (held.Generation == m_generation.load())
                m_pending = std::move(held);
            break;
        }
        bool ended = false;
        {
            std::lock_guard lock(m_stateLock);
            ended = !m_run || m_run->Ended.load();
        }
        if (candidate || ended)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(3));
        if (token.stop_requested())
            throw OperationCanceledError();
    }
    std::lock_guard lock(m_stateLock);
    // A Restart meanwhile made the candidate stale: it is not the current frame.
    if (candidate && candidate->Generation == m_generation.load())
        m_current = std::move(candidate);
    co_return Lend(m_current);
}

void FfmpegFramePump::Prefetch()
{
    {
        std::lock_guard lock(m_stateLock);
        if (m_pending)
            return;
    }
    std::optional<Item> item = m_queue.TryTake();
    if (!item)
        return;
    std::lock_guard lock(m_stateLock);
    if (!m_pending && item->Generation == m_generation.load())
        m_pending = Held{std::move(item->Buffer), item->Pts, item->Generation};
}

std::optional<Platform::ShowFrame> FfmpegFramePump::Lend(const std::optional<Held>& held)
{
    if (!held)
        return std::nullopt;
    return Platform::ShowFrame(held->Buffer, held->Pts);
}

double FfmpegFramePump::NextDue(double seconds) const
{
    double start = 0.0;
    {
        std::lock_guard lock(m_stateLock);
        if (m_run)
            start = m_run->Start;
    }
    const double fps = m_info.Fps > 0 ? m_info.Fps : 25.0;
    if (seconds < start)
        return start;
    return start + (std::floor((seconds - start) * fps) + 1.0) / fps;
}

void FfmpegFramePump::Dispose()
{
    {
        std::lock_guard lock(m_stateLock);
        if (m_disposed)
            return;
        m_disposed = true;
    }
    KillCurrent();
    m_queue.Complete();
}

} // namespace Ostrane::Core
