#pragma once

#include "core/statistics/UsageDayBucket.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <array>

namespace Ostrane::Controls {

// Where the chart's days stand: x of the first slot, distance between days
// (0 means nothing is laid out) and which dates carry a label.
struct PlotLayout
{
    double PlotLeft = 0;
    double SlotWidth = 0;
    int LabelStep = 5;
};

// The series nearest to the pointer on the hovered day.
struct SeriesHit
{
    int Series = -1;
    QPointF Point;
};

using SeriesPoints = std::array<QList<QPointF>, Core::UsageDayBucket::SeriesCount>;

// The chart's numbers, kept apart from the widget so that they can be checked
// without pixels. labelWidth is the width of "12/31" at 10 px.
namespace UsageChartGeometry {

inline constexpr double HitRadius = 12;

PlotLayout ComputePlotLayout(double width, int dayCount, bool isAreaChart, double labelWidth);
double DataX(const PlotLayout& layout, int day, bool isAreaChart);

// A day's value is the largest of its counts for areas, their sum for bars.
qint64 DayValue(const Core::UsageDayBucket& day, bool isAreaChart);
qint64 MaxValue(const QList<Core::UsageDayBucket>& days, bool isAreaChart);

// y of gridline k (1 to 3) above bottom, or of the baseline for k 0.
double GridlineY(double bottom, int k);

double BarWidth(double slotWidth);
// The height of one stacked segment: 0 for no count, at least 1 px otherwise.
double SegmentHeight(qint64 count, qint64 max, double scale);

// Monotone cubic tangents (Fritsch and Carlson) of screen points.
QList<double> CurveTangents(const QList<QPointF>& points);
// Appends one cubic segment per pair of points; the path stands at the first.
void AppendSmoothSegments(QPainterPath& path, const QList<QPointF>& points);

bool HasDateLabel(int day, int dayCount, int labelStep);
QList<int> LabelledDays(int dayCount, int labelStep);

QString HoverLabel(const Core::UsageDayBucket& day);

// The day under the pointer x, or -1.
int DayAt(const PlotLayout& layout, bool isAreaChart, double pointerX, double width, int dayCount);
// The series whose point on day is within 12 px of pointer; the later wins a tie.
SeriesHit NearestSeries(const SeriesPoints& points, int day, const QPointF& pointer);

} // namespace UsageChartGeometry

} // namespace Ostrane::Controls
