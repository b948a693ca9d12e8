#include "services/annotation/TextAnnotationController.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerHandle.h"
#include "services/annotation/TextLayerLayout.h"

#include <QBrush>
#include <QCheckBox>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPen>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::Capture::Annotations::AnnotationDocument;
using Core::Capture::Annotations::AnnotationRenderOptions;
using Core::Capture::Annotations::AnnotationShapeKind;
using Core::Capture::Annotations::AnnotationShapePtr;
using Core::Capture::Annotations::ErasureClipCache;
using Core::Capture::Annotations::ErasureShape;

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString Whole(double value)
{
    return QLocale().toString(value, 'f', 0);
}

bool HasMarksFor(const ErasureClipCache::ErasureList& erasers, const QUuid& id)
{
    return std::any_of(erasers.begin(), erasers.end(), [&](const auto& eraser) {
        return eraser->TargetTextIds().contains(id) && !eraser->Marks().isEmpty();
    });
}

QString ModifiersText(Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::NoModifier)
        return QStringLiteral("None");
    QStringList names;
    if (modifiers & Qt::ControlModifier)
        names << QStringLiteral("Control");
    if (modifiers & Qt::ShiftModifier)
        names << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        names << QStringLiteral("Menu");
    if (modifiers & Qt::MetaModifier)
        names << QStringLiteral("Windows");
    return names.join(QStringLiteral(", "));
}

} // namespace

