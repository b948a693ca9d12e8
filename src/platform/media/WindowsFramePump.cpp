#include "platform/media/WindowsFramePump.h"

#include "base/util/OperationCanceledError.h"
#include "platform/media/WindowsMediaReader.h"
#include "platform/native/InvalidOperationError.h"

#include <QCoroTimer>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/prctl.h>

namespace Ostrane::Platform {

namespace {

constexpr double EarlyTolerance = 0.001;
constexpr auto IdleWait = std::chrono::milliseconds(5);
constexpr auto ReadWait = std::chrono::milliseconds(3);

} // namespace

WindowsFramePump::WindowsFramePump(QString path, const ClipInfo& info, LogAction log)
    : m_path(std::move(path))
    , m_info(info)
    , m_log(std::move(log))
    , m_shared(std::make_shared<Shared>())
{
    const qsizetype bytes = qsizetype(qMax(info.Width, 0)) * qMax(info.Height, 0) * 4;
    for (int i = 0; i < PoolBuffers; ++i) {
        QByteArray buffer(bytes, Qt::Uninitialized);
        m_shared->Pool.Push(buffer, {});
    }
}

WindowsFramePump::~WindowsFramePump()
{
    Dispose();
}

ShowFrame WindowsFramePump::Lend(QByteArray buffer, double pts) const
{
    // The pool keeps the only reference again once the frame let go of its own.
    QByteArray giveBack = buffer;
    return ShowFrame(std::move(buffer), pts, [shared = m_shared, giveBack = std::move(giveBack)]() mutable {
        shared->Pool.Push(giveBack, {});
        shared->Signal();
    });
}

void WindowsFramePump::Seek(double seconds)
{
    {
        std::lock_guard lock(m_seekLock);
        if (m_disposed)
            return;
        m_target = seconds;
        ++m_generation;
        m_ended = false;
        if (!m_started) {
            m_started = true;
            m_thread = std::thread([this] { Decode(); });
        }
    }
    m_shared->Signal();
}

void WindowsFramePump::Shared::Signal()
{
    {
        std::lock_guard lock(WakeLock);
        Woken = true;
    }
    Wake.notify_all();
}

void WindowsFramePump::Decode()
{
    // The kernel keeps the first 15 bytes of the name.
    prctl(PR_SET_NAME, "Tamrix-WindowsVideoDecode", 0, 0, 0);
    try {
        DecodeLoop();
    } catch (const Core::OperationCanceledError&) {
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        {
            std::lock_guard lock(m_errorLock);
            m_error = message;
        }
        if (m_log)
            m_log(QStringLiteral("Windows 视频解码失败：") + message);
    }
    m_ended = true;
    m_queue.Complete();
}

void WindowsFramePump::DecodeLoop()
{
    WindowsMediaReader reader(m_path, false, 0);
    const std::stop_token stop = m_stop.get_token();
    qint64 lastGeneration = -1;
    double target = 0.0;
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(m_seekLock);
            if (m_generation.load() != lastGeneration) {
                target = m_target;
                reader.Seek(target);
                m_ended = false;
                lastGeneration = m_generation.load();
            }
        }
        std::optional<QByteArray> buffer;
        if (!m_ended.load())
            buffer = m_shared->Pool.TryTake();
        if (buffer) {
            double pts = 0.0;
            const bool got =
                reader.ReadVideo(std::span(reinterpret_cast<uint8_t*>(buffer->data()), buffer->size()), pts);
            if (got && pts >= target - EarlyTolerance) {
                Item item{Lend(std::move(*buffer), pts), lastGeneration};
                m_queue.Push(item, stop); // a frame left behind goes back to the pool with it
                continue;
            }
            if (!got) {
                std::lock_guard lock(m_seekLock);
                if (m_generation.load() == lastGeneration)
                    m_ended = true;
            }
            m_shared->Pool.Push(*buffer, {});
            continue;
        }
        std::unique_lock lock(m_shared->WakeLock);
        m_shared->Wake.wait_for(lock, IdleWait, [&] { return m_shared->Woken || stop.stop_requested(); });
        m_shared->Woken = false;
    }
}

