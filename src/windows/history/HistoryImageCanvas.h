#pragma once

#include "windows/history/HistoryViewTransform.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace Ostrane::Windows {

// The history viewer's viewport: paints the picture under its view
// transform with the keyword boxes in image pixels on top; the wheel
// zooms, a left drag pans, a double click switches between fit and 1:1.
class HistoryImageCanvas final : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryImageCanvas(QWidget* parent = nullptr);

    const QImage& Image() const { return m_image; }
    // Shows the picture fitted; a null image shows nothing.
    void SetImage(QImage image);
    const HistoryViewTransform& View() const { return m_view; }
    QTransform Matrix() const { return m_view.Matrix(m_image.size(), QSizeF(size())); }

    void SetBoxes(QList<QRectF> boxes);
    const QList<QRectF>& Boxes() const { return m_boxes; }
    void SetBoxesVisible(bool visible);
    bool BoxesVisible() const { return m_boxesVisible; }

    void FitToWindow();
    void SetActualSize();
    void RotateBy(int degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    HistoryViewTransform m_view;
    QList<QRectF> m_boxes;
    bool m_boxesVisible = true;
    bool m_panning = false;
    bool m_fittedOnce = false;
    QPointF m_lastPan;
};

} // namespace Ostrane::Windows
