#include "core/capture/selection/SelectionEffects.h"

#include "core/capture/selection/SuperellipseCorners.h"
#include "base/util/Numeric.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

// Reading probes accept any format; alpha is read from 32-bit pixels.
QImage AsArgb(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied ||
        image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

bool InsideSuperellipse(float dx, float dy, float radius)
{
    const float x = dx / radius, y = dy / radius;
    return x * x * x * x * x + y * y * y * y * y < 1.0f;
}

// Skips the arc search where its answer is known to leave the pixel clear:
// the superellipse of radius r - d lies at least d inside the one of radius
// r (and the one of r + d at least d outside it), being scaled copies about
// the corner centre whose inradius is their radius.
bool OutsideShadowReach(float dx, float dy, float r, float stroke)
{
    constexpr float slack = 1e-2f;
    // Table entries from 144 on are 0.
    constexpr float reach = (SelectionEffects::ShadowLutSize - 1) / 4.0f;
    const float inner = r - (1.0f + slack);
    if (inner > 0.0f && InsideSuperellipse(dx, dy, inner))
        return true;
    return !InsideSuperellipse(dx, dy, r + stroke + reach + slack);
}

// The arc distances of one corner, shared by all four: the card sits at a
// half-pixel grid, so every corner sees exactly the same offsets (mirrored).
class CornerDistances
{
public:
    CornerDistances(float r, float reach)
        : m_r(r)
        , m_size(std::max(0, static_cast<int>(std::ceil(2.0f * reach)) + 2))
        , m_values(static_cast<std::size_t>(m_size) * static_cast<std::size_t>(m_size),
                   std::numeric_limits<float>::quiet_NaN())
    {}

    float At(float dx, float dy)
    {
        const float ix = dx * 2.0f, iy = dy * 2.0f;
        if (ix != std::floor(ix) || iy != std::floor(iy) || ix < 0.0f || iy < 0.0f ||
            ix >= static_cast<float>(m_size) || iy >= static_cast<float>(m_size))
            return SuperellipseCorners::DistanceToSuperellipseArc(dx, dy, m_r);
        float& value =
            m_values[static_cast<std::size_t>(iy) * static_cast<std::size_t>(m_size) + static_cast<std::size_t>(ix)];
        if (std::isnan(value))
            value = SuperellipseCorners::DistanceToSuperellipseArc(dx, dy, m_r);
        return value;
    }

private:
    float m_r;
    int m_size;
    std::vector<float> m_values;
};

// Fills one band of the canvas (cleared beforehand) with the shadow alpha of
// every pixel's distance from the outer edge of the stroke around card.
void WriteShadowBand(QImage& canvas, const QRect& band, const QRectF& card, float r, float stroke,
                     const SelectionEffects::ShadowAlphaLut& lut, CornerDistances& corners)
{
    const QRect area = band.intersected(canvas.rect());
    if (area.isEmpty())
        return;
    const auto left = static_cast<float>(card.x()), top = static_cast<float>(card.y());
    const auto right = static_cast<float>(card.x() + card.width());
    const auto bottom = static_cast<float>(card.y() + card.height());
    const float cx0 = left + r, cx1 = right - r, cy0 = top + r, cy1 = bottom - r;

    std::vector<float> excessX(area.width()), offsetX(area.width());
    for (int i = 0; i < area.width(); ++i) {
        const float px = static_cast<float>(area.x() + i) + 0.5f;
        excessX[i] = std::max({0.0f, cx0 - px, px - cx1});
        offsetX[i] = px < cx0 ? cx0 - px : px - cx1;
    }
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const float py = static_cast<float>(row) + 0.5f;
        const float ey = std::max({0.0f, cy0 - py, py - cy1});
        const float offsetY = py < cy0 ? cy0 - py : py - cy1;
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(row)) + area.x();
        for (int i = 0; i < area.width(); ++i) {
            const float ex = excessX[i];
            line[i] = 0;
            const bool corner = ex > 0.0f && ey > 0.0f;
            if (corner && OutsideShadowReach(offsetX[i], offsetY, r, stroke))
                continue;
            float distance = corner ? corners.At(offsetX[i], offsetY) : std::max(ex, ey) - r;
            distance -= stroke;
            if (distance < -1.0f)
                continue;
            const int index = std::max(0, static_cast<int>(distance * 4.0f));
            if (index < SelectionEffects::ShadowLutSize && lut[index] != 0)
                line[i] = qRgba(0, 0, 0, lut[index]); // black: the same bytes premultiplied or not
        }
    }
}

