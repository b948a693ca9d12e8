#pragma once

#include "platform/media/ClipInfo.h"

#include <QString>

#include <optional>

namespace Ostrane::Core {

// Finds a finished clip's size, rate, duration and sound from ffmpeg's stream
// listing. Blocks up to ProbeLimitMs: call it on a worker, never the UI thread.
class ClipProbe
{
public:
    static constexpr int ProbeLimitMs = 6000;

    ClipProbe() = delete;

    // None when ffmpeg or the clip is missing, the probe failed or ran late,
    // or the listing shows no usable video or duration.
    static std::optional<Platform::ClipInfo> Probe(const QString& ffmpegPath, const QString& clipPath);
    // The listing part, for the text ffmpeg printed.
    static std::optional<Platform::ClipInfo> Parse(const QString& listing);
};

} // namespace Ostrane::Core
