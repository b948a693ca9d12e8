#include "longscroll/stitching/ImageStitcher.h"

#include <mutex>

namespace Ostrane::LongScroll {
namespace {

struct LastOutcome
{
    std::mutex Lock;
    QString Source;
    QString Score;
};

LastOutcome& Last()
{
    static LastOutcome last;
    return last;
}

} // namespace

void ImageStitcher::SetLast(const QString& source, const QString& score)
{
    LastOutcome& last = Last();
    const std::lock_guard guard(last.Lock);
    last.Source = source;
    last.Score = score;
}

void ImageStitcher::MarkStitched(const QString& source, const QString& score)
{
    SetLast(source, score);
}

QString ImageStitcher::GetLastDeltaSource()
{
    LastOutcome& last = Last();
    const std::lock_guard guard(last.Lock);
    return last.Source;
}

QString ImageStitcher::GetLastDeltaScore()
{
    LastOutcome& last = Last();
    const std::lock_guard guard(last.Lock);
    return last.Score;
}

QString ImageStitcher::NormalizeFailureReason(const QString& reason)
{
    if (reason.trimmed().isEmpty() || reason == u"None")
        return QStringLiteral("NoStableMatch");
    return reason;
}

} // namespace Ostrane::LongScroll
