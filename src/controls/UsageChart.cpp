#include "controls/UsageChart.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace Ostrane::Controls {

namespace {

using namespace UsageChartGeometry;

constexpr double DateStrip = 16;
constexpr double MaxLabelStrip = 14;

const QString BorderKey = QStringLiteral("OztSoftBorderBrush");
const QString TextKey = QStringLiteral("OztTextTertiaryBrush");
const QString HoverTextKey = QStringLiteral("OztTextSecondaryBrush");
const QString CardFillKey = QStringLiteral("OztCardFillBrush");
const QString AccentKey = QStringLiteral("OztAccentBrush");

QString SeriesKey(int series)
{
    return QStringLiteral("OztChartSeries%1Brush").arg(series + 1);
}

QString SeriesLineKey(int series)
{
    return QStringLiteral("OztChartSeries%1LineBrush").arg(series + 1);
}

QFont ChartFont(double pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    font.setStretch(QFont::Unstretched);
    return font;
}

// A text laid out in the chart's face at one size.
struct ChartText
{
    ChartText(QString content, double pixelSize)
        : Text(std::move(content))
        , Font(ChartFont(pixelSize))
    {
        const QFontMetricsF metrics(Font);
        Width = metrics.horizontalAdvance(Text);
        Height = metrics.height();
        Ascent = metrics.ascent();
    }

    void Draw(QPainter& painter, const QBrush& brush, double x, double y) const
    {
        painter.setFont(Font);
        painter.setPen(QPen(brush, 1));
        painter.drawText(QPointF(x, y + Ascent), Text);
    }

    QString Text;
    QFont Font;
    double Width = 0;
    double Height = 0;
    double Ascent = 0;
};

// The chart's texts measured so far: a paint measured every label again,
// each a font and its metrics. Forgotten when the fonts change.
QHash<QPair<QString, int>, ChartText>& MeasuredTexts()
{
    static QHash<QPair<QString, int>, ChartText> measured;
    static const QMetaObject::Connection forget =
        QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [] { measured.clear(); });
    Q_UNUSED(forget);
    return measured;
}

ChartText Measured(const QString& content, int pixelSize)
{
    QHash<QPair<QString, int>, ChartText>& measured = MeasuredTexts();
    const QPair<QString, int> key(content, pixelSize);
    if (const auto known = measured.constFind(key); known != measured.cend())
        return *known;
    // Dates and counts: a chart's few hundred at most.
    constexpr qsizetype MaxKept = 512;
    if (measured.size() >= MaxKept)
        measured.clear();
    return *measured.insert(key, ChartText(content, pixelSize));
}

void DrawCenteredText(QPainter& painter, const ChartText& text, const QBrush& brush, double width, double height)
{
    text.Draw(painter, brush, (width - text.Width) / 2, (height - text.Height) / 2);
}

double LabelWidth()
{
    static const double width = ChartText(QStringLiteral("12/31"), 10).Width;
    return width;
}

QString DateLabel(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("M/d"));
}

} // namespace

