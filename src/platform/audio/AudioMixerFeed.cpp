#include "platform/audio/AudioMixerFeed.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <pthread.h>

namespace Ostrane::Platform {

AudioMixerFeed::AudioMixerFeed(WasapiDualCapture& capture, bool hasSystem, bool hasMicrophone, float micGain,
                               bool split, QString pipeFolder)
    : m_capture(capture)
    , m_hasSystem(hasSystem)
    , m_hasMicrophone(hasMicrophone)
    , m_split(split)
    , m_pipeFolder(std::move(pipeFolder))
    , m_systemResampler(capture.MakeResampler(WasapiStreamKind::SystemLoopback, 1.0f))
    , m_microphoneResampler(capture.MakeResampler(WasapiStreamKind::Microphone, ClampGain(micGain)))
{
    connect(&capture, &WasapiDualCapture::DeviceLost, this, &AudioMixerFeed::ChannelLost, Qt::DirectConnection);
    m_thread = std::thread([this] { MixLoop(); });
}

AudioMixerFeed::~AudioMixerFeed()
{
    Dispose();
}

float AudioMixerFeed::ClampGain(float gain)
{
    return std::clamp(gain, 0.0f, 2.0f);
}

void AudioMixerFeed::MixInto(float* system, const float* microphone, int count)
{
    for (int i = 0; i < count; ++i)
        system[i] += microphone[i];
}

void AudioMixerFeed::EncodeBlock(const float* samples, char* bytes)
{
    for (int i = 0; i < BlockFloats; ++i) {
        const float value = std::clamp(samples[i], -1.0f, 1.0f);
        qToLittleEndian(value, bytes + 4 * i);
    }
}

bool AudioMixerFeed::IsAllStarved(qint64 written, bool hasSystem, int systemStarved, bool hasMicrophone,
                                  int microphoneStarved)
{
    if (written < 500)
        return false;
    const qint64 limit = written * 98 / 100;
    return !((hasSystem && systemStarved < limit) || (hasMicrophone && microphoneStarved < limit));
}

AudioMixerFeed::Clock::time_point AudioMixerFeed::NextDeadline(Clock::time_point previous, Clock::time_point now)
{
    const Clock::time_point next = previous + Period;
    return next < now ? now : next;
}

bool AudioMixerFeed::AllStarved() const
{
    const QPair<int, int> starved = StarveTicks();
    return IsAllStarved(m_written.load(), m_hasSystem, starved.first, m_hasMicrophone, starved.second);
}

QPair<int, int> AudioMixerFeed::StarveTicks() const
{
    return {m_systemResampler.StarveCount(), m_microphoneResampler.StarveCount()};
}

AudioMixerFeed::Pipes AudioMixerFeed::TakePipes()
{
    const std::lock_guard locker(m_pipesLock);
    return std::exchange(m_pipes, {});
}

AudioMixerFeed::Pipes AudioMixerFeed::CurrentPipes() const
{
    const std::lock_guard locker(m_pipesLock);
    return m_pipes;
}

QString AudioMixerFeed::StartNewSegment()
{
    EndSegment();
    Pipes fresh;
    if (m_split) {
        fresh.System = std::make_shared<PipeHub>(m_pipeFolder);
        fresh.Microphone = std::make_shared<PipeHub>(m_pipeFolder);
    } else
        fresh.Mixed = std::make_shared<PipeHub>(m_pipeFolder);
    const QString path = m_split ? fresh.System->Path() : fresh.Mixed->Path();
    const std::lock_guard locker(m_pipesLock);
    m_pipes = std::move(fresh);
    return path;
}

void AudioMixerFeed::EndSegment()
{
    const Pipes old = TakePipes();
    for (const auto& hub : {old.Mixed, old.System, old.Microphone}) {
        if (hub)
            hub->Dispose();
    }
}

QString AudioMixerFeed::PipePath() const
{
    const Pipes pipes = CurrentPipes();
    return pipes.Mixed ? pipes.Mixed->Path() : QString();
}

QString AudioMixerFeed::PipePathSystem() const
{
    const Pipes pipes = CurrentPipes();
    return pipes.System ? pipes.System->Path() : QString();
}

QString AudioMixerFeed::PipePathMic() const
{
    const Pipes pipes = CurrentPipes();
    return pipes.Microphone ? pipes.Microphone->Path() : QString();
}

void AudioMixerFeed::Dispose()
{
    if (m_disposed.exchange(true))
        return;
    {
        const std::lock_guard locker(m_wakeLock);
        m_wake.notify_all();
    }
    // Wakes a write that waits on a full pipe.
    EndSegment();
    if (m_thread.joinable())
        m_thread.join();
    disconnect(&m_capture, nullptr, this, nullptr);
}

void AudioMixerFeed::MixLoop()
{
    pthread_setname_np(pthread_self(), "Tamrix-AudioMix");
    std::array<float, BlockFloats> system{};
    std::array<float, BlockFloats> microphone{};
    std::array<char, BlockBytes> bytes{};
    Clock::time_point deadline = Clock::now();
    for (;;) {
        deadline = NextDeadline(deadline, Clock::now());
        {
            std::unique_lock locker(m_wakeLock);
            if (m_wake.wait_until(locker, deadline, [this] { return m_disposed.load(); }))
                return;
        }
        if (!m_paused.load())
            RunPeriod(system.data(), microphone.data(), bytes.data());
    }
}

void AudioMixerFeed::RunPeriod(float* system, float* microphone, char* bytes)
{
    const Pipes pipes = CurrentPipes();
    const auto connected = [](const std::shared_ptr<PipeHub>& hub) { return hub && hub->TryConnect(); };
    bool ready = false;
    if (m_split) {
        const bool systemReady = connected(pipes.System);
        const bool microphoneReady = connected(pipes.Microphone);
        ready = systemReady || microphoneReady;
    } else
        ready = connected(pipes.Mixed);
    if (!ready)
        return;
    std::fill(system, system + BlockFloats, 0.0f);
    std::fill(microphone, microphone + BlockFloats, 0.0f);
    if (m_hasSystem)
        m_systemResampler.Next(BlockFrames, system);
    if (m_hasMicrophone)
        m_microphoneResampler.Next(BlockFrames, microphone);
    if (m_split) {
        if (pipes.System && pipes.System->IsConnected())
            TryWrite(*pipes.System, system, bytes);
        if (pipes.Microphone && pipes.Microphone->IsConnected())
            TryWrite(*pipes.Microphone, microphone, bytes);
        return;
    }
    if (m_hasSystem) {
        if (m_hasMicrophone)
            MixInto(system, microphone, BlockFloats);
        TryWrite(*pipes.Mixed, system, bytes);
    } else
        TryWrite(*pipes.Mixed, microphone, bytes);
}

bool AudioMixerFeed::TryWrite(PipeHub& pipe, const float* block, char* bytes)
{
    EncodeBlock(block, bytes);
    if (!pipe.Write(bytes, BlockBytes))
        return false;
    ++m_written;
    return true;
}

} // namespace Ostrane::Platform