QCoro::Task<std::optional<ShowFrame>> WindowsFramePump::ReadUpToAsync(double seconds, std::stop_token token)
{
    std::optional<ShowFrame> latest;
    const std::stop_token pumpStop = m_stop.get_token();
    while (!token.stop_requested() && !pumpStop.stop_requested()) {
        std::optional<Item> item = std::exchange(m_pending, std::nullopt);
        if (!item)
            item = m_queue.TryTake();
        if (!item) {
            // A stopped decoder completed the queue: nothing more comes, whatever Seek said.
            if (latest || m_ended.load() || m_queue.IsCompleted())
                break;
            co_await QCoro::sleepFor(ReadWait);
            if (token.stop_requested())
                throw Core::OperationCanceledError();
            continue;
        }
        if (item->Generation != m_generation.load())
            continue; // its frame goes back to the pool
        if (item->Frame.Pts() > seconds) {
            m_pending = std::move(item);
            break;
        }
        latest = std::move(item->Frame);
    }
    {
        std::lock_guard lock(m_errorLock);
        if (m_error)
            throw InvalidOperationError(*m_error);
    }
    co_return latest;
}

void WindowsFramePump::Dispose()
{
    {
        std::lock_guard lock(m_seekLock);
        if (m_disposed)
            return;
        m_disposed = true;
    }
    m_stop.request_stop();
    m_shared->Signal();
    if (m_thread.joinable())
        m_thread.join();
    while (m_queue.TryTake()) {
    }
    m_pending.reset();
}

qint64 WindowsPcmPipe::SkipBytes(double startSeconds, qint64 timestamp)
{
    const double frames =
        std::trunc((startSeconds * 10'000'000.0 - static_cast<double>(timestamp)) * 48'000.0 / 10'000'000.0);
    if (!(frames > 0))
        return 0;
    const double bytes = frames * 4;
    if (bytes >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(bytes);
}

void WindowsPcmPipe::Read(const QString& path, double startSeconds, BoundedQueue<QByteArray>& queue, int chunkBytes,
                          std::stop_token token, const std::function<void()>& onEnd,
                          const std::function<void(const QString&)>& log)
{
    try {
        WindowsMediaReader reader(path, true, 0);
        reader.Seek(startSeconds);
        const qsizetype size = qMax(chunkBytes, 1);
        QByteArray chunk(size, '\0');
        qsizetype filled = 0;
        const auto consume = [&](const uint8_t* bytes, int length, qint64 timestamp) {
            qint64 offset = qMin<qint64>(SkipBytes(startSeconds, timestamp), length);
            while (offset < length) {
                if (token.stop_requested())
                    throw Core::OperationCanceledError();
                const qint64 piece = qMin<qint64>(length - offset, size - filled);
                std::memcpy(chunk.data() + filled, bytes + offset, static_cast<std::size_t>(piece));
                filled += piece;
                offset += piece;
                if (filled == size) {
                    if (!queue.Push(chunk, token))
                        throw Core::OperationCanceledError();
                    chunk = QByteArray(size, '\0');
                    filled = 0;
                }
            }
        };
        while (!token.stop_requested() && reader.Read(consume)) {
        }
        if (!token.stop_requested() && filled > 0 && !queue.Push(chunk, token))
            throw Core::OperationCanceledError();
        if (!token.stop_requested() && onEnd)
            onEnd();
    } catch (const Core::OperationCanceledError&) {
    } catch (const std::exception& error) {
        if (log)
            log(QStringLiteral("Windows 音频解码失败：") + QString::fromUtf8(error.what()));
    }
    queue.Complete();
}

} // namespace Ostrane::Platform
