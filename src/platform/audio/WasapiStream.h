#pragma once

#include "platform/audio/SampleRing.h"
#include "platform/audio/WasapiStreamKind.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace Ostrane::Platform {

// One sound source captured from the sound server as float32 samples at the
// device's own rate and channel count, appended to its ring by the server
// connection's own thread. Start and Stop may be repeated (pause and resume);
// each Start opens a new connection with a new thread, and Stop joins it.
// A stream that failed or ended while running is lost for good.
class WasapiStream
{
public:
    using LostCallback = std::function<void(WasapiStreamKind)>;

    static constexpr int InitialRingSamples = 49152;
    static constexpr int ServerWaitLimitMs = 5000;
    static constexpr int RingLimitSeconds = 10;

    WasapiStream(WasapiStreamKind kind, LostCallback lost);
    ~WasapiStream();
    WasapiStream(const WasapiStream&) = delete;
    WasapiStream& operator=(const WasapiStream&) = delete;

    // Throws std::runtime_error with the server's error text.
    void Start();
    void Stop();
    void Dispose();

    WasapiStreamKind Kind() const { return m_kind; }
    SampleRing& Ring() { return m_ring; }
    int Channels() const { return m_channels.load(); }
    int SampleRate() const { return m_sampleRate.load(); }
    bool IsRunning() const { return m_running.load(); }

private:
    struct Connection;

    void OnRead();
    void OnStreamStateChanged();
    void RaiseLost(const QString& reason);

    const WasapiStreamKind m_kind;
    const LostCallback m_lost;
    SampleRing m_ring;
    std::atomic<int> m_channels{2};
    std::atomic<int> m_sampleRate{48000};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_lostRaised{false};
    QString m_lostReason;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Ostrane::Platform
