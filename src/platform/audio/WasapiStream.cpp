#include "platform/audio/WasapiStream.h"

#include "base/logging/AppLogger.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Ostrane::Platform {

namespace {

std::runtime_error ServerError(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

QString ErrorText(int error)
{
    return QString::fromUtf8(pa_strerror(error));
}

} // namespace

// The server connection of one Start: its main-loop thread, the context and
// the record stream. The state callbacks run on the loop thread and only
// note the state, so that the starting thread waits with a time limit
// instead of on the loop's own condition, which has none.
struct WasapiStream::Connection
{
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    std::mutex StateLock;
    std::condition_variable StateChanged;
    std::uint64_t Generation = 0; // raised by every state change
    bool Stopping = false;        // set under the loop lock before our own disconnect

    ~Connection() { Close(); }

    void Notify()
    {
        const std::lock_guard locker(StateLock);
        ++Generation;
        StateChanged.notify_all();
    }

    // Waits until ready() or failed() holds, at most the limit. The state is
    // read under the loop lock and the wait happens under the state lock,
    // never both at once: a callback holds the loop lock while it notifies.
    template<typename Ready, typename Failed> bool WaitFor(Ready ready, Failed failed, QString& error)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ServerWaitLimitMs);
        for (;;) {
            std::uint64_t seen = 0;
            {
                const std::lock_guard locker(StateLock);
                seen = Generation;
            }
            pa_threaded_mainloop_lock(Loop);
            const bool isReady = ready();
            const bool isFailed = !isReady && failed();
            if (isFailed)
                error = ErrorText(pa_context_errno(Context));
            pa_threaded_mainloop_unlock(Loop);
            if (isReady)
                return true;
            if (isFailed)
                return false;
            std::unique_lock locker(StateLock);
            if (!StateChanged.wait_until(locker, deadline, [&] { return Generation != seen; })) {
                error = QStringLiteral("声音服务器 %1 ms 内无应答").arg(ServerWaitLimitMs);
                return false;
            }
        }
    }

    void Close()
    {
        if (!Loop)
            return;
        pa_threaded_mainloop_lock(Loop);
        Stopping = true;
        if (Stream) {
            pa_stream_set_state_callback(Stream, nullptr, nullptr);
            pa_stream_set_read_callback(Stream, nullptr, nullptr);
            pa_stream_disconnect(Stream);
            pa_stream_unref(Stream);
            Stream = nullptr;
        }
        if (Context) {
            pa_context_set_state_callback(Context, nullptr, nullptr);
            pa_context_disconnect(Context);
            pa_context_unref(Context);
            Context = nullptr;
        }
        pa_threaded_mainloop_unlock(Loop);
        // Joins the loop thread; the loop wakes itself for it.
        pa_threaded_mainloop_stop(Loop);
        pa_threaded_mainloop_free(Loop);
        Loop = nullptr;
    }
};

WasapiStream::WasapiStream(WasapiStreamKind kind, LostCallback lost)
    : m_kind(kind)
    , m_lost(std::move(lost))
    , m_ring(InitialRingSamples, WasapiStreamKindName(kind))
{}

WasapiStream::~WasapiStream()
{
    Dispose();
}

