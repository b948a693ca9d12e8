#include "core/recording/FfmpegPlayerSurface.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "core/recording/ClipProbe.h"
#include "core/recording/ClipSoundDecoder.h"
#include "core/recording/FfmpegFramePump.h"
#include "core/recording/FfmpegLocator.h"
#include "core/settings/AppSettings.h"
#include "platform/audio/WaveOutAudioPlayer.h"
#include "platform/media/WindowsFramePump.h"
#include "platform/media/WindowsMediaReader.h"
#include "platform/messaging/UiDispatcher.h"

#include <QCoroFuture>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace Ostrane::Core {

namespace {

constexpr double NsPerSecond = 1e9;
constexpr int IdleWaitMs = 20;
constexpr int ErrorPauseMs = 30;
constexpr int SpinBurst = 64;

qint64 SaturatingNs(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

struct ProbeResult
{
    std::optional<Platform::ClipInfo> Info;
    std::optional<QString> Ffmpeg;
    std::optional<QString> Error;
};

} // namespace

FfmpegPlayerSurface::FfmpegPlayerSurface(bool useWindowsEngine, QObject* parent)
    : QObject(parent)
    , m_useWindowsEngine(useWindowsEngine)
    , m_self(std::make_shared<FfmpegPlayerSurface*>(this))
{}

FfmpegPlayerSurface::~FfmpegPlayerSurface()
{
    Dispose();
    *m_self = nullptr;
}

void FfmpegPlayerSurface::Log(const QString& text)
{
    AppLogger::Info(QStringLiteral("预览引擎: ") + text);
}

qint64 FfmpegPlayerSurface::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QCoro::Task<bool> FfmpegPlayerSurface::InitAsync(QString clipPath, bool loop)
{
    m_loop = loop;
    const std::shared_ptr<FfmpegPlayerSurface*> self = m_self;
    const bool inProcess = m_useWindowsEngine;
    const QString configured = AppSettings::Current()->RecFfmpegPath;
    QFuture<ProbeResult> probing = QtConcurrent::run([inProcess, configured, clipPath] {
        ProbeResult result;
        try {
            if (inProcess) {
                const Platform::WindowsMediaReader reader(clipPath, false);
                result.Info = reader.Info();
            } else {
                result.Ffmpeg = FfmpegLocator::TryFind(configured);
                if (result.Ffmpeg)
                    result.Info = ClipProbe::Probe(*result.Ffmpeg, clipPath);
            }
        } catch (const std::exception& error) {
            result.Error = QString::fromUtf8(error.what());
        }
        return result;
    });
    const ProbeResult probe = co_await probing;
    // The window may have dropped the surface meanwhile.
    if (!*self || m_disposed.load())
        co_return false;
    if (probe.Error) {
        m_lastError = *probe.Error;
        AppLogger::Warn(QStringLiteral("预览引擎: 探测异常 ") + *probe.Error);
        co_return false;
    }
    if (!inProcess && !probe.Ffmpeg) {
        m_lastError = QStringLiteral("找不到 ffmpeg");
        co_return false;
    }
    if (!probe.Info || !probe.Info->HasVideo()) {
        m_lastError = QStringLiteral("这条录屏文件读不出画面信息");
        co_return false;
    }
    m_info = probe.Info;
    m_duration = std::max(0.0, m_info->DurationSec);
    m_fps = m_info->Fps > 0 ? m_info->Fps : 25.0;
    m_ffmpegPath = probe.Ffmpeg.value_or(QString());

    m_bitmap = QImage(m_info->Width, m_info->Height, QImage::Format_ARGB32_Premultiplied);
    if (m_bitmap.isNull()) {
        m_lastError = QStringLiteral("位图创建失败：") +
                      QStringLiteral("无法分配 %1×%2 的位图").arg(m_info->Width).arg(m_info->Height);
        co_return false;
    }
    m_bitmap.setDotsPerMeterX(3780);
    m_bitmap.setDotsPerMeterY(3780);
    m_bitmap.fill(Qt::black);

    try {
        StartPump(clipPath);
    } catch (const std::exception& error) {
        m_lastError = QStringLiteral("供帧进程没起来：") + QString::fromUtf8(error.what());
        Dispose();
        co_return false;
    }

    bool deviceFailed = false;
    if (m_info->HasAudio) {
        m_audio = std::make_unique<Platform::WaveOutAudioPlayer>(
            ClipSoundDecoder::For(m_ffmpegPath, clipPath, inProcess, &FfmpegPlayerSurface::Log),
            &FfmpegPlayerSurface::Log);
        if (!m_audio->Open()) {
            AppLogger::Warn(QStringLiteral("预览引擎: 出声设备打不开，本轮无声——") + m_audio->LastError());
            m_audio->Dispose();
            m_audio.reset();
            deviceFailed = true;
        }
    }

    m_awaitingResync = true;
    m_firstFrameStart = Now();
    m_position = 0.0;
    Anchor(0.0);
    const QString sound = m_audio        ? QStringLiteral("开")
                          : deviceFailed ? QStringLiteral("设备不可用")
                                         : QStringLiteral("无母带音轨");
    Log(QStringLiteral("%1×%2@%3fps %4s 音频=%5 循环=%6")
            .arg(m_info->Width)
            .arg(m_info->Height)
            .arg(QString::number(m_info->Fps, 'f', 2), QString::number(m_info->DurationSec, 'f', 2), sound,
                 m_loop ? QStringLiteral("开") : QStringLiteral("关")));
    co_return true;
}

void FfmpegPlayerSurface::StartPump(const QString& clipPath)
{
    if (m_useWindowsEngine) {
        m_windowsPump = std::make_unique<Platform::WindowsFramePump>(clipPath, *m_info, &FfmpegPlayerSurface::Log);
        m_windowsPump->Seek(0.0);
    } else {
        m_ffmpegPump = std::make_unique<FfmpegFramePump>(m_ffmpegPath, clipPath, *m_info, &FfmpegPlayerSurface::Log);
        m_ffmpegPump->Restart(0.0);
    }
}

void FfmpegPlayerSurface::RestartPump(double seconds)
{
    if (m_windowsPump)
        m_windowsPump->Seek(seconds);
    else if (m_ffmpegPump)
        m_ffmpegPump->Restart(seconds);
}

double FfmpegPlayerSurface::ClockPos() const
{
    if (!m_playing.load())
        return m_position;
    return m_anchorPos + double(Now() - m_anchorStamp) / NsPerSecond;
}

void FfmpegPlayerSurface::Anchor(double position)
{
    m_anchorPos = position;
    m_anchorStamp = Now();
    std::lock_guard lock(m_paceLock);
    m_pace = PaceState{position, m_anchorStamp};
}

FfmpegPlayerSurface::PaceState FfmpegPlayerSurface::ReadPace() const
{
    std::lock_guard lock(m_paceLock);
    return m_pace;
}

void FfmpegPlayerSurface::Play()
{
    if (m_playing.load() || m_disposed.load() || !HasPump())
        return;
    if (!m_loop && m_duration > 0 && m_position > 0 && m_position >= m_duration - EndMargin) {
        SeekTo(0);
        return;
    }
    Run();
}

void FfmpegPlayerSurface::Run()
{
    m_playing = true;
    Anchor(m_position);
    if (!m_awaitingResync && m_audio)
        m_audio->Start();
    StartPacing();
}

void FfmpegPlayerSurface::Pause()
{
    if (!m_playing.load())
        return;
    const double position = ClockPos();
    m_playing = false;
    m_position = position;
    Anchor(position);
    if (m_audio)
        m_audio->Pause();
}

void FfmpegPlayerSurface::SeekTo(qint64 milliseconds)
{
    if (m_disposed.load() || !HasPump() || !m_info)
        return;
    // An unknown duration sets no upper bound.
    const double upper = m_duration > 0 ? std::max(0.0, m_duration - EndMargin) : std::numeric_limits<double>::max();
    const double target = std::clamp(double(milliseconds) / 1000.0, 0.0, upper);
    try {
        RestartPump(target);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("预览引擎: 跳转失败 ") + QString::fromUtf8(error.what()));
        return;
    }
    ++m_seekGeneration;
    m_wake.notify_all();
    m_firstFrameStart = Now();
    if (m_audio)
        m_audio->Pause();
    m_awaitingResync = true;
    m_lastPresented = -1.0;
    m_endPosted = false;
    m_position = target;
    Anchor(target);
    // Not Play: a seek to the last 50 ms would count as the end and start over at 0.
    if (!m_playing.load())
        Run();
}

