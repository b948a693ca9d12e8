#include "controls/StyleClasses.h"
#include "controls/UsageChart.h"
#include "controls/UsageChartGeometry.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Ostrane::Controls;
using Ostrane::Core::UsageDayBucket;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

constexpr int Width = 365; // seven area days 60 px apart from x 2.5
constexpr int Height = 140;
constexpr double Bottom = Height - 16;

// Seven days; only the screenshot series counts, day i has i shots.
QList<UsageDayBucket> Week()
{
    QList<UsageDayBucket> days;
    for (int i = 0; i < 7; ++i)
        days.append(UsageDayBucket(QDate(2026, 3, 10 + i), i, 0, 0, 0, 0));
    return days;
}

QImage Render(UsageChart& chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int InkIn(const QImage& image, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return ink;
}

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
}

// A shown window holding one chart of the usual size.
struct ChartWindow
{
    ChartWindow()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        chart = new UsageChart(window.get());
        chart->setFixedSize(Width, Height);
        layout->addWidget(chart);
    }

    bool Show()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        // The layout of the days is taken at paint time.
        chart->repaint();
        return true;
    }

    std::unique_ptr<QWidget> window;
    UsageChart* chart = nullptr;
};

QPointF PointOf(int day, qint64 count, qint64 max)
{
    return QPointF(2.5 + 60 * day, Bottom - count * (Bottom - 14) / max);
}

} // namespace

class tst_UsageChart : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void maxLabelAndBaseline_data();
    void maxLabelAndBaseline();
    void oneAreaDayStandsInTheMiddle();
    void smallControlDrawsNothingAndIgnoresMoves();
    void hoverFollowsThePointer();
    void reduceMotionJumps();
    void ringOnlyNearAPointAndFadesWhereItWas();
    void newDaysOrModeResetTheHover();
    void leavingClearsTheHover();
};

void tst_UsageChart::maxLabelAndBaseline_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("area");
    QTest::addColumn<int>("days"); // -1: none, 0: empty, 1: all zero, 2: counted
    QTest::addColumn<bool>("maxLabel");

    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s, no days", name) << variant << false << -1 << false;
        QTest::addRow("%s, empty days", name) << variant << true << 0 << false;
        QTest::addRow("%s, all counts 0", name) << variant << true << 1 << false;
        QTest::addRow("%s, bars", name) << variant << false << 2 << true;
        QTest::addRow("%s, areas", name) << variant << true << 2 << true;
    }
}

void tst_UsageChart::maxLabelAndBaseline()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, area);
    QFETCH(int, days);
    QFETCH(bool, maxLabel);

    ThemeResolver::Instance().SetActualVariant(variant);
    UsageChart chart;
    chart.resize(Width, Height);
    chart.SetIsAreaChart(area);
    if (days == 0)
        chart.SetDays(QList<UsageDayBucket>{});
    else if (days == 1)
        chart.SetDays(QList<UsageDayBucket>{UsageDayBucket(QDate(2026, 3, 14)), UsageDayBucket(QDate(2026, 3, 15))});
    else if (days == 2)
        chart.SetDays(Week());
    const QImage image = Render(chart);

    // The baseline row in the border colour; the row above it is free where
    // no data stands (x 1 lies left of every bar and under no curve).
    const QColor border = ThemeResolver::Instance().ResolveBrush(u"OztSoftBorderBrush"_qs, variant)->color();
    const int x = area ? Width / 2 : 1;
    if (days == 2 && area)
        QVERIFY(image.pixelColor(x, Bottom).alpha() > 0);
    else
        QVERIFY2(Near(image.pixelColor(x, Bottom), border),
                 qPrintable(image.pixelColor(x, Bottom).name(QColor::HexArgb)));
    QCOMPARE(image.pixelColor(1, Bottom - 1).alpha(), 0);
    // The top right corner carries the largest value, "6", and nothing else.
    QCOMPARE(InkIn(image, QRect(Width - 20, 0, 20, 13)) > 0, maxLabel);
    // Gridlines stand with data only.
    const QColor grid = image.pixelColor(Width / 2 + 7, Bottom / 4 * 2);
    QCOMPARE(Near(grid, border), days >= 1);
}

