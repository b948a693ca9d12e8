#include "controls/CapturePathEditor.h"

#include "controls/SelectionVisuals.h"
#include "themes/ThemeResolver.h"

#include <QPainter>

namespace Ostrane::Controls {

using Core::Capture::CaptureSelectionMode;

CapturePathEditor::CapturePathEditor(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_model, &Core::Capture::CapturePathEditModel::RedrawRequested, this, qOverload<>(&QWidget::update));
    connect(&m_model, &Core::Capture::CapturePathEditModel::Changed, this, &CapturePathEditor::Changed);
    connect(&m_model, &Core::Capture::CapturePathEditModel::PreviewChanged, this, &CapturePathEditor::PreviewChanged);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

void CapturePathEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

void CapturePathEditor::Render(QPainter& painter) const
{
    const auto& nodes = m_model.Nodes();
    if (m_model.Mode() == CaptureSelectionMode::Rectangle || nodes.isEmpty())
        return;
    const QBrush accent = Themes::ThemeResolver::Instance().ResolveBrush(this, AccentKey).value_or(QBrush(Qt::white));
    const QPen pen = SelectionVisuals::FlatPen(accent, PenWidth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_model.IsClosed())
        painter.strokePath(m_model.Geometry(false, size()), pen);
    if (m_model.Mode() == CaptureSelectionMode::Pen) {
        const int dragged = m_model.IsDragging() ? m_model.DragIndex() : -1;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const auto& node = nodes[i];
            const QPointF at = m_model.ToViewPoint(node.Position);
            if (i == dragged) {
                for (const QPointF& handle : {node.Incoming, node.Outgoing}) {
                    if (handle == node.Position)
                        continue;
                    const QPointF end = m_model.ToViewPoint(handle);
                    painter.setPen(pen);
                    painter.drawLine(at, end);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(accent);
                    painter.drawEllipse(end, HandleDiameter / 2, HandleDiameter / 2);
                }
            }
            const double radius = (i == 0 && !m_model.IsClosed()) ? FirstMarkerRadius : MarkerRadius;
            painter.setPen(pen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(at, radius, radius);
        }
    }
    painter.restore();
}

} // namespace Ostrane::Controls
