#pragma once

#include "platform/process/ProcessArguments.h"

#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// Joins the segments of a recording, without re-encoding, into one MP4 and
// checks that it was written. Returns an English error text for the log and
// the engine's failure report (empty on success); never throws. Blocks until
// ffmpeg is done or its time limit passed; the segments are left alone.
class SegmentMerger
{
public:
    static constexpr int MinLimitMs = 60000;
    static constexpr int LimitMsPerGiB = 30000;

    SegmentMerger() = delete;

    static QString Merge(const QString& ffmpegPath, const QStringList& segments, const QString& outputPath);

    // Empty text when ffmpeg exited with code 0; past limitMs its process
    // group is killed and the text names the limit.
    static QString RunAndWait(const QString& ffmpegPath, const Platform::ProcessArguments& arguments, int limitMs);

    // Empty text when the output is a non-empty file.
    static QString VerifyOutput(const QString& outputPath, const QString& stage);

    // 60 s, and 30 s more for every GiB of segments.
    static int LimitMsFor(qint64 segmentBytes);
};

} // namespace Ostrane::Core