TextAnnotationController::TextAnnotationController(ITextAnnotationHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_scene(std::make_unique<QGraphicsScene>())
{
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
}

TextAnnotationController::~TextAnnotationController()
{
    m_selected = nullptr;
    m_rotating = nullptr;
    m_layers.clear();
    m_retired.clear();
}

std::chrono::milliseconds TextAnnotationController::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void TextAnnotationController::RequestSnapshot()
{
    if (!m_isRestoring)
        m_host.RequestTextSnapshot();
}

TextLayerInfo* TextAnnotationController::LayerOf(const QObject* editor) const
{
    for (const auto& layer : m_layers) {
        if (layer->Editor == editor)
            return layer.get();
    }
    return nullptr;
}

TextLayerInfo* TextAnnotationController::CreateTextLayer(const QString* initialText)
{
    auto owned = std::make_unique<TextLayerInfo>();
    TextLayerInfo* layer = owned.get();
    layer->Container = std::make_unique<TextLayerContainer>(layer);
    QGraphicsItem* root = layer->Container.get();

    layer->BackgroundFrame = new QGraphicsPathItem(root);
    layer->BackgroundFrame->setPen(Qt::NoPen);
    layer->BackgroundFrame->setAcceptedMouseButtons(Qt::NoButton);

    layer->OutlinePath = new QGraphicsPathItem(root);
    layer->OutlinePath->setBrush(Qt::NoBrush);
    layer->OutlinePath->setAcceptedMouseButtons(Qt::NoButton);
    layer->OutlinePath->setVisible(false);

    layer->Editor = new TextLayerEditor(root);

    layer->SelectionFrame = new QGraphicsRectItem(root);
    QPen dashed(QColor(0xFF1E90FF), 1);
    dashed.setDashPattern({4, 2});
    layer->SelectionFrame->setPen(dashed);
    layer->SelectionFrame->setBrush(Qt::NoBrush);
    layer->SelectionFrame->setAcceptedMouseButtons(Qt::NoButton);
    layer->SelectionFrame->setVisible(false);

    auto* handles = new QGraphicsRectItem(root);
    handles->setPen(Qt::NoPen);
    handles->setAcceptedMouseButtons(Qt::NoButton);
    handles->setVisible(false);
    layer->HandleLayer = handles;

    layer->RotateHandle = new TextLayerHandle(QRectF(-6, -6, 12, 12), handles);
    layer->RotateHandle->setBrush(Qt::white);
    layer->RotateHandle->setPen(QPen(Qt::black, 1));
    layer->RotateHandle->setToolTip(QStringLiteral("旋转"));
    layer->RotateHandle->setData(0, QStringLiteral("RotateHandle"));

    layer->DeleteHandle = new TextLayerHandle(QRectF(-8, -8, 16, 16), handles);
    layer->DeleteHandle->setBrush(QColor(0xFFFF5555));
    layer->DeleteHandle->setPen(Qt::NoPen);
    layer->DeleteHandle->setToolTip(QStringLiteral("删除"));
    layer->DeleteHandle->setData(0, QStringLiteral("DeleteHandle"));
    auto* cross = new QGraphicsSimpleTextItem(QStringLiteral("✕"), layer->DeleteHandle);
    QFont crossFont = cross->font();
    crossFont.setPixelSize(10);
    cross->setFont(crossFont);
    cross->setBrush(Qt::white);
    cross->setPos(-cross->boundingRect().width() / 2, -cross->boundingRect().height() / 2);
    cross->setAcceptedMouseButtons(Qt::NoButton);

    layer->FontSize = m_currentTextSize;
    layer->IsBold = CurrentIsBold;
    layer->IsItalic = CurrentIsItalic;
    layer->HasStroke = CurrentHasStroke;
    layer->HasBackground = CurrentHasBackground;
    layer->FontFamily = CurrentFontFamily;
    layer->Color = CurrentTextColor;
    layer->FillColor = CurrentFillColor;
    layer->StrokeColor = CurrentStrokeColor;
    layer->StrokeThickness = CurrentStrokeThickness;
    layer->FillOpacity = CurrentFillOpacity;
    layer->FillCornerRadius = CurrentFillCornerRadius;
    layer->FillPadding = CurrentFillPadding;

    if (initialText != nullptr) {
        m_initialTextPending.insert(layer->Id, *initialText);
        m_initialSizePending.insert(layer->Id, true);
    }
    m_layers.push_back(std::move(owned));
    WireLayer(layer);
    return layer;
}

void TextAnnotationController::WireLayer(TextLayerInfo* layer)
{
    TextLayerEditor* editor = layer->Editor;
    connect(editor, &TextLayerEditor::LayoutChanged, this, [this, editor] {
        if (TextLayerInfo* owner = LayerOf(editor))
            OnEditorLayoutChanged(owner);
    });
    connect(editor, &TextLayerEditor::TextChanged, this, [this, editor] {
        if (TextLayerInfo* owner = LayerOf(editor))
            OnEditorTextChanged(owner);
    });
    connect(editor, &TextLayerEditor::FocusLost, this, [this, editor] {
        if (TextLayerInfo* owner = LayerOf(editor)) {
            owner->Editor->SetEditing(false);
            m_editSnapshotTaken = false;
        }
    });
    connect(editor, &TextLayerEditor::FocusGained, this, [this] {
        if (!m_editSnapshotTaken) {
            RequestSnapshot();
            m_editSnapshotTaken = true;
        }
    });
    connect(editor, &TextLayerEditor::CtrlEnterPressed, this, [this] {
        AppLogger::Info(QStringLiteral("CaptureWindow.TextCtrlEnter: TextBox 提交文本编辑，selectedText=") +
                        Bool(m_selected != nullptr) + QStringLiteral(", textLayers=") +
                        QString::number(m_layers.size()));
        EndActiveTextEditing(QStringLiteral("TextBoxKeyDown"));
    });
    connect(editor, &TextLayerEditor::RightPressed, this, [this, editor] {
        if (TextLayerInfo* owner = LayerOf(editor)) {
            LeaveEditMode(owner);
            FocusCanvas();
        }
    });
    connect(editor, &TextLayerEditor::DragPressed, this,
            [this](QPointF scenePos) { TryHandleTextToolInteraction(scenePos, 1); });

    const QUuid id = layer->Id;
    auto find = [this, id]() -> TextLayerInfo* {
        for (const auto& candidate : m_layers) {
            if (candidate->Id == id)
                return candidate.get();
        }
        return nullptr;
    };
    layer->RotateHandle->SetPressHandler([this, find](QPointF scenePos) {
        TextLayerInfo* owner = find();
        if (owner == nullptr)
            return;
        RequestSnapshot();
        m_isRotating = true;
        m_rotating = owner;
        m_rotateStartPoint = scenePos;
        m_rotateStartAngle = owner->RotationAngle;
    });
    layer->DeleteHandle->SetPressHandler([this, find](QPointF) {
        TextLayerInfo* owner = find();
        if (owner == nullptr)
            return;
        RequestSnapshot();
        DeleteTextLayer(owner);
    });
}

TextLayerInfo* TextAnnotationController::FindTextInfoFromSource(QGraphicsItem* source)
{
    for (QGraphicsItem* item = source; item != nullptr; item = item->parentItem()) {
        if (item->type() == TextLayerContainer::Type)
            return static_cast<TextLayerContainer*>(item)->Layer();
    }
    return nullptr;
}

TextLayerInfo* TextAnnotationController::AddTextAt(QPointF point)
{
    TextLayerInfo* layer = CreateTextLayer(nullptr);
    layer->Container->setPos(point);
    m_scene->addItem(layer->Container.get());
    layer->Container->setZValue(1000);
    const QRectF valid = m_host.GetTextValidRect();
    const double wrap = std::max(20.0, valid.x() + valid.width() - point.x() - GetTextRightSafetyMargin(*layer));
    layer->Editor->SetMaxWidth(wrap);
    UpdateTextView(layer);
    SelectText(layer);
    BeginTextEditing(layer);
    return layer;
}

double TextAnnotationController::GetTextRightSafetyMargin(const TextLayerInfo& layer) const
{
    double margin = 10;
    if (layer.HasStroke)
        margin += std::max(0.0, layer.StrokeThickness);
    if (layer.HasBackground)
        margin += std::max(0.0, layer.FillPadding);
    if (layer.IsItalic)
        margin += 10;
    return margin;
}

QPointF TextAnnotationController::ToTextLocalPoint(const TextLayerInfo& layer, QPointF point)
{
    const QSizeF size = layer.Container->Size();
    const double w = size.width() > 0 ? size.width() : UnlaidWidth;
    const double h = size.height() > 0 ? size.height() : UnlaidHeight;
    const QPointF d = point - layer.Container->pos();
    if (std::abs(layer.RotationAngle) < TextLayerLayout::RotationEpsilon)
        return d;
    const double r = -layer.RotationAngle * std::numbers::pi / 180.0;
    const QPointF c(w / 2, h / 2);
    return {c.x() + (d.x() - c.x()) * std::cos(r) - (d.y() - c.y()) * std::sin(r),
            c.y() + (d.x() - c.x()) * std::sin(r) + (d.y() - c.y()) * std::cos(r)};
}

TextLayerInfo* TextAnnotationController::FindTextAtPoint(QPointF point) const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        const TextLayerInfo& layer = **it;
        if (!layer.Container || !layer.Container->isVisible())
            continue;
        const QSizeF size = layer.Container->Size();
        const double w = size.width() > 0 ? size.width() : UnlaidWidth;
        const double h = size.height() > 0 ? size.height() : UnlaidHeight;
        const QPointF local = ToTextLocalPoint(layer, point);
        if (local.x() >= 0 && local.x() <= w && local.y() >= 0 && local.y() <= h)
            return it->get();
    }
    return nullptr;
}

