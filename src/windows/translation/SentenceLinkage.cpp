#include "windows/translation/SentenceLinkage.h"

#include <algorithm>

namespace Ostrane::Windows {

std::optional<SentenceLinkage::Range> SentenceLinkage::PartnerRange(const QList<Core::TranslationTextPair>& pairs,
                                                                    bool fromSource, int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    std::optional<Range> range;
    for (const Core::TranslationTextPair& pair : pairs) {
        const qint64 start = fromSource ? pair.SourceStart : pair.TargetStart;
        const qint64 end = start + (fromSource ? pair.SourceLength : pair.TargetLength);
        const bool matches = lo == hi ? start <= lo && lo < end : lo < end && start < hi;
        if (!matches)
            continue;
        const int partnerStart = fromSource ? pair.TargetStart : pair.SourceStart;
        const int partnerEnd = fromSource ? pair.TargetStart + pair.TargetLength : pair.SourceStart + pair.SourceLength;
        if (!range)
            range = Range{partnerStart, partnerEnd};
        range->End = partnerEnd;
    }
    return range;
}

std::optional<double> SentenceLinkage::ProportionalOffset(double fromOffset, double fromRange, double toRange)
{
    if (!(fromRange > 0.5) || !(toRange > 0.5))
        return std::nullopt;
    return std::clamp(fromOffset / fromRange, 0.0, 1.0) * toRange;
}

double SentenceLinkage::PartnerScrollOffset(double y, double viewportHeight, double extentHeight)
{
    return std::clamp(y - viewportHeight / 3, 0.0, std::max(0.0, extentHeight - viewportHeight));
}

} // namespace Ostrane::Windows
