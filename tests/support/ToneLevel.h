#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <span>

namespace Tamrix::Test {

// The power of one frequency in a block of samples (Goertzel), in dB.
double ToneLevelDb(std::span<const float> samples, int sampleRate, double frequency);
// The same for interleaved samples, of one channel.
double ChannelToneLevelDb(std::span<const float> interleaved, int channels, int channel, int sampleRate,
                          double frequency);

// A sine played into a sound-server sink: Debian's ffmpeg makes it (lavfi),
// pacat plays it. Stops when it goes.
class SinkTone
{
public:
    SinkTone(double frequency, const QString& sink = QStringLiteral("sys"));
    ~SinkTone();
    SinkTone(const SinkTone&) = delete;
    SinkTone& operator=(const SinkTone&) = delete;

    bool IsPlaying() const;

private:
    QProcess m_source;
    QProcess m_player;
};

// pactl with these arguments; its standard output, or empty text when it failed.
QString Pactl(const QStringList& arguments, bool* ok = nullptr);
// The index of the first loaded module of that name; -1 when none.
int PulseModuleIndex(const QString& moduleName);
// The harness's devices, loaded again where a test took them away: the null
// sink "sys" (48 kHz stereo) and the 440 Hz sine source "mic", both the
// defaults.
void EnsureHarnessSoundDevices();

} // namespace Tamrix::Test