bool TextAnnotationController::TryHandleTextToolInteraction(QPointF point, int clickCount)
{
    TextLayerInfo* layer = FindTextAtPoint(point);
    if (layer == nullptr)
        return false;
    if (!(m_host.IsTextToolCurrent() && layer == m_selected))
        SelectText(layer);
    if (clickCount > 1) {
        if (!m_editSnapshotTaken) {
            RequestSnapshot();
            m_editSnapshotTaken = true;
        }
        BeginTextEditing(layer);
        return true;
    }
    LeaveEditMode(layer);
    FocusCanvas();
    RequestSnapshot();
    m_isDragging = true;
    m_dragStartPoint = point;
    m_dragStartLeft = layer->Container->pos().x();
    m_dragStartTop = layer->Container->pos().y();
    return true;
}

void TextAnnotationController::LeaveEditMode(TextLayerInfo* layer)
{
    if (layer != nullptr && layer->Editor != nullptr)
        layer->Editor->SetEditing(false);
    m_editSnapshotTaken = false;
}

bool TextAnnotationController::FocusCanvas()
{
    QWidget* canvas = m_host.TextCanvas();
    if (canvas == nullptr)
        return false;
    canvas->setFocus(Qt::OtherFocusReason);
    return canvas->hasFocus();
}

void TextAnnotationController::SelectText(TextLayerInfo* layer)
{
    if (layer == nullptr)
        return;
    if (m_selected != nullptr) {
        m_selected->SelectionFrame->setVisible(false);
        m_selected->HandleLayer->setVisible(false);
        m_selected = nullptr;
    }
    m_selected = layer;
    layer->SelectionFrame->setVisible(true);
    layer->HandleLayer->setVisible(!layer->Editor->Text().isEmpty());
    UpdateTextSelectionFrame(layer);
    m_currentTextSize = layer->FontSize;
    CurrentIsBold = layer->IsBold;
    CurrentIsItalic = layer->IsItalic;
    CurrentHasStroke = layer->HasStroke;
    CurrentHasBackground = layer->HasBackground;
    CurrentStrokeThickness = layer->StrokeThickness;
    CurrentFillOpacity = layer->FillOpacity;
    CurrentFillCornerRadius = layer->FillCornerRadius;
    CurrentFillPadding = layer->FillPadding;
    if (!layer->FontFamily.isEmpty())
        CurrentFontFamily = layer->FontFamily;
    if (ColorTarget == 0) {
        CurrentTextColor = layer->Color;
        m_host.SetSharedAnnotationColor(layer->Color);
    }
    CurrentFillColor = layer->FillColor;
    CurrentStrokeColor = layer->StrokeColor;
    UpdateTextPanelUi();
    ReapplyLastDocument();
}

