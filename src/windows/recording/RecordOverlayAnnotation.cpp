// The recording overlay as the host of the annotation editing: the tool
// switch, input routing and the host members.

#include "base/logging/AppLogger.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/AnnotationLayerBinding.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/TextLayerView.h"
#include "core/capture/annotations/CounterShape.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/windows/WindowHelper.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationEditSession.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IPanelSlider.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordOverlayWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::Capture::Annotations::AnnotationShapeKind;
using Core::Capture::Annotations::FloatPoint;
using Core::Capture::Annotations::FloatRect;
using Platform::WindowHelper;
namespace AnnotationToolNumber = Services::AnnotationToolNumber;

bool RecordOverlayWindow::Guarded(const std::function<void()>& action)
{
    if (!m_edit)
        return false;
    try {
        action();
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("RecordOverlayWindow: 标注操作失败"), exception);
        return false;
    }
}

void RecordOverlayWindow::BuildAnnotation()
{
    m_history = std::make_unique<Services::AnnotationEditHistory>();
    m_annotationLayer = new Controls::AnnotationLayer(this);
    m_annotationLayer->setObjectName(QStringLiteral("AnnotationLayer"));
    m_annotationLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_annotationLayer->SetDocument(&m_history->Document());
    m_layerBinding = std::make_unique<Controls::AnnotationLayerBinding>(*m_annotationLayer);
    m_textHost = new Controls::TextLayerView(this);
    m_textHost->setObjectName(QStringLiteral("TextHost"));
    m_textHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_radiusPill = new Controls::SpotlightRadiusPill(this);
    m_radiusPill->setObjectName(QStringLiteral("SpotlightRadiusPillHost"));
    m_counterPill = new Controls::CounterPill(this);
    m_counterPill->setObjectName(QStringLiteral("CounterPillHost"));
    m_radiusPill->hide();
    m_counterPill->hide();
    m_radiusPill->installEventFilter(this);
    m_counterPill->installEventFilter(this);
    m_edit = std::make_unique<Services::AnnotationEditSession>(*this);
    m_edit->BindHistory();
    m_textHost->SetController(&m_edit->Text());
    // A text layer's editor or the counter's note box taking or losing the
    // focus changes the typing state without a mode switch.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](const QWidget* widget) {
            return widget && (widget == this || isAncestorOf(widget));
        };
        if (inside(old) || inside(now))
            PublishTypingState();
    });
}

void RecordOverlayWindow::LayOutAnnotation()
{
    // Both cover the window and are clipped to the region.
    const QRect clip = SelDip().toAlignedRect();
    for (QWidget* part : {static_cast<QWidget*>(m_annotationLayer), static_cast<QWidget*>(m_textHost)}) {
        part->setGeometry(rect());
        part->setMask(QRegion(clip));
    }
    m_annotationLayer->SetScreenOrigin(WindowPosition());
    m_annotationLayer->SetScreenToDipScale(1.0 / m_scale);
    m_annotationLayer->SetSpotlightBoundsScreenRect(FloatRect(float(m_selection.x()), float(m_selection.y()),
                                                              float(m_selection.width()), float(m_selection.height())));
}

Controls::AnnotationToolbar* RecordOverlayWindow::BarToolbar() const
{
    return m_controlBar ? m_controlBar->AnnotationOptions() : nullptr;
}

// ---- tool control

void RecordOverlayWindow::RequestAnnotationTool(const QString& key)
{
    if (key == u"clearall") {
        Guarded([this] { m_edit->ClearAllAnnotations(); });
        emit AnnotationHistoryChanged();
        return;
    }
    ApplyAnnotationTool(key == m_activeToolKey ? std::nullopt : std::optional<QString>(key));
}

