#include "EditSessionTestHost.h"

#include "base/logging/AppLogger.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationToolNumber.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <stdexcept>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

EditSessionTestHost::EditSessionTestHost(AnnotationEditSession::Clock clock)
    : m_layerWidget(new Ostrane::Controls::AnnotationLayer(this))
    , m_layer(m_layerWidget)
    , m_view(new Ostrane::Controls::TextLayerView(this))
    , m_radiusPill(new Ostrane::Controls::SpotlightRadiusPill(this))
    , m_counterPill(new Ostrane::Controls::CounterPill(this))
    , m_toolbar(std::make_unique<Ostrane::Controls::AnnotationToolbar>())
{
    resize(ContentOrigin.x() * 2 + ContentSize.width(), ContentOrigin.y() + 20 + ContentSize.height());
    setFocusPolicy(Qt::StrongFocus);
    m_layerWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layerWidget->setGeometry(QRect(ContentOrigin, ContentSize));
    QImage image(ContentSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    m_layerWidget->SetSourceBitmap(image);
    m_layerWidget->SetSourceScreenRect(QRect(QPoint(0, 0), ContentSize));
    m_layerWidget->SetDocument(&m_history.Document());
    m_view->setGeometry(rect());
    m_view->installEventFilter(this);
    m_session = std::make_unique<AnnotationEditSession>(*this, std::move(clock));
    m_view->SetController(&m_session->Text());
    m_session->AttachTextPanel(m_toolbar.get());
    m_toolbar->ApplyDefaults(Ostrane::Core::AppSettings::Current().get());
    using Ostrane::Controls::AnnotationToolbar;
    connect(m_toolbar.get(), &AnnotationToolbar::StylePartChanged, this,
            [this](AnnotationStylePart part) { Guarded([&] { m_session->ApplyToolbarStyleToSelection(part); }); });
    connect(m_toolbar.get(), &AnnotationToolbar::CounterSerialKindChanged, this,
            [this](CounterSerialKind kind) { Guarded([&] { m_session->ApplyCounterSerialKindToAll(kind); }); });
    connect(m_toolbar.get(), &AnnotationToolbar::ToolRequested, this, &EditSessionTestHost::OnToolRequested);
    m_radiusPill->raise();
    m_counterPill->raise();
}

EditSessionTestHost::~EditSessionTestHost()
{
    m_layerWidget->SetDocument(nullptr);
    m_view->SetController(nullptr);
    m_session.reset();
}

void EditSessionTestHost::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::lightGray);
}

QList<QUuid> EditSessionTestHost::AnnotationTextIds() const
{
    QList<QUuid> ids;
    for (const auto& layer : m_session->Text().Layers())
        ids.append(layer->Id);
    return ids;
}

std::optional<FloatPoint> EditSessionTestHost::TryGetAnnotationPoint(QPointF point) const
{
    const QRectF area(ContentOrigin, ContentSize);
    if (point.x() < area.left() || point.x() > area.right() || point.y() < area.top() || point.y() > area.bottom())
        return std::nullopt;
    return ToContentPoint(point);
}

FloatPoint EditSessionTestHost::ToContentPoint(QPointF point) const
{
    return {static_cast<float>(point.x() - ContentOrigin.x()), static_cast<float>(point.y() - ContentOrigin.y())};
}

void EditSessionTestHost::InvalidateAnnotationPreview()
{
    m_session->RefreshLayerPreview();
    m_session->Text().ApplyErasureMasks(&m_history.Document());
}

void EditSessionTestHost::CommitAnnotationChange()
{
    m_history.Commit();
    InvalidateAnnotationPreview();
    m_session->SyncHistoryState();
}

void EditSessionTestHost::OnToolRequested(const QString& key)
{
    Guarded([&] {
        if (key == u"clearall") {
            m_session->ClearAllAnnotations();
        } else if (key == u"clearCurrent") {
            m_session->ClearCurrentToolAnnotations();
        } else if (key == u"undo") {
            m_session->FlushNudgeSession();
            m_session->Undo();
        } else {
            SelectTool(key);
        }
    });
}

void EditSessionTestHost::SelectTool(const QString& key)
{
    // Changing the tool settles what the old one left open.
    m_session->FlushToolbarStyleCommit();
    m_session->FlushSpotlightRadiusCommit();
    m_session->FlushCounterCornerCommit();
    m_session->EndShapeEdit(false);
    m_shapeEditing = false;
    Tool = Ostrane::Controls::AnnotationToolButton::ModeOfToolKey(key);
    if (Tool != AnnotationToolNumber::Text) {
        m_session->Text().EndActiveTextEditing(QStringLiteral("ToolChanged"));
        m_session->Text().DeselectText();
    }
    m_toolbar->SetActiveTool(key);
}

AnnotationGestureSettings EditSessionTestHost::CreateGestureSettings(float arrowScale)
{
    return m_toolbar->CreateGestureSettings(Tool, arrowScale, 1.0f);
}

void EditSessionTestHost::ForceAnnotationToolForShape(AnnotationShapeKind kind)
{
    const std::optional<QString> key = Ostrane::Controls::AnnotationToolButton::ToolKeyOfShapeKind(kind);
    if (key && Ostrane::Controls::AnnotationToolButton::ModeOfToolKey(key) != Tool) {
        Tool = Ostrane::Controls::AnnotationToolButton::ModeOfToolKey(key);
        m_toolbar->SetActiveTool(key);
    }
}