void tst_UsageChart::oneAreaDayStandsInTheMiddle()
{
    UsageChart chart;
    chart.resize(Width, Height);
    chart.SetIsAreaChart(true);
    chart.SetDays(QList<UsageDayBucket>{UsageDayBucket(QDate(2026, 3, 14), 4)});
    const QImage image = Render(chart);
    QCOMPARE(chart.Layout().PlotLeft, Width / 2.0);
    // Only the end dot: ink at the point, none left or right of it between
    // the gridlines at y 31 and 62.
    const QPointF point(Width / 2.0, 14);
    QVERIFY(image.pixelColor(point.toPoint()).alpha() > 0);
    QCOMPARE(InkIn(image, QRect(0, 8, Width / 2 - 5, 22)), 0);
    QCOMPARE(InkIn(image, QRect(Width / 2 + 5, 14, Width / 2 - 26, 16)), 0);
    QCOMPARE(InkIn(image, QRect(0, 33, Width, 28)), 0);
    // The date label is centred under it.
    const int left = InkIn(image, QRect(0, Height - 13, Width / 2, 13));
    const int right = InkIn(image, QRect(Width / 2, Height - 13, Width - Width / 2, 13));
    QVERIFY(left > 0 && right > 0);
    QVERIFY(std::abs(left - right) <= (left + right) / 3);
}

void tst_UsageChart::smallControlDrawsNothingAndIgnoresMoves()
{
    ChartWindow shown;
    shown.chart->setFixedSize(Width, 24);
    shown.chart->SetDays(Week());
    shown.chart->SetIsAreaChart(true);
    QVERIFY(shown.Show());
    QCOMPARE(shown.chart->Layout().SlotWidth, 0.0);
    QCOMPARE(InkIn(Render(*shown.chart), shown.chart->rect()), 0);
    QTest::mouseMove(shown.chart, QPoint(100, 10));
    QCOMPARE(shown.chart->HoveredDay(), -1);
    QCOMPARE(shown.chart->PointerOpacity(), 0.0);
}

void tst_UsageChart::hoverFollowsThePointer()
{
    ChartWindow shown;
    QList<UsageDayBucket> days = Week();
    days[3] = UsageDayBucket(QDate(2026, 3, 14), 12, 0, 3, 1, 2);
    shown.chart->SetDays(days);
    shown.chart->SetIsAreaChart(true);
    QVERIFY(shown.Show());

    const QString label = u"03-14  截图 12 · AI 0 · OCR 3 · 翻译 1 · 贴图 2"_qs;
    QTest::mouseMove(shown.chart, QPoint(180, 60));
    QCOMPARE(shown.chart->HoveredDay(), 3);
    QCOMPARE(shown.chart->toolTip(), label);
    QCOMPARE(shown.chart->cursor().shape(), Qt::BlankCursor);
    QVERIFY(shown.chart->IsPointerAnimated());
    // The crosshair shows up where the pointer is, then fades in.
    QCOMPARE(shown.chart->PointerX(), 180.0);
    QTRY_COMPARE(shown.chart->PointerOpacity(), 1.0);
    // The hover label stands at the top, and a line runs down at the day.
    const QImage image = Render(*shown.chart);
    QVERIFY(InkIn(image, QRect(100, 0, 160, 12)) > 0);
    QVERIFY(image.pixelColor(183, 90).alpha() > 0);

    QTest::mouseMove(shown.chart, QPoint(250, 60));
    QCOMPARE(shown.chart->HoveredDay(), 4);
    QCOMPARE(shown.chart->toolTip(), UsageChartGeometry::HoverLabel(days[4]));
    QTRY_COMPARE(shown.chart->PointerX(), 250.0);
}

