#include "controls/CachedPathFill.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Ostrane::Controls {

namespace {

// Kept images hold at most 256 kB each: beyond that their memory outweighs
// the saving.
constexpr qint64 MaxPixels = 256 * 256;
// The middle band of a large fill, drawn again as often as needed.
constexpr int BandRows = 16;

bool SameRow(const QImage& image, int a, int b)
{
    return std::memcmp(image.constScanLine(a), image.constScanLine(b), size_t(image.bytesPerLine())) == 0;
}

// The longest run of equal rows: its first row and its length.
std::pair<int, int> LongestEqualRun(const QImage& image)
{
    int bestTop = 0, bestLength = 0;
    for (int top = 0; top < image.height();) {
        int end = top + 1;
        while (end < image.height() && SameRow(image, top, end))
            ++end;
        if (end - top > bestLength) {
            bestTop = top;
            bestLength = end - top;
        }
        top = end;
    }
    return {bestTop, bestLength};
}

bool Whole(qreal value)
{
    return value == std::floor(value);
}

qint64 AreaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

// Whether the painter paints at most a quarter of the fill: the region a
// repaint covers (the system clip) and the painter's own clip, against the
// fill's bounds on the device.
bool PaintsLittleOf(const QPainter& painter, const QPainterPath& path)
{
    const QRect bounds = painter.deviceTransform().mapRect(path.controlPointRect()).toAlignedRect();
    QRegion shown(bounds);
    if (const QPaintEngine* engine = painter.paintEngine(); engine != nullptr && !engine->systemClip().isEmpty())
        shown &= engine->systemClip();
    if (painter.hasClipping())
        shown &= painter.deviceTransform().map(painter.clipRegion());
    return AreaOf(shown) * 4 <= qint64(bounds.width()) * bounds.height();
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
            look.Draw(painter);
            return;
        }
    }
    // A repaint of a small part (the pointer over one control inside a card)
    // fills just that part; an image of the whole fill would cost more than
    // it saves, and the part does not count as a paint of the look.
    if (PaintsLittleOf(painter, path)) {
        painter.fillPath(path, brush);
        return;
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
    std::optional<Look> look = Render(path, brush, key);
    if (!look) {
        painter.fillPath(path, brush);
        return;
    }
    m_looks[1] = std::move(m_looks[0]);
    m_looks[0] = std::move(*look);
    m_looks[0].Draw(painter);
}

std::optional<CachedPathFill::Look> CachedPathFill::Render(const QPainterPath& path, const QBrush& brush,
                                                           const Key& key)
{
    const QRect bounds = path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (bounds.isEmpty())
        return std::nullopt;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter fill(&image);
        fill.setRenderHint(QPainter::Antialiasing, key.Antialiased);
        // A whole-pixel move keeps the outline's place within its pixels.
        fill.translate(-bounds.topLeft());
        fill.fillPath(path, brush);
    }
    Look look{key, QImage(), bounds.topLeft()};
    look.Height = image.height();
    if (qint64(bounds.width()) * bounds.height() <= MaxPixels) {
        look.Image = std::move(image);
        return look;
    }
    const auto [top, length] = LongestEqualRun(image);
    const int kept = image.height() - length + BandRows;
    if (length <= BandRows || qint64(bounds.width()) * kept > MaxPixels)
        return std::nullopt;
    // The rows above the run, one band of it, the rows below it.
    QImage compact(image.width(), kept, QImage::Format_ARGB32_Premultiplied);
    const auto bytes = size_t(image.bytesPerLine());
    for (int row = 0; row < kept; ++row) {
        const int from = row < top + BandRows ? row : row - BandRows + length;
        std::memcpy(compact.scanLine(row), image.constScanLine(from), bytes);
    }
    look.Image = std::move(compact);
    look.BandTop = top;
    look.BandRows = BandRows;
    look.BandEnd = top + length;
    return look;
}

void CachedPathFill::Look::Draw(QPainter& painter) const
{
    if (BandRows == 0) {
        painter.drawImage(Origin, Image);
        return;
    }
    const int width = Image.width();
    painter.drawImage(Origin, Image, QRect(0, 0, width, BandTop + BandRows));
    for (int y = BandTop + BandRows; y < BandEnd; y += BandRows)
        painter.drawImage(Origin + QPoint(0, y), Image, QRect(0, BandTop, width, std::min(BandRows, BandEnd - y)));
    painter.drawImage(Origin + QPoint(0, BandEnd), Image, QRect(0, BandTop + BandRows, width, Height - BandEnd));
}

} // namespace Ostrane::Controls
