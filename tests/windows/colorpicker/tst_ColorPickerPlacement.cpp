#include "windows/colorpicker/ColorPickerPlacement.h"

#include <QTest>

using Ostrane::Windows::ColorPickerPlacement;
using Anchor = ColorPickerPlacement::Anchor;

Q_DECLARE_METATYPE(std::optional<Anchor>)

class tst_ColorPickerPlacement : public QObject
{
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void area_data();
    void area();
};

void tst_ColorPickerPlacement::position_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<std::optional<Anchor>>("anchor");
    QTest::addColumn<QPoint>("position");
    const QRect work(0, 0, 1280, 770);
    // A 32 × 28 button: centred under it, 4 px below.
    QTest::newRow("below the anchor") << 1.0 << work << std::optional(Anchor{{500, 100}, 128, 32}) << QPoint(372, 132);
    // Below would end at 700 + 4 + 428 > 770: above ends 4 px over the anchor.
    QTest::newRow("above when below does not fit")
        << 1.0 << work << std::optional(Anchor{{500, 700}, 728, 32}) << QPoint(372, 268);
    // Neither fits: below anyway, then clamped 8 px inside the bottom.
    QTest::newRow("below anyway, clamped")
        << 1.0 << QRect(0, 0, 1280, 600) << std::optional(Anchor{{500, 300}, 328, 32}) << QPoint(372, 164);
    QTest::newRow("clamped at the left margin")
        << 1.0 << work << std::optional(Anchor{{0, 100}, 128, 32}) << QPoint(8, 132);
    QTest::newRow("clamped at the right margin")
        << 1.0 << work << std::optional(Anchor{{1260, 100}, 128, 20}) << QPoint(984, 132);
    QTest::newRow("centred without anchor") << 1.0 << work << std::optional<Anchor>() << QPoint(496, 171);
    QTest::newRow("centred on an offset area")
        << 1.0 << QRect(1280, 100, 1920, 1080) << std::optional<Anchor>() << QPoint(2096, 426);
    QTest::newRow("area too small: at its margins")
        << 1.0 << QRect(100, 50, 200, 300) << std::optional<Anchor>() << QPoint(108, 58);
    // 288 × 1.5 = 432, 428 × 1.5 = 642; anchor 32 → 48 px; gap 6, margin 12.
    QTest::newRow("scale 1.5 below") << 1.5 << QRect(0, 0, 1920, 1080) << std::optional(Anchor{{900, 150}, 192, 32})
                                     << QPoint(708, 198);
    QTest::newRow("scale 1.5 above") << 1.5 << QRect(0, 0, 1920, 1080) << std::optional(Anchor{{900, 900}, 942, 32})
                                     << QPoint(708, 252);
    // 288 × 1.25 = 360, 428 × 1.25 = 535; the gap 4 × 1.25 = 5 and the
    // margin 8 × 1.25 = 10 are whole; a width of 30 gives 37.5, to even 38.
    QTest::newRow("scale 1.25 halves to even")
        << 1.25 << QRect(0, 0, 1600, 1000) << std::optional(Anchor{{400, 100}, 140, 30}) << QPoint(239, 145);
    QTest::newRow("no scale counts as 1") << 0.0 << work << std::optional<Anchor>() << QPoint(496, 171);
}

void tst_ColorPickerPlacement::position()
{
    QFETCH(double, scale);
    QFETCH(QRect, area);
    QFETCH(std::optional<Anchor>, anchor);
    QFETCH(QPoint, position);
    QCOMPARE(ColorPickerPlacement::PositionWindow(QSizeF(288, 428), scale, area, anchor), position);
}

void tst_ColorPickerPlacement::area_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QList<QRect>>("workAreas");
    QTest::addColumn<QRect>("area");
    const QRect left(0, 0, 1280, 800), right(1280, 0, 1920, 1080);
    const QList<QRect> work{QRect(0, 0, 1280, 770), QRect(1280, 0, 1920, 1040)};
    QTest::newRow("work area of the monitor") << right << work << QRect(1280, 0, 1920, 1040);
    QTest::newRow("first that meets it") << QRect(0, 0, 3200, 1080) << work << QRect(0, 0, 1280, 770);
    QTest::newRow("none meets it: the monitor") << QRect(5000, 0, 100, 100) << work << QRect(5000, 0, 100, 100);
    QTest::newRow("no work areas") << left << QList<QRect>{} << left;
}

void tst_ColorPickerPlacement::area()
{
    QFETCH(QRect, monitor);
    QFETCH(QList<QRect>, workAreas);
    QFETCH(QRect, area);
    QCOMPARE(ColorPickerPlacement::AreaFor(monitor, workAreas), area);
}

QTEST_APPLESS_MAIN(tst_ColorPickerPlacement)
#include "tst_ColorPickerPlacement.moc"
