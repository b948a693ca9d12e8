#pragma once

#include "platform/audio/WaveOutAudioPlayer.h"
#include "platform/process/ProcessArguments.h"

#include <QString>

namespace Ostrane::Core {

// The decoders of the preview's sound: an ffmpeg child read by PcmPipe, or
// the in-process reader for clips of the in-process engine.
class ClipSoundDecoder
{
public:
    using LogAction = Platform::WaveOutAudioPlayer::LogAction;

    ClipSoundDecoder() = delete;

    static Platform::WaveOutAudioPlayer::Decoder For(const QString& ffmpegPath, const QString& clipPath, bool inProcess,
                                                     const LogAction& log);
    static Platform::WaveOutAudioPlayer::Decoder Ffmpeg(QString ffmpegPath, QString clipPath, LogAction log);
    // First sound stream only, from startSeconds, as headerless 48 kHz stereo s16le.
    static Platform::ProcessArguments Arguments(const QString& clipPath, double startSeconds);
};

} // namespace Ostrane::Core
