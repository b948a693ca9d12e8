#pragma once

#include <QString>
#include <QStringList>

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

} // namespace Tamrix::Test