qint64 FfmpegPlayerSurface::GetTimeMs() const
{
    double position = std::max(0.0, ClockPos());
    if (m_duration > 0)
        position = std::min(position, m_duration);
    const double ms = position * 1000.0;
    if (ms >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(ms);
}

void FfmpegPlayerSurface::StartPacing()
{
    if (m_pacingStarted)
        return;
    m_pacingStarted = true;
    m_stop = std::stop_source();
    // Its own thread: the loop waits most of the time and would hold a pool
    // thread for the clip's life.
    m_pacer.reset(QThread::create([this, token = m_stop.get_token()] {
        QEventLoop loop;
        QCoro::Task<> pacing;
        QTimer::singleShot(0, &loop, [&] {
            pacing = [](FfmpegPlayerSurface* surface, std::stop_token stop, QEventLoop* owner) -> QCoro::Task<> {
                co_await surface->PaceLoopAsync(stop);
                owner->quit();
            }(this, token, &loop);
        });
        loop.exec();
    }));
    m_pacer->setObjectName(QStringLiteral("tamrix-pacing"));
    m_pacer->start();
}

QCoro::Task<> FfmpegPlayerSurface::PaceLoopAsync(std::stop_token token)
{
    const std::shared_ptr<FfmpegPlayerSurface*> self = m_self;
    while (!token.stop_requested() && !m_disposed.load()) {
        bool failed = false;
        try {
            if (!m_playing.load() || !HasPump() || !m_info) {
                WaitFor(IdleWaitMs, token, -1);
                continue;
            }
            const PaceState state = ReadPace();
            const qint64 generation = m_seekGeneration.load();
            const double clock = state.Pos + double(Now() - state.Stamp) / NsPerSecond;
            if (m_duration > 0 && clock >= m_duration && !m_endPosted.exchange(true)) {
                Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [self] {
                    if (FfmpegPlayerSurface* surface = *self)
                        surface->HandleEof();
                });
            }
            std::optional<Platform::ShowFrame> frame;
            if (m_ffmpegPump) {
                QCoro::Task<std::optional<Platform::ShowFrame>> reading = m_ffmpegPump->ReadUpToAsync(clock, token);
                frame = co_await std::move(reading);
            } else {
                QCoro::Task<std::optional<Platform::ShowFrame>> reading = m_windowsPump->ReadUpToAsync(clock, token);
                frame = co_await std::move(reading);
            }
            if (frame) {
                auto held = std::make_shared<Platform::ShowFrame>(std::move(*frame));
                const qint64 posted = ++m_framesPosted;
                Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default,
                                             [self, held, generation, posted] {
                                                 FfmpegPlayerSurface* surface = *self;
                                                 // A late UI thread shows only the newest of the
                                                 // frames posted meanwhile: the others are past.
                                                 if (surface && posted == surface->m_framesPosted.load())
                                                     surface->Present(*held, generation);
                                                 held->Dispose();
                                             });
            }
            // The next frame's take wakes the decoder: better now than when it is due.
            if (m_ffmpegPump)
                m_ffmpegPump->Prefetch();
            const double due = m_ffmpegPump ? m_ffmpegPump->NextDue(clock) : (std::floor(clock * m_fps) + 1.0) / m_fps;
            WaitPrecise(due, state, generation, token);
        } catch (const OperationCanceledError&) {
            break;
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("预览引擎: 排片线程异常 ") + QString::fromUtf8(error.what()));
            failed = true;
        }
        if (failed)
            WaitFor(ErrorPauseMs, token, -1);
    }
}