void WasapiStream::Start()
{
    if (m_running.load())
        return;
    if (m_lostRaised.load())
        throw ServerError(m_lostReason);
    auto connection = std::make_unique<Connection>();
    Connection& c = *connection;
    c.Loop = pa_threaded_mainloop_new();
    if (!c.Loop)
        throw ServerError(QStringLiteral("pa_threaded_mainloop_new 失败"));
    pa_threaded_mainloop_set_name(c.Loop,
                                  m_kind == WasapiStreamKind::Microphone ? "Tamrix-Wasapi-Mic" : "Tamrix-Wasapi-Sys");
    c.Context = pa_context_new(pa_threaded_mainloop_get_api(c.Loop), "Tamrix");
    if (!c.Context)
        throw ServerError(QStringLiteral("pa_context_new 失败"));
    pa_context_set_state_callback(
        c.Context, [](pa_context*, void* self) { static_cast<Connection*>(self)->Notify(); }, &c);
    if (pa_context_connect(c.Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw ServerError(ErrorText(pa_context_errno(c.Context)));
    if (pa_threaded_mainloop_start(c.Loop) < 0)
        throw ServerError(QStringLiteral("pa_threaded_mainloop_start 失败"));

    QString error;
    const auto contextState = [&c] { return pa_context_get_state(c.Context); };
    if (!c.WaitFor([&] { return contextState() == PA_CONTEXT_READY; },
                   [&] { return !PA_CONTEXT_IS_GOOD(contextState()); }, error))
        throw ServerError(error);

    pa_threaded_mainloop_lock(c.Loop);
    // The server fixes rate and channels to the device's own; it converts
    // every device format to float32.
    const pa_sample_spec wanted{PA_SAMPLE_FLOAT32LE, 48000, 2};
    c.Stream = pa_stream_new(c.Context, WasapiStreamKindName(m_kind).toUtf8().constData(), &wanted, nullptr);
    if (!c.Stream) {
        const QString text = ErrorText(pa_context_errno(c.Context));
        pa_threaded_mainloop_unlock(c.Loop);
        throw ServerError(text);
    }
    pa_stream_set_state_callback(
        c.Stream,
        [](pa_stream*, void* self) {
            auto* stream = static_cast<WasapiStream*>(self);
            stream->m_connection ? stream->OnStreamStateChanged() : void();
        },
        this);
    pa_stream_set_read_callback(
        c.Stream, [](pa_stream*, size_t, void* self) { static_cast<WasapiStream*>(self)->OnRead(); }, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = 48000 * 2 * sizeof(float) / 100; // about 10 ms
    const char* device = m_kind == WasapiStreamKind::Microphone ? "@DEFAULT_SOURCE@" : "@DEFAULT_MONITOR@";
    // A stream that stays on its device: when the device goes, the stream
    // fails instead of moving to another source.
    const auto flags =
        pa_stream_flags_t(PA_STREAM_FIX_RATE | PA_STREAM_FIX_CHANNELS | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    // The state callback finds the connection through this object.
    m_connection = std::move(connection);
    const int connected = pa_stream_connect_record(c.Stream, device, &attributes, flags);
    const QString connectError = connected < 0 ? ErrorText(pa_context_errno(c.Context)) : QString();
    pa_threaded_mainloop_unlock(c.Loop);
    if (connected < 0) {
        m_connection->Close();
        m_connection.reset();
        throw ServerError(connectError);
    }
    const auto streamState = [&c] { return pa_stream_get_state(c.Stream); };
    if (!c.WaitFor([&] { return streamState() == PA_STREAM_READY; }, [&] { return !PA_STREAM_IS_GOOD(streamState()); },
                   error)) {
        m_connection->Close();
        m_connection.reset();
        throw ServerError(error);
    }
    pa_threaded_mainloop_lock(c.Loop);
    const pa_sample_spec* actual = pa_stream_get_sample_spec(c.Stream);
    m_channels.store(std::max<int>(actual->channels, 1));
    m_sampleRate.store(int(actual->rate));
    m_ring.SetLimit(RingLimitSeconds * m_sampleRate.load() * m_channels.load());
    m_running.store(true);
    pa_threaded_mainloop_unlock(c.Loop);
}

void WasapiStream::OnRead()
{
    pa_stream* stream = m_connection->Stream;
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const int samples = int(bytes / sizeof(float));
        if (data)
            m_ring.Write(static_cast<const float*>(data), samples);
        else
            m_ring.WriteZeros(samples);
        pa_stream_drop(stream);
    }
}

void WasapiStream::OnStreamStateChanged()
{
    Connection& c = *m_connection;
    c.Notify();
    const pa_stream_state_t state = pa_stream_get_state(c.Stream);
    if (c.Stopping || !m_running.load() || PA_STREAM_IS_GOOD(state))
        return;
    RaiseLost(ErrorText(pa_context_errno(c.Context)));
}

void WasapiStream::RaiseLost(const QString& reason)
{
    m_running.store(false);
    if (m_lostRaised.load())
        return;
    m_lostReason = reason.isEmpty() ? ErrorText(PA_ERR_KILLED) : reason;
    m_lostRaised.store(true);
    try {
        if (m_lost)
            m_lost(m_kind);
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("WasapiStream: 设备丢失通知处理异常"), error);
    } catch (...) {
    }
}

void WasapiStream::Stop()
{
    m_running.store(false);
    // Closed before it is forgotten: a callback still running finds it.
    if (m_connection)
        m_connection->Close();
    m_connection.reset();
}

void WasapiStream::Dispose()
{
    Stop();
}

} // namespace Ostrane::Platform