void RecordOverlayWindow::ApplyAnnotationTool(const std::optional<QString>& key)
{
    if (key == m_activeToolKey)
        return;
    Guarded([this] {
        m_edit->FlushToolbarStyleCommit();
        m_edit->FlushSpotlightRadiusCommit();
        m_edit->FlushCounterCornerCommit();
        if (m_shapeEditing)
            m_edit->EndShapeEdit(false);
        m_shapeEditing = false;
        if (m_gesture) {
            m_edit->Interaction().Cancel();
            m_gesture = false;
            ReleasePointer();
        }
        m_edit->HideSpotlightRadiusPill();
        m_edit->HideCounterPill();
        m_edit->Text().EndActiveTextEditing(QStringLiteral("ToolSwitch"));
        m_edit->Text().CloseTextPopups();
        m_edit->Text().DeselectText();
        m_edit->SelectShape(std::nullopt);
    });
    SetAnnotationToolState(key);
}

void RecordOverlayWindow::SetAnnotationToolState(const std::optional<QString>& key)
{
    m_activeToolKey = key;
    m_activeMode = Controls::AnnotationToolButton::ModeOfToolKey(key);
    m_footprintPoint.reset();
    ApplyModeCursor();
    m_annotationLayer->SetPointerFootprint(std::nullopt, 0);
    m_textHost->setAttribute(Qt::WA_TransparentForMouseEvents, m_activeMode != AnnotationToolNumber::Text);
    RecolorFrame();
    RefreshInputRegion();
    if (testAttribute(Qt::WA_WState_Created))
        TryNative(QStringLiteral("切换激活"),
                  [this] { WindowHelper::SetWindowNoActivate(winId(), m_activeMode != AnnotationToolNumber::Text); });
    if (m_activeMode == AnnotationToolNumber::Mosaic)
        TakeMosaicSource();
    emit AnnotationModeChanged();
    PublishTypingState();
}

void RecordOverlayWindow::TakeMosaicSource()
{
    // The region shows the live screen through the window; a mosaic needs
    // those pixels to break up, or it would be a see-through placeholder
    // that hides nothing in the video. What is under it now is what it hides.
    QImage source;
    try {
        source = m_screenReader(m_selection);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordOverlayWindow: 马赛克底图读取失败：") + QString::fromUtf8(error.what()));
    }
    if (source.isNull() && !m_selection.isEmpty()) {
        // Nothing to break up: an opaque block still hides what is under it.
        source = QImage(m_selection.size(), QImage::Format_RGB32);
        source.fill(Qt::gray);
    }
    m_annotationLayer->SetSourceBitmap(source);
    m_annotationLayer->SetSourceScreenRect(m_selection);
}

void RecordOverlayWindow::ApplyModeCursor()
{
    if (m_activeMode == 0) {
        unsetCursor();
        return;
    }
    bool hidden = m_activeMode == AnnotationToolNumber::Brush;
    if (m_activeMode == AnnotationToolNumber::Eraser) {
        const Controls::AnnotationToolbar* toolbar = BarToolbar();
        hidden = toolbar && toolbar->EraserMode() == Core::Capture::Annotations::EraserGestureMode::Brush;
    }
    setCursor(hidden ? Qt::BlankCursor : Qt::CrossCursor);
}

void RecordOverlayWindow::ForceAnnotationToolForShape(AnnotationShapeKind kind)
{
    const std::optional<QString> key = Controls::AnnotationToolButton::ToolKeyOfShapeKind(kind);
    if (key && key != m_activeToolKey)
        SetAnnotationToolState(key);
}

void RecordOverlayWindow::ForceAnnotationToolForText()
{
    if (m_activeToolKey != u"text"_qs)
        SetAnnotationToolState(QStringLiteral("text"));
}

void RecordOverlayWindow::UndoAnnotation()
{
    Guarded([this] {
        m_edit->FlushNudgeSession();
        m_edit->Undo();
    });
    emit AnnotationHistoryChanged();
}

void RecordOverlayWindow::RedoAnnotation()
{
    Guarded([this] {
        m_edit->FlushNudgeSession();
        m_edit->Redo();
    });
    emit AnnotationHistoryChanged();
}

void RecordOverlayWindow::ClearCurrentToolAnnotations()
{
    if (m_activeMode == 0)
        return;
    Guarded([this] { m_edit->ClearCurrentToolAnnotations(); });
    emit AnnotationHistoryChanged();
}