void FfmpegPlayerSurface::WaitFor(int milliseconds, const std::stop_token& token, qint64 generation)
{
    std::unique_lock lock(m_waitLock);
    m_wake.wait_for(lock, token, std::chrono::milliseconds(milliseconds),
                    [&] { return generation >= 0 && m_seekGeneration.load() != generation; });
}

void FfmpegPlayerSurface::WaitPrecise(double due, const PaceState& state, qint64 generation,
                                      const std::stop_token& token)
{
    const qint64 target = state.Stamp + SaturatingNs((due - state.Pos) * NsPerSecond);
    for (;;) {
        const qint64 remaining = target - Now();
        if (remaining <= 0)
            return;
        if (token.stop_requested() || m_seekGeneration.load() != generation)
            return;
        const double ms = double(remaining) / 1e6;
        if (ms > 3) {
            // A kernel wait to 2 ms short of the target; a seek or a stop ends it.
            WaitFor(std::max(1, int(std::floor(ms)) - 2), token, generation);
            continue;
        }
        while (Now() < target) {
            for (int i = 0; i < SpinBurst; ++i)
                CpuPause();
            if (token.stop_requested())
                return;
        }
    }
}

void FfmpegPlayerSurface::Present(Platform::ShowFrame& frame, qint64 generation)
{
    PresentCore(frame, generation);
    frame.Dispose();
}

