#include "services/capture/CaptureStickerArchive.h"

#include "services/capture/CaptureOutputEffects.h"

#include <limits>

namespace Ostrane::Services {
namespace {

int SaturatingSum(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

StickerArchive CaptureStickerArchive::Build(const Input& input)
{
    const qint64 shadowMargin = CaptureOutputEffects::StickerShadowMargin(input.DpiScale);
    StickerArchive archive;
    archive.HistoryId = input.HistoryId;
    archive.Kind = QStringLiteral("image");
    archive.ClosedAt = input.ClosedAt;
    archive.State.X = SaturatingSum(qint64(input.Region.x()) - input.EffectMargin - shadowMargin);
    archive.State.Y = SaturatingSum(qint64(input.Region.y()) - input.EffectMargin - shadowMargin);
    archive.State.W = SaturatingSum(qint64(input.BakedSize.width()) + 2 * shadowMargin);
    archive.State.H = SaturatingSum(qint64(input.BakedSize.height()) + 2 * shadowMargin);
    archive.State.Scale = 1.0;
    archive.State.Shadow = true;
    archive.Card.ContentRadiusPx = input.ContentRadiusPx;
    archive.Card.StrokeWidthPx = input.StrokeWidthPx;
    archive.Card.BakedShadow = input.BakedShadow;
    archive.Shapes = input.Shapes;
    archive.Texts = input.Texts;
    return archive;
}

} // namespace Ostrane::Services
