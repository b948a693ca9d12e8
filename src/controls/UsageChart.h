#pragma once

#include "controls/DoubleTransition.h"
#include "controls/UsageChartGeometry.h"
#include "core/statistics/UsageDayBucket.h"

#include <QBrush>
#include <QList>
#include <QWidget>

#include <optional>

class QPainter;

namespace Ostrane::Controls {

// A list of usage days as stacked bars or overlaid smoothed areas, with
// gridlines, the peak value, date labels and, for the hovered day, a label,
// a tooltip and a line; areas also get a crosshair and a ring on the nearest
// point. Colours are theme brushes looked up at every paint.
class UsageChart : public QWidget
{
    Q_OBJECT

public:
    explicit UsageChart(QWidget* parent = nullptr);

    // Oldest first, one slot per day; none shows the empty state.
    const std::optional<QList<Core::UsageDayBucket>>& Days() const { return m_days; }
    void SetDays(std::optional<QList<Core::UsageDayBucket>> days);
    bool IsAreaChart() const { return m_isAreaChart; }
    void SetIsAreaChart(bool isAreaChart);

    double PointerX() const { return m_pointerX.Value(); }
    double PointerY() const { return m_pointerY.Value(); }
    double PointerOpacity() const { return m_pointerOpacity.Value(); }
    double NodeStrength() const { return m_nodeStrength.Value(); }
    void SetPointerX(double value) { m_pointerX.SetTarget(value); }
    void SetPointerY(double value) { m_pointerY.SetTarget(value); }
    void SetPointerOpacity(double value) { m_pointerOpacity.SetTarget(value); }
    void SetNodeStrength(double value) { m_nodeStrength.SetTarget(value); }

    const PlotLayout& Layout() const { return m_layout; }
    int HoveredDay() const { return m_hoveredDay; }
    int HoveredSeries() const { return m_hoveredSeries; }
    int RingSeries() const { return m_ringSeries; }
    QPointF RingPoint() const { return m_ringPoint; }
    bool IsPointerAnimated() const { return m_animated; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QBrush Resolve(const QString& key) const;
    void ResetHover();
    void UpdatePointer(const QPointF& pointer);
    bool ReducesMotion() const;

    void DrawBaseline(QPainter& painter, const QBrush& border, double bottom) const;
    void DrawAreaSeries(QPainter& painter, double bottom, double scale, qint64 max);
    void DrawBars(QPainter& painter, double bottom, double scale, qint64 max) const;
    void DrawDateTicks(QPainter& painter, const QBrush& text, double bottom) const;
    void DrawHover(QPainter& painter, const QBrush& border, double bottom) const;
    void DrawRing(QPainter& painter) const;
    void DrawPointer(QPainter& painter) const;

    std::optional<QList<Core::UsageDayBucket>> m_days;
    bool m_isAreaChart = false;
    DoubleTransition m_pointerX;
    DoubleTransition m_pointerY;
    DoubleTransition m_pointerOpacity;
    DoubleTransition m_nodeStrength;

    SeriesPoints m_seriesPoints;
    PlotLayout m_layout;
    int m_hoveredDay = -1;
    int m_hoveredSeries = -1;
    int m_ringSeries = -1;
    QPointF m_ringPoint;
    bool m_pointerActive = false;
    bool m_animated = false;
};

} // namespace Ostrane::Controls