void RecordOverlayWindow::SyncBarUndo()
{
    if (m_controlBar)
        m_controlBar->SetCanUndo(!m_history->UndoStack().isEmpty());
}

bool RecordOverlayWindow::IsTypingText() const
{
    return (m_edit && m_edit->Text().HasActiveTextEditing()) || m_counterPill->IsEditingNote();
}

void RecordOverlayWindow::PublishTypingState(std::optional<bool> forced)
{
    const bool typing = forced.value_or(IsTypingText());
    if (typing == m_lastTyping)
        return;
    m_lastTyping = typing;
    emit AnnotationTypingChanged(typing);
}

void RecordOverlayWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        PublishTypingState(isActiveWindow() ? std::nullopt : std::optional<bool>(false));
}

// ---- pointer footprint

void RecordOverlayWindow::UpdateAnnotationPointerFootprint(std::optional<QPointF> point)
{
    if (point)
        m_footprintPoint = point;
    const Controls::AnnotationToolbar* toolbar = BarToolbar();
    using Which = Services::IAnnotationToolbar::ValueSlider;
    std::optional<Which> which;
    if (m_activeMode == AnnotationToolNumber::Brush)
        which = Which::Thickness;
    else if (m_activeMode == AnnotationToolNumber::Eraser && toolbar &&
             toolbar->EraserMode() == Core::Capture::Annotations::EraserGestureMode::Brush)
        which = Which::EraserSize;
    if (!m_footprintPoint || !which) {
        m_annotationLayer->SetPointerFootprint(std::nullopt, 0);
        return;
    }
    double diameter = 1;
    if (toolbar)
        if (Services::IPanelSlider* slider = toolbar->Slider(*which))
            diameter = slider->Value();
    m_annotationLayer->SetPointerFootprint(m_footprintPoint, diameter / m_scale);
}

// ---- input

void RecordOverlayWindow::mousePressEvent(QMouseEvent* event)
{
    if (!OnAnnotationPointerPressed(*event))
        QWidget::mousePressEvent(event);
}

void RecordOverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!OnAnnotationPointerMoved(*event))
        QWidget::mouseMoveEvent(event);
}

void RecordOverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!OnAnnotationPointerReleased(*event))
        QWidget::mouseReleaseEvent(event);
}

void RecordOverlayWindow::leaveEvent(QEvent* event)
{
    m_footprintPoint.reset();
    m_annotationLayer->SetPointerFootprint(std::nullopt, 0);
    QWidget::leaveEvent(event);
}

void RecordOverlayWindow::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    if (m_activeMode != 0)
        Guarded([&] { handled = m_edit->TryHandleWheel(event->angleDelta().y(), event->modifiers()); });
    if (handled)
        event->accept();
    else
        QWidget::wheelEvent(event);
}

