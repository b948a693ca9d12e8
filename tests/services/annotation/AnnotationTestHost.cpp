#include "AnnotationTestHost.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationDocument.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <stdexcept>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

QMetaObject::Connection TestAnnotationLayer::OnSelectionGeometryChanged(QObject* context, std::function<void()> handler)
{
    return QObject::connect(m_layer, &Ostrane::Controls::AnnotationLayer::SelectionGeometryChanged, context,
                            std::move(handler));
}

QImage TestAnnotationLayer::Pixels() const
{
    QWidget* host = m_layer->parentWidget();
    return host->grab(m_layer->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
}

AnnotationTestHost::AnnotationTestHost(AnnotationInteractionController::Clock clock)
    : m_history([this] {
        if (FailChanges)
            throw std::runtime_error("image rebuild failed");
    })
    , m_layerWidget(new Ostrane::Controls::AnnotationLayer(this))
    , m_layer(m_layerWidget)
    , m_controller(this, std::move(clock))
{
    resize(ContentOrigin.x() * 2 + ContentSize.width(), ContentOrigin.y() * 2 + ContentSize.height());
    // Pointer input goes to the host, as over a sticker's image.
    m_layerWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layerWidget->setGeometry(QRect(ContentOrigin, ContentSize));
    QImage image(ContentSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    m_layerWidget->SetSourceBitmap(image);
    m_layerWidget->SetSourceScreenRect(QRect(QPoint(0, 0), ContentSize));
    m_layerWidget->SetDocument(&m_history.Document());
}

AnnotationTestHost::~AnnotationTestHost()
{
    // The layer is a child and outlives the history's document otherwise.
    m_layerWidget->SetDocument(nullptr);
}

void AnnotationTestHost::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

std::optional<FloatPoint> AnnotationTestHost::TryGetAnnotationPoint(QPointF point) const
{
    const QRectF area(ContentOrigin, ContentSize);
    if (point.x() < area.left() || point.x() > area.right() || point.y() < area.top() || point.y() > area.bottom())
        return std::nullopt;
    return ToContentPoint(point);
}

FloatPoint AnnotationTestHost::ToContentPoint(QPointF point) const
{
    return {static_cast<float>(point.x() - ContentOrigin.x()), static_cast<float>(point.y() - ContentOrigin.y())};
}

void AnnotationTestHost::InvalidateAnnotationPreview()
{
    ++Invalidations;
    const auto& preview = m_controller.PreviewShape();
    if (Previews.isEmpty() || Previews.last() != preview)
        Previews.append(preview);
    m_layer.SetPreviewShape(preview);
    if (!preview)
        m_layer.ReleaseLiveStroke();
}

AnnotationGestureSettings AnnotationTestHost::CreateGestureSettings(float arrowScale)
{
    return Settings.value_or(AnnotationGestureSettings::Fallback(arrowScale, 1.0f));
}

void AnnotationTestHost::SetMoveCursor(bool on)
{
    if (on)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void AnnotationTestHost::PostRenderFrame(std::function<void()> callback)
{
    QTimer::singleShot(0, this, std::move(callback));
}

QRectF AnnotationTestHost::ErasureToTextCanvasRect(const FloatRect& rect) const
{
    return rect.ToQRectF().translated(ContentOrigin);
}

void AnnotationTestHost::WriteAnnotationLog(const QString& text)
{
    Ostrane::Core::AppLogger::Info(u"[测试标注] "_qs + text);
}

template<typename Action> void AnnotationTestHost::Guarded(const Action& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        Ostrane::Core::AppLogger::Error(u"标注失败"_qs, error);
        Toasts.append(QString::fromUtf8(error.what()));
    }
}

void AnnotationTestHost::PointerPressed(QPointF point)
{
    Guarded([&] { m_controller.Begin(point, CreateGestureSettings(1.0f)); });
}

void AnnotationTestHost::PointerMoved(QPointF point, bool shift)
{
    Guarded([&] { m_controller.Move(point, shift); });
}

void AnnotationTestHost::PointerReleased(QPointF point, bool shift)
{
    Guarded([&] { m_controller.End(point, shift); });
}

void AnnotationTestHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PointerPressed(event->position());
}

void AnnotationTestHost::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        PointerMoved(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
}

void AnnotationTestHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PointerReleased(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
}
