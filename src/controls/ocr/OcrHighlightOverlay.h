#pragma once

#include "core/capture/ocr/OcrResultBox.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QWidget>

#include <optional>

namespace Ostrane::Controls {

// The line regions of a recognised image drawn over it at the image's zoom:
// only the regions that carry a state (selected, hovered, edited, low
// confidence) are drawn. Hovering and clicking a region are reported while
// the linkage is on; a press that moves on is left to the pane for panning.
class OcrHighlightOverlay final : public QWidget
{
    Q_OBJECT

public:
    using Regions = std::optional<QList<Core::Capture::OcrResultBox>>;

    explicit OcrHighlightOverlay(QWidget* parent = nullptr);

    // Clears the edited marks and the hover; keeps the selection.
    void SetBoxes(const Regions& boxes);
    const Regions& Boxes() const { return m_boxes; }

    // Absent when empty.
    std::optional<QSet<int>> EditedIndices;
    int HoverIndex = -1;
    int SelectedBoxIndex = -1;
    // Polygons are drawn at point x Scale; not above 0 counts as 1.
    double Scale = 1.0;

    bool LinkageEnabled() const { return m_linkageEnabled; }
    void SetLinkageEnabled(bool on);

    // The topmost region at point (overlay coordinates), -1 for none.
    int HitTestIndex(const QPointF& point) const;
    // Even-odd crossing test.
    static bool IsPointInPolygon(double x, double y, const QList<QPointF>& polygon);

signals:
    void BoxHoverChanged(int index);
    void BoxClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double EffectiveScale() const { return Scale > 0 ? Scale : 1.0; }

    Regions m_boxes;
    bool m_linkageEnabled = true;
    bool m_pressPending = false;
    QPointF m_pressPoint;
};

} // namespace Ostrane::Controls