void FfmpegPlayerSurface::PresentCore(const Platform::ShowFrame& frame, qint64 generation)
{
    // Read before a seek: that picture belongs to the old position.
    if (m_disposed.load() || !m_info || generation != m_seekGeneration.load())
        return;
    const double pts = frame.Pts();
    if (pts == m_lastPresented)
        return;
    if (m_awaitingResync && m_playing.load()) {
        m_awaitingResync = false;
        m_position = pts;
        Anchor(pts);
        if (m_firstFrameStart) {
            const qint64 elapsedMs = (Now() - *m_firstFrameStart) / 1'000'000;
            m_firstFrameStart.reset();
            Log(QStringLiteral("首帧 %1s 到手，换进程到起表 %2ms").arg(QString::number(pts, 'f', 2)).arg(elapsedMs));
        }
        if (m_audio) {
            try {
                m_audio->Restart(std::max(0.0, pts));
                if (m_playing.load())
                    m_audio->Start();
            } catch (const std::exception& error) {
                AppLogger::Warn(QStringLiteral("预览引擎: 音频对齐失败 ") + QString::fromUtf8(error.what()));
            }
        }
    }
    m_lastPresented = pts;
    Blit(frame.Buffer());
    ++m_framesPresented;
    emit FramePresented();
}

void FfmpegPlayerSurface::Blit(const QByteArray& buffer)
{
    if (m_bitmap.isNull() || !m_info)
        return;
    try {
        const qsizetype rowBytes = qsizetype(m_info->Width) * 4;
        const qsizetype stride = m_bitmap.bytesPerLine();
        uchar* const bits = m_bitmap.bits();
        if (stride == rowBytes) {
            std::memcpy(bits, buffer.constData(),
                        static_cast<size_t>(std::min<qsizetype>(rowBytes * m_info->Height, buffer.size())));
            return;
        }
        const qsizetype rows = std::min<qsizetype>(m_info->Height, buffer.size() / std::max<qsizetype>(rowBytes, 1));
        for (qsizetype row = 0; row < rows; ++row)
            std::memcpy(bits + row * stride, buffer.constData() + row * rowBytes, static_cast<size_t>(rowBytes));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("预览引擎: 上屏失败 ") + QString::fromUtf8(error.what()));
    }
}

void FfmpegPlayerSurface::HandleEof()
{
    m_endPosted = false;
    if (m_disposed.load() || !HasPump())
        return;
    if (m_loop) {
        SeekTo(0);
        return;
    }
    m_playing = false;
    m_position = m_duration;
    Anchor(m_duration);
    if (m_audio)
        m_audio->Pause();
}

void FfmpegPlayerSurface::Dispose()
{
    m_playing = false;
    m_disposed = true;
    m_stop.request_stop();
    m_wake.notify_all();
    // The pacing thread reads the pumps: it ends before they go.
    if (m_pacer) {
        m_pacer->wait();
        m_pacer.reset();
    }
    try {
        if (m_ffmpegPump)
            m_ffmpegPump->Dispose();
        if (m_windowsPump)
            m_windowsPump->Dispose();
    } catch (...) {
    }
    m_ffmpegPump.reset();
    m_windowsPump.reset();
    try {
        if (m_audio)
            m_audio->Dispose();
    } catch (...) {
    }
    m_audio.reset();
    m_bitmap = QImage();
}

} // namespace Ostrane::Core
