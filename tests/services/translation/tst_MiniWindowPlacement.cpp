#include "services/translation/MiniWindowPlacement.h"

#include <QTest>

using Ostrane::Services::MiniWindowPlacement;
using Ostrane::Services::MiniWindowPlacementInput;
using Ostrane::Services::PlacementScreen;
using Screens = QList<PlacementScreen>;
using Cursor = std::optional<QPoint>;

Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(Cursor)

namespace {

// A 1920 x 1080 screen whose taskbar takes the bottom 40 px.
const PlacementScreen Desktop{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0};

PlacementScreen Square(double scale)
{
    return {QRect(0, 0, 1000, 1000), QRect(0, 0, 1000, 1000), scale};
}

} // namespace

class tst_MiniWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void windowPosition_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<double>("windowScale");
        QTest::addColumn<Cursor>("cursor");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPoint>("at");

        const QRect anchor(300, 300, 200, 100);
        const QSize unset(0, 0);
        const QString follow = u"FollowSelection"_qs;
        // The default window is 444 x 202, its card 392 x 150 inside a 26 px shadow; the gap is 12.
        QTest::newRow("beside the cursor")
            << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 100)) << anchor << unset << follow << QPoint(86, 86);
        QTest::newRow("left of the cursor near the right edge")
            << Screens{Desktop} << 1.0 << Cursor(QPoint(1800, 100)) << anchor << unset << follow
            << QPoint(1800 - 392 - 12 - 26, 86);
        QTest::newRow("above the cursor near the work area's bottom")
            << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 1000)) << anchor << unset << follow
            << QPoint(86, 1000 - 150 - 12 - 26);
        QTest::newRow("the current height counts") << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 900)) << anchor
                                                   << QSize(444, 302) << follow << QPoint(86, 900 - 250 - 12 - 26);
        QTest::newRow("below the anchor without a cursor")
            << Screens{Desktop} << 1.0 << Cursor() << anchor << unset << follow << QPoint(300 - 26, 412 - 26);
        QTest::newRow("above the anchor near the bottom")
            << Screens{Desktop} << 1.0 << Cursor() << QRect(300, 950, 200, 50) << unset << follow
            << QPoint(274, 950 - 150 - 12 - 26);
        QTest::newRow("clamped a gap inside the work area")
            << Screens{Desktop} << 1.0 << Cursor() << QRect(-50, -300, 100, 40) << unset << follow
            << QPoint(12 - 26, 12 - 26);
        QTest::newRow("an unknown mode follows the selection") << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 100))
                                                               << anchor << unset << u"Nowhere"_qs << QPoint(86, 86);
        QTest::newRow("centre of the work area") << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 100)) << anchor
                                                 << unset << u"CenterScreen"_qs << QPoint(764 - 26, 445 - 26);
        QTest::newRow("bottom centre, 32 above the work area's bottom")
            << Screens{Desktop} << 1.0 << Cursor(QPoint(100, 100)) << anchor << unset << u"BottomCenter"_qs
            << QPoint(764 - 26, 1040 - 150 - 32 - 26);
        QTest::newRow("no screen: 1920 x 1080 at the origin")
            << Screens{} << 1.0 << Cursor(QPoint(100, 100)) << anchor << unset << u"CenterScreen"_qs
            << QPoint(764 - 26, 465 - 26);
        QTest::newRow("scale 1.5") << Screens{Square(1.5)} << 1.0 << Cursor(QPoint(100, 100)) << anchor << unset
                                   << follow << QPoint(118 - 39, 118 - 39);
        // 252.5 and 32.5 round to 252 and 32.
        QTest::newRow("halves round to even at 1.25") << Screens{Square(1.25)} << 1.0 << Cursor() << anchor << unset
                                                      << u"CenterScreen"_qs << QPoint(254 - 32, 406 - 32);
        QTest::newRow("the window's scale when the screen has none")
            << Screens{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 0}} << 2.0 << Cursor(QPoint(100, 100))
            << anchor << unset << follow << QPoint(124 - 52, 124 - 52);
        QTest::newRow("scale 1 without any") << Screens{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 0}} << 0.0
                                             << Cursor(QPoint(100, 100)) << anchor << unset << follow << QPoint(86, 86);
        QTest::newRow("bounds when the work area is empty")
            << Screens{{QRect(0, 0, 1920, 1080), QRect(0, 0, 0, 0), 1}} << 1.0 << Cursor(QPoint(100, 100)) << anchor
            << unset << u"BottomCenter"_qs << QPoint(738, 1080 - 150 - 32 - 26);
        const Screens pair{Desktop, {QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1080), 1}};
        QTest::newRow("the shared edge belongs to the first screen")
            << pair << 1.0 << Cursor(QPoint(1920, 100)) << anchor << unset << u"CenterScreen"_qs
            << QPoint(764 - 26, 445 - 26);
        QTest::newRow("off every screen: the nearest centre")
            << pair << 1.0 << Cursor(QPoint(5000, 100)) << anchor << unset << u"CenterScreen"_qs
            << QPoint(1920 + 764 - 26, 465 - 26);
    }

    void windowPosition()
    {
        QFETCH(Screens, screens);
        QFETCH(double, windowScale);
        QFETCH(Cursor, cursor);
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QString, mode);
        QFETCH(QPoint, at);
        MiniWindowPlacementInput input;
        input.Screens = screens;
        input.WindowScale = windowScale;
        input.Cursor = cursor;
        input.Anchor = anchor;
        input.WindowSize = size;
        input.Mode = mode;
        QCOMPARE(MiniWindowPlacement::WindowPosition(input), at);
    }

    void primaryStandsInWithoutScreens()
    {
        MiniWindowPlacementInput input;
        input.Primary = PlacementScreen{QRect(0, 0, 1000, 1000), QRect(0, 0, 1000, 1000), 1};
        input.Cursor = QPoint(50, 50);
        input.Mode = u"CenterScreen"_qs;
        QCOMPARE(MiniWindowPlacement::WindowPosition(input), QPoint(304 - 26, 425 - 26));
    }
};

QTEST_GUILESS_MAIN(tst_MiniWindowPlacement)
#include "tst_MiniWindowPlacement.moc"
