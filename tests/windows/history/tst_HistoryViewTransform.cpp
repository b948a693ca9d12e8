#include "windows/history/HistoryViewTransform.h"

#include <QTest>

using Ostrane::Windows::HistoryViewTransform;

class tst_HistoryViewTransform : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void wheelStopsAtTheLimits_data();
    void wheelStopsAtTheLimits();
    void rotation_data();
    void rotation();
    void matrixTurnsAboutTheCentre();
};

void tst_HistoryViewTransform::fit_data()
{
    QTest::addColumn<QSizeF>("viewport");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("zoom");
    QTest::newRow("large picture") << QSizeF(1052, 700) << QSize(4000, 3000) << 0 << 620.0 / 3000.0;
    QTest::newRow("turned swaps sides") << QSizeF(1052, 700) << QSize(4000, 3000) << 90 << 620.0 / 4000.0;
    QTest::newRow("never enlarged") << QSizeF(1052, 700) << QSize(200, 100) << 0 << 1.0;
    QTest::newRow("not laid out uses the window")
        << QSizeF(0, 0) << QSize(4000, 3000) << 0 << std::min(1052.0 / 4000.0, 644.0 / 3000.0);
    QTest::newRow("at least the minimum") << QSizeF(1052, 700) << QSize(400000, 300000) << 0 << 0.05;
}

void tst_HistoryViewTransform::fit()
{
    QFETCH(QSizeF, viewport);
    QFETCH(QSize, image);
    QFETCH(int, rotation);
    QFETCH(double, zoom);
    const std::optional<double> fitted = HistoryViewTransform::FitZoom(viewport, image, rotation, QSizeF(1100, 760));
    QVERIFY(fitted);
    QVERIFY2(std::abs(*fitted - zoom) < 1e-9, qPrintable(QString::number(*fitted, 'f', 6)));
    QVERIFY(!HistoryViewTransform::FitZoom(viewport, QSize(0, 10), rotation, QSizeF(1100, 760)));
}

void tst_HistoryViewTransform::wheelStopsAtTheLimits_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<double>("end");
    QTest::newRow("out stops at 0.05") << 0.06 << false << 0.05;
    QTest::newRow("in stops at 10") << 3.0 << true << 10.0;
}

void tst_HistoryViewTransform::wheelStopsAtTheLimits()
{
    QFETCH(double, start);
    QFETCH(bool, zoomIn);
    QFETCH(double, end);
    double zoom = start;
    for (int notch = 0; notch < 10; ++notch)
        zoom = HistoryViewTransform::WheelZoom(zoom, zoomIn);
    QCOMPARE(zoom, end);
    QCOMPARE(HistoryViewTransform::WheelZoom(1.0, true), 1.15);
    QCOMPARE(HistoryViewTransform::WheelZoom(1.0, false), 0.85);
}

void tst_HistoryViewTransform::rotation_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("expected");
    QTest::newRow("left from 0") << 0 << -90 << 270;
    QTest::newRow("right wraps") << 270 << 90 << 0;
    QTest::newRow("full turn") << 90 << 360 << 90;
}

void tst_HistoryViewTransform::rotation()
{
    QFETCH(int, rotation);
    QFETCH(int, degrees);
    QFETCH(int, expected);
    QCOMPARE(HistoryViewTransform::Rotated(rotation, degrees), expected);
}

void tst_HistoryViewTransform::matrixTurnsAboutTheCentre()
{
    HistoryViewTransform view;
    view.Rotation = 90;
    view.Zoom = 0.5;
    view.PanOffset = QPointF(10, -4);
    const QTransform matrix = view.Matrix(QSize(200, 100), QSizeF(400, 300));
    // The picture's centre sits on the viewport's centre plus the pan.
    QCOMPARE(matrix.map(QPointF(100, 50)), QPointF(210, 146));
    // Turned clockwise: the top-left corner goes to the top-right.
    QCOMPARE(matrix.map(QPointF(0, 0)), QPointF(210 + 25, 146 - 50));
}

QTEST_GUILESS_MAIN(tst_HistoryViewTransform)
#include "tst_HistoryViewTransform.moc"