void EditSessionTestHost::ForceToolForText()
{
    if (Tool != AnnotationToolNumber::Text) {
        Tool = AnnotationToolNumber::Text;
        m_toolbar->SetActiveTool(QStringLiteral("text"));
    }
}

void EditSessionTestHost::SetMoveCursor(bool on)
{
    if (on)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void EditSessionTestHost::PostRenderFrame(std::function<void()> callback)
{
    ++FramesPosted;
    m_frames.append(std::move(callback));
    if (!ManualFrames)
        QTimer::singleShot(0, this, [this] { RunFrames(); });
}

int EditSessionTestHost::RunFrames()
{
    const QList<std::function<void()>> frames = std::exchange(m_frames, {});
    for (const auto& frame : frames)
        Guarded(frame);
    return static_cast<int>(frames.size());
}

QRectF EditSessionTestHost::ErasureToTextCanvasRect(const FloatRect& rect) const
{
    return rect.ToQRectF().translated(ContentOrigin);
}

void EditSessionTestHost::WriteAnnotationLog(const QString& text)
{
    Log.append(text);
    Ostrane::Core::AppLogger::Info(QStringLiteral("[标注诊断] ") + text);
}

template<typename Action> void EditSessionTestHost::Guarded(const Action& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        Ostrane::Core::AppLogger::Error(QStringLiteral("标注失败"), error);
        Failures.append(QString::fromUtf8(error.what()));
    }
}

void EditSessionTestHost::PointerPressed(QPointF point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    Guarded([&] {
        setFocus(Qt::MouseFocusReason);
        const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
        const AnnotationPointerPress press{point, m_view->mapFrom(this, point), clickCount};
        if (ctrl && Tool == AnnotationToolNumber::Eraser) {
            m_session->RaiseTargetAboveEraser(point, press.CanvasPoint);
            return;
        }
        if (m_session->TryBeginShapeEdit(press, ctrl)) {
            m_shapeEditing = m_session->ShapeEditor() && m_session->ShapeEditor()->EditingShape();
            return;
        }
        if (Tool == AnnotationToolNumber::Text) {
            m_session->TryHandleTextPointerPressed(press);
            return;
        }
        m_session->SelectShape(std::nullopt);
        // The gesture keeps the pointer, as over a sticker's text canvas.
        if (m_session->Interaction().Begin(point, CreateGestureSettings(m_session->RememberedArrowScale())))
            grabMouse();
    });
}

void EditSessionTestHost::PointerMoved(QPointF point, Qt::KeyboardModifiers modifiers)
{
    Guarded([&] {
        if (m_shapeEditing)
            m_session->RequestShapeMove(point);
        else
            m_session->Interaction().Move(point, modifiers.testFlag(Qt::ShiftModifier));
    });
}

void EditSessionTestHost::PointerReleased(QPointF point, Qt::KeyboardModifiers modifiers)
{
    Guarded([&] {
        if (m_shapeEditing) {
            m_shapeEditing = false;
            m_session->EndShapeEdit(true);
            return;
        }
        if (!m_session->Interaction().GestureSettings())
            return;
        releaseMouse();
        if (const auto kept = m_session->Interaction().End(point, modifiers.testFlag(Qt::ShiftModifier)))
            m_session->SelectShape(kept->Id());
    });
}

bool EditSessionTestHost::KeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    bool handled = false;
    Guarded([&] {
        const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            handled = m_session->StepSelectedShape(dx, dy);
            return;
        }
        case Qt::Key_Delete:
            m_session->FlushNudgeSession();
            m_session->DeleteSelected();
            handled = true;
            return;
        case Qt::Key_Z:
        case Qt::Key_Y:
            if (!ctrl)
                break;
            m_session->FlushNudgeSession();
            if (key == Qt::Key_Z)
                m_session->Undo();
            else
                m_session->Redo();
            handled = true;
            return;
        default:
            break;
        }
        if (key != Qt::Key_Control && key != Qt::Key_Shift)
            m_session->FlushNudgeSession();
    });
    return handled;
}

bool EditSessionTestHost::Wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    bool handled = false;
    Guarded([&] { handled = m_session->TryHandleWheel(delta, modifiers); });
    return handled;
}

void EditSessionTestHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PointerPressed(event->position(), event->modifiers());
}

void EditSessionTestHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PointerPressed(event->position(), event->modifiers(), 2);
}

void EditSessionTestHost::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        PointerMoved(event->position(), event->modifiers());
}

void EditSessionTestHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PointerReleased(event->position(), event->modifiers());
}

void EditSessionTestHost::keyPressEvent(QKeyEvent* event)
{
    if (!KeyPressed(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void EditSessionTestHost::wheelEvent(QWheelEvent* event)
{
    if (Wheel(event->angleDelta().y(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

bool EditSessionTestHost::eventFilter(QObject* watched, QEvent* event)
{
    // Text being typed keeps its keys; the view hands the others on.
    if (watched == m_view && event->type() == QEvent::KeyPress && !m_session->Text().HasActiveTextEditing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyPressed(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
