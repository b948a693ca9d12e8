#include "ToneLevel.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace Tamrix::Test {

double ToneLevelDb(std::span<const float> samples, int sampleRate, double frequency)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (const float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    const double normalised = power / (double(samples.size()) * double(samples.size()) + 1e-30);
    return 10.0 * std::log10(normalised + 1e-20);
}

double ChannelToneLevelDb(std::span<const float> interleaved, int channels, int channel, int sampleRate,
                          double frequency)
{
    std::vector<float> one;
    one.reserve(interleaved.size() / std::size_t(channels));
    for (std::size_t i = std::size_t(channel); i < interleaved.size(); i += std::size_t(channels))
        one.push_back(interleaved[i]);
    return ToneLevelDb(one, sampleRate, frequency);
}

SinkTone::SinkTone(double frequency, const QString& sink)
{
    m_source.setStandardOutputProcess(&m_player);
    m_source.setStandardErrorFile(QProcess::nullDevice());
    m_source.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(frequency), QStringLiteral("-ac"),
                    QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    m_player.start(QStringLiteral("pacat"),
                   {QStringLiteral("--playback"), QStringLiteral("--device=") + sink, QStringLiteral("--raw"),
                    QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                    QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    m_source.waitForStarted();
    m_player.waitForStarted();
}

SinkTone::~SinkTone()
{
    for (QProcess* process : {&m_source, &m_player}) {
        process->kill();
        process->waitForFinished();
    }
}

bool SinkTone::IsPlaying() const
{
    return m_source.state() == QProcess::Running && m_player.state() == QProcess::Running;
}

QString Pactl(const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool done =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

int PulseModuleIndex(const QString& moduleName)
{
    const QStringList lines = Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")})
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields[1] == moduleName)
            return fields[0].toInt();
    }
    return -1;
}

void EnsureHarnessSoundDevices()
{
    if (PulseModuleIndex(QStringLiteral("module-null-sink")) < 0)
        Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=sys"),
               QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
    if (PulseModuleIndex(QStringLiteral("module-sine-source")) < 0)
        Pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"), QStringLiteral("source_name=mic"),
               QStringLiteral("frequency=440")});
    Pactl({QStringLiteral("set-default-sink"), QStringLiteral("sys")});
    Pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
}

} // namespace Tamrix::Test