void TextAnnotationController::DeselectText()
{
    if (m_selected == nullptr)
        return;
    m_selected->SelectionFrame->setVisible(false);
    m_selected->HandleLayer->setVisible(false);
    m_selected = nullptr;
    ReapplyLastDocument();
}

bool TextAnnotationController::DeleteSelectedText()
{
    if (m_selected == nullptr)
        return false;
    DeleteTextLayer(m_selected);
    return true;
}

void TextAnnotationController::DeleteTextLayer(TextLayerInfo* layer)
{
    if (layer == nullptr)
        return;
    if (layer == m_selected)
        DeselectText();
    if (layer == m_rotating) {
        m_rotating = nullptr;
        m_isRotating = false;
    }
    m_initialTextPending.remove(layer->Id);
    m_initialSizePending.remove(layer->Id);
    const auto it = std::find_if(m_layers.begin(), m_layers.end(),
                                 [layer](const auto& candidate) { return candidate.get() == layer; });
    if (it == m_layers.end())
        return;
    Retire(std::move(*it));
    m_layers.erase(it);
}

void TextAnnotationController::Retire(std::unique_ptr<TextLayerInfo> layer)
{
    // The layer's items may be delivering the event that removes them: they
    // leave the scene now and are destroyed once that event is done.
    if (layer->Container && layer->Container->scene() != nullptr)
        layer->Container->scene()->removeItem(layer->Container.get());
    QObject::disconnect(layer->Editor, nullptr, this, nullptr);
    m_retired.push_back(std::move(layer));
    if (m_retired.size() == 1)
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
}

void TextAnnotationController::ClearAllTexts()
{
    m_selected = nullptr;
    m_rotating = nullptr;
    m_isDragging = m_isRotating = false;
    m_initialTextPending.clear();
    m_initialSizePending.clear();
    for (auto& layer : m_layers)
        Retire(std::move(layer));
    m_layers.clear();
}

bool TextAnnotationController::HasActiveTextEditing() const
{
    return std::any_of(m_layers.begin(), m_layers.end(),
                       [](const auto& layer) { return layer->Editor != nullptr && layer->Editor->IsEditing(); });
}

void TextAnnotationController::BeginTextEditing(TextLayerInfo* layer)
{
    if (layer == nullptr || layer->Editor == nullptr)
        return;
    for (const auto& other : m_layers) {
        if (other.get() != layer && other->Editor != nullptr)
            other->Editor->SetEditing(false);
    }
    TextLayerEditor* editor = layer->Editor;
    editor->SetEditing(true);
    // Focus once the press that began the edit has been delivered.
    QTimer::singleShot(0, this, [this, editor] {
        if (LayerOf(editor) == nullptr || !editor->IsEditing())
            return;
        if (QWidget* canvas = m_host.TextCanvas())
            canvas->setFocus(Qt::OtherFocusReason);
        editor->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = editor->textCursor();
        cursor.select(QTextCursor::Document);
        editor->setTextCursor(cursor);
    });
}

void TextAnnotationController::EndActiveTextEditing(const QString& reason)
{
    int ended = 0;
    for (const auto& layer : m_layers) {
        if (layer->Editor != nullptr && layer->Editor->IsEditing()) {
            layer->Editor->SetEditing(false);
            ++ended;
        }
    }
    m_editSnapshotTaken = false;
    m_ctrlHeld = false;
    const bool focused = FocusCanvas();
    AppLogger::Info(QStringLiteral("CaptureWindow.EndActiveTextEditing: reason=") + reason +
                    QStringLiteral(", ended=") + QString::number(ended) + QStringLiteral(", selectedText=") +
                    Bool(m_selected != nullptr) + QStringLiteral(", textLayers=") + QString::number(m_layers.size()) +
                    QStringLiteral(", overlayFocus=") + Bool(focused));
}

