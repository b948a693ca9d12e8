// The history window's right-click menu on a real X server: inside it shows
// the workspace menu colour, and just outside its rounded corner the window
// beneath, whether or not a compositor blends it (registered both ways).

#include "HistoryFixture.h"
#include "platform/windows/WindowHelper.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "themes/OztStyle.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/history/HistoryCardView.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace HistoryFixture;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::CaptureHistoryWindow;

class tst_HistoryMenuOnScreen : public QObject
{
    Q_OBJECT

private slots:
    // The program's style, which paints the menus from the rules.
    void initTestCase() { QApplication::setStyle(new Ostrane::Themes::OztStyle); }

    // One real right-click per run: the variant comes from
    // TAMRIX_TEST_MENU_VARIANT ("dark", else light), one ctest entry each.
    void rightClickMenuIsRoundedInTheMenuColour()
    {
        const bool dark = qEnvironmentVariable("TAMRIX_TEST_MENU_VARIANT") == QLatin1String("dark");
        const QColor inside = QColor::fromRgba(dark ? 0xFF292632 : 0xFFFFFFFF);
        ThemeResolver::Instance().ApplyThemeMode(dark ? QStringLiteral("暗色") : QStringLiteral("浅色"));
        ResetHistory();
        Record(CaptureHistorySource::Save, QStringLiteral("quarterly report"));
        CaptureHistoryWindow::ShowHistory();
        QPointer<CaptureHistoryWindow> window = CaptureHistoryWindow::Instance();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->PendingThumbnailLoads(), 0);
        QTRY_COMPARE(window->VisibleCards().size(), 1);

        QWidget* viewport = window->CardView()->viewport();
        const QRect card = window->FindCardHost(window->VisibleCards().constFirst().get());
        QVERIFY(!card.isEmpty());
        const QPoint click = viewport->mapToGlobal(card.center());
        // What the window shows where the menu's top-left corner will be
        // (the card's picture), as it paints itself at the time.
        const auto beneath = [&] { return window->grab().toImage().pixelColor(window->mapFromGlobal(click)); };
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(click.x()),
                                          QString::number(click.y()), QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->geometry().topLeft(), click);
        // Blended where a compositor runs, else cut to its outline.
        const bool blended = Ostrane::Platform::WindowHelper::HasCompositor();
        QCOMPARE(menu->testAttribute(Qt::WA_TranslucentBackground), blended);
        QCOMPARE(menu->mask().isEmpty(), blended);

        const QPoint middle = menu->mapToGlobal(QPoint(menu->width() / 2, 3));
        // The server shows the painted menu late on a loaded machine.
        QTRY_VERIFY2_WITH_TIMEOUT(Tamrix::Test::SameColour(Tamrix::Test::RootPixel(middle.x(), middle.y()), inside, 2),
                                  qPrintable(Tamrix::Test::RootPixel(middle.x(), middle.y()).name(QColor::HexArgb)),
                                  20000);
        // The outermost corner pixel lies outside the radius-12 outline.
        QVERIFY(!Tamrix::Test::SameColour(beneath(), inside, 8));
        QTRY_VERIFY2_WITH_TIMEOUT(Tamrix::Test::SameColour(Tamrix::Test::RootPixel(click.x(), click.y()), beneath(), 2),
                                  qPrintable(Tamrix::Test::RootPixel(click.x(), click.y()).name(QColor::HexArgb) +
                                             u" over "_qs + beneath().name(QColor::HexArgb)),
                                  20000);
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!menu);
        window->close();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(tst_HistoryMenuOnScreen)
#include "tst_HistoryMenuOnScreen.moc"
