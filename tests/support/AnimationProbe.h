#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Tamrix::Test {

// An animation or video as ffmpeg decodes it: every frame as packed BGRA.
struct DecodedFrames
{
    int Width = 0;
    int Height = 0;
    QList<QByteArray> Frames;
};
DecodedFrames DecodeFrames(const QString& path, int width, int height);

// The packet durations ffprobe reads from a GIF, in hundredths of a second; one hundredth is read as it stands
// (ffmpeg would otherwise take it for 10, as browsers do).
QList<int> GifDelays(const QString& path);
// ffprobe's "key=value" answer for one stream entry, e.g. ("a:0", "codec_name").
QString ProbeStreamEntry(const QString& path, const QString& stream, const QString& entry);

// Mean absolute difference per channel (B, G, R) of two BGRA buffers, and the
// same after averaging 8 x 8 blocks, which dithering noise does not survive.
double MeanDifference(const QByteArray& a, const QByteArray& b);
double BlockDifference(const QByteArray& a, const QByteArray& b, int width, int height);

} // namespace Tamrix::Test
