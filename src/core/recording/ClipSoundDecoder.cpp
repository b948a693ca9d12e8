#include "core/recording/ClipSoundDecoder.h"

#include "core/recording/PcmPipe.h"
#include "platform/process/ChildProcessLauncher.h"

#include <QProcess>

#include <stdexcept>

namespace Ostrane::Core {

using Platform::WaveOutAudioPlayer;

WaveOutAudioPlayer::Decoder ClipSoundDecoder::For(const QString& ffmpegPath, const QString& clipPath, bool inProcess,
                                                  const LogAction& log)
{
    if (inProcess)
        return WaveOutAudioPlayer::InProcessDecoder(clipPath, log);
    return Ffmpeg(ffmpegPath, clipPath, log);
}

Platform::ProcessArguments ClipSoundDecoder::Arguments(const QString& clipPath, double startSeconds)
{
    Platform::ProcessArguments arguments;
    arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-nostdin"), QStringLiteral("-ss"), QString::number(startSeconds, 'f', 3),
                   QStringLiteral("-i")});
    arguments.AddQuoted(clipPath);
    arguments.Add({QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-vn"), QStringLiteral("-sn"),
                   QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-f"), QStringLiteral("s16le"),
                   QStringLiteral("-ac"), QString::number(WaveOutAudioPlayer::Channels), QStringLiteral("-ar"),
                   QString::number(WaveOutAudioPlayer::SampleRate), QStringLiteral("-")});
    return arguments;
}

WaveOutAudioPlayer::Decoder ClipSoundDecoder::Ffmpeg(QString ffmpegPath, QString clipPath, LogAction log)
{
    return [ffmpegPath = std::move(ffmpegPath), clipPath = std::move(clipPath), log = std::move(log)](
               double start, WaveOutAudioPlayer::ChunkQueue& queue, int chunkBytes, std::stop_token token) {
        // The child belongs to this thread: PcmPipe reads it here and kills it at the end.
        QProcess process;
        process.setReadChannel(QProcess::StandardOutput);
        if (!Platform::ChildProcessLauncher::Start(process, ffmpegPath, Arguments(clipPath, start)))
            throw std::runtime_error(process.errorString().toStdString());
        PcmPipe::Read(process, queue, chunkBytes, std::move(token), log, {});
    };
}

} // namespace Ostrane::Core