void RecordOverlayWindow::keyPressEvent(QKeyEvent* event)
{
    if (OnAnnotationKeyDown(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool RecordOverlayWindow::OnAnnotationPointerPressed(QMouseEvent& event)
{
    if (m_activeMode == 0 || event.button() != Qt::LeftButton)
        return false;
    if (Controls::AnnotationToolbar* toolbar = BarToolbar())
        toolbar->CloseMenus();
    if (m_counterPill->TryCommitNoteFromCanvasPress())
        return true;
    const QPointF p = event.position();
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const Services::AnnotationPointerPress press{p, m_textHost->mapFrom(this, p), 1};
    bool handled = false;
    Guarded([&] {
        if (ctrl && m_activeMode == AnnotationToolNumber::Eraser) {
            m_edit->RaiseTargetAboveEraser(p, press.CanvasPoint);
            handled = true;
            return;
        }
        if (ctrl && m_activeMode != AnnotationToolNumber::Eraser) {
            if (m_edit->TryBeginShapeEdit(press, true) || m_activeMode == AnnotationToolNumber::Text) {
                m_shapeEditing = m_edit->ShapeEditor() && m_edit->ShapeEditor()->EditingShape();
                handled = true;
                return;
            }
        }
        if (m_activeMode == AnnotationToolNumber::Text) {
            if (m_edit->TryHandleTextPointerPressed(press))
                SetForegroundWindow();
            handled = true;
            return;
        }
        if (m_activeMode != AnnotationToolNumber::Eraser && m_edit->TryBeginShapeEdit(press, false)) {
            m_shapeEditing = m_edit->ShapeEditor() && m_edit->ShapeEditor()->EditingShape();
            handled = true;
            return;
        }
        if (m_gesture)
            m_edit->Interaction().Cancel();
        m_gesture = m_edit->Interaction().Begin(p, CreateGestureSettings(m_edit->RememberedArrowScale()));
        if (m_gesture) {
            CapturePointer();
            handled = true;
        }
    });
    return handled;
}

bool RecordOverlayWindow::OnAnnotationPointerMoved(QMouseEvent& event)
{
    if (m_activeMode == 0)
        return false;
    const QPointF p = event.position();
    UpdateAnnotationPointerFootprint(m_annotationLayer->mapFrom(this, p));
    bool handled = false;
    Guarded([&] {
        Services::TextAnnotationController& text = m_edit->Text();
        if (text.IsDragging() || text.IsRotating()) {
            handled = text.TryHandleGlobalPointerMoved(m_textHost->mapFrom(this, p));
        } else if (m_shapeEditing) {
            if (event.buttons().testFlag(Qt::LeftButton)) {
                m_edit->RequestShapeMove(p);
            } else {
                m_shapeEditing = false;
                m_edit->EndShapeEdit(true);
            }
            handled = true;
        } else if (m_gesture) {
            m_edit->Interaction().Move(p, event.modifiers().testFlag(Qt::ShiftModifier));
            handled = true;
        }
    });
    return handled;
}

bool RecordOverlayWindow::OnAnnotationPointerReleased(QMouseEvent& event)
{
    if (m_activeMode == 0)
        return false;
    const QPointF p = event.position();
    Guarded([&] {
        Services::TextAnnotationController& text = m_edit->Text();
        if (text.IsDragging() || text.IsRotating()) {
            text.TryHandleGlobalPointerReleased();
        } else if (m_shapeEditing) {
            m_shapeEditing = false;
            m_edit->EndShapeEdit(true);
        } else if (m_gesture) {
            m_gesture = false;
            const auto created = m_edit->Interaction().End(p, event.modifiers().testFlag(Qt::ShiftModifier));
            ReleasePointer();
            if (created) {
                text.DeselectText();
                m_edit->SelectShape(std::nullopt);
                m_edit->SelectShape(created->Id());
            }
        }
    });
    SyncBarUndo();
    UpdateBoundingRegion();
    return true;
}

bool RecordOverlayWindow::OnAnnotationKeyDown(QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Escape && m_countdownPill->isVisible()) {
        RequestCountdownCancel();
        return true;
    }
    if (m_activeMode == 0 || IsTypingText())
        return false;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    bool handled = false;
    Guarded([&] {
        if (!arrow)
            m_edit->FlushNudgeSession();
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !ctrl) {
            m_edit->DeleteSelected();
            handled = true;
        } else if (key == Qt::Key_Escape) {
            handled = true;
        } else if (ctrl && key == Qt::Key_Y) {
            m_edit->Redo();
            handled = true;
        } else if (ctrl && key == Qt::Key_Z) {
            m_edit->Undo();
            handled = true;
        } else if (arrow) {
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            handled = m_edit->StepSelectedShape(dx, dy);
        } else if (modifiers == Qt::NoModifier &&
                   std::dynamic_pointer_cast<const Core::Capture::Annotations::CounterShape>(m_edit->SelectedShape())) {
            if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
                m_edit->StepCounterNumber(1, QStringLiteral("键盘"));
                handled = true;
            } else if (key == Qt::Key_Minus) {
                m_edit->StepCounterNumber(-1, QStringLiteral("键盘"));
                handled = true;
            }
        }
    });
    if (key == Qt::Key_Escape && handled)
        ApplyAnnotationTool(std::nullopt);
    else if (ctrl && (key == Qt::Key_Z || key == Qt::Key_Y))
        emit AnnotationHistoryChanged();
    else if (handled)
        SyncBarUndo();
    return handled;
}

