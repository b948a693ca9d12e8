#include "core/recording/ClipProbe.h"

#include "core/recording/FfmpegProcess.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace Ostrane::Core {

namespace {

// Digits and one optional dot whatever the user's locale says.
std::optional<double> ParseDecimal(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    double value = 0.0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

int ParseInt32(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error == std::errc::result_out_of_range)
        throw std::overflow_error("clip listing: number out of range");
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        throw std::invalid_argument("clip listing: not a number");
    return value;
}

} // namespace

std::optional<Platform::ClipInfo> ClipProbe::Probe(const QString& ffmpegPath, const QString& clipPath)
{
    if (ffmpegPath.isEmpty() || clipPath.isEmpty() || !QFileInfo::exists(ffmpegPath) || !QFileInfo::exists(clipPath))
        return std::nullopt;
    Platform::ProcessArguments arguments;
    arguments.Add(QStringLiteral("-hide_banner")).Add(QStringLiteral("-i")).AddQuoted(clipPath);
    QString listing;
    if (!FfmpegProcess::RunProbe(ffmpegPath, arguments, listing, ProbeLimitMs))
        return std::nullopt;
    return Parse(listing);
}

std::optional<Platform::ClipInfo> ClipProbe::Parse(const QString& listing)
{
    // The size needs two digits before the x, so a codec tag such as
    // 0x31637661 is never taken for it.
    static const QRegularExpression video(QStringLiteral(R"(Stream #\d+:\d+.*?: Video:.*?(\d{2,5})x(\d{2,5}))"));
    static const QRegularExpression audio(QStringLiteral(R"(Stream #\d+:\d+.*?: Audio:)"));
    static const QRegularExpression rate(QStringLiteral(R"((\d+(?:\.\d+)?) fps)"));
    static const QRegularExpression duration(QStringLiteral(R"(Duration:\s*(\d+):(\d+):(\d+(?:\.\d+)?))"));

    const QRegularExpressionMatch videoMatch = video.match(listing);
    if (!videoMatch.hasMatch())
        return std::nullopt;
    Platform::ClipInfo info;
    info.Width = ParseInt32(videoMatch.captured(1));
    info.Height = ParseInt32(videoMatch.captured(2));
    info.HasAudio = audio.match(listing).hasMatch();

    const QRegularExpressionMatch rateMatch = rate.match(listing);
    if (rateMatch.hasMatch()) {
        const std::optional<double> fps = ParseDecimal(rateMatch.captured(1));
        if (fps && *fps > 0.5 && *fps < 400)
            info.Fps = *fps;
    }
    const QRegularExpressionMatch durationMatch = duration.match(listing);
    if (durationMatch.hasMatch()) {
        const int hours = ParseInt32(durationMatch.captured(1));
        const int minutes = ParseInt32(durationMatch.captured(2));
        const std::optional<double> seconds = ParseDecimal(durationMatch.captured(3));
        if (seconds)
            info.DurationSec = hours * 3600.0 + minutes * 60.0 + *seconds;
    }
    if (info.DurationSec > 0.05 && info.HasVideo())
        return info;
    return std::nullopt;
}

} // namespace Ostrane::Core
