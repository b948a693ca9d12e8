#include "controls/ocr/OcrHighlightOverlay.h"

#include "base/logging/AppLogger.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Ostrane::Controls {

using Core::AppLogger;

namespace {

// Drawing resources shared by every overlay, made once.
struct OverlayPens
{
    QPen SelectedOutline{QColor::fromRgba(0xFF4219F2), 2};
    QPen HoverOutline{QColor::fromRgba(0x8C4219F2), 1.5};
    QPen EditedOutline{QColor::fromRgba(0xFFE8862B), 1.5};
    QPen LowConfidenceOutline{QColor::fromRgba(0xAAD64F4F), 1.2};
    QBrush SelectedFill{QColor::fromRgba(0x244219F2)};
    QBrush HoverFill{QColor::fromRgba(0x104219F2)};
    QBrush EditedFill{QColor::fromRgba(0x1EE8862B)};

    OverlayPens()
    {
        // Dashes of 3 and gaps of 2 pen widths.
        LowConfidenceOutline.setDashPattern({3, 2});
        LowConfidenceOutline.setDashOffset(0);
        for (QPen* pen : {&SelectedOutline, &HoverOutline, &EditedOutline, &LowConfidenceOutline})
            pen->setJoinStyle(Qt::MiterJoin);
    }
};

const OverlayPens& Pens()
{
    static const OverlayPens pens;
    return pens;
}

QString Flag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

QString Whole(double value)
{
    return QLocale::c().toString(std::round(value), 'f', 0);
}

// "0.###": at most three decimals, no trailing zeros.
QString UpToThreeDecimals(double value)
{
    QString text = QLocale::c().toString(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

OcrHighlightOverlay::OcrHighlightOverlay(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    (void)Pens();
}

void OcrHighlightOverlay::SetBoxes(const Regions& boxes)
{
    m_boxes = boxes;
    EditedIndices.reset();
    HoverIndex = -1;
    update();
    AppLogger::Info(QStringLiteral("[OcrHover] SetBoxes count=") + QString::number(boxes ? boxes->size() : 0));
}

void OcrHighlightOverlay::SetLinkageEnabled(bool on)
{
    if (on == m_linkageEnabled)
        return;
    m_linkageEnabled = on;
    if (!on && HoverIndex != -1)
        HoverIndex = -1;
    update();
}

int OcrHighlightOverlay::HitTestIndex(const QPointF& point) const
{
    if (!m_boxes || m_boxes->isEmpty())
        return -1;
    const QPointF image = point / EffectiveScale();
    // Later regions lie on top.
    for (qsizetype i = m_boxes->size() - 1; i >= 0; --i) {
        const QList<QPointF>& polygon = m_boxes->at(i).Points;
        if (polygon.size() > 2 && IsPointInPolygon(image.x(), image.y(), polygon))
            return int(i);
    }
    return -1;
}

bool OcrHighlightOverlay::IsPointInPolygon(double x, double y, const QList<QPointF>& polygon)
{
    bool inside = false;
    const qsizetype count = polygon.size();
    for (qsizetype i = 0, j = count - 1; i < count; j = i++) {
        const double xi = polygon.at(i).x(), yi = polygon.at(i).y();
        const double xj = polygon.at(j).x(), yj = polygon.at(j).y();
        if ((y < yi) != (y < yj) && x < xi + (xj - xi) * (y - yi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

void OcrHighlightOverlay::paintEvent(QPaintEvent*)
{
    if (!m_boxes || m_boxes->isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OverlayPens& pens = Pens();
    const double scale = EffectiveScale();
    for (qsizetype i = 0; i < m_boxes->size(); ++i) {
        const Core::Capture::OcrResultBox& box = m_boxes->at(i);
        if (box.Points.size() < 3)
            continue;
        const bool hovered = i == HoverIndex && m_linkageEnabled;
        const bool selected = i == SelectedBoxIndex;
        const bool edited = EditedIndices && EditedIndices->contains(int(i));
        const bool low = box.Confidence < 0.6f;
        if (!hovered && !selected && !edited && !low)
            continue;
        QPolygonF polygon;
        for (const QPointF& point : box.Points)
            polygon.append(point * scale);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(polygon);
        path.closeSubpath();
        if (selected) {
            painter.fillPath(path, pens.SelectedFill);
            painter.strokePath(path, pens.SelectedOutline);
        } else if (hovered) {
            painter.fillPath(path, pens.HoverFill);
            painter.strokePath(path, pens.HoverOutline);
        } else if (edited) {
            painter.fillPath(path, pens.EditedFill);
            painter.strokePath(path, pens.EditedOutline);
        } else {
            painter.strokePath(path, pens.LowConfidenceOutline);
        }
    }
}

void OcrHighlightOverlay::mouseMoveEvent(QMouseEvent* event)
{
    // Left to the pane as well, which pans with it.
    event->ignore();
    if (!m_boxes || m_boxes->isEmpty())
        return;
    const QPointF at = event->position();
    const int hit = HitTestIndex(at);
    if (hit != HoverIndex) {
        HoverIndex = hit;
        if (m_linkageEnabled)
            emit BoxHoverChanged(hit);
        update();
        AppLogger::Info(QStringLiteral("[OcrHover] overlay悬停变化 hit=%1 boxes=%2 scale=%3 pos=(%4,%5) linkage=%6 "
                                       "size=(%7x%8)")
                            .arg(hit)
                            .arg(m_boxes->size())
                            .arg(UpToThreeDecimals(Scale), Whole(at.x()), Whole(at.y()), Flag(m_linkageEnabled),
                                 Whole(width()), Whole(height())));
    }
    if (hit >= 0 && m_linkageEnabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void OcrHighlightOverlay::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position();
    m_pressPending = true;
    // The pane may arm panning with it.
    event->ignore();
}

void OcrHighlightOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
    if (!m_pressPending)
        return;
    m_pressPending = false;
    const QPointF moved = event->position() - m_pressPoint;
    if (std::abs(moved.x()) > 5 || std::abs(moved.y()) > 5)
        return;
    const int hit = HitTestIndex(event->position());
    if (hit >= 0 && m_linkageEnabled) {
        emit BoxClicked(hit);
        event->accept();
    }
}

void OcrHighlightOverlay::leaveEvent(QEvent* event)
{
    if (HoverIndex != -1) {
        HoverIndex = -1;
        if (m_linkageEnabled)
            emit BoxHoverChanged(-1);
        update();
    }
    unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace Ostrane::Controls