void tst_UsageChart::reduceMotionJumps()
{
    ChartWindow shown;
    StyleClasses::Set(shown.window.get(), u"reduceMotion"_qs);
    shown.chart->SetDays(Week());
    shown.chart->SetIsAreaChart(true);
    QVERIFY(shown.Show());

    const QPointF point = PointOf(3, 3, 6);
    QTest::mouseMove(shown.chart, point.toPoint());
    QVERIFY(!shown.chart->IsPointerAnimated());
    QCOMPARE(shown.chart->PointerOpacity(), 1.0);
    QCOMPARE(shown.chart->NodeStrength(), 1.0);
    QTest::mouseMove(shown.chart, QPoint(250, 30));
    QCOMPARE(shown.chart->PointerX(), 250.0);
    QCOMPARE(shown.chart->PointerY(), 30.0);
    QCOMPARE(shown.chart->NodeStrength(), 0.0);

    // The class going away brings the glide back at the next move.
    StyleClasses::Set(shown.window.get(), u"reduceMotion"_qs, false);
    QTest::mouseMove(shown.chart, QPoint(200, 30));
    QVERIFY(shown.chart->IsPointerAnimated());
    QCOMPARE(shown.chart->PointerX(), 200.0);
    QTest::mouseMove(shown.chart, QPoint(60, 30));
    QTRY_COMPARE(shown.chart->PointerX(), 60.0);
}

void tst_UsageChart::ringOnlyNearAPointAndFadesWhereItWas()
{
    ChartWindow shown;
    shown.chart->SetDays(Week());
    shown.chart->SetIsAreaChart(true);
    QVERIFY(shown.Show());

    const QPointF point = PointOf(3, 3, 6);
    QTest::mouseMove(shown.chart, (point + QPointF(0, 8)).toPoint());
    QCOMPARE(shown.chart->HoveredSeries(), 0);
    QCOMPARE(shown.chart->RingSeries(), 0);
    QCOMPARE(shown.chart->RingPoint(), point);
    QTRY_COMPARE(shown.chart->NodeStrength(), 1.0);

    // 30 px below the screenshot point and 24 above the idle series on the
    // baseline: the crosshair stays, the ring fades out where it was.
    QTest::mouseMove(shown.chart, QPoint(183, 100));
    QCOMPARE(shown.chart->HoveredSeries(), -1);
    QCOMPARE(shown.chart->RingSeries(), 0);
    QCOMPARE(shown.chart->RingPoint(), point);
    QTRY_COMPARE(shown.chart->NodeStrength(), 0.0);
    QCOMPARE(shown.chart->PointerOpacity(), 1.0);

    // On the baseline the idle series tie, and the last of them wins.
    QTest::mouseMove(shown.chart, QPoint(182, int(Bottom)));
    QCOMPARE(shown.chart->HoveredSeries(), 4);
}

void tst_UsageChart::newDaysOrModeResetTheHover()
{
    ChartWindow shown;
    shown.chart->SetDays(Week());
    shown.chart->SetIsAreaChart(true);
    QVERIFY(shown.Show());

    QTest::mouseMove(shown.chart, PointOf(3, 3, 6).toPoint());
    QCOMPARE(shown.chart->HoveredDay(), 3);
    shown.chart->SetDays(Week());
    QCOMPARE(shown.chart->HoveredDay(), -1);
    QCOMPARE(shown.chart->HoveredSeries(), -1);
    QVERIFY(shown.chart->toolTip().isEmpty());
    QCOMPARE(shown.chart->cursor().shape(), Qt::ArrowCursor);
    QTRY_COMPARE(shown.chart->PointerOpacity(), 0.0);

    shown.chart->repaint();
    QTest::mouseMove(shown.chart, PointOf(2, 2, 6).toPoint());
    QCOMPARE(shown.chart->HoveredDay(), 2);
    shown.chart->SetIsAreaChart(false);
    QCOMPARE(shown.chart->HoveredDay(), -1);
    QVERIFY(shown.chart->toolTip().isEmpty());
}

void tst_UsageChart::leavingClearsTheHover()
{
    ChartWindow shown;
    shown.chart->SetDays(Week());
    QVERIFY(shown.Show());

    // Bars: the slot under the pointer; no crosshair.
    QTest::mouseMove(shown.chart, QPoint(30, 60));
    QCOMPARE(shown.chart->HoveredDay(), 0);
    QCOMPARE(shown.chart->PointerOpacity(), 0.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shown.chart, &leave);
    QCOMPARE(shown.chart->HoveredDay(), -1);
    QVERIFY(shown.chart->toolTip().isEmpty());
}

QTEST_MAIN(tst_UsageChart)
#include "tst_UsageChart.moc"