void TextAnnotationController::OnTextEditingKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = true;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier) || m_ctrlHeld;
    const QString common = QStringLiteral("ctrl=") + Bool(ctrl) + QStringLiteral(", keyModifiers=") +
                           ModifiersText(event->modifiers()) + QStringLiteral(", handled=") + Bool(event->isAccepted());
    if (HasActiveTextEditing()) {
        AppLogger::Info(QStringLiteral("CaptureWindow.TextKeyDown: Enter while editing, ") + common +
                        QStringLiteral(", selectedText=") + Bool(m_selected != nullptr) +
                        QStringLiteral(", textLayers=") + QString::number(m_layers.size()));
        if (ctrl) {
            EndActiveTextEditing(QStringLiteral("WindowKeyDown"));
            event->accept();
        }
        return;
    }
    AppLogger::Info(QStringLiteral("CaptureWindow.TextKeyDown: Enter ignored, no active text editing, ") + common);
}

void TextAnnotationController::OnTextEditingKeyUp(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = false;
}

bool TextAnnotationController::TryHandleGlobalPointerMoved(QPointF canvasPoint)
{
    if (m_isDragging && m_selected != nullptr) {
        MoveSelectedTextWithinBounds(m_selected, canvasPoint);
        return true;
    }
    if (m_isRotating && m_rotating != nullptr) {
        RotateStep(canvasPoint);
        return true;
    }
    return false;
}

bool TextAnnotationController::TryHandleGlobalPointerReleased()
{
    const bool acted = m_isDragging || m_isRotating;
    m_isDragging = m_isRotating = false;
    m_rotating = nullptr;
    return acted;
}

void TextAnnotationController::MoveSelectedTextWithinBounds(TextLayerInfo* layer, QPointF point)
{
    if (!layer->Container || layer->Editor == nullptr)
        return;
    const QRectF valid = m_host.GetTextValidRect();
    const double x = point.x() - m_dragStartPoint.x() + m_dragStartLeft;
    const double y = point.y() - m_dragStartPoint.y() + m_dragStartTop;
    const QSizeF size = layer->Container->Size();
    const QSizeF editorSize = layer->Editor->LaidOutSize();
    const double w = size.width() > 0 ? size.width() : std::max(40.0, editorSize.width());
    const double h = size.height() > 0 ? size.height()
                                       : std::max(TextLayerLayout::LineHeightFor(layer->FontSize), editorSize.height());
    const double left = w <= valid.width() ? std::clamp(x, valid.x(), valid.x() + valid.width() - w) : valid.x();
    const double top = h <= valid.height() ? std::clamp(y, valid.y(), valid.y() + valid.height() - h) : valid.y();
    layer->Container->setPos(left, top);
}

void TextAnnotationController::RotateStep(QPointF point)
{
    TextLayerInfo* layer = m_rotating;
    const QSizeF size = layer->Container->Size();
    const QPointF c = layer->Container->pos() + QPointF(size.width() / 2, size.height() / 2);
    const double a0 =
        std::atan2(m_rotateStartPoint.y() - c.y(), m_rotateStartPoint.x() - c.x()) * 180.0 / std::numbers::pi;
    const double a1 = std::atan2(point.y() - c.y(), point.x() - c.x()) * 180.0 / std::numbers::pi;
    layer->RotationAngle = a1 + m_rotateStartAngle - a0;
    ApplyTextRotation(layer);
}

void TextAnnotationController::ApplyTextRotation(TextLayerInfo* layer)
{
    if (layer == nullptr || !layer->Container)
        return;
    const QSizeF size = layer->Container->Size();
    const double w = std::max(1.0, size.width());
    const double h = std::max(1.0, size.height());
    QTransform transform;
    // A turn too small to see stays unrotated, as the bake draws it.
    if (std::abs(layer->RotationAngle) > TextLayerLayout::RotationEpsilon) {
        transform.translate(w / 2, h / 2);
        transform.rotate(layer->RotationAngle);
        transform.translate(-w / 2, -h / 2);
    }
    layer->Container->setTransform(transform);
}