void WriteShadow(QImage& canvas, const QRectF& card, float r, float stroke)
{
    const SelectionEffects::ShadowAlphaLut lut = SelectionEffects::BuildShadowAlphaLut();
    const int w = canvas.width(), h = canvas.height();
    constexpr int depth = SelectionEffects::ShadowBandDepth;
    constexpr int margin = SelectionEffects::ShadowMargin;
    // The side bands only need to reach across the corner.
    const int side = std::min(w, static_cast<int>(std::ceil(r + stroke)) + depth);
    // Offsets from a corner centre reach at most to the canvas edge.
    CornerDistances corners(r, static_cast<float>(card.x()) + r);
    WriteShadowBand(canvas, QRect(0, 0, w, depth), card, r, stroke, lut, corners);
    WriteShadowBand(canvas, QRect(0, h - depth, w, depth), card, r, stroke, lut, corners);
    WriteShadowBand(canvas, QRect(0, margin, side, h - 2 * margin), card, r, stroke, lut, corners);
    WriteShadowBand(canvas, QRect(w - side, margin, side, h - 2 * margin), card, r, stroke, lut, corners);
}

void DrawStrokeUnderlay(QPainter& painter, const QRectF& card, float r, float stroke, QRgb color)
{
    const QPolygonF outer = SuperellipseCorners::BuildStrokeRing(card, r, 0.0f, stroke).Outer;
    if (outer.size() < 3)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    painter.drawPolygon(outer);
}

// The source with its edge pixels repeated once around it: the outline may
// reach half a pixel beyond the source, where a clamped texture is wanted.
QImage ClampedTexture(const QImage& source)
{
    const QImage pixels = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage padded(pixels.width() + 2, pixels.height() + 2, QImage::Format_ARGB32_Premultiplied);
    const int w = pixels.width(), h = pixels.height();
    for (int y = 0; y < padded.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(std::clamp(y - 1, 0, h - 1)));
        auto* to = reinterpret_cast<QRgb*>(padded.scanLine(y));
        for (int x = 0; x < padded.width(); ++x)
            to[x] = from[std::clamp(x - 1, 0, w - 1)];
    }
    return padded;
}

int ProbeShellBand(const QImage& image, int depth, int side)
{
    const int w = image.width(), h = image.height();
    for (int line = 0; line < depth; ++line) {
        const bool horizontal = side < 2;
        const int fixed = side == 0 ? line : side == 1 ? h - 1 - line : side == 2 ? line : w - 1 - line;
        const int length = horizontal ? w : h;
        for (int i = 0; i < length; ++i) {
            const int alpha = horizontal ? AlphaAt(image, i, fixed) : AlphaAt(image, fixed, i);
            if (alpha >= SelectionEffects::OpaqueAlpha)
                return line;
        }
    }
    return -1;
}

} // namespace

