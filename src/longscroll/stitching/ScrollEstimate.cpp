#include "longscroll/stitching/ScrollEstimate.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Ostrane::LongScroll {
namespace {

double ClampScore(double score)
{
    if (std::isnan(score))
        return score;
    return score < 0.0 ? 0.0 : (score > 1.0 ? 1.0 : score);
}

} // namespace

ScrollEstimate ScrollEstimate::Unreliable(const QString& reason, int staticLeading, int staticTrailing, double score,
                                          const QString& diagnostics)
{
    return ScrollEstimate{
        0, std::max(0, staticLeading), std::max(0, staticTrailing), false, reason, ClampScore(score), diagnostics};
}

ScrollEstimate ScrollEstimate::Accepted(int delta, const QString& reason, double score, const QString& diagnostics)
{
    return ScrollEstimate{delta, 0, 0, true, reason, ClampScore(score), diagnostics};
}

bool ScrollEstimate::operator==(const ScrollEstimate& other) const
{
    const bool sameScore = Score == other.Score || (std::isnan(Score) && std::isnan(other.Score));
    return ViewportDeltaAlong == other.ViewportDeltaAlong && StaticLeading == other.StaticLeading &&
           StaticTrailing == other.StaticTrailing && IsReliable == other.IsReliable && Reason == other.Reason &&
           sameScore && Diagnostics == other.Diagnostics;
}

QString ScrollEstimate::ToString() const
{
    return QStringLiteral("ScrollEstimate { ViewportDeltaAlong = ") + QString::number(ViewportDeltaAlong) +
           QStringLiteral(", StaticLeading = ") + QString::number(StaticLeading) +
           QStringLiteral(", StaticTrailing = ") + QString::number(StaticTrailing) + QStringLiteral(", IsReliable = ") +
           (IsReliable ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(", Reason = ") + Reason +
           QStringLiteral(", Score = ") +
           (std::isnan(Score) ? QStringLiteral("NaN")
                              : QLocale().toString(Score, 'g', QLocale::FloatingPointShortest)) +
           QStringLiteral(", Diagnostics = ") + Diagnostics + QStringLiteral(" }");
}

} // namespace Ostrane::LongScroll