// ---- host members

Core::Capture::Annotations::AnnotationDocument* RecordOverlayWindow::AnnotationDocument()
{
    return &m_history->Document();
}

QList<QUuid> RecordOverlayWindow::AnnotationTextIds() const
{
    QList<QUuid> ids;
    if (m_edit)
        for (const auto& layer : m_edit->Text().Layers())
            ids.append(layer->Id);
    return ids;
}

std::optional<FloatPoint> RecordOverlayWindow::TryGetAnnotationPoint(QPointF p) const
{
    const QRectF s = SelDip();
    if (p.x() < s.left() || p.y() < s.top() || p.x() > s.right() || p.y() > s.bottom())
        return std::nullopt;
    return ToContentPoint(p);
}

FloatPoint RecordOverlayWindow::ToContentPoint(QPointF p) const
{
    return {float(p.x() * m_scale + WindowPosition().x()), float(p.y() * m_scale + WindowPosition().y())};
}

void RecordOverlayWindow::InvalidateAnnotationPreview()
{
    if (!m_edit)
        return;
    m_edit->RefreshLayerPreview();
    m_edit->Text().ApplyErasureMasks(AnnotationDocument());
}

Services::AnnotationEditHistory* RecordOverlayWindow::History()
{
    return m_history.get();
}

void RecordOverlayWindow::CommitAnnotationChange()
{
    m_history->Commit();
    InvalidateAnnotationPreview();
    if (m_edit)
        m_edit->SyncHistoryState();
    SyncBarUndo();
}

void RecordOverlayWindow::CommitTextHistory()
{
    m_history->CommitHistoryOnly();
    emit AnnotationHistoryChanged();
}

Services::IAnnotationToolbar* RecordOverlayWindow::Toolbar()
{
    return BarToolbar();
}

Services::IAnnotationLayer* RecordOverlayWindow::Layer()
{
    return m_layerBinding.get();
}

Services::ISpotlightRadiusPill* RecordOverlayWindow::RadiusPill()
{
    return m_radiusPill;
}

Services::ICounterPill* RecordOverlayWindow::CounterPill()
{
    return m_counterPill;
}

QWidget* RecordOverlayWindow::TextCanvas()
{
    return m_textHost;
}

QRectF RecordOverlayWindow::GetTextValidRect() const
{
    return SelDip();
}

float RecordOverlayWindow::AnnotationHitTolerance() const
{
    return 1.0f;
}

Services::AnnotationGestureSettings RecordOverlayWindow::CreateGestureSettings(float arrowScale)
{
    if (const Controls::AnnotationToolbar* toolbar = BarToolbar())
        return toolbar->CreateGestureSettings(m_activeMode, 1, 1);
    return Services::AnnotationGestureSettings::Fallback(arrowScale, 1);
}

void RecordOverlayWindow::CapturePointer()
{
    grabMouse();
}

void RecordOverlayWindow::ReleasePointer()
{
    releaseMouse();
}

void RecordOverlayWindow::SetMoveCursor(bool on)
{
    if (on)
        setCursor(Qt::SizeAllCursor);
    else
        ApplyModeCursor();
}

void RecordOverlayWindow::PostRenderFrame(std::function<void()> callback)
{
    const std::weak_ptr<bool> alive = m_alive;
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Render, [alive, callback = std::move(callback)] {
        if (const auto live = alive.lock(); live && *live)
            callback();
    });
}

QRectF RecordOverlayWindow::PillClampBounds() const
{
    return QRectF(rect());
}

QRectF RecordOverlayWindow::ErasureToTextCanvasRect(const FloatRect& rect) const
{
    const double f = 1.0 / m_scale;
    const QRectF r = rect.ToQRectF();
    const QPoint origin = WindowPosition();
    return QRectF((r.x() - origin.x()) * f, (r.y() - origin.y()) * f, r.width() * f, r.height() * f);
}

void RecordOverlayWindow::WriteAnnotationLog(const QString& text)
{
    AppLogger::Info(QStringLiteral("[录屏标注] ") + text);
}

} // namespace Ostrane::Windows
