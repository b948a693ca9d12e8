#include "AnnotationTestHost.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <stdexcept>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

TestAnnotationLayer::TestAnnotationLayer(AnnotationDocument* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_document->AddChanged([this] { update(); });
}

void TestAnnotationLayer::SetSelectedShapeId(const std::optional<QUuid>& id)
{
    m_selected = id;
    emit SelectionGeometryChanged();
    update();
}

void TestAnnotationLayer::SetPreviewShape(const ShapePtr& shape)
{
    Preview = shape;
    update();
}

TestAnnotationLayer::ShapePtr TestAnnotationLayer::GetSelectedShapeForOverlay() const
{
    if (!m_selected)
        return nullptr;
    if (Preview && Preview->Id() == *m_selected)
        return Preview;
    for (const ShapePtr& shape : m_document->Shapes()) {
        if (shape->Id() == *m_selected)
            return shape;
    }
    return nullptr;
}

QMetaObject::Connection TestAnnotationLayer::OnSelectionGeometryChanged(QObject* context, std::function<void()> handler)
{
    return connect(this, &TestAnnotationLayer::SelectionGeometryChanged, context, std::move(handler));
}

QImage TestAnnotationLayer::Pixels()
{
    return grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void TestAnnotationLayer::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    // The preview stands in for the document's shape of the same id.
    QList<ShapePtr> shapes = m_document->Shapes();
    if (Preview) {
        const auto same = std::find_if(shapes.begin(), shapes.end(),
                                       [&](const ShapePtr& shape) { return shape->Id() == Preview->Id(); });
        if (same != shapes.end())
            *same = Preview;
        else
            shapes.append(Preview);
    }
    AnnotationDocument drawn;
    drawn.ReplaceAll(shapes);
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRect area(QPoint(0, 0), size());
    AnnotationBake::RenderAnnotationsToBitmap(image, area, area, &drawn);
    QPainter(this).drawImage(0, 0, image);
    m_lastRenderMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

AnnotationTestHost::AnnotationTestHost(AnnotationInteractionController::Clock clock)
    : m_history([this] {
        if (FailChanges)
            throw std::runtime_error("image rebuild failed");
    })
    , m_layer(new TestAnnotationLayer(&m_history.Document(), this))
    , m_controller(this, std::move(clock))
{
    resize(ContentOrigin.x() * 2 + ContentSize.width(), ContentOrigin.y() * 2 + ContentSize.height());
    m_layer->setGeometry(QRect(ContentOrigin, ContentSize));
    setMouseTracking(false);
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
    m_layer->SetPreviewShape(preview);
    if (!preview)
        m_layer->ReleaseLiveStroke();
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
