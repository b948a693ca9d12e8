#pragma once

#include <QList>
#include <QString>

namespace Tamrix::Test {

// A master written by the in-process writer: width x height at fps for
// seconds, red before 1 s and blue after, and one 48 kHz stereo sine track
// per entry of tones (the writer's track order).
bool WriteMaster(const QString& path, int width, int height, int fps, double seconds, const QList<double>& tones);

// The same through Debian's ffmpeg, with the video alone when tones is empty.
bool MakeFfmpegMaster(const QString& path, int width, int height, int fps, double seconds, const QList<double>& tones);

} // namespace Tamrix::Test
