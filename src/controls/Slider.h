#pragma once

#include "controls/DeferredRecolour.h"
#include "services/annotation/IPanelSlider.h"

#include <QBrush>
#include <QWidget>

#include <optional>

namespace Ostrane::Controls {

// A slider over doubles (hosts set values such as 12.5): a rail and a round
// thumb. A value set in code is only clamped into the range; input of the
// user (the thumb drag, the track tap) is snapped to ticks when snapping is
// on. ValueChanged is raised only when the value really changes. The wheel
// is left to the parent. Styled as "Slider": the class "compactSlider"
// gives it its height, the track tap and the compact template (a 4-pixel
// rail in the slider's border brush, a 16-pixel accent thumb with an
// 8-pixel white dot). The compact rail stays a horizontal bar across the
// 28-high slider whatever the orientation.
class Slider : public QWidget, public Services::IPanelSlider
{
    Q_OBJECT

public:
    explicit Slider(QWidget* parent = nullptr);

    double Minimum() const override { return m_minimum; }
    double Maximum() const override { return m_maximum; }
    double Value() const override { return m_value; }
    double TickFrequency() const { return m_tickFrequency; }
    bool IsSnapToTickEnabled() const { return m_snapToTicks; }
    Qt::Orientation Orientation() const { return m_orientation; }
    double ThumbLength() const { return m_thumbLength; }

    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    void SetRange(double minimum, double maximum);
    void SetValue(double value) override;
    void SetTickFrequency(double frequency) { m_tickFrequency = frequency; }
    void SetSnapToTickEnabled(bool on) { m_snapToTicks = on; }
    void SetOrientation(Qt::Orientation orientation);
    void SetThumbLength(double length);
    // The rail's colour, over the styled one.
    void SetBorderBrush(const QBrush& brush);

    // The value snapped to the ticks when snapping is on, within the range.
    double Snap(double value) const;
    // Length of the track along the orientation.
    double TrackLength() const;
    // The thumb's laid-out bounds.
    QRectF ThumbRect() const;
    // The value whose thumb centre lies at this position along the track.
    double ValueAtPosition(double position) const;

    bool IsPointerHeld() const override;
    quint64 PressCount() const override { return m_pressCount; }
    // A press of the user that starts moving the value (the thumb's own, or
    // the track tap's).
    void NotePress() { ++m_pressCount; }
    QMetaObject::Connection OnValueChanged(QObject* context, std::function<void(double)> handler) override;

    QSize sizeHint() const override;

signals:
    void ValueChanged(double value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void RefreshStyle();
    double Along(QPointF point) const;

    double m_minimum = 0;
    double m_maximum = 10;
    double m_value = 0;
    double m_tickFrequency = 1;
    bool m_snapToTicks = false;
    Qt::Orientation m_orientation = Qt::Horizontal;
    double m_thumbLength = 16;

    bool m_thumbDragging = false;
    quint64 m_pressCount = 0;
    double m_dragOffset = 0;
    QBrush m_rail;
    std::optional<QBrush> m_localBorderBrush;
    bool m_thumbLengthSet = false; // set in code: styles keep off it
    double m_railThickness = 4;
    double m_railRadius = 2;
    QBrush m_thumbFill;
    QBrush m_dotFill = QBrush(Qt::white);
    double m_dotInset = 4;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
