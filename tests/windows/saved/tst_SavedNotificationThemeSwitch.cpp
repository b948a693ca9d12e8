#include "support/RootPixels.h"
#include "themes/ThemeResolver.h"
#include "windows/saved/SavedNotificationWindow.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::SavedNotificationWindow;

class tst_SavedNotificationThemeSwitch : public QObject
{
    Q_OBJECT

private slots:
    void switchRecoloursTheOpenCard();
};

void tst_SavedNotificationThemeSwitch::switchRecoloursTheOpenCard()
{
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    QPointer<SavedNotificationWindow> window = new SavedNotificationWindow(QStringLiteral("/tmp/a.png"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* card = window->Card();
    auto* title = window->findChild<QLabel*>(u"TxtTitle"_qs);
    QVERIFY(card && title);
    // Inside the card's right padding: its workspace card fill.
    const QPoint fill(card->width() - 6, card->height() / 2);
    for (const bool dark : {false, true, false}) {
        ThemeResolver::Instance().ApplyThemeMode(dark ? u"暗色"_qs : u"浅色"_qs);
        TAMRIX_WAIT_ROOT_COLOUR(card, fill, QColor::fromRgba(dark ? 0xFF292632 : 0xFFFFFFFF));
        QCOMPARE(title->palette().color(QPalette::WindowText),
                 ThemeResolver::Instance().BrushColorOr(title, u"OztTextPrimaryBrush"_qs, Qt::red));
    }
    QCOMPARE(window->Card(), card);
    window->close();
}

QTEST_MAIN(tst_SavedNotificationThemeSwitch)
#include "tst_SavedNotificationThemeSwitch.moc"
