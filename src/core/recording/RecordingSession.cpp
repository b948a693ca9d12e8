#include "core/recording/RecordingSession.h"

#include "base/logging/AppLogger.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegProcess.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/SegmentMerger.h"
#include "core/recording/TempSpace.h"
#include "platform/audio/AudioMixerFeed.h"
#include "platform/audio/WasapiDualCapture.h"
#include "platform/monitors/MonitorHelper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Ostrane::Core {

using Platform::AudioMixerFeed;
using Platform::MonitorHelper;
using Platform::ProcessArguments;
using Platform::WasapiDualCapture;
using Platform::WasapiStreamKind;

namespace {

const QString NoAudioDevices = QStringLiteral("所选录音设备均不可用，请检查设备或关闭录音后重试。");
const QString ProcessDied =
    QStringLiteral("录制进程异常退出。若为 DDA 采集失败已尝试自动回落，仍失败请改用区域尽量落在单块屏幕。");

qint64 FreeBytesOf(const QString& folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

int EvenAtLeastTwo(int value)
{
    return std::max(value & ~1, 2);
}

} // namespace

RecordingSession::RecordingSession(RecordingOptions options, FreeSpaceProbe freeSpace)
    : m_options(std::move(options))
    , m_profile(RecordPresets::Resolve(m_options.EffectivePresetId()).ToProfile())
    , m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpaceProbe(&FreeBytesOf))
    , m_engine(std::make_unique<QObject>())
{
    m_engineThread.setObjectName(QStringLiteral("Tamrix-RecordingSession"));
    m_engine->moveToThread(&m_engineThread);
    m_engineThread.start();
}

RecordingSession::~RecordingSession()
{
    Dispose();
    m_selfCheck.waitForFinished();
    // The timer and the child belong to the engine thread; the context
    // object goes once that thread has ended.
    RunOnEngine([this] {
        m_process.reset();
        DisposeAudio();
        delete m_timer;
        m_timer = nullptr;
    });
    m_engineThread.quit();
    m_engineThread.wait();
}

