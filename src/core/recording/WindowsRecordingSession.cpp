#include "core/recording/WindowsRecordingSession.h"

#include "base/logging/AppLogger.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/TempSpace.h"
#include "platform/audio/PcmAudioMixer.h"
#include "platform/audio/WasapiDualCapture.h"
#include "platform/media/NativeRecordingCapture.h"
#include "platform/media/WindowsMp4Writer.h"

#include <QDateTime>
#include <QStorageInfo>

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace Ostrane::Core {

using Platform::NativeRecordingCapture;
using Platform::PcmAudioMixer;
using Platform::WasapiDualCapture;
using Platform::WasapiStreamKind;
using Platform::WindowsMp4Writer;

namespace {

const QString DeviceGone = QStringLiteral("录音设备已断开，该路补静音；其他音轨与画面继续录制");

qint64 FolderFreeBytes(const QString& folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

qint64 SteadyTicks()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, WindowsRecordingSession::TicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 SaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool WantsSystem(AudioLayout layout)
{
    return layout == AudioLayout::SystemOnly || layout == AudioLayout::Mixed || layout == AudioLayout::Split;
}

bool WantsMicrophone(AudioLayout layout)
{
    return layout == AudioLayout::MicOnly || layout == AudioLayout::Mixed || layout == AudioLayout::Split;
}

int TrackCount(AudioLayout layout)
{
    return layout == AudioLayout::None ? 0 : layout == AudioLayout::Split ? 2 : 1;
}

QString MessageOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The recorded time: runs only between Start and Stop, summed over runs.
class Stopwatch
{
public:
    explicit Stopwatch(WindowsRecordingSession::TickSource now)
        : m_now(std::move(now))
    {}

    void Start()
    {
        if (!m_since)
            m_since = m_now();
    }
    void Stop()
    {
        m_accumulated = Elapsed();
        m_since.reset();
    }
    qint64 Elapsed() const { return m_since ? SaturatingAdd(m_accumulated, m_now() - *m_since) : m_accumulated; }

private:
    WindowsRecordingSession::TickSource m_now;
    qint64 m_accumulated = 0;
    std::optional<qint64> m_since;
};

} // namespace

// The working state of one run, on the recording thread only.
struct WindowsRecordingSession::Run
{
    explicit Run(TickSource clock)
        : Clock(std::move(clock))
    {}

    std::unique_ptr<NativeRecordingCapture> Capture;
    std::unique_ptr<WasapiDualCapture> Audio;
    std::unique_ptr<WindowsMp4Writer> Writer;
    std::unique_ptr<PcmAudioMixer> Mixer;
    bool SystemStarted = false;
    bool MicrophoneStarted = false;
    // Set on the lost stream's thread: what its ring still holds is not played.
    std::atomic<bool> SystemLost{false};
    std::atomic<bool> MicrophoneLost{false};
    int Tracks = 0;
    int Fps = 1;
    Stopwatch Clock;
    qint64 NextFrame = 1;
    qint64 FramesEnd = 0; // the end time of the last written frame
    qint64 AudioWritten = 0;
    qint64 LastProgress = -1;
    qint64 QueueSkips = 0;
    std::vector<float> System = std::vector<float>(2 * BlockFrames);
    std::vector<float> Microphone = std::vector<float>(2 * BlockFrames);
    std::vector<char> SystemBytes = std::vector<char>(4 * BlockFrames);
    std::vector<char> MicrophoneBytes = std::vector<char>(4 * BlockFrames);

    qint64 FrameTime(qint64 index) const { return index * TicksPerSecond / Fps; }

    void WriteFrame(bool drawCursor, qint64 index)
    {
        const std::span<const uint8_t> pixels = Capture->Capture(drawCursor);
        const qint64 time = FrameTime(index);
        const qint64 end = FrameTime(index + 1);
        if (!Writer->Write(Writer->VideoStream(), pixels, time, end - time)) {
            ++QueueSkips;
            return;
        }
        FramesEnd = end;
    }

    void WriteAudioUpTo(qint64 target, bool flush)
    {
        if (Tracks == 0)
            return;
        while (target - AudioWritten >= BlockFrames || (flush && target > AudioWritten)) {
            const int n = int(std::min<qint64>(target - AudioWritten, BlockFrames));
            std::fill(System.begin(), System.end(), 0.0f);
            std::fill(Microphone.begin(), Microphone.end(), 0.0f);
            if (SystemStarted && !SystemLost.load())
                Mixer->System().Next(n, System.data());
            if (MicrophoneStarted && !MicrophoneLost.load())
                Mixer->Microphone().Next(n, Microphone.data());
            const auto system = std::span<const float>(System).first(size_t(2 * n));
            const auto microphone = std::span<const float>(Microphone).first(size_t(2 * n));
            const auto bytes = [](const std::vector<char>& buffer, int frames) {
                return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(4 * frames));
            };
            if (Tracks == 2) {
                PcmAudioMixer::ToPcm16(system, {}, SystemBytes.data());
                PcmAudioMixer::ToPcm16(microphone, {}, MicrophoneBytes.data());
                Writer->WriteAudio(0, bytes(SystemBytes, n), AudioWritten);
                Writer->WriteAudio(1, bytes(MicrophoneBytes, n), AudioWritten);
            } else {
                PcmAudioMixer::ToPcm16(system, microphone, SystemBytes.data());
                Writer->WriteAudio(0, bytes(SystemBytes, n), AudioWritten);
            }
            AudioWritten += n;
        }
    }

    void ResetResamplers()
    {
        if (Mixer) {
            Mixer->System().Reset();
            Mixer->Microphone().Reset();
        }
    }

    // The audio capture first: its thread may still hand sound to the mixer.
    void Dispose()
    {
        try {
            if (Audio)
                Audio->Dispose();
        } catch (...) {
        }
        Mixer.reset();
        Audio.reset();
        Capture.reset();
        Writer.reset();
    }
};

WindowsRecordingSession::WindowsRecordingSession(RecordingOptions options)
    : WindowsRecordingSession(std::move(options), Seams())
{}

WindowsRecordingSession::WindowsRecordingSession(RecordingOptions options, Seams seams)
    : m_options(std::move(options))
    , m_profile(RecordPresets::Resolve(m_options.EffectivePresetId()).ToProfile())
    , m_seams(std::move(seams))
{
    if (!m_seams.FreeSpace)
        m_seams.FreeSpace = &FolderFreeBytes;
    if (!m_seams.Clock)
        m_seams.Clock = &SteadyTicks;
}

WindowsRecordingSession::~WindowsRecordingSession()
{
    Dispose();
}

qint64 WindowsRecordingSession::DiskMargin(qint64 videoBitsPerSecond)
{
    return (videoBitsPerSecond / 8 + 40'000) * 15;
}

QString WindowsRecordingSession::MasterMp4Path() const
{
    const QMutexLocker locker(&m_lock);
    return m_masterPath;
}

QSize WindowsRecordingSession::MasterSizePx() const
{
    const QMutexLocker locker(&m_lock);
    return m_masterSize;
}

QString WindowsRecordingSession::SessionFolder() const
{
    const QMutexLocker locker(&m_lock);
    return m_folder;
}

bool WindowsRecordingSession::OnOwnThread() const
{
    return m_thread && QThread::currentThread() == m_thread.get();
}

void WindowsRecordingSession::Wake()
{
    {
        const std::lock_guard guard(m_signalLock);
        m_woken = true;
    }
    m_signal.notify_all();
}

void WindowsRecordingSession::SetStarted()
{
    {
        const std::lock_guard guard(m_signalLock);
        m_started = true;
    }
    m_signal.notify_all();
}

bool WindowsRecordingSession::Start(QString& error)
{
    error.clear();
    if (m_thread || m_disposed.load()) {
        error = QStringLiteral("录制已启动");
        return false;
    }
    const QRect& region = m_options.Region;
    if (region.width() < 2 || region.height() < 2) {
        error = QStringLiteral("录制区域太小");
        return false;
    }
    QString folder;
    try {
        folder = TempSpace::CreateSessionDir();
    } catch (const std::exception& failure) {
        error = QStringLiteral("Windows 原生录制启动失败：") + MessageOf(failure);
        return false;
    }
    {
        const QMutexLocker locker(&m_lock);
        m_folder = folder;
        m_masterPath = folder + QStringLiteral("/Rec_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                       QStringLiteral(".mp4");
        m_masterSize = QualityProfiles::ScaledDims(m_profile, region.width(), region.height());
    }
    m_thread.reset(QThread::create([this] { RunThread(); }));
    m_thread->setObjectName(QStringLiteral("Tamrix-WindowsRecording"));
    m_thread->start();
    std::unique_lock lock(m_signalLock);
    m_signal.wait(lock, [this] { return m_started; });
    error = m_startError;
    return error.isEmpty();
}

void WindowsRecordingSession::Pause()
{
    if (!m_running.load())
        return;
    m_pauseRequested.store(true);
    Wake();
}

void WindowsRecordingSession::Resume()
{
    if (!m_running.load())
        return;
    m_pauseRequested.store(false);
    Wake();
}

void WindowsRecordingSession::AutoPause()
{
    if (!m_running.load())
        return;
    bool expected = false;
    if (!m_pauseRequested.compare_exchange_strong(expected, true))
        return;
    Raise([&] { emit Degraded(DegradeReason::ScreenLocked, QStringLiteral("检测到锁屏，已自动暂停")); });
    Wake();
}

void WindowsRecordingSession::Stop()
{
    m_stopRequested.store(true);
    Wake();
    if (m_thread && !OnOwnThread())
        m_thread->wait();
}

void WindowsRecordingSession::Abort()
{
    m_abortRequested.store(true);
    Stop();
    const QString folder = SessionFolder();
    if (!folder.isEmpty())
        TempSpace::DeleteNow(folder);
}

void WindowsRecordingSession::Dispose()
{
    if (m_disposed.exchange(true))
        return;
    if (m_running.load())
        Abort();
    if (m_thread && !OnOwnThread())
        m_thread->wait();
}

void WindowsRecordingSession::RunThread()
{
    Run run(m_seams.Clock);
    run.Fps = std::max(1, m_profile.Fps);
    const QSize size = MasterSizePx();
    const QString masterPath = MasterMp4Path();
    const QString folder = SessionFolder();
    const AudioLayout layout = m_options.Audio;
    bool setUp = false;
    try {
        run.Capture = std::make_unique<NativeRecordingCapture>(m_options.Region, size.width(), size.height());
        run.Audio = std::make_unique<WasapiDualCapture>();
        if (WantsSystem(layout)) {
            run.SystemStarted = run.Audio->StartStream(WasapiStreamKind::SystemLoopback);
            if (!run.SystemStarted)
                Raise([&] {
                    emit Degraded(DegradeReason::SystemAudioLost,
                                  QStringLiteral("系统声音不可用：") + run.Audio->LastStartError());
                });
        }
        if (WantsMicrophone(layout)) {
            run.MicrophoneStarted = run.Audio->StartStream(WasapiStreamKind::Microphone);
            if (!run.MicrophoneStarted)
                Raise([&] {
                    emit Degraded(DegradeReason::MicLost,
                                  QStringLiteral("麦克风不可用：") + run.Audio->LastStartError());
                });
        }
        if (layout != AudioLayout::None && !run.SystemStarted && !run.MicrophoneStarted)
            throw std::runtime_error("所选录音设备均不可用，请检查设备或关闭录音后重试");
        QObject::connect(
            run.Audio.get(), &WasapiDualCapture::DeviceLost, run.Audio.get(),
            [this, &run](WasapiStreamKind kind) {
                (kind == WasapiStreamKind::Microphone ? run.MicrophoneLost : run.SystemLost).store(true);
                Raise([&] {
                    emit Degraded(kind == WasapiStreamKind::Microphone ? DegradeReason::MicLost
                                                                       : DegradeReason::SystemAudioLost,
                                  DeviceGone);
                });
            },
            Qt::DirectConnection);

        run.Tracks = TrackCount(layout);
        const auto makeWriter = [&](bool hardware) {
            return std::make_unique<WindowsMp4Writer>(masterPath, size.width(), size.height(), run.Fps,
                                                      m_profile.ApproxVideoBitsPerSec, run.Tracks, hardware,
                                                      m_seams.SoftwareEncoder);
        };
        try {
            run.Writer = makeWriter(true);
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("Windows 录制：硬件转换初始化失败，尝试系统软件编码：") + MessageOf(error));
            run.Writer = makeWriter(false);
        }
        run.Mixer =
            std::make_unique<PcmAudioMixer>(*run.Audio, run.SystemStarted, run.MicrophoneStarted, m_options.MicGain);
        // What came in while the writer was being made is dropped.
        run.Audio->SuspendAll();
        if (const QString failures = run.Audio->ResumeAll(); !failures.isEmpty())
            AppLogger::Warn(QStringLiteral("Windows 录制：声音通道未能重启，该路补静音：") + failures);

        run.WriteFrame(m_options.DrawMouse, 0);
        run.Clock.Start();
        setUp = true;
        m_running.store(true);
        AppLogger::Info(QStringLiteral("Windows 录制：X11 共享内存 + libav（") + run.Writer->EncoderName() +
                        QStringLiteral("），") + QString::number(size.width()) + u'x' + QString::number(size.height()) +
                        u'@' + QString::number(run.Fps) + QStringLiteral("，AAC 音轨=") + QString::number(run.Tracks) +
                        QStringLiteral(" 系统=") + BoolText(run.SystemStarted) + QStringLiteral(" 麦克风=") +
                        BoolText(run.MicrophoneStarted));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("Windows 录制失败"), error);
        m_startError = QStringLiteral("Windows 原生录制启动失败：") + MessageOf(error);
        run.Dispose();
        TempSpace::DeleteNow(folder);
        SetStarted();
        return;
    }
    SetStarted();

    try {
        while (!m_stopRequested.load()) {
            const bool pause = m_pauseRequested.load();
            if (pause != m_paused.load()) {
                if (pause) {
                    run.Clock.Stop();
                    run.Audio->SuspendAll();
                    run.ResetResamplers();
                } else {
                    if (const QString failures = run.Audio->ResumeAll(); !failures.isEmpty())
                        AppLogger::Warn(QStringLiteral("Windows 录制：声音通道未能重启，该路补静音：") + failures);
                    run.ResetResamplers();
                    run.Clock.Start();
                }
                m_paused.store(pause);
                Raise([&] { emit PauseStateChanged(pause); });
            }
            const qint64 t = run.Clock.Elapsed();
            if (!m_paused.load()) {
                const qint64 due = run.NextFrame;
                if (t >= run.FrameTime(due)) {
                    const qint64 index = std::max(due, t * run.Fps / TicksPerSecond);
                    // A full queue costs this frame index, as a late turn does.
                    if (run.Writer->CanAcceptVideo())
                        run.WriteFrame(m_options.DrawMouse, index);
                    else
                        ++run.QueueSkips;
                    run.NextFrame = index + 1;
                }
                run.WriteAudioUpTo(t * WindowsMp4Writer::SampleRate / TicksPerSecond, false);
                if (t / ProgressTicks != run.LastProgress) {
                    run.LastProgress = t / ProgressTicks;
                    Raise([&] { emit ProgressChanged(t / 10'000); });
                    if (m_seams.FreeSpace(folder) < DiskMargin(m_profile.ApproxVideoBitsPerSec)) {
                        Raise(
                            [&] { emit Degraded(DegradeReason::DiskLow, QStringLiteral("磁盘空间不足，已自动收尾")); });
                        m_stopRequested.store(true);
                    }
                }
            }
            std::unique_lock lock(m_signalLock);
            m_signal.wait_for(lock, std::chrono::milliseconds(WakeMs), [this] { return m_woken; });
            m_woken = false;
        }
        run.Clock.Stop();
        if (!m_abortRequested.load()) {
            run.WriteAudioUpTo(run.FramesEnd * WindowsMp4Writer::SampleRate / TicksPerSecond, true);
            run.Writer->Finish();
            AppLogger::Info(QStringLiteral("Windows 录制：完成 时长=") + QString::number(run.FramesEnd / 10'000) +
                            QStringLiteral("ms 队列满跳帧=") + QString::number(run.QueueSkips) +
                            QStringLiteral(" 母带=") + masterPath);
            m_paused.store(false);
            m_running.store(false);
            const double seconds = double(run.FramesEnd) / TicksPerSecond;
            Raise([&] { emit Completed(masterPath, seconds); });
        }
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("Windows 录制失败"), error);
        m_paused.store(false);
        m_running.store(false);
        if (!m_abortRequested.load())
            Raise([&] { emit Failed(QStringLiteral("Windows 原生录制失败：") + MessageOf(error)); });
    }
    run.Dispose();
    m_paused.store(false);
    m_running.store(false);
    if (m_abortRequested.load() || !setUp)
        TempSpace::DeleteNow(folder);
}

} // namespace Ostrane::Core
