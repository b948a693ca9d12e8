#pragma once

namespace Ostrane::Platform {

// What the player needs of a finished clip before it decodes a frame. Filled
// by its producer (the ffmpeg probe or the in-process reader), then only read.
struct ClipInfo
{
    int Width = 0;
    int Height = 0;
    double Fps = 25.0; // 25 when the producer found no usable rate
    double DurationSec = 0.0;
    bool HasAudio = false;

    bool HasVideo() const { return Width > 0 && Height > 0 && Fps > 0; }
};

} // namespace Ostrane::Platform