bool TextAnnotationController::AdjustTextFontSizeByWheel(TextLayerInfo* layer, int verticalDelta, const QString& source)
{
    if (layer == nullptr || !layer->Container || layer->Editor == nullptr)
        return false;
    // A wheel spin is one history step: only its first notch records.
    const std::chrono::milliseconds now = Now();
    if (!(m_hasWheel && m_wheelLayer == layer->Id && now - m_lastWheel < WheelSnapshotGap))
        RequestSnapshot();
    m_hasWheel = true;
    m_wheelLayer = layer->Id;
    m_lastWheel = now;

    const double old = layer->FontSize;
    const double next = std::clamp(verticalDelta > 0 ? old + 2 : old - 2, MinFontSize, MaxFontSize);
    const double oldMaxWidth = layer->Editor->MaxWidth();
    const double top = layer->Container->pos().y();
    const double left = layer->Container->pos().x();
    const QRectF valid = m_host.GetTextValidRect();
    const double wrap = std::max(50.0, valid.x() + valid.width() - left - GetTextRightSafetyMargin(*layer));

    layer->FontSize = next;
    layer->Editor->SetMaxWidth(wrap);
    UpdateTextView(layer);
    const double laidOut = layer->Container->Size().height();
    const double h = laidOut > 0 ? laidOut : TextLayerLayout::LineHeightFor(next);

    auto putBack = [&] {
        layer->FontSize = old;
        layer->Editor->SetMaxWidth(oldMaxWidth);
        UpdateTextView(layer);
    };
    if (h > valid.height()) {
        putBack();
        AppLogger::Info(QStringLiteral("CaptureWindow.TextWheel: 拒绝字号调整 source=") + source +
                        QStringLiteral(", newHeight=") + Whole(h) + QStringLiteral(", validH=") +
                        Whole(valid.height()));
        return true;
    }
    if (top + h > valid.y() + valid.height()) {
        const double newTop = valid.y() + valid.height() - h;
        if (valid.y() > newTop) {
            putBack();
            AppLogger::Info(QStringLiteral("CaptureWindow.TextWheel: 拒绝字号调整 source=") + source +
                            QStringLiteral(", 上推后撞顶 newTop=") + Whole(newTop) + QStringLiteral(", validTop=") +
                            Whole(valid.y()));
            return true;
        }
        layer->Container->setY(newTop);
    }
    if (layer->Container->pos().y() < valid.y())
        layer->Container->setY(valid.y());
    UpdateTextView(layer);
    m_currentTextSize = next;
    RefreshPanelTexts();
    AppLogger::Info(QStringLiteral("CaptureWindow.TextWheel: 调整文本图层字号 source=") + source +
                    QStringLiteral(", old=") + Whole(old) + QStringLiteral(", next=") + Whole(next) +
                    QStringLiteral(", editing=") + Bool(layer->Editor->IsEditing()));
    return true;
}

void TextAnnotationController::SetCurrentTextSize(double size)
{
    m_currentTextSize = size;
    RefreshPanelTexts();
    if (m_selected != nullptr) {
        m_selected->FontSize = size;
        UpdateTextView(m_selected);
    }
}

void TextAnnotationController::UpdateTextView(TextLayerInfo* layer)
{
    if (layer == nullptr || layer->Editor == nullptr)
        return;
    TextLayerEditor* editor = layer->Editor;
    editor->setDefaultTextColor(QColor::fromRgba(layer->Color));
    editor->SetStyle(TextLayerLayout::MakeFont(layer->FontFamily, layer->FontSize, layer->IsBold, layer->IsItalic),
                     TextLayerLayout::LineHeightFor(layer->FontSize), TextLayerLayout::PaddingRight(layer->IsItalic));
    const double pad = layer->HasBackground ? layer->FillPadding : 0;
    editor->setPos(pad, pad);
    layer->OutlinePath->setPos(pad, pad);
    if (layer->HasBackground) {
        QColor fill = QColor::fromRgba(layer->FillColor);
        fill.setAlpha(TextLayerLayout::PlateAlpha(layer->FillOpacity));
        layer->BackgroundFrame->setBrush(fill);
    } else {
        layer->BackgroundFrame->setBrush(Qt::NoBrush);
    }
    if (layer->HasStroke) {
        QPen pen(QColor::fromRgba(layer->StrokeColor),
                 AnnotationRenderOptions::GetTextStrokeRenderThickness(layer->StrokeThickness, layer->FontSize));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        layer->OutlinePath->setPen(pen);
        layer->OutlinePath->setVisible(true);
    } else {
        layer->OutlinePath->setVisible(false);
    }
    UpdateTextGeometry(layer);
    UpdateTextBackgroundFrame(layer);
    UpdateTextSelectionFrame(layer);
}

void TextAnnotationController::UpdateTextGeometry(TextLayerInfo* layer)
{
    if (layer->Editor == nullptr || layer->OutlinePath == nullptr)
        return;
    if (!layer->HasStroke || layer->Editor->Text().isEmpty()) {
        layer->OutlinePath->setPath(QPainterPath());
        return;
    }
    layer->OutlinePath->setPath(TextLayerLayout::OutlinePath(*layer->Editor->document(), QPointF(0, 0)));
}

