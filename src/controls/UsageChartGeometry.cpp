#include "controls/UsageChartGeometry.h"

#include "base/util/Numeric.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls::UsageChartGeometry {

PlotLayout ComputePlotLayout(double width, int dayCount, bool isAreaChart, double labelWidth)
{
    PlotLayout layout;
    layout.PlotLeft = 0;
    layout.SlotWidth = 0;
    if (dayCount <= 0 || width <= 0)
        return layout;
    const double edge = std::min(std::ceil(labelWidth / 2) + 1, width / 4);
    if (isAreaChart) {
        layout.PlotLeft = dayCount == 1 ? width / 2 : 2.5;
        layout.SlotWidth = std::max(1.0, width - 5) / std::max(dayCount - 1, 1);
    } else {
        layout.PlotLeft = edge;
        layout.SlotWidth = std::max(1.0, width - 2 * edge) / dayCount;
    }
    const double wanted = labelWidth + 10;
    if (layout.SlotWidth >= wanted)
        layout.LabelStep = 1;
    else if (2 * layout.SlotWidth >= wanted)
        layout.LabelStep = 2;
    else
        layout.LabelStep = std::max(5, 5 * static_cast<int>(std::ceil(1.25 * labelWidth / layout.SlotWidth / 5)));
    return layout;
}

double DataX(const PlotLayout& layout, int day, bool isAreaChart)
{
    return isAreaChart ? layout.PlotLeft + day * layout.SlotWidth : layout.PlotLeft + (day + 0.5) * layout.SlotWidth;
}

qint64 DayValue(const Core::UsageDayBucket& day, bool isAreaChart)
{
    qint64 value = 0;
    for (int s = 0; s < Core::UsageDayBucket::SeriesCount; ++s)
        value = isAreaChart ? std::max(value, day.Count(s)) : value + day.Count(s);
    return value;
}

qint64 MaxValue(const QList<Core::UsageDayBucket>& days, bool isAreaChart)
{
    qint64 max = 0;
    for (const Core::UsageDayBucket& day : days)
        max = std::max(max, DayValue(day, isAreaChart));
    return max;
}

double GridlineY(double bottom, int k)
{
    return Core::RoundHalfEven(bottom - k * bottom / 4);
}

double BarWidth(double slotWidth)
{
    return std::clamp(0.72 * slotWidth, 2.0, 32.0);
}

double SegmentHeight(qint64 count, qint64 max, double scale)
{
    if (count <= 0 || max <= 0)
        return 0;
    return std::max(1.0, static_cast<double>(count) * scale / static_cast<double>(max));
}

QList<double> CurveTangents(const QList<QPointF>& points)
{
    const qsizetype n = points.size();
    QList<double> m(n, 0.0);
    if (n < 2)
        return m;
    QList<double> d(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i)
        d[i] = (points[i + 1].y() - points[i].y()) / (points[i + 1].x() - points[i].x());
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (qsizetype i = 1; i + 1 < n; ++i)
        m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (std::abs(d[i]) < 1e-12) {
            m[i] = 0;
            m[i + 1] = 0;
            continue;
        }
        const double a = m[i] / d[i];
        const double b = m[i + 1] / d[i];
        const double length = a * a + b * b;
        if (length > 9) {
            const double t = 3 / std::sqrt(length);
            m[i] = t * a * d[i];
            m[i + 1] = t * b * d[i];
        }
    }
    return m;
}

void AppendSmoothSegments(QPainterPath& path, const QList<QPointF>& points)
{
    const QList<double> m = CurveTangents(points);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& from = points[i - 1];
        const QPointF& to = points[i];
        const double h = (to.x() - from.x()) / 3;
        path.cubicTo(QPointF(from.x() + h, from.y() + h * m[i - 1]), QPointF(to.x() - h, to.y() - h * m[i]), to);
    }
}

bool HasDateLabel(int day, int dayCount, int labelStep)
{
    if (labelStep <= 1 || day == 0 || day == dayCount - 1)
        return true;
    return day > 0 && day % labelStep == 0 && day < dayCount - std::max(labelStep / 2, 2);
}

QList<int> LabelledDays(int dayCount, int labelStep)
{
    QList<int> days;
    for (int i = 0; i < dayCount; ++i) {
        if (HasDateLabel(i, dayCount, labelStep))
            days.append(i);
    }
    return days;
}

QString HoverLabel(const Core::UsageDayBucket& day)
{
    const QLocale invariant = QLocale::c();
    return invariant.toString(day.Date(), QStringLiteral("MM-dd")) + QStringLiteral("  截图 ") +
           QString::number(day.Screenshot()) + QStringLiteral(" · AI ") + QString::number(day.AiChat()) +
           QStringLiteral(" · OCR ") + QString::number(day.Ocr()) + QStringLiteral(" · 翻译 ") +
           QString::number(day.Translate()) + QStringLiteral(" · 贴图 ") + QString::number(day.Sticker());
}

int DayAt(const PlotLayout& layout, bool isAreaChart, double pointerX, double width, int dayCount)
{
    if (layout.SlotWidth <= 0 || dayCount <= 0)
        return -1;
    const double offset = (pointerX - layout.PlotLeft) / layout.SlotWidth;
    const double index = std::floor(isAreaChart ? offset + 0.5 : offset);
    if (isAreaChart && pointerX >= 0 && pointerX <= width)
        return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(dayCount - 1)));
    if (index < 0 || index >= dayCount)
        return -1;
    return static_cast<int>(index);
}

SeriesHit NearestSeries(const SeriesPoints& points, int day, const QPointF& pointer)
{
    SeriesHit hit;
    if (day < 0)
        return hit;
    double best = HitRadius * HitRadius;
    for (int s = 0; s < static_cast<int>(points.size()); ++s) {
        if (day >= points[s].size())
            continue;
        const QPointF delta = points[s][day] - pointer;
        const double distance = delta.x() * delta.x() + delta.y() * delta.y();
        if (distance <= best) {
            best = distance;
            hit.Series = s;
            hit.Point = points[s][day];
        }
    }
    return hit;
}

} // namespace Ostrane::Controls::UsageChartGeometry
