#include "core/recording/RecordingSessionFactory.h"

#include "base/logging/AppLogger.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/RecordingSession.h"
#include "core/recording/WindowsRecordingSession.h"

namespace Ostrane::Core {

using Selected = RecordingSessionFactory::SelectedRecordingSession;

RecordingSessionFactory::Engines RecordingSessionFactory::RealEngines()
{
    return {
        [](const RecordingOptions& options) { return std::make_unique<WindowsRecordingSession>(options); },
        [](const RecordingOptions& options) { return std::make_unique<RecordingSession>(options); },
        [](const QString& configured) { return FfmpegLocator::TryFind(configured); },
    };
}

Selected::SelectedRecordingSession(RecordingOptions options, Engines engines)
    : m_options(std::move(options))
    , m_engines(std::move(engines))
{}

Selected::~SelectedRecordingSession()
{
    Forget();
}

IRecordingSession* Selected::Bind(std::unique_ptr<IRecordingSession> session)
{
    m_inner = std::move(session);
    IRecordingSession* inner = m_inner.get();
    // Direct: the engines raise on their own threads, and the subscribers
    // marshal themselves.
    connect(inner, &IRecordingSession::ProgressChanged, this, &IRecordingSession::ProgressChanged,
            Qt::DirectConnection);
    connect(inner, &IRecordingSession::PauseStateChanged, this, &IRecordingSession::PauseStateChanged,
            Qt::DirectConnection);
    connect(inner, &IRecordingSession::Degraded, this, &IRecordingSession::Degraded, Qt::DirectConnection);
    connect(inner, &IRecordingSession::Completed, this, &IRecordingSession::Completed, Qt::DirectConnection);
    connect(inner, &IRecordingSession::Failed, this, &IRecordingSession::Failed, Qt::DirectConnection);
    return inner;
}

void Selected::Forget()
{
    if (!m_inner)
        return;
    m_inner->Dispose();
    m_inner.reset();
}

bool Selected::Start(QString& error)
{
    error.clear();
    if (m_inner) {
        error = QStringLiteral("录制已启动");
        return false;
    }
    if (m_options.Engine == RecordEngine::Ffmpeg)
        return Bind(m_engines.Ffmpeg(m_options))->Start(error);

    QString nativeError;
    if (Bind(m_engines.Windows(m_options))->Start(nativeError))
        return true;
    if (nativeError.isEmpty())
        nativeError = QStringLiteral("Windows 录制不可用");
    Forget();
    if (m_options.Engine == RecordEngine::Windows) {
        error = nativeError;
        return false;
    }
    if (!m_engines.FindFfmpeg(m_options.FfmpegPath.value_or(QString()))) {
        error = nativeError + u'\n' + QStringLiteral("可在设置中选择 FFmpeg 并安装运行组件。");
        return false;
    }
    if (!Bind(m_engines.Ffmpeg(m_options))->Start(error))
        return false;
    AppLogger::Warn(QStringLiteral("RecordingSession: Windows 原生引擎启动失败，改用 FFmpeg：") + nativeError);
    emit Degraded(DegradeReason::EngineFallback,
                  QStringLiteral("Windows 原生引擎启动失败，已使用 FFmpeg：") + nativeError);
    return true;
}

void Selected::Pause()
{
    if (m_inner)
        m_inner->Pause();
}

void Selected::Resume()
{
    if (m_inner)
        m_inner->Resume();
}

void Selected::AutoPause()
{
    if (m_inner)
        m_inner->AutoPause();
}

void Selected::Stop()
{
    if (m_inner)
        m_inner->Stop();
}

void Selected::Abort()
{
    if (m_inner)
        m_inner->Abort();
}

// The engine stays until this object goes: another thread may still be
// inside its Stop, waiting for its thread, when the completion disposes it.
void Selected::Dispose()
{
    if (m_inner)
        m_inner->Dispose();
}

bool Selected::IsPaused() const
{
    return m_inner && m_inner->IsPaused();
}

RecordEngine Selected::Engine() const
{
    return m_inner ? m_inner->Engine() : m_options.Engine;
}

QString Selected::MasterMp4Path() const
{
    return m_inner ? m_inner->MasterMp4Path() : QString();
}

QSize Selected::MasterSizePx() const
{
    return m_inner ? m_inner->MasterSizePx() : QSize(0, 0);
}

} // namespace Ostrane::Core
