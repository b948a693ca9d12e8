#include "controls/BoxShadowEffect.h"

#include "controls/CachedPathFill.h"
#include "controls/ContinuousCorners.h"
#include "controls/ImageCore.h"
#include "controls/RecentImages.h"
#include "controls/StyledOpacity.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace Ostrane::Controls {

namespace {

// Blur radius to Gaussian sigma, as common 2D engines convert it.
double SigmaOf(double blur)
{
    return blur > 0 ? 0.57735 * blur + 0.5 : 0.0;
}

int ExtentOf(double sigma)
{
    return static_cast<int>(std::ceil(3 * sigma));
}

// Widths of three box blurs that together approximate a Gaussian.
std::array<int, 3> BoxSizes(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[static_cast<size_t>(i)] = i < lowerCount ? lower : upper;
    return sizes;
}

// One box blur of the given odd width along rows (or columns) of a
// premultiplied image; pixels outside count as transparent.
void BoxBlur(QImage& image, int width, bool horizontal)
{
    const int radius = width / 2;
    if (radius <= 0)
        return;
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    QList<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        QRgb* first = horizontal ? bits + l * stride : bits + l;
        const qsizetype step = horizontal ? 1 : stride;
        for (int i = 0; i < length; ++i)
            line[i] = first[i * step];
        std::array<int, 4> sum{};
        const auto add = [&](QRgb p, int sign) {
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = 0; i < std::min(radius, length); ++i)
            add(line[i], 1);
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                add(line[i + radius], 1);
            if (i - radius - 1 >= 0)
                add(line[i - radius - 1], -1);
            first[i * step] = qRgba(sum[1] / width, sum[2] / width, sum[3] / width, sum[0] / width);
        }
    }
}

void Blur(QImage& image, double sigma)
{
    if (sigma <= 0)
        return;
    for (const int size : BoxSizes(sigma)) {
        BoxBlur(image, size, true);
        BoxBlur(image, size, false);
    }
}

// A rectangle with circular corners of per-corner radii.
QPainterPath RoundedRect(const QRectF& rect, const CornerRadius& radii)
{
    const CornerRadius r = ContinuousCorners::FitRadii(rect.size(), radii);
    QPainterPath path;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    path.moveTo(x + r.TopLeft, y);
    path.lineTo(x + w - r.TopRight, y);
    path.arcTo(x + w - 2 * r.TopRight, y, 2 * r.TopRight, 2 * r.TopRight, 90, -90);
    path.lineTo(x + w, y + h - r.BottomRight);
    path.arcTo(x + w - 2 * r.BottomRight, y + h - 2 * r.BottomRight, 2 * r.BottomRight, 2 * r.BottomRight, 0, -90);
    path.lineTo(x + r.BottomLeft, y + h);
    path.arcTo(x, y + h - 2 * r.BottomLeft, 2 * r.BottomLeft, 2 * r.BottomLeft, 270, -90);
    path.lineTo(x, y + r.TopLeft);
    path.arcTo(x, y, 2 * r.TopLeft, 2 * r.TopLeft, 180, -90);
    path.closeSubpath();
    return path;
}

CornerRadius Grown(const CornerRadius& radii, double spread)
{
    const auto grow = [spread](double r) { return r > 0 ? std::max(0.0, r + spread) : 0.0; };
    return {grow(radii.TopLeft), grow(radii.TopRight), grow(radii.BottomRight), grow(radii.BottomLeft)};
}

} // namespace

BoxShadowEffect::BoxShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{}

void BoxShadowEffect::SetShape(const QSizeF& size, const CornerRadius& radii, const BoxShadows& shadows)
{
    SetShape(QRectF(QPointF(0, 0), size), radii, shadows);
}

void BoxShadowEffect::SetShape(const QRectF& box, const CornerRadius& radii, const BoxShadows& shadows)
{
    const auto same = [&](const Shape& shape) {
        return box.size() == shape.Size && radii == shape.Radii && shadows == shape.Shadows;
    };
    const bool sameImages = same(m_shape);
    if (sameImages && box.topLeft() == m_boxAt)
        return;
    m_boxAt = box.topLeft();
    if (!sameImages) {
        std::swap(m_shape, m_previous);
        if (!same(m_shape))
            m_shape = {box.size(), radii, shadows, {}, 0};
    }
    updateBoundingRect();
    update();
}

void BoxShadowEffect::SetOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void BoxShadowEffect::SetOffset(const QPointF& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    updateBoundingRect();
    update();
}

