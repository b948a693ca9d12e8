#include "services/translation/MiniWindowPlacement.h"

#include "base/util/Numeric.h"
#include "core/settings/AppSettings.h"

#include <algorithm>

namespace Ostrane::Services {

namespace {

int Px(double value)
{
    return Core::SaturatingRoundToInt(value);
}

QPoint Centre(const QRect& rect)
{
    return {rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
}

bool Holds(const QRect& bounds, const QPoint& point)
{
    return point.x() >= bounds.x() && point.x() <= bounds.x() + bounds.width() && point.y() >= bounds.y() &&
           point.y() <= bounds.y() + bounds.height();
}

qint64 CenterDistance(const QRect& bounds, const QPoint& point)
{
    const QPoint centre = Centre(bounds);
    const qint64 dx = qint64(centre.x()) - point.x(), dy = qint64(centre.y()) - point.y();
    return dx * dx + dy * dy;
}

} // namespace

std::optional<PlacementScreen> MiniWindowPlacement::PickScreen(const QList<PlacementScreen>& screens,
                                                               const std::optional<PlacementScreen>& primary,
                                                               const QPoint& point)
{
    for (const PlacementScreen& screen : screens)
        if (Holds(screen.Bounds, point))
            return screen;
    const auto nearest = std::min_element(screens.begin(), screens.end(), [&](const auto& a, const auto& b) {
        return CenterDistance(a.Bounds, point) < CenterDistance(b.Bounds, point);
    });
    if (nearest != screens.end())
        return *nearest;
    return primary;
}

QPoint MiniWindowPlacement::WindowPosition(const MiniWindowPlacementInput& input)
{
    const QRect& anchor = input.Anchor;
    const QPoint reference = input.Cursor.value_or(Centre(anchor));
    const std::optional<PlacementScreen> screen = PickScreen(input.Screens, input.Primary, reference);
    QRect work(0, 0, 1920, 1080);
    if (screen)
        work = screen->WorkArea.width() > 0 && screen->WorkArea.height() > 0 ? screen->WorkArea : screen->Bounds;
    const double scale = screen && screen->Scale > 0 ? screen->Scale : input.WindowScale > 0 ? input.WindowScale : 1.0;

    const int width = Px((input.WindowSize.width() > 0 ? input.WindowSize.width() : DefaultWidth) * scale);
    const int height = Px((input.WindowSize.height() > 0 ? input.WindowSize.height() : DefaultHeight) * scale);
    const int shadow = Px(ShadowMargin * scale);
    const int gap = Px(EdgeGap * scale);
    const int cardWidth = std::max(1, width - 2 * shadow);
    const int cardHeight = std::max(1, height - 2 * shadow);
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();

    const QString mode = Core::AppSettings::NormalizeTranslateMiniWindowPosition(input.Mode);
    int x = 0, y = 0;
    if (mode == u"CenterScreen" || mode == u"BottomCenter") {
        x = work.x() + std::max(0, (work.width() - cardWidth) / 2);
        y = mode == u"CenterScreen" ? work.y() + std::max(0, (work.height() - cardHeight) / 2)
                                    : work.y() + std::max(0, work.height() - cardHeight - Px(BottomOffset * scale));
    } else if (const std::optional<QPoint>& cursor = input.Cursor) {
        x = cursor->x() + gap + cardWidth > workRight ? cursor->x() - cardWidth - gap : cursor->x() + gap;
        y = cursor->y() + gap + cardHeight > workBottom ? cursor->y() - cardHeight - gap : cursor->y() + gap;
    } else {
        x = anchor.x();
        const int below = anchor.y() + anchor.height() + gap;
        y = below + cardHeight > workBottom ? anchor.y() - cardHeight - gap : below;
    }
    x = std::clamp(x, work.x() + gap, std::max(work.x() + gap, workRight - gap - cardWidth));
    y = std::clamp(y, work.y() + gap, std::max(work.y() + gap, workBottom - gap - cardHeight));
    return {x - shadow, y - shadow};
}

} // namespace Ostrane::Services
