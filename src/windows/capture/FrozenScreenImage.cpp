#include "windows/capture/FrozenScreenImage.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Ostrane::Windows {

FrozenScreenImage::FrozenScreenImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrozenScreenImage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

FrozenScreenImage::~FrozenScreenImage()
{
    FinishPrefill();
}

void FrozenScreenImage::SetSource(QImage source)
{
    FinishPrefill();
    m_prefilledBits = nullptr;
    m_prefilledDimmed = false;
    m_source = std::move(source);
    update();
}

QImage* FrozenScreenImage::StoreImage() const
{
    QBackingStore* store = window()->backingStore();
    return store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
}

void FrozenScreenImage::PrefillBackingStore(std::optional<QRgb> dim)
{
    FinishPrefill();
    m_prefilledBits = nullptr;
    m_prefilledDimmed = false;
    QWidget* host = window();
    QBackingStore* backing = host->backingStore();
    // Hidden, so nothing else draws meanwhile; opaque pixels 1:1, which a
    // plain copy leaves as the paint would; a translucent window's store is
    // cleared before each paint.
    if (!backing || isVisible() || !qFuzzyCompare(devicePixelRatioF(), 1.0) || parentWidget() != host ||
        host->testAttribute(Qt::WA_TranslucentBackground) || geometry() != host->rect() ||
        m_source.format() != QImage::Format_RGB32 || m_source.size() != host->size())
        return;
    // Sized now as the first paint would size it.
    if (backing->size() != host->size())
        backing->resize(host->size());
    QImage* store = StoreImage();
    if (!store || store->size() != m_source.size() ||
        (store->format() != QImage::Format_RGB32 && store->format() != QImage::Format_ARGB32_Premultiplied))
        return;
    uchar* target = store->bits();
    m_prefilledBits = target;
    if (!m_dimClaim)
        dim.reset();
    m_prefilledDimmed = dim.has_value();
    // In bands on several threads: one thread alone does not reach the
    // memory's speed, and a whole 4K screen is 33 MB.
    const int height = m_source.height();
    const int bands = std::clamp(height / MinPrefillBandRows, 1, PrefillBands);
    const QImage::Format format = store->format();
    for (int band = 0; band < bands; ++band) {
        const int first = height * band / bands;
        const int end = height * (band + 1) / bands;
        m_prefill.push_back(
            QtConcurrent::run([source = m_source, target, stride = store->bytesPerLine(), format, first, end, dim] {
                const qsizetype rowBytes = std::min(stride, source.bytesPerLine());
                const int step = dim ? DimRows : end - first;
                for (int top = first; top < end; top += step) {
                    const int bottom = std::min(end, top + step);
                    for (int y = top; y < bottom; ++y)
                        std::memcpy(target + y * stride, source.constScanLine(y), static_cast<size_t>(rowBytes));
                    if (!dim)
                        continue;
                    // The painter's own fill, so the pixels are the ones the
                    // layers above would give.
                    QImage rows(target + top * stride, source.width(), bottom - top, stride, format);
                    QPainter painter(&rows);
                    painter.fillRect(rows.rect(), QColor::fromRgba(*dim));
                }
            }));
    }
}

void FrozenScreenImage::FinishPrefill()
{
    for (QFuture<void>& band : m_prefill)
        band.waitForFinished();
    m_prefill.clear();
}

bool FrozenScreenImage::TakePrefilled(const QRegion& painted)
{
    FinishPrefill();
    const uchar* bits = std::exchange(m_prefilledBits, nullptr);
    const QImage* store = bits ? StoreImage() : nullptr;
    // The same store, not re-made since, and the whole layer in this paint:
    // pixels left standing outside it would be flushed later unmasked.
    return store && store->constBits() == bits && store->size() == m_source.size() &&
           (QRegion(rect()) - painted).isEmpty();
}

void FrozenScreenImage::paintEvent(QPaintEvent* event)
{
    const bool dimmed = std::exchange(m_prefilledDimmed, false);
    if (TakePrefilled(event->region())) {
        const std::optional<QRect> undimmed = dimmed ? m_dimClaim() : std::optional<QRect>(QRect());
        if (undimmed) {
            if (!undimmed->isEmpty()) {
                QPainter painter(this);
                DrawSource(painter, QRegion(*undimmed));
            }
            if (m_painted)
                m_painted();
            return;
        }
    }
    QPainter painter(this);
    DrawSource(painter, event->region());
    if (m_painted)
        m_painted();
}

void FrozenScreenImage::DrawSource(QPainter& painter, const QRegion& region) const
{
    const qreal ratio = devicePixelRatioF();
    // Undo the device scale: with an identity transform the raster engine
    // copies rows instead of resampling, and every screen pixel stays itself.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // Rectangle by rectangle: a thin ring repaints a thin ring, where its
    // bounding box would copy the whole screen.
    for (const QRect& dirty : region) {
        const QRect device(QPoint(static_cast<int>(std::floor(dirty.left() * ratio)),
                                  static_cast<int>(std::floor(dirty.top() * ratio))),
                           QPoint(static_cast<int>(std::ceil((dirty.right() + 1) * ratio)) - 1,
                                  static_cast<int>(std::ceil((dirty.bottom() + 1) * ratio)) - 1));
        const QRect covered = device & m_source.rect();
        if (!covered.isEmpty())
            painter.drawImage(covered.topLeft(), m_source, covered);
        const QRegion uncovered = QRegion(device) - QRegion(covered);
        for (const QRect& rect : uncovered)
            painter.fillRect(rect, Qt::black);
    }
}

} // namespace Ostrane::Windows
