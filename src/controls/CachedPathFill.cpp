#include "controls/CachedPathFill.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Ostrane::Controls {

namespace {

// Large fills keep no image (at most 256 kB each): their memory outweighs
// the saving.
constexpr qint64 MaxPixels = 256 * 256;

bool Whole(qreal value)
{
    return value == std::floor(value);
}

} // namespace

bool CachedPathFill::BlitsExactly(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.opacity() < 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // The blends of solid fills and of images agree on these targets.
    const QPaintDevice* target = engine->paintDevice();
    if (target == nullptr || target->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && Whole(transform.dx()) && Whole(transform.dy());
}

void CachedPathFill::Fill(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    if (brush.style() != Qt::SolidPattern || !BlitsExactly(painter)) {
        painter.fillPath(path, brush);
        return;
    }
    const Key key{brush.color().rgba64(), painter.testRenderHint(QPainter::Antialiasing), true};
    for (const Look& look : m_looks) {
        if (!look.Image.isNull() && look.Of == key) {
            painter.drawImage(look.Origin, look.Image);
            return;
        }
    }
    const bool again = m_seen[0] == key || m_seen[1] == key;
    if (!(m_seen[0] == key)) {
        m_seen[1] = m_seen[0];
        m_seen[0] = key;
    }
    if (!again) {
        painter.fillPath(path, brush);
        return;
    }
    const QRect bounds = path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (bounds.isEmpty() || qint64(bounds.width()) * bounds.height() > MaxPixels) {
        painter.fillPath(path, brush);
        return;
    }
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter fill(&image);
        fill.setRenderHint(QPainter::Antialiasing, key.Antialiased);
        // A whole-pixel move keeps the outline's place within its pixels.
        fill.translate(-bounds.topLeft());
        fill.fillPath(path, brush);
    }
    m_looks[1] = std::move(m_looks[0]);
    m_looks[0] = Look{key, std::move(image), bounds.topLeft()};
    painter.drawImage(m_looks[0].Origin, m_looks[0].Image);
}

} // namespace Ostrane::Controls