void TextAnnotationController::UpdateTextBackgroundFrame(TextLayerInfo* layer)
{
    if (layer->Editor == nullptr || layer->BackgroundFrame == nullptr)
        return;
    const double pad = layer->HasBackground ? layer->FillPadding : 0;
    const QSizeF editor = layer->Editor->LaidOutSize();
    const double w = editor.width() > 0 ? editor.width() : std::max(40.0, 2 * layer->FontSize);
    const double h =
        editor.height() > 0 ? editor.height() : std::max(20.0, TextLayerLayout::LineHeightFor(layer->FontSize));
    const QSizeF plate(std::max(1.0, w + 2 * pad), std::max(1.0, h + 2 * pad));
    layer->BackgroundFrame->setPath(
        TextLayerLayout::PlatePath(QRectF(QPointF(0, 0), plate), layer->HasBackground ? layer->FillCornerRadius : 0));
    layer->Container->SetSize(plate);
    if (layer->DeleteHandle != nullptr)
        layer->DeleteHandle->setPos(plate.width(), plate.height());
}

void TextAnnotationController::UpdateTextSelectionFrame(TextLayerInfo* layer)
{
    if (layer->SelectionFrame == nullptr || !layer->SelectionFrame->isVisible())
        return;
    const QSizeF plate = layer->Container->Size();
    layer->SelectionFrame->setRect(-2, -2, std::max(1.0, plate.width() + 4), std::max(1.0, plate.height() + 4));
}

void TextAnnotationController::OnEditorLayoutChanged(TextLayerInfo* layer)
{
    UpdateTextGeometry(layer);
    UpdateTextBackgroundFrame(layer);
    UpdateTextSelectionFrame(layer);
    const bool firstSize = m_initialSizePending.take(layer->Id);
    if (!firstSize && !m_isRestoring)
        KeepInsideCanvas(layer);
}

void TextAnnotationController::OnEditorTextChanged(TextLayerInfo* layer)
{
    bool skip = false;
    if (const auto it = m_initialTextPending.find(layer->Id); it != m_initialTextPending.end()) {
        skip = layer->Editor->Text() == it.value();
        m_initialTextPending.erase(it);
    }
    if (layer == m_selected)
        layer->HandleLayer->setVisible(!layer->Editor->Text().isEmpty());
    if (!skip && !m_isRestoring)
        KeepInsideCanvas(layer);
}

void TextAnnotationController::KeepInsideCanvas(TextLayerInfo* layer)
{
    const QWidget* canvas = m_host.TextCanvas();
    const double canvasHeight = canvas != nullptr ? canvas->height() : 0;
    const double h = layer->Container->Size().height();
    const double top = layer->Container->pos().y();
    if (canvasHeight > 0 && h > 0 && canvasHeight < top + h)
        layer->Container->setY(std::max(0.0, canvasHeight - h));
}

QList<TextLayerSnapshot> TextAnnotationController::CreateTextSnapshot() const
{
    QList<TextLayerSnapshot> snapshots;
    snapshots.reserve(static_cast<qsizetype>(m_layers.size()));
    for (const auto& layer : m_layers)
        snapshots.append(TextLayerSnapshot::FromLayer(*layer));
    return snapshots;
}

void TextAnnotationController::RestoreTextSnapshot(const QList<TextLayerSnapshot>* snapshots)
{
    m_isRestoring = true;
    struct RestoringReset
    {
        bool& Flag;
        ~RestoringReset() { Flag = false; }
    } reset{m_isRestoring};

    ClearAllTexts();
    if (snapshots == nullptr)
        return;
    for (const TextLayerSnapshot& snapshot : *snapshots) {
        TextLayerInfo* layer = CreateTextLayer(&snapshot.Text);
        layer->Id = snapshot.Id;
        m_initialTextPending.insert(layer->Id, snapshot.Text);
        m_initialSizePending.insert(layer->Id, true);
        layer->FontSize = snapshot.FontSize;
        layer->IsBold = snapshot.IsBold;
        layer->IsItalic = snapshot.IsItalic;
        layer->HasStroke = snapshot.HasStroke;
        layer->HasBackground = snapshot.HasBackground;
        layer->FontFamily = snapshot.FontFamily;
        layer->Color = snapshot.Color;
        layer->FillColor = snapshot.FillColor;
        layer->StrokeColor = snapshot.StrokeColor;
        layer->StrokeThickness = snapshot.StrokeThickness;
        layer->FillOpacity = snapshot.FillOpacity;
        layer->FillCornerRadius = snapshot.FillCornerRadius;
        layer->FillPadding = snapshot.FillPadding;
        layer->RotationAngle = snapshot.RotationAngle;
        layer->Editor->SetText(snapshot.Text);
        layer->Container->setPos(snapshot.Left, snapshot.Top);
        if (snapshot.MaxWidth > 0)
            layer->Editor->SetMaxWidth(snapshot.MaxWidth);
        UpdateTextView(layer);
        m_scene->addItem(layer->Container.get());
        layer->Container->setZValue(1000);
    }
    for (const auto& layer : m_layers)
        ApplyTextRotation(layer.get());
}

