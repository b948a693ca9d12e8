#include "platform/audio/WaveOutAudioPlayer.h"

#include "platform/media/WindowsFramePump.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QEventLoop>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <future>

namespace Ostrane::Platform {

namespace {

QString ErrText(QAudio::Error code, const QString& detail = {})
{
    static const char* const names[] = {"NoError", "OpenError", "IOError", "UnderrunError", "FatalError"};
    const int value = static_cast<int>(code);
    QString text = QStringLiteral("err=") + QString::number(value);
    if (value >= 0 && value < 5)
        text += QLatin1Char(' ') + QString::fromLatin1(names[value]);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

QAudioFormat OutputFormat()
{
    QAudioFormat format;
    format.setSampleRate(WaveOutAudioPlayer::SampleRate);
    format.setChannelCount(WaveOutAudioPlayer::Channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// The sink and its refill timer; created, used and destroyed on the output
// thread, so nothing here needs a lock.
class WaveOutAudioPlayer::Output final : public QObject
{
public:
    Output(const QAudioDevice& device, const QAudioFormat& format)
        : m_sink(device, format)
        , m_silence(ChunkBytes, '\0')
    {
        m_sink.setBufferSize(DeviceBuffers * ChunkBytes);
        m_sink.setVolume(1.0);
        m_io = m_sink.start();
        // Nothing reaches the device before Start.
        m_sink.suspend();
        m_refill.setInterval(RefillMs);
        m_refill.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_refill, &QTimer::timeout, this, [this] { Refill(); });
    }

    QString Error() const
    {
        if (!m_io)
            return ErrText(m_sink.error(), QStringLiteral("出声设备打不开"));
        return m_sink.error() == QAudio::OpenError || m_sink.error() == QAudio::FatalError ? ErrText(m_sink.error())
                                                                                           : QString();
    }

    void Replace(std::shared_ptr<ChunkQueue> queue)
    {
        // A reset drops what the device still held of the old position.
        m_sink.reset();
        m_io = m_sink.start();
        if (!m_refill.isActive() || m_paused)
            m_sink.suspend();
        m_queue = std::move(queue);
        Refill();
    }

    void Start()
    {
        m_paused = false;
        m_sink.resume();
        if (!m_refill.isActive())
            m_refill.start();
        Refill();
    }

    void Pause()
    {
        m_sink.suspend();
        m_paused = true;
    }

private:
    void Refill()
    {
        if (m_paused || !m_queue || !m_io || !m_refill.isActive())
            return;
        for (int i = 0; i < DeviceBuffers && m_sink.bytesFree() >= ChunkBytes; ++i) {
            const std::optional<QByteArray> chunk = m_queue->TryTake();
            if (!chunk) {
                m_io->write(m_silence);
                continue;
            }
            const qsizetype length = std::min<qsizetype>(chunk->size(), ChunkBytes);
            if (length == ChunkBytes) {
                m_io->write(*chunk);
                continue;
            }
            QByteArray padded(ChunkBytes, '\0');
            std::memcpy(padded.data(), chunk->constData(), static_cast<size_t>(length));
            m_io->write(padded);
        }
    }

    QAudioSink m_sink;
    QIODevice* m_io = nullptr;
    QTimer m_refill;
    const QByteArray m_silence;
    std::shared_ptr<ChunkQueue> m_queue;
    bool m_paused = false;
};

WaveOutAudioPlayer::WaveOutAudioPlayer(Decoder decoder, LogAction log)
    : m_decoder(std::move(decoder))
    , m_log(std::move(log))
{}

WaveOutAudioPlayer::~WaveOutAudioPlayer()
{
    Dispose();
}

WaveOutAudioPlayer::Decoder WaveOutAudioPlayer::InProcessDecoder(QString clipPath, LogAction log)
{
    return [clipPath = std::move(clipPath), log = std::move(log)](double start, ChunkQueue& queue, int chunkBytes,
                                                                  std::stop_token token) {
        WindowsPcmPipe::Read(clipPath, start, queue, chunkBytes, std::move(token), {}, log);
    };
}

bool WaveOutAudioPlayer::Open()
{
    if (m_output)
        return true;
    try {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            m_lastError = ErrText(QAudio::OpenError, QStringLiteral("没有出声设备"));
            return false;
        }
        const QAudioFormat format = OutputFormat();
        if (!device.isFormatSupported(format)) {
            m_lastError = ErrText(QAudio::OpenError, QStringLiteral("设备不支持 48 kHz 立体声 16 位"));
            return false;
        }
        auto opened = std::make_shared<std::promise<QString>>();
        std::future<QString> result = opened->get_future();
        auto output = std::make_shared<Output*>(nullptr);
        std::unique_ptr<QThread> thread(QThread::create([device, format, opened, output] {
            Output sink(device, format);
            const QString error = sink.Error();
            if (!error.isEmpty()) {
                opened->set_value(error);
                return;
            }
            *output = &sink;
            opened->set_value(QString());
            // QThread::quit ends this loop too.
            QEventLoop loop;
            loop.exec();
        }));
        thread->setObjectName(QStringLiteral("tamrix-waveout"));
        thread->start();
        const QString error = result.get();
        if (!error.isEmpty()) {
            thread->wait();
            m_lastError = error;
            return false;
        }
        m_thread = std::move(thread);
        m_output = *output;
        return true;
    } catch (const std::exception& error) {
        m_lastError = QString::fromUtf8(error.what());
        return false;
    }
}

void WaveOutAudioPlayer::Restart(double seconds)
{
    StopDecoder();
    if (!m_output)
        return;
    auto queue = std::make_shared<ChunkQueue>(QueueChunks);
    try {
        if (!m_decoder)
            throw std::runtime_error("没有解码器");
        m_decoderStop = std::stop_source();
        m_decoderThread =
            std::thread([decoder = m_decoder, queue, seconds, token = m_decoderStop.get_token(), log = m_log] {
                try {
                    decoder(seconds, *queue, ChunkBytes, token);
                } catch (const std::exception& error) {
                    if (log)
                        log(QStringLiteral("[音频] 解码进程没起来（本轮无声）：") + QString::fromUtf8(error.what()));
                }
                queue->Complete();
            });
    } catch (const std::exception& error) {
        Log(QStringLiteral("[音频] 解码进程没起来（本轮无声）：") + QString::fromUtf8(error.what()));
        queue->Complete();
    }
    QMetaObject::invokeMethod(
        m_output, [output = m_output, queue] { output->Replace(queue); }, Qt::QueuedConnection);
}

void WaveOutAudioPlayer::Start()
{
    if (!m_output)
        return;
    QMetaObject::invokeMethod(
        m_output, [output = m_output] { output->Start(); }, Qt::QueuedConnection);
}

void WaveOutAudioPlayer::Pause()
{
    if (!m_output)
        return;
    QMetaObject::invokeMethod(
        m_output, [output = m_output] { output->Pause(); }, Qt::QueuedConnection);
}

void WaveOutAudioPlayer::StopDecoder()
{
    m_decoderStop.request_stop();
    if (m_decoderThread.joinable())
        m_decoderThread.join();
}

void WaveOutAudioPlayer::Dispose()
{
    // The output thread ends with its event loop, so waiting for it is never
    // cut short: the sink is gone before the buffers it used.
    m_output = nullptr;
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }
    StopDecoder();
}

void WaveOutAudioPlayer::Log(const QString& text) const
{
    if (m_log)
        m_log(text);
}

} // namespace Ostrane::Platform
