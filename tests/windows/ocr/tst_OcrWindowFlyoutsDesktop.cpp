// The recognition window's polish flyout on a real X server: opened from
// its lamp with xdotool, its plate on the root window, and closed by a
// press outside it.
#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "ReflowTestSupport.h"
#include "controls/ContinuousBorder.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"

#include <QPointer>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::OcrWindow;
using Tamrix::Test::RunXdotool;

namespace {

const QStringList FourLines{u"标题"_qs, u"第一行"_qs, u"第二行"_qs, u"结尾"_qs};

bool ClickAt(const QWidget* widget, QPoint local)
{
    const QPoint global = widget->mapToGlobal(local);
    return RunXdotool({u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())}) &&
           RunXdotool({u"click"_qs, u"1"_qs});
}

} // namespace

class tst_OcrWindowFlyoutsDesktop : public QObject, private OcrWindowTest::ReflowWindowFixture
{
    Q_OBJECT

private slots:
    void init() { InitFixture(); }
    void cleanup()
    {
        CleanupFixture();
        ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    }

    void polishFlyoutOpensFromItsLamp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << u"浅色"_qs;
        QTest::newRow("dark") << u"暗色"_qs;
    }

    void polishFlyoutOpensFromItsLamp()
    {
        QFETCH(QString, mode);
        ThemeResolver::Instance().ApplyThemeMode(mode);
        OcrWindow& window = OpenWindow(FourLines);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EnterView();
        QVERIFY(window.LampPolish->isVisible());

        QVERIFY(ClickAt(window.LampPolish, window.LampPolish->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(window.PolishMenu() && window.PolishMenu()->IsOpen(), 20000);
        const QPointer<OcrWindow::StyledFlyout> flyout = window.PolishMenu();
        QCOMPARE(flyout->Surface()->StyleKey(), u"FlyoutPresenter"_qs);
        QCOMPARE(flyout->Surface()->CornerRadius(), Ostrane::Controls::CornerRadius(12));
        QVERIFY(QTest::qWaitForWindowExposed(flyout->Host()));
        auto* plate = flyout->Surface()->findChild<ContinuousBorder*>(u"PolishMenuPlate"_qs);
        QVERIFY(plate != nullptr);
        // Above the lamp, in the window's card colour.
        QVERIFY(plate->mapToGlobal(QPoint(0, plate->height())).y() <= window.LampPolish->mapToGlobal(QPoint()).y());
        const QColor card = ThemeResolver::Instance().BrushColorOr(&window, u"OztCardFillBrush"_qs, Qt::red);
        TAMRIX_WAIT_ROOT_COLOUR(plate, QPoint(3, plate->height() / 2), card);

        // A press elsewhere on the window closes and removes it.
        QVERIFY(ClickAt(&window, QPoint(window.width() / 2, 20)));
        QTRY_VERIFY_WITH_TIMEOUT(!flyout, 20000);
        QVERIFY(!window.PolishMenu());
    }
};

QTEST_MAIN(tst_OcrWindowFlyoutsDesktop)
#include "tst_OcrWindowFlyoutsDesktop.moc"