QImage SelectionEffects::Create(const QImage& source, int cornerRadius, bool shadow, int strokeWidth, QRgb strokeColor)
{
    if (cornerRadius <= 0 && !shadow && strokeWidth <= 0)
        return {};
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        return {};
    const int w = source.width(), h = source.height();
    const int s = std::clamp(strokeWidth, 0, StrokeLimit);
    const int radius = std::clamp(cornerRadius, 0, RadiusLimit);
    const int m = (strokeWidth > 0 ? s + 1 : 0) + (shadow ? ShadowMargin : 0);

    QImage canvas(w + 2 * m, h + 2 * m, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        throw std::bad_alloc();
    canvas.fill(Qt::transparent);

    // Without a stroke the card reaches half a pixel beyond the source, so
    // the anti-aliased corner keeps the source's full size.
    const float v = s == 0 ? 0.5f : 0.0f;
    const QRectF card(m - v, m - v, w + 2 * v, h + 2 * v);
    float rc = EffectiveRadius(radius, w, h);
    if (rc > SuperellipseCorners::MinRoundRadius)
        rc += v;

    if (shadow)
        WriteShadow(canvas, card, rc, static_cast<float>(s));

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (s > 0)
        DrawStrokeUnderlay(painter, card, rc, static_cast<float>(s), strokeColor);
    if (rc > SuperellipseCorners::MinRoundRadius) {
        QBrush texture(ClampedTexture(source));
        texture.setTransform(QTransform::fromTranslate(m - 1, m - 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(texture);
        painter.drawPolygon(SuperellipseCorners::BuildOutline(card, rc));
    } else {
        painter.drawImage(m, m, source);
    }
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

float SelectionEffects::EffectiveRadius(int radius, int width, int height)
{
    return std::min(static_cast<float>(std::clamp(radius, 0, RadiusLimit)),
                    static_cast<float>(std::min(width, height)) / 2.0f);
}

CardGeometry SelectionEffects::CardGeometryOf(int radius, int stroke, int width, int height)
{
    float r = EffectiveRadius(radius, width, height);
    if (r > SuperellipseCorners::MinRoundRadius && stroke <= 0)
        r += 0.5f;
    return {r, static_cast<float>(std::clamp(stroke, 0, StrokeLimit))};
}

SelectionEffects::ShadowAlphaLut SelectionEffects::BuildShadowAlphaLut()
{
    ShadowAlphaLut lut{};
    constexpr float reach = 36.0f;
    for (int i = 0; i < ShadowLutSize - 1; ++i) {
        const float d = static_cast<float>(i) / 4.0f;
        const float ratio = d / reach;
        const float alpha = static_cast<float>(ShadowEdgeAlpha) * std::exp(-4.2f * ratio * ratio);
        lut[i] = static_cast<std::uint8_t>(std::clamp(RoundHalfEven(alpha), 0.0, 255.0));
    }
    lut[ShadowLutSize - 1] = 0;
    return lut;
}

float SelectionEffects::ShadowBandCornerReachPx(float r, float strokeWidth)
{
    return SuperellipseCorners::CornerRecedePx(r) + strokeWidth * 0.29289323f;
}

bool SelectionEffects::HasBakedShadowBand(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() < 4 || bitmap.height() < 4)
        return false;
    const QImage image = AsArgb(bitmap);
    const int w = image.width(), h = image.height();
    const int midX = (w - 1) / 2, midY = (h - 1) / 2;
    return AlphaAt(image, midX, 0) < TransparentAlpha || AlphaAt(image, midX, h - 1) < TransparentAlpha ||
           AlphaAt(image, 0, midY) < TransparentAlpha || AlphaAt(image, w - 1, midY) < TransparentAlpha;
}

float SelectionEffects::ProbeOuterRadiusPx(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() <= 3 || bitmap.height() <= 3)
        return 0.0f;
    const QImage image = AsArgb(bitmap);
    const int k = std::min(std::min(image.width(), image.height()) / 2, 259);
    for (int i = 0; i <= k; ++i) {
        for (int j = 0; j <= k; ++j) {
            if (AlphaAt(image, j, i) >= OpaqueAlpha)
                return static_cast<float>(std::max(0, j - i));
        }
    }
    return 0.0f;
}

int SelectionEffects::ProbeShellMarginPx(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() <= 3 || bitmap.height() <= 3)
        return 0;
    const QImage image = AsArgb(bitmap);
    const int depth = std::min(std::min(image.width(), image.height()) / 3, 117);
    if (depth <= 0)
        return 0;
    int smallest = depth;
    for (int side = 0; side < 4; ++side) {
        const int found = ProbeShellBand(image, depth, side);
        if (found < 0)
            return 0;
        smallest = std::min(smallest, found);
    }
    return smallest;
}

QRect SelectionEffects::ContentRectOf(const QImage& bitmap, const CardGeometry& geometry)
{
    const int w = bitmap.width(), h = bitmap.height();
    if (w < 4 || h < 4)
        return QRect(0, 0, std::max(w, 0), std::max(h, 0));
    int c = ProbeShellMarginPx(bitmap);
    if (c <= 0)
        c = geometry.StrokePx > 0.0f ? SaturatingRoundToInt(geometry.StrokePx + 1.0) : 0;
    else
        c = SaturatingTruncateToInt(c + static_cast<double>(geometry.StrokePx));
    if (c > 0 && 2 * c < std::min(w, h))
        return QRect(c, c, w - 2 * c, h - 2 * c);
    return QRect(0, 0, w, h);
}

QImage SelectionEffects::WrapContentIntoShell(const QImage& shell, const QImage& content, const QRect& rect)
{
    if (shell.isNull() || content.isNull())
        return {};
    if (rect.width() <= 0 || rect.height() <= 0 || rect.x() < 0 || rect.y() < 0 ||
        std::int64_t{rect.x()} + rect.width() > shell.width() ||
        std::int64_t{rect.y()} + rect.height() > shell.height())
        return {};
    QImage result = shell.convertToFormat(QImage::Format_ARGB32);
    QImage fitted = content.size() == rect.size()
                        ? content.convertToFormat(QImage::Format_ARGB32)
                        : content.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    if (result.isNull() || fitted.isNull() || fitted.size() != rect.size())
        return {};
    for (int y = 0; y < rect.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(result.scanLine(rect.y() + y)) + rect.x();
        const auto* from = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            // Only opaque shell pixels take the content: the corner, stroke and
            // shadow edges keep the shell's own colours.
            if (qAlpha(target[x]) >= OpaqueAlpha)
                target[x] = (target[x] & 0xFF000000u) | (from[x] & 0x00FFFFFFu);
        }
    }
    return result;
}

} // namespace Ostrane::Core::Capture
