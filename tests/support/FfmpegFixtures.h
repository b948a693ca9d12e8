#pragma once

#include <QString>
#include <QStringList>

class QImage;

namespace Tamrix::Test {

// Debian's ffmpeg (setup installs it); empty when it is missing.
QString SystemFfmpeg();

// Writes an executable /bin/sh script with this body; its path.
QString WriteScript(const QString& path, const QString& body);
// Writes a file that only its owner reads and writes, and runs if executable.
bool WriteOwnerFile(const QString& path, const QByteArray& content, bool executable);

// Runs Debian's ffmpeg with "-hide_banner -loglevel error -y" and these
// arguments, e.g. to make a tiny clip from lavfi; true when it exited with 0.
bool RunSystemFfmpeg(const QStringList& arguments);

// A tiny moving clip of 64x48 at 10 fps from lavfi's testsrc2.
bool MakeTestClip(const QString& path, double seconds, const QString& format = {});

// A clip whose frame k shows its number: the left half gray (k mod 30) x 8,
// the right half gray (k div 30) x 40; with a sine of toneHz when above 0.
bool MakePatternClip(const QString& path, int width, int height, int fps, double seconds, double toneHz = 0);
// The frame number a picture of MakePatternClip shows; -1 when it is none.
int PatternFrameIndex(const QImage& image);

} // namespace Tamrix::Test
