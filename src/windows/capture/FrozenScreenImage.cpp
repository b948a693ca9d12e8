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
    m_source = std::move(source);
    update();
}

QImage* FrozenScreenImage::StoreImage() const
{
    QBackingStore* store = window()->backingStore();
    return store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
}

void FrozenScreenImage::PrefillBackingStore()
{
    FinishPrefill();
    m_prefilledBits = nullptr;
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
    m_prefill = QtConcurrent::run([source = m_source, target, stride = store->bytesPerLine()] {
        const qsizetype rowBytes = std::min(stride, source.bytesPerLine());
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(target + y * stride, source.constScanLine(y), static_cast<size_t>(rowBytes));
    });
}

void FrozenScreenImage::FinishPrefill()
{
    m_prefill.waitForFinished();
    m_prefill = QFuture<void>();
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
    if (TakePrefilled(event->region())) {
        if (m_painted)
            m_painted();
        return;
    }
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Undo the device scale: with an identity transform the raster engine
    // copies rows instead of resampling, and every screen pixel stays itself.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // Rectangle by rectangle: a thin ring repaints a thin ring, where its
    // bounding box would copy the whole screen.
    for (const QRect& dirty : event->region()) {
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
    if (m_painted)
        m_painted();
}

} // namespace Ostrane::Windows