QRectF BoxShadowEffect::boundingRectFor(const QRectF& rect) const
{
    const QRectF moved = rect.translated(m_offset);
    QRectF bounds = rect | moved;
    const QRectF box(moved.topLeft() + m_boxAt, m_shape.Size);
    for (const BoxShadow& shadow : m_shape.Shadows) {
        const double grow = std::max(0.0, shadow.Spread) + ExtentOf(SigmaOf(shadow.Blur)) + 1;
        bounds |= box.translated(shadow.OffsetX, shadow.OffsetY).adjusted(-grow, -grow, grow, grow);
    }
    return bounds;
}

QImage BoxShadowEffect::RenderShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                                     qreal devicePixelRatio, QPointF* topLeft)
{
    const QRectF shape =
        QRectF(QPointF(0, 0), size).adjusted(-shadow.Spread, -shadow.Spread, shadow.Spread, shadow.Spread);
    if (!(shape.width() > 0) || !(shape.height() > 0) || shadow.Color.alpha() == 0)
        return {};
    const double sigma = SigmaOf(shadow.Blur);
    const int extent = ExtentOf(sigma);
    const QRectF area = shape.adjusted(-extent, -extent, extent, extent);
    const QSize pixels(static_cast<int>(std::ceil(area.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(area.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-area.topLeft());
        painter.fillPath(RoundedRect(shape, Grown(radii, shadow.Spread)), shadow.Color);
    }
    Blur(image, sigma * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    *topLeft = area.topLeft() + QPointF(shadow.OffsetX, shadow.OffsetY);
    return image;
}

namespace {

// One shadow of a box of a size and corners at a device pixel ratio.
struct ShadowLook
{
    QSizeF Size;
    CornerRadius Radii;
    BoxShadow Shadow;
    qreal Ratio = 1;
    bool operator==(const ShadowLook& other) const
    {
        return Size == other.Size && Radii == other.Radii && Shadow == other.Shadow && Ratio == other.Ratio;
    }
};

// Every overlay builds its toolbars anew with the same few shadows: blurred
// once per process, not once per window.
QImage SharedShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow, qreal ratio,
                    QPointF* topLeft)
{
    static RecentImages<ShadowLook> blurred(32);
    return blurred.Get({size, radii, shadow, ratio}, topLeft,
                       [&](QPointF* at) { return BoxShadowEffect::RenderShadow(size, radii, shadow, ratio, at); });
}

// Device pixels by which a side of the shape can be rendered shorter: what
// lies further than the corner and the blur's reach from both ends repeats.
int RepeatablePixels(double side, double leadingRadius, double trailingRadius, int extent, qreal ratio)
{
    const double reach = extent + 2.0; // the three box blurs reach no further; 2 for antialiasing
    const double shortest = leadingRadius + trailingRadius + 2 * reach + 1;
    return side > shortest ? static_cast<int>(std::floor((side - shortest) * ratio)) : 0;
}

// The device column (or row) of the reduced image that stands for the
// repeated middle: just past the leading corner and the blur's reach.
int MiddleIndex(double leadingRadius, int extent, qreal ratio)
{
    return static_cast<int>(std::floor((extent + leadingRadius + extent + 2.0) * ratio));
}

// Copies image with column at repeated `columns` more times and row at
// repeated `rows` more times.
QImage Repeat(const QImage& image, int column, int columns, int row, int rows)
{
    QImage out(image.width() + columns, image.height() + rows, image.format());
    if (out.isNull())
        return {};
    out.setDevicePixelRatio(image.devicePixelRatio());
    const auto* source = reinterpret_cast<const QRgb*>(image.constBits());
    const qsizetype sourceStride = image.bytesPerLine() / 4;
    for (int y = 0; y < out.height(); ++y) {
        const int sourceRow = y <= row ? y : std::max(row, y - rows);
        const QRgb* line = source + sourceRow * sourceStride;
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::copy(line, line + column + 1, target);
        std::fill(target + column + 1, target + column + 1 + columns, line[column]);
        std::copy(line + column + 1, line + image.width(), target + column + 1 + columns);
    }
    return out;
}

// The image drawn through a clip of the path, in the image's pixels, and
// its clear middle where the clip cut one out.
BoxShadowEffect::CutShadow ClippedTo(const QImage& image, const QPainterPath& clip, bool antialiased)
{
    QImage clipped(image.size(), QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    QPainter cut(&clipped);
    cut.setRenderHint(QPainter::Antialiasing, antialiased);
    cut.setClipPath(clip);
    cut.drawImage(QPointF(0, 0), image);
    cut.end();
    const ImageCore core = ImageCore::Of(clipped);
    return {clipped, core};
}

// The shadow image with the box at boxAt (in the image's pixels) cut out,
// for the last few looks. UI thread only.
BoxShadowEffect::CutShadow ClippedOutsideBox(const QImage& shadow, const QPointF& boxAt, const QSizeF& size,
                                             const CornerRadius& radii, bool antialiased)
{
    struct Cut
    {
        qint64 Shadow = 0;
        QPointF BoxAt;
        QSizeF Size;
        CornerRadius Radii;
        bool Antialiased = false;
        bool operator==(const Cut& other) const
        {
            return Shadow == other.Shadow && BoxAt == other.BoxAt && Size == other.Size && Radii == other.Radii &&
                   Antialiased == other.Antialiased;
        }
    };
    static RecentImages<Cut, BoxShadowEffect::CutShadow> recent(16);
    QPointF unused;
    return recent.Get({shadow.cacheKey(), boxAt, size, radii, antialiased}, &unused, [&](QPointF*) {
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(shadow.size())).adjusted(-1, -1, 1, 1));
        outside.addPath(RoundedRect(QRectF(boxAt, size), radii));
        return ClippedTo(shadow, outside, antialiased);
    });
}

bool HoldsNestedEffect(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(), [](const QWidget* child) {
        if (!child->isVisible())
            return false;
        const QGraphicsEffect* effect = child->graphicsEffect();
        // A control dimmed by layers was dimmed by an effect of its own: the
        // box keeps the look it had then, drawn as one picture (drawn
        // straight, its translucent edges would blend a few levels apart).
        const StyledOpacity* dimmed = StyledOpacity::Find(child);
        return (effect != nullptr && effect->isEnabled()) || (dimmed != nullptr && dimmed->IsLayered());
    });
}

// Inside a shadowed box that draws through a pixmap, drawing straight
// leaves the content out.
bool InsideShadowedBox(const QWidget* widget)
{
    for (const QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor && !ancestor->isWindow();
         ancestor = ancestor->parentWidget()) {
        const auto* effect = qobject_cast<const BoxShadowEffect*>(ancestor->graphicsEffect());
        if (effect != nullptr && effect->isEnabled())
            return true;
    }
    return false;
}

} // namespace