void RecordingSession::RunOnEngine(const std::function<void()>& step)
{
    if (QThread::currentThread() == &m_engineThread) {
        step();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_engine.get(),
        [&] {
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

bool RecordingSession::IsPaused() const
{
    const QMutexLocker locker(&m_lock);
    return m_paused;
}

bool RecordingSession::IsRecording() const
{
    const QMutexLocker locker(&m_lock);
    return m_recording;
}

QString RecordingSession::MasterMp4Path() const
{
    const QMutexLocker locker(&m_lock);
    return m_masterPath;
}

QSize RecordingSession::MasterSizePx() const
{
    const QMutexLocker locker(&m_lock);
    return m_masterSize;
}

QString RecordingSession::SessionFolder() const
{
    const QMutexLocker locker(&m_lock);
    return m_folder;
}

qint64 RecordingSession::Elapsed() const
{
    const QMutexLocker locker(&m_lock);
    if (!m_recording)
        return 0;
    return m_accumulatedMs + (m_paused || !m_stretch.isValid() ? 0 : m_stretch.elapsed());
}

QString RecordingSession::SegmentFileName(int index)
{
    return QStringLiteral("Seg_") + QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0')) + QStringLiteral(".ts");
}

QString RecordingSession::CaptureText() const
{
    return QStringLiteral("X11(x11grab)");
}

RecordingSession::CapturePath RecordingSession::ProbeCapturePath(const RecordingOptions& options,
                                                                 const QString& ffmpegPath)
{
    // The compatible channel is the only one on X11, so GdiOnly acts as Auto.
    CapturePath path;
    const QRect& region = options.Region;
    if (!MonitorHelper::IsRegionOnSingleMonitor(region)) {
        path.Reason = QStringLiteral("选区跨屏，ddagrab 只能复制单块输出");
        return path;
    }
    const Platform::MonitorInfoAtPoint monitor =
        MonitorHelper::GetMonitorInfoAtPoint(region.x() + region.width() / 2, region.y() + region.height() / 2);
    if (!monitor.Found) {
        path.Reason = QStringLiteral("取不到选区所在显示器");
        return path;
    }
    path.MonitorBounds = monitor.Bounds;
    FfmpegProcess::PickDdaOutput(ffmpegPath, monitor.Bounds.width(), monitor.Bounds.height(), path.Reason);
    return path;
}

ProcessArguments RecordingSession::BuildArgs(const RecordingOptions& options, const QualityProfile& profile,
                                             const QRect& rootWindow, const QString& display,
                                             const QStringList& pipePaths, const QString& segmentPath)
{
    // x11grab exits when its area leaves the root window.
    QRect area = options.Region;
    if (rootWindow.isValid())
        area = area.intersected(rootWindow);
    const int width = EvenAtLeastTwo(area.width());
    const int height = EvenAtLeastTwo(area.height());
    int x = area.x();
    int y = area.y();
    if (rootWindow.isValid()) {
        x = std::max(rootWindow.x(), std::min(x, rootWindow.x() + rootWindow.width() - width));
        y = std::max(rootWindow.y(), std::min(y, rootWindow.y() + rootWindow.height() - height));
    }
    const QSize output = QualityProfiles::ScaledDims(profile, width, height);
    const QString scale = output == QSize(width, height) ? QString()
                                                         : QStringLiteral(",scale=") + QString::number(output.width()) +
                                                               u':' + QString::number(output.height());
    const QString fps = QString::number(profile.Fps);

    ProcessArguments arguments;
    // The progress on standard output tells the session when ffmpeg records
    // and how far its output is.
    arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-y"), QStringLiteral("-progress"), QStringLiteral("pipe:1"),
                   QStringLiteral("-stats_period"), QStringLiteral("0.1")});
    // Without the probe limits ffmpeg reads 5 MB of pictures before it opens
    // the sound inputs, and the sound then starts that much later.
    arguments.Add({QStringLiteral("-thread_queue_size"), QStringLiteral("1024"), QStringLiteral("-analyzeduration"),
                   QStringLiteral("0"), QStringLiteral("-probesize"), QStringLiteral("32"), QStringLiteral("-f"),
                   QStringLiteral("x11grab"), QStringLiteral("-framerate"), fps, QStringLiteral("-draw_mouse"),
                   options.DrawMouse ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("-video_size"),
                   QString::number(width) + u'x' + QString::number(height), QStringLiteral("-i"),
                   display + u'+' + QString::number(x) + u',' + QString::number(y)});
    for (const QString& pipe : pipePaths) {
        arguments.Add({QStringLiteral("-thread_queue_size"), QStringLiteral("1024"), QStringLiteral("-analyzeduration"),
                       QStringLiteral("0"), QStringLiteral("-probesize"), QStringLiteral("32"), QStringLiteral("-f"),
                       QStringLiteral("f32le"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-ac"),
                       QStringLiteral("2"), QStringLiteral("-i")});
        arguments.AddQuoted(pipe);
    }
    arguments.Add(QStringLiteral("-vf"));
    arguments.AddQuoted(QStringLiteral("setpts=PTS-STARTPTS") + scale + QStringLiteral(",format=yuv420p"));
    // x11grab masters are otherwise variable-rate, and the player stamps
    // frames by the header rate.
    arguments.Add({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-r"), fps,
                   QStringLiteral("-fps_mode"), QStringLiteral("cfr"), QStringLiteral("-preset"),
                   QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"),
                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-color_range"),
                   QStringLiteral("pc")});
    arguments.Add(profile.RateArgs.split(u' ', Qt::SkipEmptyParts));
    if (pipePaths.isEmpty())
        arguments.Add(QStringLiteral("-an"));
    else {
        arguments.Add(
            {QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"), QStringLiteral("1:a:0")});
        if (pipePaths.size() > 1)
            arguments.Add({QStringLiteral("-map"), QStringLiteral("2:a:0")});
        // No -shortest: the sound opens a little after the first picture and
        // ends with the segment, so it would cut the picture's end short.
        arguments.Add({QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")});
    }
    arguments.Add({QStringLiteral("-f"), QStringLiteral("mpegts")});
    arguments.AddQuoted(segmentPath);
    return arguments;
}

bool RecordingSession::Start(QString& error)
{
    bool started = false;
    RunOnEngine([&] { started = StartOnEngine(error); });
    return started;
}

bool RecordingSession::StartOnEngine(QString& error)
{
    error.clear();
    const std::optional<QString> ffmpeg = FfmpegLocator::TryFind(m_options.FfmpegPath.value_or(QString()));
    if (!ffmpeg) {
        error = QStringLiteral("未找到可用的 FFmpeg。");
        return false;
    }
    m_ffmpegPath = *ffmpeg;
    try {
        const QString folder = TempSpace::CreateSessionDir();
        const QMutexLocker locker(&m_lock);
        m_folder = folder;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return false;
    }
    m_capturePath = ProbeCapturePath(m_options, m_ffmpegPath);
    if (!SetupAudio()) {
        const QString cause = m_capture ? m_capture->LastStartError() : QString();
        return FailStart(error, NoAudioDevices + cause);
    }
    const QRect& region = m_options.Region;
    AppLogger::Info(QStringLiteral("RecordingSession: 采集=") + CaptureText() + QStringLiteral(" 选区={X=") +
                    QString::number(region.x()) + QStringLiteral(",Y=") + QString::number(region.y()) +
                    QStringLiteral(",Width=") + QString::number(region.width()) + QStringLiteral(",Height=") +
                    QString::number(region.height()) + QStringLiteral("} 所在屏=") +
                    QString::number(m_capturePath.MonitorBounds.width()) + u'x' +
                    QString::number(m_capturePath.MonitorBounds.height()) + QStringLiteral(" 通道依据=") +
                    m_capturePath.Reason + QStringLiteral(" 画质=") + m_options.EffectivePresetId() + u'(' +
                    QString::number(m_profile.Fps) + QStringLiteral("fps/") + QString::number(m_profile.MaxHeight) +
                    QStringLiteral("p/") + QString::number(m_profile.ApproxVideoBitsPerSec / 1000) +
                    QStringLiteral("k) 音频=") + AudioLayoutName(m_options.Audio));
    m_segmentIndex = 0;
    {
        const QMutexLocker locker(&m_lock);
        m_accumulatedMs = 0;
        m_stretch.start();
        m_recording = true;
    }
    StartSegment();
    {
        // The recorded time begins with the picture.
        const QMutexLocker locker(&m_lock);
        m_stretch.start();
    }
    m_timer = new QTimer(m_engine.get());
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, m_engine.get(), [this] { Tick(); });
    m_timer->start();
    return true;
}

bool RecordingSession::FailStart(QString& error, const QString& message)
{
    error = message;
    DisposeAudio();
    TempSpace::DeleteNow(m_folder);
    return false;
}

void RecordingSession::DisposeAudio()
{
    try {
        if (m_mixer)
            m_mixer->Dispose();
    } catch (...) {
    }
    m_mixer.reset();
    try {
        if (m_capture)
            m_capture->Dispose();
    } catch (...) {
    }
    m_capture.reset();
}

bool RecordingSession::SetupAudio()
{
    const AudioLayout layout = m_options.Audio;
    if (layout == AudioLayout::None)
        return true;
    bool wantSystem = layout == AudioLayout::SystemOnly || layout == AudioLayout::Mixed || layout == AudioLayout::Split;
    bool wantMic = layout == AudioLayout::MicOnly || layout == AudioLayout::Mixed || layout == AudioLayout::Split;
    m_capture = std::make_unique<WasapiDualCapture>();
    if (wantSystem && !m_capture->StartStream(WasapiStreamKind::SystemLoopback)) {
        Raise([&] {
            emit Degraded(DegradeReason::SystemAudioLost,
                          QStringLiteral("系统声音不可用：") + m_capture->LastStartError());
        });
        wantSystem = false;
    }
    if (wantMic && !m_capture->StartStream(WasapiStreamKind::Microphone)) {
        Raise([&] {
            emit Degraded(DegradeReason::MicLost, QStringLiteral("麦克风不可用：") + m_capture->LastStartError());
        });
        wantMic = false;
    }
    if (!wantSystem && !wantMic) {
        AppLogger::Warn(QStringLiteral("RecordingSession.SetupAudio: 所选录音设备均不可用。成因: ") +
                        m_capture->LastStartError());
        return false;
    }
    m_mixer = std::make_unique<AudioMixerFeed>(*m_capture, wantSystem, wantMic, m_options.MicGain,
                                               layout == AudioLayout::Split, m_folder);
    connect(
        m_mixer.get(), &AudioMixerFeed::ChannelLost, m_mixer.get(),
        [this](WasapiStreamKind kind) { OnChannelLost(kind); }, Qt::DirectConnection);
    const Platform::WasapiStream* system = m_capture->System();
    const Platform::WasapiStream* microphone = m_capture->Microphone();
    const QString lastError = m_capture->LastStartError();
    AppLogger::Info(QStringLiteral("RecordingSession: 音频 布局=") + AudioLayoutName(layout) +
                    QStringLiteral(" 系统路=") + Bool(wantSystem) + u'(' +
                    QString::number(system ? system->SampleRate() : 48000) + QStringLiteral("Hz/") +
                    QString::number(system ? system->Channels() : 2) + QStringLiteral("ch) 麦克风=") + Bool(wantMic) +
                    u'(' + QString::number(microphone ? microphone->SampleRate() : 48000) + QStringLiteral("Hz/") +
                    QString::number(microphone ? microphone->Channels() : 1) + QStringLiteral("ch) 系数=") +
                    QLocale::c().toString(double(AudioMixerFeed::ClampGain(m_options.MicGain)), 'f', 2) +
                    (lastError.isEmpty() ? QString() : QStringLiteral(" 起不来的路=") + lastError));
    return true;
}

void RecordingSession::OnChannelLost(WasapiStreamKind kind)
{
    if (kind == WasapiStreamKind::Microphone)
        Raise([&] { emit Degraded(DegradeReason::MicLost, QStringLiteral("麦克风已断开 · 继续以系统声音单路录制")); });
    else
        Raise([&] {
            emit Degraded(DegradeReason::SystemAudioLost, QStringLiteral("系统声音通道失效 · 继续以麦克风单路录制"));
        });
}

void RecordingSession::StartSegment()
{
    const QString path = m_folder + u'/' + SegmentFileName(m_segmentIndex);
    QStringList pipes;
    if (m_mixer) {
        const QString first = m_mixer->StartNewSegment();
        pipes = m_options.Audio == AudioLayout::Split ? QStringList{m_mixer->PipePathSystem(), m_mixer->PipePathMic()}
                                                      : QStringList{first};
    }
    const ProcessArguments arguments = BuildArgs(m_options, m_profile, MonitorHelper::GetVirtualScreenRect(),
                                                 qEnvironmentVariable("DISPLAY"), pipes, path);
    m_currentSegment = path;
    AppLogger::Info(QStringLiteral("RecordingSession: 段") + QString::number(m_segmentIndex) +
                    QStringLiteral(" 起进程：") + m_ffmpegPath + u' ' + arguments.Text());
    m_process = FfmpegProcess::Start(m_ffmpegPath, arguments);
    // The segment runs once ffmpeg writes: what comes before it is not
    // recorded, so the caller learns of the start only then.
    m_process->WaitForOutputTime(0, OutputStallLimitMs);
    connect(m_process.get(), &FfmpegProcess::UnexpectedExited, m_engine.get(), [this] { OnUnexpectedExit(); });
    // An exit during the wait was raised to nobody: handled once the caller
    // has its answer, as a later exit is.
    if (m_process->ExitReported())
        QMetaObject::invokeMethod(
            m_engine.get(), [this] { OnUnexpectedExit(); }, Qt::QueuedConnection);
}

void RecordingSession::OnUnexpectedExit()
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_stopping || !m_recording)
            return;
    }
    if (m_segmentEnding)
        return;
    const QString tail = m_process ? m_process->StderrTail() : QString();
    if (m_process)
        m_process->Dispose();
    if (m_timer)
        m_timer->stop();
    DisposeAudio();
    {
        const QMutexLocker locker(&m_lock);
        m_recording = false;
    }
    Raise([&] { emit Failed(tail.isEmpty() ? ProcessDied : ProcessDied + u'\n' + tail); });
}

void RecordingSession::Tick()
{
    try {
        Raise([&] { emit ProgressChanged(Elapsed()); });
        const qint64 free = m_freeSpace(m_folder);
        const qint64 bytesPerSecond = m_profile.ApproxVideoBitsPerSec / 8;
        if (free < bytesPerSecond * 15) {
            m_timer->stop();
            Raise(
                [&] { emit Degraded(DegradeReason::DiskLow, QStringLiteral("磁盘空间不足 · 已自动完成并保留前段")); });
            // On the engine thread: the timer is only stopped, never joined.
            StopOnEngine();
        } else if (!m_diskLowWarned && free < bytesPerSecond * 60) {
            m_diskLowWarned = true;
            Raise([&] { emit Degraded(DegradeReason::DiskLow, QStringLiteral("磁盘空间偏低，即将自动收尾")); });
        }
    } catch (...) {
    }
}

void RecordingSession::Pause()
{
    RunOnEngine([this] { PauseOnEngine(); });
}

void RecordingSession::PauseOnEngine()
{
    {
        const QMutexLocker locker(&m_lock);
        if (!m_recording || m_paused || m_stopping)
            return;
        m_paused = true;
        m_accumulatedMs += m_stretch.elapsed();
        m_stretch.invalidate();
    }
    if (m_mixer) {
        m_mixer->SetPaused(true);
        m_capture->SuspendAll();
    }
    GracefulEndSegment();
    Raise([&] { emit PauseStateChanged(true); });
}

void RecordingSession::AutoPause()
{
    RunOnEngine([this] {
        if (IsPaused())
            return;
        Raise([&] { emit Degraded(DegradeReason::ScreenLocked, QStringLiteral("检测到锁屏 · 已自动暂停")); });
        PauseOnEngine();
    });
}

void RecordingSession::Resume()
{
    RunOnEngine([this] { ResumeOnEngine(); });
}

void RecordingSession::ResumeOnEngine()
{
    {
        const QMutexLocker locker(&m_lock);
        if (!m_recording || !m_paused || m_stopping)
            return;
    }
    ++m_segmentIndex;
    StartSegment();
    if (m_mixer) {
        // A device lost meanwhile does not come back: its channel stays silent.
        if (const QString failures = m_capture->ResumeAll(); !failures.isEmpty())
            AppLogger::Warn(QStringLiteral("RecordingSession.Resume: 声音通道未能重启，该路按静音继续：") + failures);
        m_mixer->SetPaused(false);
    }
    {
        const QMutexLocker locker(&m_lock);
        m_stretch.start();
        m_paused = false;
    }
    Raise([&] { emit PauseStateChanged(false); });
}

void RecordingSession::GracefulEndSegment()
{
    m_segmentEnding = true;
    try {
        if (m_mixer)
            m_mixer->EndSegment();
        if (std::unique_ptr<FfmpegProcess> process = std::move(m_process)) {
            process->ExpectExit();
            // A slow encoder still holds grabbed frames in its queue, which
            // "q" would drop: it first encodes up to the moment of the end.
            // The picture runs from the grabber's opening, before the first
            // output (which waits for the sound pipes), so its time is
            // counted from the launch; a frame more covers the last picture.
            const qint64 endUs = process->RunningMs() * 1000 + 1'000'000 / std::max(1, m_profile.Fps);
            process->WaitForOutputTime(endUs, OutputStallLimitMs);
            process->GracefulStop(SegmentStopLimitMs);
            process->Dispose();
        }
    } catch (...) {
    }
    m_segmentEnding = false;
    AddCurrentSegmentIfValid();
}

bool RecordingSession::IsValidSegment(const QString& path)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.size() > MinSegmentBytes;
}

void RecordingSession::AddCurrentSegmentIfValid()
{
    try {
        if (IsValidSegment(m_currentSegment))
            m_segments.append(m_currentSegment);
    } catch (...) {
    }
    m_currentSegment.clear();
}

void RecordingSession::Stop()
{
    RunOnEngine([this] { StopOnEngine(); });
}

void RecordingSession::StopOnEngine()
{
    {
        const QMutexLocker locker(&m_lock);
        if (!m_recording || m_stopping)
            return;
        m_stopping = true;
    }
    if (m_timer)
        m_timer->stop();
    GracefulEndSegment();
    if (m_mixer) {
        const QPair<int, int> starved = m_mixer->StarveTicks();
        m_systemStarved = starved.first;
        m_microphoneStarved = starved.second;
        m_writtenBlocks = m_mixer->WrittenBlocks();
        m_allStarved = m_mixer->AllStarved();
    }
    DisposeAudio();
    {
        const QMutexLocker locker(&m_lock);
        m_recording = false;
        m_paused = false;
    }
    const QString master = m_folder + QStringLiteral("/Rec_") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                           QStringLiteral(".mp4");
    const QString message = SegmentMerger::Merge(m_ffmpegPath, m_segments, master);
    if (!message.isEmpty()) {
        {
            const QMutexLocker locker(&m_lock);
            m_masterPath.clear();
        }
        Raise([&] { emit Failed(message); });
        return;
    }
    const MasterInfo info = FfmpegProcess::ProbeMasterInfo(m_ffmpegPath, master);
    {
        const QMutexLocker locker(&m_lock);
        m_masterPath = master;
        m_masterSize = QSize(info.Width, info.Height);
    }
    Raise([&] { emit Completed(master, info.DurationSec); });
    const QSize size(info.Width, info.Height);
    m_selfCheck = QtConcurrent::run([this, master, size] { SelfCheckAndLog(master, size); });
}

void RecordingSession::SelfCheckAndLog(const QString& masterPath, QSize size)
{
    const MotionProbe motion = FfmpegProcess::ProbeMotionFrames(m_ffmpegPath, masterPath, SelfCheckLimitMs);
    QString picture;
    bool conclusive = false;
    if (motion.ChangedFrames < 0)
        picture = QStringLiteral("未完成（解码超时）");
    else if (motion.FrameCount > 1) {
        picture = QString::number(motion.ChangedFrames) + u'/' + QString::number(motion.FrameCount) +
                  QStringLiteral(" 帧有变化，峰值差 ") + QLocale::c().toString(motion.PeakDifference, 'f', 1) +
                  QStringLiteral("/255");
        conclusive = true;
    } else
        picture = QStringLiteral("未取到可比对的帧（total=") + QString::number(motion.FrameCount) +
                  QStringLiteral("，探测失败）");
    AppLogger::Info(QStringLiteral("RecordingSession: 自检 采集=X11 画面[") + picture + QStringLiteral("] 尺寸=") +
                    QString::number(size.width()) + u'x' + QString::number(size.height()) +
                    QStringLiteral(" 音频 写出拍=") + QString::number(m_writtenBlocks) +
                    QStringLiteral(" 读空拍 系统=") + QString::number(m_systemStarved) + QStringLiteral(" 麦克风=") +
                    QString::number(m_microphoneStarved) + QStringLiteral(" 母带=") + masterPath);
    const bool silent = m_options.Audio != AudioLayout::None && m_allStarved;
    if (conclusive && motion.ChangedFrames == 0)
        Raise([&] {
            emit Degraded(DegradeReason::CaptureStalled,
                          QStringLiteral("本次未捕获到任何画面变化（成品是一帧静止）· 采集通道 X11 · 成因见日志"));
        });
    else if (silent)
        Raise([&] {
            emit Degraded(DegradeReason::CaptureStalled,
                          QStringLiteral("本次音轨为纯静音（两路都没供上数）") + QStringLiteral(" · 成因见日志"));
        });
}

void RecordingSession::Abort()
{
    RunOnEngine([this] { AbortOnEngine(); });
}

void RecordingSession::AbortOnEngine()
{
    {
        const QMutexLocker locker(&m_lock);
        if (m_stopping)
            return;
        m_stopping = true;
        m_recording = false;
    }
    if (m_timer)
        m_timer->stop();
    try {
        if (m_process) {
            m_process->KillFast();
            m_process->Dispose();
        }
    } catch (...) {
    }
    m_process.reset();
    DisposeAudio();
    TempSpace::DeleteNow(m_folder);
}

void RecordingSession::Dispose()
{
    if (IsRecording())
        Abort();
}

} // namespace Ostrane::Core
