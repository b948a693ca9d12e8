#include "windows/capture/OverlayPlacement.h"

#include <QTest>

using Ostrane::Windows::OverlayPlacement;

Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

class tst_OverlayPlacement : public QObject
{
    Q_OBJECT

private slots:
    void clampBar_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("extent");
        QTest::addColumn<double>("expected");
        QTest::newRow("near the left edge") << 5.0 << 100.0 << 1000.0 << 12.0;
        QTest::newRow("inside") << 300.0 << 100.0 << 1000.0 << 300.0;
        QTest::newRow("past the right edge") << 950.0 << 100.0 << 1000.0 << 888.0;
        QTest::newRow("larger than the room starts at 12") << 50.0 << 990.0 << 1000.0 << 12.0;
    }
    void clampBar()
    {
        QFETCH(double, value);
        QFETCH(double, size);
        QFETCH(double, extent);
        QTEST(OverlayPlacement::ClampBar(value, size, extent), "expected");
    }

    void barStack_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<QSizeF>("action");
        QTest::addColumn<std::optional<QSizeF>>("group");
        QTest::addColumn<std::optional<QSizeF>>("option");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<QPointF>("actionAt");
        QTest::addColumn<QPointF>("otherAt");
        QTest::addColumn<QPointF>("arrowAt");
        QTest::addColumn<bool>("up");
        const QSizeF screen(1920, 1080);
        QTest::newRow("below the selection, clamped to the left margin")
            << screen << QRectF(100, 100, 400, 300) << QSizeF(500, 42) << std::optional<QSizeF>()
            << std::optional<QSizeF>() << 0.0 << QPointF(12, 410) << QPointF() << QPointF() << false;
        QTest::newRow("above a selection at the bottom")
            << screen << QRectF(100, 900, 400, 150) << QSizeF(300, 42) << std::optional<QSizeF>()
            << std::optional<QSizeF>() << 0.0 << QPointF(200, 848) << QPointF() << QPointF() << true;
        QTest::newRow("above: the option bar on top, its arrow pointing down")
            << screen << QRectF(600, 800, 400, 250) << QSizeF(300, 42) << std::optional<QSizeF>()
            << std::optional<QSizeF>(QSizeF(200, 40)) << 100.0 << QPointF(700, 748) << QPointF(700, 702)
            << QPointF(793, 737) << true;
        QTest::newRow("below: the group bar under the action bar, its arrow up")
            << screen << QRectF(100, 100, 400, 300) << QSizeF(500, 42) << std::optional<QSizeF>(QSizeF(200, 42))
            << std::optional<QSizeF>() << 50.0 << QPointF(12, 410) << QPointF(12, 458) << QPointF(55, 454) << false;
        QTest::newRow("the group bar takes the option bar's place")
            << screen << QRectF(100, 100, 400, 300) << QSizeF(500, 42) << std::optional<QSizeF>(QSizeF(200, 42))
            << std::optional<QSizeF>(QSizeF(200, 40)) << 50.0 << QPointF(12, 410) << QPointF(12, 458)
            << QPointF(55, 454) << false;
        QTest::newRow("split: no side holds the stack, the rest goes where there is room")
            << QSizeF(800, 300) << QRectF(100, 60, 400, 180) << QSizeF(300, 42) << std::optional<QSizeF>()
            << std::optional<QSizeF>(QSizeF(200, 40)) << 150.0 << QPointF(200, 246) << QPointF(250, 200)
            << QPointF(343, 235) << true;
    }
    void barStack()
    {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, selection);
        QFETCH(QSizeF, action);
        QFETCH(std::optional<QSizeF>, group);
        QFETCH(std::optional<QSizeF>, option);
        QFETCH(double, anchor);
        OverlayPlacement::StackInput input;
        input.Window = window;
        input.Selection = selection;
        input.ActionBar = action;
        input.GroupBar = group;
        input.GroupAnchorX = anchor;
        input.OptionBar = option;
        input.OptionAnchorX = anchor;
        const OverlayPlacement::StackPlacement placed = OverlayPlacement::PlaceStack(input);
        QTEST(placed.ActionBar, "actionAt");
        QTEST(placed.Up, "up");
        QFETCH(QPointF, otherAt);
        QFETCH(QPointF, arrowAt);
        if (group) {
            QCOMPARE(placed.GroupBar.value(), otherAt);
            QCOMPARE(placed.GroupArrow->TopLeft, arrowAt);
            QCOMPARE(placed.GroupArrow->PointsUp, !placed.Up);
            QVERIFY(!placed.OptionBar);
        } else if (option) {
            QCOMPARE(placed.OptionBar.value(), otherAt);
            QCOMPARE(placed.OptionArrow->TopLeft, arrowAt);
            QCOMPARE(placed.OptionArrow->PointsUp, !placed.Up);
        } else {
            QVERIFY(!placed.GroupBar && !placed.OptionBar);
        }
        QVERIFY(placed.Covered.contains(QRectF(placed.ActionBar, action)));
    }

    void arrowKeepsInsideTheBar_data()
    {
        QTest::addColumn<QRectF>("bar");
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("up, centred") << QRectF(100, 200, 200, 40) << 180.0 << true << QPointF(173, 196);
        QTest::newRow("down, past the right end") << QRectF(100, 200, 200, 40) << 400.0 << false << QPointF(286, 235);
        QTest::newRow("narrower than 14: the left bound wins")
            << QRectF(100, 200, 10, 40) << 0.0 << true << QPointF(100, 196);
    }
    void arrowKeepsInsideTheBar()
    {
        QFETCH(QRectF, bar);
        QFETCH(double, target);
        QFETCH(bool, up);
        const auto arrow = OverlayPlacement::PlaceArrow(bar, target, up);
        QTEST(arrow.TopLeft, "expected");
        QCOMPARE(arrow.PointsUp, up);
    }

    void infoPill_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<std::optional<QRectF>>("avoid");
        QTest::addColumn<QPointF>("expected");
        const QSizeF screen(1920, 1080);
        const std::optional<QRectF> none;
        QTest::newRow("above, right edges aligned")
            << screen << QRectF(100, 500, 400, 100) << none << QPointF(300, 460);
        QTest::newRow("5 from the top: inside, 10 under the top edge")
            << screen << QRectF(100, 5, 400, 300) << none << QPointF(300, 15);
        QTest::newRow("at the right edge: 12 inside the window")
            << screen << QRectF(1500, 500, 420, 100) << none << QPointF(1708, 460);
        QTest::newRow("avoid: above it when as near")
            << screen << QRectF(100, 500, 400, 100) << std::optional<QRectF>(QRectF(250, 450, 300, 50))
            << QPointF(300, 414);
        QTest::newRow("avoid: below it when above has no room")
            << screen << QRectF(100, 500, 400, 100) << std::optional<QRectF>(QRectF(250, 20, 300, 450))
            << QPointF(300, 476);
        QTest::newRow("avoid: left of it when neither side fits")
            << QSizeF(1920, 100) << QRectF(700, 60, 400, 30) << std::optional<QRectF>(QRectF(850, 10, 300, 80))
            << QPointF(644, 20);
        QTest::newRow("avoid: right of it when the left has no room")
            << QSizeF(1920, 100) << QRectF(700, 60, 400, 30) << std::optional<QRectF>(QRectF(100, 10, 1000, 80))
            << QPointF(1106, 20);
    }
    void infoPill()
    {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, selection);
        QFETCH(std::optional<QRectF>, avoid);
        QTEST(OverlayPlacement::PlaceInfoPill(selection, 0, QSizeF(200, 30), window, avoid), "expected");
    }

    void valuePill_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<std::optional<QRectF>>("infoPill");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("centred above") << QRectF(400, 400, 200, 100) << std::optional<QRectF>() << QPointF(450, 360);
        QTest::newRow("below when above has no room")
            << QRectF(400, 20, 200, 100) << std::optional<QRectF>() << QPointF(450, 130);
        QTest::newRow("below when the info pill is in the way")
            << QRectF(400, 400, 200, 100) << std::optional<QRectF>(QRectF(300, 350, 300, 30)) << QPointF(450, 510);
    }
    void valuePill()
    {
        QFETCH(QRectF, shape);
        QFETCH(std::optional<QRectF>, infoPill);
        QTEST(OverlayPlacement::PlaceValuePill(shape, QSizeF(100, 30), QSizeF(1920, 1080), infoPill), "expected");
    }

    void menuOpensAboveWhenBelowIsFull_data()
    {
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("below, right edges aligned") << QRectF(500, 100, 40, 30) << QPointF(440, 134);
        QTest::newRow("above when it does not fit below") << QRectF(500, 560, 40, 30) << QPointF(440, 476);
        QTest::newRow("kept 12 inside the left edge") << QRectF(20, 100, 40, 30) << QPointF(12, 134);
    }
    void menuOpensAboveWhenBelowIsFull()
    {
        QFETCH(QRectF, button);
        QTEST(OverlayPlacement::PlaceMenu(button, QSizeF(100, 80), QSizeF(800, 600)), "expected");
    }

    void hintPill_data()
    {
        QTest::addColumn<bool>("visibleNow");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<std::optional<QRectF>>("selection");
        QTest::addColumn<bool>("visible");
        const std::optional<QRectF> none;
        QTest::newRow("pointer far away") << true << QPointF(800, 500) << none << true;
        QTest::newRow("shown: hides within 6") << true << QPointF(12, 970) << none << false;
        QTest::newRow("shown: stays 7 away") << true << QPointF(9, 970) << none << true;
        QTest::newRow("hidden: stays hidden within 16") << false << QPointF(5, 970) << none << false;
        QTest::newRow("hidden: back beyond 16") << false << QPointF(-1, 970) << none << true;
        QTest::newRow("selection within 8")
            << true << QPointF(800, 500) << std::optional<QRectF>(QRectF(220, 900, 100, 100)) << false;
        QTest::newRow("selection beyond 8")
            << true << QPointF(800, 500) << std::optional<QRectF>(QRectF(230, 900, 100, 100)) << true;
        QTest::newRow("an empty selection does not count")
            << true << QPointF(800, 500) << std::optional<QRectF>(QRectF(100, 950, 0, 0)) << true;
    }
    void hintPill()
    {
        QFETCH(bool, visibleNow);
        QFETCH(QPointF, pointer);
        QFETCH(std::optional<QRectF>, selection);
        const QRectF pill = OverlayPlacement::HintPillRect(QSizeF(200, 100), 1080);
        QCOMPARE(pill, QRectF(16, 964, 200, 100));
        QTEST(OverlayPlacement::HintPillVisible(pill, visibleNow, pointer, selection), "visible");
    }

    void hintPillSizeAndCorner()
    {
        QCOMPARE(OverlayPlacement::HintPillSize(QSizeF(50, 20)), QSizeF(120, 60));
        QCOMPARE(OverlayPlacement::HintPillSize(QSizeF(300, 200)), QSizeF(328, 222));
        // A short window keeps the pill 12 from the top.
        QCOMPARE(OverlayPlacement::HintPillRect(QSizeF(200, 100), 50).top(), 12.0);
    }

    void modeBarAndRounding()
    {
        QCOMPARE(OverlayPlacement::PlaceModeBar(QRectF(1920, 0, 1920, 1080), QPointF(0, 0), 1.5, 300),
                 QPointF(1770, 20));
        QCOMPARE(OverlayPlacement::PlaceModeBar(QRectF(0, 0, 100, 100), QPointF(0, 0), 0, 20), QPointF(40, 20));
        QCOMPARE(OverlayPlacement::ToWholeDips(QPointF(0.5, 1.5)), QPoint(0, 2));
        QCOMPARE(OverlayPlacement::ToWholeDips(QPointF(2.5, -0.5)), QPoint(2, 0));
    }
};

QTEST_APPLESS_MAIN(tst_OverlayPlacement)
#include "tst_OverlayPlacement.moc"