QImage BoxShadowEffect::StretchedShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                                        qreal devicePixelRatio, QPointF* topLeft)
{
    // Windows of one look open again and again: the stretched image of a
    // box is made once too. Few, as they are as large as their boxes.
    static RecentImages<ShadowLook> stretched(8);
    return stretched.Get({size, radii, shadow, devicePixelRatio}, topLeft,
                         [&](QPointF* at) { return MakeStretchedShadow(size, radii, shadow, devicePixelRatio, at); });
}

QImage BoxShadowEffect::MakeStretchedShadow(const QSizeF& size, const CornerRadius& radii, const BoxShadow& shadow,
                                            qreal devicePixelRatio, QPointF* topLeft)
{
    const QSizeF shape(size.width() + 2 * shadow.Spread, size.height() + 2 * shadow.Spread);
    if (!(shape.width() > 0) || !(shape.height() > 0) || shadow.Color.alpha() == 0)
        return SharedShadow(size, radii, shadow, devicePixelRatio, topLeft);
    const CornerRadius fitted = ContinuousCorners::FitRadii(shape, Grown(radii, shadow.Spread));
    const int extent = ExtentOf(SigmaOf(shadow.Blur));
    const double left = std::max(fitted.TopLeft, fitted.BottomLeft);
    const double right = std::max(fitted.TopRight, fitted.BottomRight);
    const double top = std::max(fitted.TopLeft, fitted.TopRight);
    const double bottom = std::max(fitted.BottomLeft, fitted.BottomRight);
    const int columns = RepeatablePixels(shape.width(), left, right, extent, devicePixelRatio);
    const int rows = RepeatablePixels(shape.height(), top, bottom, extent, devicePixelRatio);
    const QSizeF shorter(size.width() - columns / devicePixelRatio, size.height() - rows / devicePixelRatio);
    const QSizeF shorterShape(shorter.width() + 2 * shadow.Spread, shorter.height() + 2 * shadow.Spread);
    // The short box is given the corners as the whole box fits them (a pill's
    // half height), so that it draws the same ones.
    const auto ungrow = [&](double r) { return r > 0 ? r - shadow.Spread : 0.0; };
    const CornerRadius source{ungrow(fitted.TopLeft), ungrow(fitted.TopRight), ungrow(fitted.BottomRight),
                              ungrow(fitted.BottomLeft)};
    if ((columns == 0 && rows == 0) || !(Grown(source, shadow.Spread) == fitted) ||
        !(ContinuousCorners::FitRadii(shorterShape, fitted) == fitted))
        return SharedShadow(size, radii, shadow, devicePixelRatio, topLeft);
    const QImage reduced = SharedShadow(shorter, source, shadow, devicePixelRatio, topLeft);
    // The full image's size as RenderShadow makes it; rounding may differ.
    const double area = 2.0 * extent;
    const int fullWidth = static_cast<int>(std::ceil((shape.width() + area) * devicePixelRatio));
    const int fullHeight = static_cast<int>(std::ceil((shape.height() + area) * devicePixelRatio));
    const int column = MiddleIndex(left, extent, devicePixelRatio);
    const int row = MiddleIndex(top, extent, devicePixelRatio);
    if (reduced.isNull() || fullWidth - reduced.width() < 0 || fullHeight - reduced.height() < 0 ||
        column >= reduced.width() || row >= reduced.height())
        return SharedShadow(size, radii, shadow, devicePixelRatio, topLeft);
    return Repeat(reduced, column, fullWidth - reduced.width(), row, fullHeight - reduced.height());
}

