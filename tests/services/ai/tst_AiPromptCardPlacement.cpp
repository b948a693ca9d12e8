// Where the AI prompt card goes, as a table of screens, cursor, card size
// and position mode.

#include "services/ai/AiPromptCardPlacement.h"

#include <QTest>

using Ostrane::Services::AiPromptCardPlacement;
using Ostrane::Services::AiPromptCardPlacementInput;
using Ostrane::Services::PlacementScreen;
using Screens = QList<PlacementScreen>;
using Screen = std::optional<PlacementScreen>;
using Cursor = std::optional<QPoint>;

Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Cursor)

namespace {

// 1920 x 1080 with a 40 px taskbar at the bottom.
const PlacementScreen Desktop{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0};
const PlacementScreen Right{QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040), 1.0};
const QSizeF Card(528, 200);

} // namespace

class tst_AiPromptCardPlacement : public QObject
{
    Q_OBJECT

private slots:
    void windowPosition_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<Screen>("primary");
        QTest::addColumn<double>("windowScale");
        QTest::addColumn<Cursor>("cursor");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPoint>("at");

        const QString follow = u"FollowMouse"_qs;
        const QString centre = u"CenterScreen"_qs;
        const Screens desktop{Desktop};
        QTest::newRow("under the cursor, a third above it")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(960, 400)) << Card << follow << QPoint(696, 334);
        QTest::newRow("12 px from the right edge")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(1900, 500)) << Card << follow << QPoint(1380, 434);
        QTest::newRow("12 px from the top-left corner")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(5, 5)) << Card << follow << QPoint(12, 12);
        QTest::newRow("340 px stay free below")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(960, 1000)) << Card << follow << QPoint(696, 500);
        QTest::newRow("centred near the cursor")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(960, 400)) << Card << centre << QPoint(696, 420);
        QTest::newRow("centred in any letter case, whatever the cursor")
            << desktop << Screen(Desktop) << 1.0 << Cursor(QPoint(5, 1030)) << Card << u"centerSCREEN"_qs
            << QPoint(696, 420);
        QTest::newRow("an area too low: the top limit wins")
            << Screens{{QRect(0, 0, 1920, 500), QRect(0, 0, 1920, 500), 1.0}} << Screen() << 1.0
            << Cursor(QPoint(960, 400)) << Card << follow << QPoint(696, 12);
        QTest::newRow("unreadable cursor: centred on the primary")
            << Screens{Right, Desktop} << Screen(Desktop) << 1.0 << Cursor() << Card << follow << QPoint(696, 420);
        QTest::newRow("the screen under the cursor")
            << Screens{Desktop, Right} << Screen(Desktop) << 1.0 << Cursor(QPoint(2000, 400)) << Card << follow
            << QPoint(1932, 334);
        QTest::newRow("off every screen: the primary's area")
            << Screens{Right} << Screen(Desktop) << 1.0 << Cursor(QPoint(-500, 5000)) << Card << follow
            << QPoint(12, 500);
        // 528 x 200 DIP are 792 x 300 px; 340 DIP are 510 px.
        QTest::newRow("scale 1.5") << Screens{{QRect(0, 0, 2880, 1620), QRect(0, 0, 2880, 1560), 1.5}} << Screen()
                                   << 1.0 << Cursor(QPoint(2870, 1500)) << Card << follow
                                   << QPoint(2880 - 792 - 12, 1560 - 300 - 510);
        QTest::newRow("the card's own scale without the screen's")
            << Screens{{QRect(0, 0, 2880, 1620), QRect(0, 0, 2880, 1560), 0}} << Screen() << 1.5
            << Cursor(QPoint(1440, 1500)) << Card << follow << QPoint(1440 - 396, 750);
        QTest::newRow("no screens: 1920 x 1080")
            << Screens{} << Screen() << 1.0 << Cursor(QPoint(960, 1000)) << Card << follow << QPoint(696, 540);
        QTest::newRow("no work area: the bounds") << Screens{{QRect(0, 0, 1920, 1080), QRect(0, 0, 0, 0), 1.0}}
                                                  << Screen() << 1.0 << Cursor() << Card << follow << QPoint(696, 440);
        QTest::newRow("no laid-out height: 160")
            << desktop << Screen(Desktop) << 1.0 << Cursor() << QSizeF(528, 0) << follow << QPoint(696, 440);
        // 530 x 202 DIP at 1.25 are 662.5 and 252.5 px: 662 and 252.
        QTest::newRow("halves round to even")
            << Screens{{QRect(0, 0, 1000, 2000), QRect(0, 0, 1000, 2000), 1.25}} << Screen() << 1.0 << Cursor()
            << QSizeF(530, 202) << centre << QPoint(169, 874);
    }

    void windowPosition()
    {
        QFETCH(Screens, screens);
        QFETCH(Screen, primary);
        QFETCH(double, windowScale);
        QFETCH(Cursor, cursor);
        QFETCH(QSizeF, size);
        QFETCH(QString, mode);
        QFETCH(QPoint, at);
        AiPromptCardPlacementInput input;
        input.Screens = screens;
        input.Primary = primary;
        input.WindowScale = windowScale;
        input.Cursor = cursor;
        input.WindowSize = size;
        input.Mode = mode;
        QCOMPARE(AiPromptCardPlacement::WindowPosition(input), at);
    }
};

QTEST_APPLESS_MAIN(tst_AiPromptCardPlacement)
#include "tst_AiPromptCardPlacement.moc"
