#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace Ostrane::Windows {

// A widget of the effects layer centred on a canvas point, which fades to a
// target opacity. Lets the pointer through.
class RecordEffectVisual : public QWidget
{
    Q_OBJECT

public:
    RecordEffectVisual(QWidget* layer, int fadeMs);

    // Moves the widget so that its anchor sits on the canvas point.
    void PlaceAt(const QPointF& canvas);
    QPointF Anchor() const { return m_anchor; }
    // Animates the opacity there over the fade time.
    void FadeTo(double opacity);
    double TargetOpacity() const { return m_targetOpacity; }
    double Opacity() const { return m_opacity; }

protected:
    // The anchor's place inside the widget.
    virtual QPointF AnchorOffset() const = 0;

    QVariantAnimation* m_fade;
    double m_opacity = 1.0;
    double m_targetOpacity = 1.0;
    QPointF m_anchor;
};

// Four rounded bars around the point, a quarter circle for one button and a
// half circle for both; pops from half size with a slight overshoot.
class RecordClickVisual final : public RecordEffectVisual
{
    Q_OBJECT

public:
    enum class Fan
    {
        Left,
        Right,
        Middle
    };

    RecordClickVisual(QWidget* layer, const QColor& color, Fan fan, double k, int fadeMs, int popMs);

    // Starts growing to full size.
    void Pop();

    QColor Color() const { return m_color; }
    Fan Kind() const { return m_fan; }
    double BarLength() const { return m_barLength; }
    double BarThickness() const { return m_barThickness; }
    double PopScale() const { return m_scale; }
    // The bars' angles in degrees, clockwise on screen from pointing right.
    QList<double> BarAngles() const;

protected:
    QPointF AnchorOffset() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    Fan m_fan;
    double m_barLength;
    double m_barThickness;
    double m_scale = 0.5;
    QVariantAnimation* m_pop;
};

// The wheel badge: three chevrons on a pale plate, pointing the way the page
// moves, nudged a little in that direction on every notch.
class RecordScrollVisual final : public RecordEffectVisual
{
    Q_OBJECT

public:
    RecordScrollVisual(QWidget* layer, int fadeMs);

    void Rebuild(bool up, double k);
    void SetNudge(double offset);

    bool Up() const { return m_up; }
    double Nudge() const { return m_nudge; }
    // The plate relative to the pointer.
    QRectF PlateRect() const;

protected:
    QPointF AnchorOffset() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_up = false;
    double m_k = 1.0;
    double m_nudge = 0;
    double m_reach = 0;
};

} // namespace Ostrane::Windows