void BoxShadowEffect::draw(QPainter* painter)
{
    // A box faded out shows nothing, not even what inside paints without
    // its opacity (a scroll bar).
    const double opacity = StyledOpacity::Effective(qobject_cast<const QWidget*>(parent()));
    if (opacity <= 0)
        return;
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    if (m_shape.Layers.isEmpty() || ratio != m_shape.LayersRatio) {
        m_shape.Layers.clear();
        m_shape.LayersRatio = ratio;
        for (const BoxShadow& shadow : m_shape.Shadows) {
            Layer layer;
            layer.Image = StretchedShadow(m_shape.Size, m_shape.Radii, shadow, ratio, &layer.TopLeft);
            if (!layer.Image.isNull())
                m_shape.Layers.append(layer);
        }
    }
    if (m_opacity <= 0)
        return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates).translated(m_offset);
    const QRectF box(source.topLeft() + m_boxAt, m_shape.Size);
    // The shadow fades with the box's painted opacity.
    const double shadowOpacity = m_opacity * opacity;
    if (!m_shape.Layers.isEmpty()) {
        // Outer shadows never show through a translucent box.
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(boundingRectFor(source).adjusted(-1, -1, 1, 1));
        outside.addPath(RoundedRect(box, m_shape.Radii));
        const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
        // Clipping to a curved outline rasterizes it and blends every line
        // through Qt's thread pool: a clipped image made once is blitted.
        const auto whole = [&box](const Layer& layer) {
            const QPointF at = box.topLeft() + layer.TopLeft;
            return at.x() == std::floor(at.x()) && at.y() == std::floor(at.y());
        };
        if (shadowOpacity >= 1 && ratio == 1 && CachedPathFill::BlitsExactly(*painter) &&
            std::all_of(m_shape.Layers.cbegin(), m_shape.Layers.cend(), whole)) {
            for (Layer& layer : m_shape.Layers) {
                const QPointF at = box.topLeft() + layer.TopLeft;
                if (layer.Clipped.Image.isNull() || layer.ClippedAntialiased != antialiased) {
                    const QRectF image(QPointF(0, 0), QSizeF(layer.Image.size()));
                    if (outside.boundingRect().translated(-at).contains(image)) {
                        // The outline alone cuts the image: boxes of one look share the cut.
                        layer.Clipped = ClippedOutsideBox(layer.Image, box.topLeft() - at, m_shape.Size, m_shape.Radii,
                                                          antialiased);
                    } else {
                        layer.Clipped = ClippedTo(layer.Image, outside.translated(-at), antialiased);
                    }
                    layer.ClippedAntialiased = antialiased;
                }
                // Its clear middle, under the box, is left out.
                layer.Clipped.Core.Draw(*painter, at.toPoint(), layer.Clipped.Image, layer.Clipped.Image.rect());
            }
        } else {
            painter->save();
            painter->setClipPath(outside, Qt::IntersectClip);
            if (shadowOpacity < 1)
                painter->setOpacity(painter->opacity() * shadowOpacity);
            for (const Layer& layer : m_shape.Layers)
                painter->drawImage(box.topLeft() + layer.TopLeft, layer.Image);
            painter->restore();
        }
    }
    const auto* host = qobject_cast<const QWidget*>(parent());
    if (!m_offset.isNull()) {
        // Moved: the box and its children are drawn through one pixmap.
        QPoint at;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
        if (content.isNull())
            return;
        painter->save();
        if (m_opacity < 1)
            painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(QPointF(at) + m_offset, content);
        painter->restore();
        return;
    }
    if (m_opacity >= 1 && !HoldsNestedEffect(host) && !InsideShadowedBox(host)) {
        drawSource(painter);
        return;
    }
    // Drawn through a pixmap: drawing the source straight onto the window's
    // surface would paint the nested effects (a dimmed button inside) with a
    // second painter on it, which fails and leaves them out; and a faded
    // widget fades as one picture, not part by part.
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (content.isNull())
        return;
    painter->save();
    painter->setWorldTransform(QTransform());
    if (m_opacity < 1) // the whole content at once, as an opacity effect does
        painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(offset, content);
    painter->restore();
}

} // namespace Ostrane::Controls
