#pragma once

#include "platform/media/BoundedQueue.h"
#include "platform/media/ClipInfo.h"
#include "platform/media/ShowFrame.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace Ostrane::Platform {

// Decodes a clip's video in process on its own thread, a few frames ahead,
// into a pool of four buffers that come back when a frame is disposed. A
// frame belongs to one party at a time: pool, decoder, queue, consumer.
class WindowsFramePump
{
public:
    using LogAction = std::function<void(const QString&)>;
    static constexpr int PoolBuffers = 4;
    static constexpr int QueueFrames = 3;

    WindowsFramePump(QString path, const ClipInfo& info, LogAction log = {});
    ~WindowsFramePump();
    WindowsFramePump(const WindowsFramePump&) = delete;
    WindowsFramePump& operator=(const WindowsFramePump&) = delete;

    // Decodes from seconds on; the first call starts the decoder. Returns at once.
    void Seek(double seconds);
    // The newest frame of the current seek at or before seconds, owned by the
    // caller, or none. Throws InvalidOperationError with the decoder's message
    // once it failed. Call from one task at a time, on a thread with an event loop.
    QCoro::Task<std::optional<ShowFrame>> ReadUpToAsync(double seconds, std::stop_token token = {});
    // Stops the decoder and takes back every buffer it still holds.
    void Dispose();

    int FreeBuffers() const { return static_cast<int>(m_shared->Pool.Count()); }

private:
    struct Item
    {
        ShowFrame Frame;
        qint64 Generation = 0;
    };

    // The pool and the wake signal, kept alive by the frames still out: a
    // returned buffer wakes the decoder.
    struct Shared
    {
        BoundedQueue<QByteArray> Pool{PoolBuffers};
        std::mutex WakeLock;
        std::condition_variable Wake;
        bool Woken = false;

        void Signal();
    };

    void Decode();
    void DecodeLoop();
    ShowFrame Lend(QByteArray buffer, double pts) const;

    const QString m_path;
    const ClipInfo m_info;
    const LogAction m_log;
    const std::shared_ptr<Shared> m_shared;
    BoundedQueue<Item> m_queue{QueueFrames};
    std::stop_source m_stop;

    std::mutex m_seekLock;
    double m_target = 0.0;
    std::atomic<qint64> m_generation{0};
    bool m_started = false;
    std::atomic<bool> m_ended{false};

    mutable std::mutex m_errorLock;
    std::optional<QString> m_error;

    std::optional<Item> m_pending;
    bool m_disposed = false;
    std::thread m_thread;
};

// Decodes a clip's sound (track 0: its last audio stream) from a start time
// into chunks of 48 kHz stereo 16-bit PCM.
class WindowsPcmPipe
{
public:
    WindowsPcmPipe() = delete;

    // Blocks the calling thread while the queue is full; always completes the
    // queue. onEnd runs when the whole stream went out uncancelled; failures
    // reach log as "Windows 音频解码失败：" + message.
    static void Read(const QString& path, double startSeconds, BoundedQueue<QByteArray>& queue, int chunkBytes,
                     std::stop_token token, const std::function<void()>& onEnd,
                     const std::function<void(const QString&)>& log);

    // The bytes of a block at timestamp (100-ns units) that lie before the start.
    static qint64 SkipBytes(double startSeconds, qint64 timestamp);
};

} // namespace Ostrane::Platform
