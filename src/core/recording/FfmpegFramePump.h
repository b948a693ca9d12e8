#pragma once

#include "platform/media/BoundedQueue.h"
#include "platform/media/ClipInfo.h"
#include "platform/media/ShowFrame.h"
#include "platform/process/ProcessArguments.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

class QProcess;

namespace Ostrane::Core {

// Decodes a clip through one ffmpeg child per playback position: raw BGRA
// frames cut from its output, stamped start + k / Fps and queued for the
// player. A restart kills the child, waits for its read loop to end and
// starts over; a generation number drops what the old run left queued.
//
// The ring has N + 3 buffers: N queued, the pending and the current frame,
// and the one being filled. A lent frame shares its slot's bytes, so a slot
// still referred to by a frame somebody keeps is never written: the loop
// gives that slot fresh bytes instead. Only one read loop touches the ring
// at a time because Restart waits for the ending one.
class FfmpegFramePump
{
public:
    using LogAction = std::function<void(const QString&)>;

    FfmpegFramePump(QString ffmpegPath, QString clipPath, const Platform::ClipInfo& info, LogAction log = {});
    ~FfmpegFramePump();
    FfmpegFramePump(const FfmpegFramePump&) = delete;
    FfmpegFramePump& operator=(const FfmpegFramePump&) = delete;

    // 32,000,000 bytes of frames, at least 4 and at most 8.
    static int QueueDepth(qint64 frameBytes);
    static Platform::ProcessArguments DecodeArguments(const QString& clipPath, double startSeconds, double fps);

    int Depth() const { return m_depth; }
    int Queued() const { return static_cast<int>(m_queue.Count()); }
    qint64 FrameBytes() const { return m_frameBytes; }

    // Ends the running child and starts one at t. Throws InvalidOperationError
    // "ffmpeg 供帧进程启动失败：" + path when no process starts.
    void Restart(double seconds);
    // The newest frame due at t of the current run, or the last one returned
    // (none before the first). Call from one task at a time, on a thread with
    // an event loop.
    QCoro::Task<std::optional<Platform::ShowFrame>> ReadUpToAsync(double seconds, std::stop_token token = {});
    // Takes the next queued frame aside while none is, so that the read at
    // its due time leaves the queue alone; call right after a read, from the
    // reading task.
    void Prefetch();
    double NextDue(double seconds) const;
    void Dispose();

private:
    struct Item
    {
        QByteArray Buffer;
        double Pts = 0.0;
        qint64 Generation = 0;
    };
    struct Run;
    struct Held
    {
        QByteArray Buffer;
        double Pts = 0.0;
        qint64 Generation = 0;
    };

    void KillCurrent();
    void RunLoop(Run& run, QProcess& process);
    static std::optional<Platform::ShowFrame> Lend(const std::optional<Held>& held);

    const QString m_ffmpegPath;
    const QString m_clipPath;
    const Platform::ClipInfo m_info;
    const LogAction m_log;
    const qint64 m_frameBytes;
    const int m_depth;
    std::vector<QByteArray> m_ring;
    Platform::BoundedQueue<Item> m_queue;

    mutable std::mutex m_stateLock; // the run, the generation and the two frame slots
    std::shared_ptr<Run> m_run;
    std::atomic<qint64> m_generation{0};
    std::optional<Held> m_current;
    std::optional<Held> m_pending;
    bool m_disposed = false;
};

} // namespace Ostrane::Core
