#include "longscroll/windows/PreviewSurface.h"

#include "platform/messaging/UiDispatcher.h"

#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

namespace Ostrane::LongScroll {

PreviewSurface::PreviewSurface(std::function<void()> onAnimationFrame)
    // Unmanaged: a window manager's frame around it would take the clicks
    // that its own empty input region lets through.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , m_onAnimationFrame(std::move(onAnimationFrame))
{
    setObjectName(QStringLiteral("LongScrollPreview"));
    setWindowTitle(QStringLiteral("LongScrollPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(340, 420);
}

void PreviewSurface::ClearBitmap()
{
    m_bitmap = QImage();
    update();
}

void PreviewSurface::SetBoxes(const QRectF& image, const QRectF& border)
{
    m_image = image;
    m_border = border;
}

bool PreviewSurface::RequestAnimationFrame()
{
    QWindow* window = windowHandle();
    if (window == nullptr || !window->isExposed())
        return false;
    if (!m_watching) {
        window->installEventFilter(this);
        m_watching = true;
    }
    window->requestUpdate();
    return true;
}

void PreviewSurface::AfterNextPaint(std::function<void()> action)
{
    m_afterPaint = std::move(action);
}

bool PreviewSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && watched == windowHandle() && m_onAnimationFrame)
        m_onAnimationFrame();
    return QWidget::eventFilter(watched, event);
}

void PreviewSurface::paintEvent(QPaintEvent*)
{
    if (m_afterPaint) // posted from here, it runs once this paint is on screen
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, std::exchange(m_afterPaint, {}));
    QPainter painter(this);
    // A surface with alpha comes cleared to transparent.
    QBackingStore* store = backingStore();
    const QPaintDevice* surface = store != nullptr ? store->paintDevice() : nullptr;
    if (surface == nullptr || surface->devType() != QInternal::Image ||
        !static_cast<const QImage*>(surface)->hasAlphaChannel()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_bitmap.isNull() || m_border.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(m_image, m_bitmap);
    const QRectF line = m_border.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(line);
    QPen dashes(Qt::white, 1);
    dashes.setDashPattern({4, 2});
    painter.setPen(dashes);
    painter.drawRect(line);
}

} // namespace Ostrane::LongScroll