bool TextAnnotationController::TryGetTextTargetColor(QRgb& color) const
{
    color = 0;
    if (!m_host.IsTextToolCurrent() && m_selected == nullptr)
        return false;
    color = ColorTarget == 1   ? CurrentFillColor
            : ColorTarget == 2 ? CurrentStrokeColor
                               : m_host.SharedAnnotationColor();
    return true;
}

bool TextAnnotationController::TryApplyColorToTextTarget(QRgb color)
{
    if (!m_host.IsTextToolCurrent() && m_selected == nullptr)
        return false;
    if (ColorTarget == 1) {
        CurrentFillColor = color;
    } else if (ColorTarget == 2) {
        CurrentStrokeColor = color;
    } else {
        CurrentTextColor = color;
        m_host.SetSharedAnnotationColor(color);
    }
    RequestSnapshot();
    if (m_selected != nullptr) {
        if (ColorTarget == 1)
            m_selected->FillColor = color;
        else if (ColorTarget == 2)
            m_selected->StrokeColor = color;
        else
            m_selected->Color = color;
        UpdateTextView(m_selected);
    }
    m_host.RefreshTextColorPreview();
    return true;
}

void TextAnnotationController::ReapplyLastDocument()
{
    if (m_lastErasers)
        ApplyErasers(*m_lastErasers);
}

void TextAnnotationController::ApplyErasureMasks(const AnnotationDocument* document)
{
    ErasureList erasers;
    if (document != nullptr) {
        for (const AnnotationShapePtr& shape : document->Shapes()) {
            if (shape->Kind() == AnnotationShapeKind::Erasure)
                erasers.append(std::static_pointer_cast<const ErasureShape>(shape));
        }
    }
    // The shapes are immutable: keeping them outlives any change of the document.
    m_lastErasers = erasers;
    ApplyErasers(erasers);
}

void TextAnnotationController::ApplyErasers(const ErasureList& erasers)
{
    for (auto it = m_clipCaches.begin(); it != m_clipCaches.end();) {
        const bool live =
            std::any_of(m_layers.begin(), m_layers.end(), [&](const auto& layer) { return layer->Id == it.key(); });
        it = live ? std::next(it) : m_clipCaches.erase(it);
    }
    if (erasers.isEmpty())
        m_clipCaches.clear();

    const QRectF unit = m_host.ErasureToTextCanvasRect(Core::Capture::Annotations::FloatRect(0, 0, 1, 1));
    for (const auto& owned : m_layers) {
        TextLayerInfo* layer = owned.get();
        if (layer == m_selected) {
            layer->Container->SetClip(nullptr);
            continue;
        }
        if (!HasMarksFor(erasers, layer->Id)) {
            layer->Container->SetClip(nullptr);
            m_clipCaches.remove(layer->Id);
            continue;
        }
        const QPointF position = layer->Container->pos();
        const QSizeF size = layer->Container->Size();
        const double w = std::max(1.0, size.width());
        const double h = std::max(1.0, size.height());
        QTransform toLayer(unit.width(), 0, 0, unit.height(), unit.x() - position.x(), unit.y() - position.y());
        if (std::abs(layer->RotationAngle) > TextLayerLayout::RotationEpsilon) {
            QTransform unrotate;
            unrotate.translate(w / 2, h / 2);
            unrotate.rotate(-layer->RotationAngle);
            unrotate.translate(-w / 2, -h / 2);
            toLayer = toLayer * unrotate;
        }
        std::shared_ptr<ErasureClipCache>& cache = m_clipCaches[layer->Id];
        if (!cache)
            cache = std::make_shared<ErasureClipCache>();
        cache->SetViewport(QRectF(0, 0, w, h), toLayer);
        cache->Retain(erasers);
        const QUuid id = layer->Id;
        const std::optional<QRectF> bounds = w > 1 && h > 1 ? std::optional<QRectF>(QRectF(0, 0, w, h)) : std::nullopt;
        const QList<Core::Capture::Annotations::ErasureClip> clips = cache->GetClips(
            erasers, [&id](const ErasureShape& eraser) { return eraser.TargetTextIds().contains(id); }, bounds);
        layer->Container->SetClip(cache->Combine(clips));
    }
}

} // namespace Ostrane::Services
