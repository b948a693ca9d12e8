#include "core/TextStickerRenderer.h"
#include "core/translation/ImageBackgroundModel.h"
#include "core/translation/LocalImageTranslation.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core {

namespace {

// Rectangle tests as the layout rules read them: overlap and containment
// work on the edges alone, so a rectangle without area still counts.
bool Intersects(const QRectF& a, const QRectF& b)
{
    return b.x() < a.x() + a.width() && a.x() < b.x() + b.width() && b.y() < a.y() + a.height() &&
           a.y() < b.y() + b.height();
}

bool Contains(const QRectF& outer, const QRectF& inner)
{
    return outer.x() <= inner.x() && inner.x() + inner.width() <= outer.x() + outer.width() && outer.y() <= inner.y() &&
           inner.y() + inner.height() <= outer.y() + outer.height();
}

QRectF Grown(const QRectF& rect, double by)
{
    return QRectF(rect.x() - by, rect.y() - by, rect.width() + 2 * by, rect.height() + 2 * by);
}

QRectF Union(const QRectF& a, const QRectF& b)
{
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    return QRectF(left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top);
}

// Empty when the two do not overlap.
QRectF Intersection(const QRectF& a, const QRectF& b)
{
    const double left = std::max(a.left(), b.left());
    const double top = std::max(a.top(), b.top());
    const double right = std::min(a.right(), b.right());
    const double bottom = std::min(a.bottom(), b.bottom());
    if (right < left || bottom < top)
        return QRectF();
    return QRectF(left, top, right - left, bottom - top);
}

// Whether the font's lines are taller than the box.
bool TallerThan(const QPaintDevice& surface, const QString& family, float size, const QRectF& box)
{
    const QFontMetricsF metrics(LocalImageTranslation::MakeFont(family, std::max(1.0f, size)), &surface);
    return metrics.lineSpacing() > box.height() + 0.5;
}

float Advance(const QFontMetricsF& metrics, const QString& text)
{
    return text.isEmpty() ? 0.0f : float(metrics.horizontalAdvance(text));
}

bool Appended(QList<QRectF>& list, const QRectF& rect)
{
    if (list.contains(rect))
        return false;
    list.append(rect);
    return true;
}

} // namespace

QFont LocalImageTranslation::MakeFont(const QString& family, float pixelSize)
{
    QFont font(family);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    // setPixelSize takes whole pixels only.
    font.setPointSizeF(double(pixelSize) * 72.0 / 96.0);
    return font;
}

QImage LocalImageTranslation::NewMeasuringSurface()
{
    QImage surface(1, 1, QImage::Format_ARGB32);
    surface.fill(Qt::transparent);
    surface.setDotsPerMeterX(SurfaceDotsPerMeter);
    surface.setDotsPerMeterY(SurfaceDotsPerMeter);
    return surface;
}

std::array<float, LocalImageTranslation::FontSizeCount> LocalImageTranslation::FontSizes(float basis)
{
    const float lowest = std::min(8.0f, 0.6f * basis);
    const float highest = std::max(0.88f * basis, lowest);
    std::array<float, FontSizeCount> sizes{};
    for (int k = 0; k < FontSizeCount; ++k)
        sizes[k] = highest - (highest - lowest) * float(k) / float(FontSizeCount - 1);
    return sizes;
}

std::optional<DrawPlan> LocalImageTranslation::FitAtSize(const QPaintDevice& surface, const QString& family,
                                                         const QString& text, const QRectF& rect, float size,
                                                         const QColor& color)
{
    const QFont font = MakeFont(family, std::max(1.0f, size));
    const QFontMetricsF metrics(font, &surface);
    const auto lineHeight = float(metrics.lineSpacing());

    // A text with its own line breaks that fits unwrapped keeps them as lines.
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(u'\n');
    float widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, Advance(metrics, line));
    if (widest > rect.width() + 0.5 || float(lines.size()) * lineHeight > rect.height() + 0.5) {
        std::optional<FittedLines> fitted = WrapFitted(metrics, text, rect, lineHeight);
        if (!fitted)
            return std::nullopt;
        lines = std::move(fitted->Lines);
        widest = fitted->Widest;
    }

    DrawPlan plan;
    plan.Bounds = rect;
    plan.Font = font;
    plan.Color = color;
    plan.LineHeight = lineHeight;
    plan.TextTop = float(rect.y() + std::max(0.0, (rect.height() - double(lines.size()) * lineHeight) * 0.5));
    plan.TextRight = float(rect.x() + widest);
    plan.Lines = std::move(lines);
    return plan;
}

