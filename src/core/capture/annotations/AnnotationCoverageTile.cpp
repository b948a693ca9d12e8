#include "core/capture/annotations/AnnotationCoverageTile.h"

#include <QPainter>

#include <algorithm>
#include <new>

namespace Ostrane::Core::Capture::Annotations {

namespace {

QImage Allocate(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(Qt::transparent);
    return image;
}

bool AllEqual(const QImage& image, QRgb value)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [value](QRgb p) { return p != value; }))
            return false;
    }
    return true;
}

} // namespace

AnnotationCoverageTile::AnnotationCoverageTile()
    : m_samples(Allocate(SampleSize))
    , m_resolved(Allocate(TileSize))
    , m_painter(std::make_unique<QPainter>(&m_samples))
{
    m_painter->setRenderHint(QPainter::Antialiasing);
}

AnnotationCoverageTile::~AnnotationCoverageTile() = default;

QPainter& AnnotationCoverageTile::Begin(int tx, int ty)
{
    QPainter& painter = *m_painter;
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_samples.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(SampleTransform(tx, ty));
    return painter;
}

QTransform AnnotationCoverageTile::SampleTransform(int tx, int ty)
{
    return QTransform(Factor, 0, 0, Factor, MarginSamples - Factor * static_cast<double>(tx),
                      MarginSamples - Factor * static_cast<double>(ty));
}

void AnnotationCoverageTile::Resolve()
{
    const QRgb first = reinterpret_cast<const QRgb*>(m_samples.constScanLine(0))[0];
    m_uniform = AllEqual(m_samples, first);
    if (m_uniform) {
        m_resolved.fill(first);
        m_hasInk = qAlpha(first) != 0;
        return;
    }
    bool ink = false;
    for (int y = 0; y < TileSize; ++y) {
        auto* out = reinterpret_cast<QRgb*>(m_resolved.scanLine(y));
        const QRgb* rows[Factor];
        for (int k = 0; k < Factor; ++k)
            rows[k] = reinterpret_cast<const QRgb*>(m_samples.constScanLine(MarginSamples + Factor * y + k));
        for (int x = 0; x < TileSize; ++x) {
            unsigned a = 0, r = 0, g = 0, b = 0;
            const int column = MarginSamples + Factor * x;
            for (const QRgb* row : rows) {
                for (int k = 0; k < Factor; ++k) {
                    const QRgb p = row[column + k];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            out[x] = qRgba((r + 8) / 16, (g + 8) / 16, (b + 8) / 16, (a + 8) / 16);
            ink = ink || a != 0;
        }
    }
    m_hasInk = ink;
}

void AnnotationCoverageTile::DrawTo(QPainter& target, int x, int y) const
{
    // Source-over of fully transparent premultiplied pixels leaves the
    // target bit-identical, so the tile needs no clip of its own.
    if (m_hasInk)
        target.drawImage(x, y, m_resolved);
}

} // namespace Ostrane::Core::Capture::Annotations