UsageChart::UsageChart(QWidget* parent)
    : QWidget(parent)
    , m_pointerX(65, QEasingCurve::OutCubic, [this](double) { update(); })
    , m_pointerY(65, QEasingCurve::OutCubic, [this](double) { update(); })
    , m_pointerOpacity(120, QEasingCurve::Linear, [this](double) { update(); })
    , m_nodeStrength(160, QEasingCurve::OutCubic, [this](double) { update(); })
{
    setMouseTracking(true);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

void UsageChart::SetDays(std::optional<QList<Core::UsageDayBucket>> days)
{
    m_days = std::move(days);
    ResetHover();
    update();
}

void UsageChart::SetIsAreaChart(bool isAreaChart)
{
    if (m_isAreaChart == isAreaChart)
        return;
    m_isAreaChart = isAreaChart;
    ResetHover();
    update();
}

void UsageChart::ResetHover()
{
    m_hoveredDay = -1;
    m_hoveredSeries = -1;
    for (QList<QPointF>& points : m_seriesPoints)
        points.clear();
    m_pointerActive = false;
    unsetCursor();
    SetPointerOpacity(0);
    SetNodeStrength(0);
    setToolTip(QString());
}

QBrush UsageChart::Resolve(const QString& key) const
{
    if (std::optional<QBrush> brush = Themes::ThemeResolver::Instance().ResolveBrush(this, key))
        return *brush;
    Core::AppLogger::Warn(QStringLiteral("UsageChart: 未能解析主题资源 ") + key);
    return QBrush(Qt::transparent);
}

bool UsageChart::ReducesMotion() const
{
    const QWidget* top = window();
    return top != this && StyleClasses::Has(top, QStringLiteral("reduceMotion"));
}

void UsageChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double w = width();
    const double h = height();
    if (w <= 8 || h <= 24) {
        m_layout.PlotLeft = 0;
        m_layout.SlotWidth = 0;
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QBrush border = Resolve(BorderKey);
    const QBrush text = Resolve(TextKey);
    const int n = m_days ? static_cast<int>(m_days->size()) : 0;
    m_layout = ComputePlotLayout(w, n, m_isAreaChart, LabelWidth());
    const double bottom = h - DateStrip;

    if (n == 0) {
        painter.fillRect(QRectF(m_isAreaChart ? 2.5 : 0, GridlineY(bottom, 0), m_isAreaChart ? w - 5 : w, 1), border);
        DrawCenteredText(painter, Measured(QStringLiteral("暂无趋势数据"), 12), text, w, bottom);
        return;
    }
    const qint64 max = MaxValue(*m_days, m_isAreaChart);
    DrawBaseline(painter, border, bottom);
    if (max == 0) {
        DrawCenteredText(painter, Measured(QStringLiteral("所选区间内暂无使用记录"), 12), text, w, bottom);
        DrawDateTicks(painter, text, bottom);
        DrawPointer(painter);
        return;
    }
    const ChartText maxLabel = Measured(QString::number(max), 10);
    maxLabel.Draw(painter, text, w - maxLabel.Width - 1, 0);

    const double scale = std::max(4.0, bottom - MaxLabelStrip);
    if (m_isAreaChart)
        DrawAreaSeries(painter, bottom, scale, max);
    else
        DrawBars(painter, bottom, scale, max);
    DrawDateTicks(painter, text, bottom);
    DrawHover(painter, border, bottom);
    if (!m_isAreaChart)
        return;
    DrawRing(painter);
    DrawPointer(painter);
}

void UsageChart::DrawBaseline(QPainter& painter, const QBrush& border, double bottom) const
{
    const double x = m_isAreaChart ? 2.5 : 0;
    const double span = m_isAreaChart ? width() - 5 : width();
    for (int k = 3; k >= 0; --k)
        painter.fillRect(QRectF(x, GridlineY(bottom, k), span, 1), border);
}

void UsageChart::DrawAreaSeries(QPainter& painter, double bottom, double scale, qint64 max)
{
    for (int s = 0; s < Core::UsageDayBucket::SeriesCount; ++s) {
        QList<QPointF>& points = m_seriesPoints[s];
        points.clear();
        bool any = false;
        for (int i = 0; i < m_days->size(); ++i) {
            const qint64 v = std::max<qint64>(0, m_days->at(i).Count(s));
            any = any || v > 0;
            points.append(QPointF(DataX(m_layout, i, true), bottom - static_cast<double>(v) * scale / max));
        }
        if (!any)
            continue;
        const QBrush fillBrush = Resolve(SeriesKey(s));
        const QBrush line = Resolve(SeriesLineKey(s));
        if (fillBrush.style() == Qt::SolidPattern) {
            QPainterPath area(QPointF(points.first().x(), bottom));
            area.lineTo(points.first());
            AppendSmoothSegments(area, points);
            area.lineTo(points.last().x(), bottom);
            area.closeSubpath();
            QColor top = fillBrush.color();
            top.setAlpha(33);
            QColor clear = top;
            clear.setAlpha(0);
            QLinearGradient gradient(0, 0, 0, 1);
            gradient.setCoordinateMode(QGradient::ObjectMode);
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, clear);
            painter.fillPath(area, gradient);
        }
        QPainterPath curve(points.first());
        AppendSmoothSegments(curve, points);
        painter.strokePath(curve, QPen(line, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setPen(Qt::NoPen);
        painter.setBrush(line);
        painter.drawEllipse(points.last(), 2.5, 2.5);
    }
}

void UsageChart::DrawBars(QPainter& painter, double bottom, double scale, qint64 max) const
{
    // Whole-pixel segments stay crisp next to each other.
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QBrush brushes[Core::UsageDayBucket::SeriesCount];
    for (int s = 0; s < Core::UsageDayBucket::SeriesCount; ++s)
        brushes[s] = Resolve(SeriesKey(s));
    const double barWidth = BarWidth(m_layout.SlotWidth);
    for (int i = 0; i < m_days->size(); ++i) {
        const Core::UsageDayBucket& day = m_days->at(i);
        if (DayValue(day, false) <= 0)
            continue;
        const double x = m_layout.PlotLeft + i * m_layout.SlotWidth + (m_layout.SlotWidth - barWidth) / 2;
        double y = bottom;
        for (int s = 0; s < Core::UsageDayBucket::SeriesCount; ++s) {
            const double height = SegmentHeight(day.Count(s), max, scale);
            if (height <= 0)
                continue;
            painter.fillRect(QRectF(x, y - height, barWidth, height), brushes[s]);
            y -= height;
        }
    }
    painter.setRenderHints(hints);
}

void UsageChart::DrawDateTicks(QPainter& painter, const QBrush& text, double bottom) const
{
    if (m_layout.SlotWidth <= 0)
        return;
    const int n = static_cast<int>(m_days->size());
    const double w = width();
    for (int i = 0; i < n; ++i) {
        if (!HasDateLabel(i, n, m_layout.LabelStep))
            continue;
        const ChartText label = Measured(DateLabel(m_days->at(i).Date()), 10);
        double x = DataX(m_layout, i, m_isAreaChart) - label.Width / 2;
        if (m_isAreaChart && n > 1 && i == 0)
            x = 0;
        else if (m_isAreaChart && n > 1 && i == n - 1)
            x = w - label.Width;
        label.Draw(painter, text, x, bottom + 3);
    }
}

void UsageChart::DrawHover(QPainter& painter, const QBrush& border, double bottom) const
{
    if (m_hoveredDay < 0 || m_hoveredDay >= m_days->size())
        return;
    const double w = width();
    const ChartText label = Measured(HoverLabel(m_days->at(m_hoveredDay)), 11);
    const double dayX = DataX(m_layout, m_hoveredDay, m_isAreaChart);
    if (w >= label.Width) {
        const double x = std::clamp(dayX - label.Width / 2, 0.0, std::max(0.0, w - label.Width));
        label.Draw(painter, Resolve(HoverTextKey), x, 0);
    }
    const double top = label.Height + 2;
    painter.fillRect(QRectF(Core::RoundHalfEven(dayX), top, 1, std::max(0.0, bottom - top)), border);
}

void UsageChart::DrawRing(QPainter& painter) const
{
    const double s = NodeStrength();
    if (s <= 0 || m_ringSeries < 0)
        return;
    painter.save();
    painter.setOpacity(s * 0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Resolve(SeriesKey(m_ringSeries)));
    painter.drawEllipse(m_ringPoint, 3 * s + 10, 3 * s + 10);
    painter.setOpacity(s);
    painter.setBrush(Resolve(CardFillKey));
    painter.setPen(QPen(Resolve(SeriesLineKey(m_ringSeries)), 2));
    painter.drawEllipse(m_ringPoint, 2 * s + 3, 2 * s + 3);
    painter.restore();
}

void UsageChart::DrawPointer(QPainter& painter) const
{
    const double a = PointerOpacity();
    if (!m_isAreaChart || a <= 0)
        return;
    painter.save();
    painter.setOpacity(a);
    const double x = PointerX();
    const double y = PointerY();
    for (const auto& [key, thickness] : {std::pair{CardFillKey, 3.0}, std::pair{AccentKey, 1.5}}) {
        painter.setPen(QPen(Resolve(key), thickness, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
        painter.drawLine(QPointF(x, y - 6), QPointF(x, y + 6));
    }
    painter.restore();
}

void UsageChart::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_days || m_days->isEmpty() || m_layout.SlotWidth <= 0)
        return;
    const QPointF p = event->position();
    const int n = static_cast<int>(m_days->size());
    const int index = DayAt(m_layout, m_isAreaChart, p.x(), width(), n);
    if (m_isAreaChart) {
        const SeriesHit hit = NearestSeries(m_seriesPoints, index, p);
        m_hoveredSeries = hit.Series;
        if (hit.Series >= 0) {
            m_ringSeries = hit.Series;
            m_ringPoint = hit.Point;
        }
        UpdatePointer(p);
        SetNodeStrength(hit.Series >= 0 ? 1 : 0);
    }
    if (index == m_hoveredDay)
        return;
    m_hoveredDay = index;
    setToolTip(index >= 0 ? HoverLabel(m_days->at(index)) : QString());
    update();
}

void UsageChart::UpdatePointer(const QPointF& pointer)
{
    const bool animate = !ReducesMotion();
    if (!m_pointerActive || animate != m_animated) {
        for (DoubleTransition* transition : {&m_pointerX, &m_pointerY, &m_pointerOpacity, &m_nodeStrength})
            transition->Remove();
        m_pointerX.Jump(pointer.x());
        m_pointerY.Jump(pointer.y());
        if (animate) {
            for (DoubleTransition* transition : {&m_pointerX, &m_pointerY, &m_pointerOpacity, &m_nodeStrength})
                transition->Install();
        }
        m_animated = animate;
    }
    m_pointerActive = true;
    setCursor(Qt::BlankCursor);
    SetPointerX(pointer.x());
    SetPointerY(pointer.y());
    SetPointerOpacity(1);
}

void UsageChart::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_pointerActive = false;
    unsetCursor();
    SetPointerOpacity(0);
    SetNodeStrength(0);
    if (m_hoveredDay != -1) {
        m_hoveredDay = -1;
        setToolTip(QString());
        update();
    }
}

} // namespace Ostrane::Controls