std::optional<LocalImageTranslation::FittedLines> LocalImageTranslation::WrapFitted(const QFontMetricsF& metrics,
                                                                                    const QString& text,
                                                                                    const QRectF& rect,
                                                                                    float lineHeight)
{
    const int width = int(std::floor(rect.width()));
    QStringList lines = TextStickerRenderer::WrapText(metrics, text, width);
    if (lines.size() < 2)
        return std::nullopt;

    // The narrowest width that keeps the line count evens the lines out.
    if (!text.contains(u'\r') && !text.contains(u'\n') && width > 1) {
        const qsizetype count = lines.size();
        int lo = 1;
        int hi = width;
        for (int round = 0; round < 8 && lo < hi; ++round) {
            const int mid = lo + (hi - lo) / 2;
            QStringList candidate = TextStickerRenderer::WrapText(metrics, text, mid);
            const bool fits = candidate.size() <= count &&
                              std::all_of(candidate.cbegin(), candidate.cend(), [&](const QString& line) {
                                  return Advance(metrics, line) <= float(mid) + 0.5f;
                              });
            if (fits) {
                lines = std::move(candidate);
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
    }

    float widest = 0;
    for (const QString& line : lines) {
        const float advance = Advance(metrics, line);
        if (advance > rect.width() + 0.5)
            return std::nullopt;
        widest = std::max(widest, advance);
    }
    if (double(lines.size()) * lineHeight > rect.height() + 0.5)
        return std::nullopt;
    return FittedLines{std::move(lines), widest};
}

DrawPlan LocalImageTranslation::PlaceNearSource(const DrawPlan& plan, const QRectF& box)
{
    const QRectF& bounds = plan.Bounds;
    const double textWidth = double(plan.TextRight) - bounds.x();
    const double textHeight = double(plan.Lines.size()) * plan.LineHeight;
    const double w = std::min(std::max(textWidth, box.width()), bounds.width());
    const double v = std::min(std::max(textHeight, box.height()), bounds.height());
    const double dx = std::clamp(box.x() - bounds.x(), 0.0, std::max(0.0, bounds.width() - w));
    const double dy = std::clamp(box.y() - bounds.y(), 0.0, std::max(0.0, bounds.height() - v));

    DrawPlan placed = plan;
    placed.Bounds = QRectF(bounds.x() + dx, bounds.y() + dy, w, v);
    placed.TextTop = float(bounds.y() + dy + std::max(0.0, (v - textHeight) * 0.5));
    placed.TextRight = float(bounds.x() + dx + textWidth);
    return placed;
}

QList<QRectF> LocalImageTranslation::BlockedRects(const Regions& regions, int index, const QList<DrawPlan>& plans)
{
    QList<QRectF> blocked;
    blocked.reserve(regions.size() + plans.size());
    for (qsizetype i = 0; i < regions.size(); ++i) {
        if (i != index)
            blocked.append(regions[i].Bounds);
    }
    for (const DrawPlan& plan : plans)
        blocked.append(plan.Occupied());
    return blocked;
}

QRectF LocalImageTranslation::BorrowHorizontally(std::span<const quint32> pixels, int width, int height,
                                                 const BackgroundProfile& profile, const QRectF& rect,
                                                 const QRectF& box, const Regions& regions, int index,
                                                 const QList<DrawPlan>& plans, bool leftwards)
{
    if (!ImageBackgroundModel::CanBorrowBlank(profile))
        return rect;

    const double reach = std::max(160.0, 2 * box.width());
    double limit = leftwards ? std::max(0.0, box.x() - reach) : std::min(double(width), box.right() + reach);
    for (const QRectF& other : BlockedRects(regions, index, plans)) {
        if (!(other.top() < rect.bottom() && other.bottom() > rect.top()))
            continue;
        if (leftwards && other.left() < box.left())
            limit = std::max(limit, std::min(other.right() + 2, box.x()));
        else if (!leftwards && other.right() > box.right())
            limit = std::min(limit, std::max(other.left() - 2, box.right()));
    }

    const int from = std::max(0, int(std::floor(rect.y())));
    const int to = std::min(height, int(std::ceil(rect.bottom())));
    const auto blank = [&](int x) {
        return ImageBackgroundModel::IsBlankStrip(pixels, width, height, profile, true, x, from, to);
    };
    if (leftwards) {
        double left = rect.left();
        for (int x = int(std::floor(rect.x())) - 1; std::ceil(limit) <= x && blank(x); --x)
            left = x;
        return QRectF(left, rect.y(), rect.right() - left, rect.height());
    }
    double right = rect.right();
    for (int x = int(std::ceil(rect.right())); x < std::floor(limit) && blank(x);)
        right = ++x;
    return QRectF(rect.x(), rect.y(), right - rect.x(), rect.height());
}

QRectF LocalImageTranslation::BorrowVertically(std::span<const quint32> pixels, int width, int height,
                                               const BackgroundProfile& profile, const QRectF& rect, const QRectF& box,
                                               const Regions& regions, int index, const QList<DrawPlan>& plans)
{
    if (!ImageBackgroundModel::CanBorrowBlank(profile))
        return rect;

    const double reach = std::max(32.0, 3 * box.height());
    double topLimit = std::max(0.0, box.y() - reach);
    double bottomLimit = std::min(double(height), box.bottom() + reach);
    for (const QRectF& other : BlockedRects(regions, index, plans)) {
        if (!(other.left() < rect.right() && other.right() > rect.left()))
            continue;
        if (other.top() < box.top())
            topLimit = std::max(topLimit, std::min(other.bottom() + 2, box.y()));
        if (other.bottom() > box.bottom())
            bottomLimit = std::min(bottomLimit, std::max(other.top() - 2, box.bottom()));
    }

    const int from = std::max(0, int(std::floor(rect.x())));
    const int to = std::min(width, int(std::ceil(rect.right())));
    const auto blank = [&](int y) {
        return ImageBackgroundModel::IsBlankStrip(pixels, width, height, profile, false, y, from, to);
    };
    double bottom = rect.bottom();
    for (int y = int(std::ceil(rect.bottom())); y < std::floor(bottomLimit) && blank(y);)
        bottom = ++y;
    double top = rect.top();
    for (int y = int(std::floor(rect.y())) - 1; std::ceil(topLimit) <= y && blank(y); --y)
        top = y;
    return QRectF(rect.x(), top, rect.width(), bottom - top);
}

QRectF LocalImageTranslation::PanelRoom(const QRectF& box, const QList<QRectF>& obstacles, int width, int height)
{
    double left = 0;
    double top = 0;
    double right = width;
    double bottom = height;
    for (const QRectF& o : obstacles) {
        if (o.bottom() > box.y() && box.bottom() > o.y()) {
            if (box.x() >= o.right())
                left = std::max(left, o.right() + 2);
            if (o.x() >= box.right())
                right = std::min(right, o.x() - 2);
        }
        if (o.right() > box.x() && box.right() > o.x()) {
            if (box.y() >= o.bottom())
                top = std::max(top, o.bottom() + 2);
            if (o.y() >= box.bottom())
                bottom = std::min(bottom, o.y() - 2);
        }
    }
    const double x = std::min(left, box.x());
    const double y = std::min(top, box.y());
    return QRectF(x, y, std::max(right, box.right()) - x, std::max(bottom, box.bottom()) - y);
}

std::optional<QRectF> LocalImageTranslation::TrimOutOf(const QRectF& area, const QRectF& obstacle,
                                                       const QRectF& required)
{
    if (!Intersects(area, obstacle))
        return area;

    struct Cut
    {
        QRectF Part;
        double Loss;
    };
    // On equal loss the earlier cut wins: left, right, top, bottom.
    const std::array<Cut, 4> cuts{{
        {QRectF(area.x(), area.y(), obstacle.x() - area.x(), area.height()), area.right() - obstacle.x()},
        {QRectF(obstacle.right(), area.y(), area.right() - obstacle.right(), area.height()),
         obstacle.right() - area.x()},
        {QRectF(area.x(), area.y(), area.width(), obstacle.y() - area.y()), area.bottom() - obstacle.y()},
        {QRectF(area.x(), obstacle.bottom(), area.width(), area.bottom() - obstacle.bottom()),
         obstacle.bottom() - area.y()},
    }};
    const Cut* best = nullptr;
    for (const Cut& cut : cuts) {
        if (cut.Part.width() < 1 || cut.Part.height() < 1 || !Contains(cut.Part, required))
            continue;
        if (!best || cut.Loss < best->Loss)
            best = &cut;
    }
    if (!best)
        return std::nullopt;
    return best->Part;
}

std::optional<DrawPlan> LocalImageTranslation::Layout123(const QPaintDevice& surface, const QString& family,
                                                         const BackgroundProfile& profile, const QString& text,
                                                         const QRectF& box, const Regions& regions, int index,
                                                         const QList<DrawPlan>& plans, std::span<const quint32> pixels,
                                                         int width, int height)
{
    const QColor color = QColor::fromRgba(profile.TextColor);
    std::optional<QList<QRectF>> candidates;
    for (const float size : FontSizes(float(box.height()))) {
        if (TallerThan(surface, family, size, box))
            continue;
        if (std::optional<DrawPlan> plan = FitAtSize(surface, family, text, box, size, color))
            return plan;

        // Borrowed rectangles depend on the box only: found once, kept for every smaller size.
        if (!candidates) {
            const auto borrowHorizontally = [&](const QRectF& rect, bool leftwards) {
                return BorrowHorizontally(pixels, width, height, profile, rect, box, regions, index, plans, leftwards);
            };
            const QRectF h1 = borrowHorizontally(box, false);
            const QRectF h2 = borrowHorizontally(h1, true);
            QList<QRectF> sources;
            for (const QRectF& source : {box, h1, h2})
                Appended(sources, source);
            candidates.emplace();
            for (const QRectF& rect : {h1, h2}) {
                if (rect != box)
                    Appended(*candidates, rect);
            }
            for (const QRectF& source : sources) {
                const QRectF rect =
                    BorrowVertically(pixels, width, height, profile, source, box, regions, index, plans);
                if (rect != box)
                    Appended(*candidates, rect);
            }
        }
        for (const QRectF& rect : *candidates) {
            if (std::optional<DrawPlan> plan = FitAtSize(surface, family, text, rect, size, color))
                return PlaceNearSource(*plan, box);
        }
    }
    return std::nullopt;
}

std::optional<DrawPlan> LocalImageTranslation::LayoutPanel(const QPaintDevice& surface, const QString& family,
                                                           const BackgroundProfile& profile, const QString& text,
                                                           const QRectF& box, const Regions& regions, int index,
                                                           const QList<DrawPlan>& plans, int width, int height)
{
    // The placeholder profile of a background that could not be judged.
    if (profile.Mask.empty())
        return std::nullopt;

    const QList<QRectF> obstacles = BlockedRects(regions, index, plans);
    const auto nearObstacle = [&](const QRectF& rect) {
        return std::any_of(obstacles.cbegin(), obstacles.cend(),
                           [&](const QRectF& o) { return Intersects(Grown(o, 2), rect); });
    };
    if (nearObstacle(box))
        return std::nullopt;

    QList<QRectF> spaced;
    spaced.reserve(obstacles.size());
    for (const QRectF& o : obstacles)
        spaced.append(Grown(o, 4));
    const QRectF room = PanelRoom(box, spaced, width, height);
    const QRectF picture(0, 0, width, height);
    const QColor color = QColor::fromRgba(profile.TextColor);

    for (const float size : FontSizes(float(box.height()))) {
        if (TallerThan(surface, family, size, box))
            continue;
        for (int step = 1; step <= 8; ++step) {
            const double t = step * 0.125;
            const double left = box.x() - t * (box.x() - room.x());
            const double top = box.y() - t * (box.y() - room.y());
            const double right = box.right() + t * (room.right() - box.right());
            const double bottom = box.bottom() + t * (room.bottom() - box.bottom());
            std::optional<QRectF> candidate = QRectF(left, top, right - left, bottom - top);
            for (const QRectF& o : obstacles) {
                candidate = TrimOutOf(*candidate, Grown(o, 6), box);
                if (!candidate || !Contains(*candidate, box))
                    break;
            }
            if (!candidate || !Contains(*candidate, box))
                continue;

            std::optional<DrawPlan> plan = FitAtSize(surface, family, text, *candidate, size, color);
            if (!plan)
                continue;
            DrawPlan placed = PlaceNearSource(*plan, box);
            const QRectF textRect(placed.Bounds.x(), placed.TextTop, double(placed.TextRight) - placed.Bounds.x(),
                                  double(placed.Lines.size()) * placed.LineHeight);
            const QRectF panel = Intersection(Grown(Union(box, textRect), 4), picture);
            if (panel.width() < 1 || panel.height() < 1 || nearObstacle(panel))
                continue;

            const ImageBackgroundModel::PanelColorChoice colors =
                ImageBackgroundModel::PanelColors(profile, float(panel.center().x()), float(panel.center().y()));
            placed.Color = QColor::fromRgba(colors.Text);
            placed.Panel = panel;
            placed.PanelColor = QColor::fromRgba(colors.Background);
            placed.Contrast = colors.Contrast;
            return placed;
        }
    }
    return std::nullopt;
}

} // namespace Ostrane::Core
