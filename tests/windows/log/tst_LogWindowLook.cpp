// The log window's rows and "滚动至最新" on a real X server, in both
// variants: xdotool moves and clicks, the root window shows the result.
#include "windows/log/LogWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyledComboBox.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "themes/ApplicationPalette.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::LogWindow;
using Tamrix::Test::MovePointerTo;
using Tamrix::Test::RunXdotool;

namespace {

bool ClickAt(const QWidget* widget, QPoint local)
{
    return MovePointerTo(widget, local) && RunXdotool({u"click"_qs, u"1"_qs});
}

QColor Brush(const QWidget* from, const QString& key)
{
    return ThemeResolver::Instance().BrushColorOr(from, key, Qt::red);
}

} // namespace

class tst_LogWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new Ostrane::Themes::OztStyle);
        Ostrane::Themes::ApplicationPalette::Follow();
        for (int i = 0; i < 4; ++i)
            AppLogger::Info(QStringLiteral("look row %1").arg(i));
    }
    void cleanup()
    {
        if (LogWindow* window = LogWindow::Current())
            window->close();
        RunXdotool({u"mouseup"_qs, u"1"_qs});
    }

    void rowsAndCheckBox_data();
    void rowsAndCheckBox();
    void levelDropDown_data();
    void levelDropDown();
};

void tst_LogWindowLook::rowsAndCheckBox_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRgb>("hover");
    QTest::newRow("light") << u"浅色"_qs << QRgb(0xFFF0EEF6);
    QTest::newRow("dark") << u"暗色"_qs << QRgb(0xFF343040);
}

void tst_LogWindowLook::rowsAndCheckBox()
{
    QFETCH(QString, mode);
    QFETCH(QRgb, hover);
    ThemeResolver::Instance().ApplyThemeMode(mode);
    LogWindow::ShowLogs();
    QPointer<LogWindow> window = LogWindow::Current();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* list = window->findChild<QListView*>(u"LstLogs"_qs);
    auto* check = window->findChild<QCheckBox*>(u"ChkAutoScroll"_qs);
    auto* search = window->findChild<QLineEdit*>(u"searchBox"_qs);
    QVERIFY(list && check && search);
    QTRY_VERIFY(list->model()->rowCount() >= 4);
    list->scrollToTop();
    QWidget* viewport = list->viewport();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // Right of the texts, clear of the rounded corners.
    const QPoint inFirst(first.right() - 30, first.top() + 3);
    const QPoint inSecond(second.right() - 30, second.top() + 3);
    const QPoint away = check->mapTo(window.data(), QPoint(-40, check->height() / 2));

    QVERIFY(MovePointerTo(viewport, first.center()));
    TAMRIX_WAIT_ROOT_COLOUR(viewport, inFirst, QColor::fromRgba(hover));
    QVERIFY(Tamrix::Test::RootPixel(viewport, inSecond) != QColor::fromRgba(hover));

    QVERIFY(ClickAt(viewport, second.center()));
    QVERIFY(MovePointerTo(window.data(), away));
    TAMRIX_WAIT_ROOT_COLOUR(viewport, inSecond, Brush(viewport, u"OztSubtleBrush"_qs));

    // The box sits in its 24 px column; its fill shows left of the glyph.
    const QPoint inBox(5, check->height() / 2 + 5);
    const QPoint ring(0, check->height() / 2);
    QVERIFY(ClickAt(check, QPoint(check->width() - 4, check->height() / 2)));
    QTRY_VERIFY(!check->isChecked());
    QVERIFY(ClickAt(check, QPoint(check->width() - 4, check->height() / 2)));
    QTRY_VERIFY(check->isChecked());
    QVERIFY(MovePointerTo(window.data(), away));
    TAMRIX_WAIT_ROOT_COLOUR(check, inBox, QColor::fromRgba(0xFF797EFE));
    // Focus from the click shows no ring; Tab from the search box does.
    QVERIFY(check->hasFocus());
    const QColor clear = Tamrix::Test::RootPixel(check, ring);
    QVERIFY(clear != Brush(check, u"OztAccentBrush"_qs));
    QVERIFY(ClickAt(search, QPoint(20, search->height() / 2)));
    QTRY_VERIFY(search->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"Tab"_qs}));
    QTRY_VERIFY(check->hasFocus());
    TAMRIX_WAIT_ROOT_COLOUR(check, ring, Brush(check, u"OztAccentBrush"_qs));
}

void tst_LogWindowLook::levelDropDown_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRgb>("surface");
    // The menu set comes after the workspace one: its dark surface wins.
    QTest::newRow("light") << u"浅色"_qs << QRgb(0xFFFFFFFF);
    QTest::newRow("dark") << u"暗色"_qs << QRgb(0xFF292632);
}

void tst_LogWindowLook::levelDropDown()
{
    QFETCH(QString, mode);
    QFETCH(QRgb, surface);
    ThemeResolver::Instance().ApplyThemeMode(mode);
    LogWindow::ShowLogs();
    QPointer<LogWindow> window = LogWindow::Current();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* level = window->findChild<Ostrane::Controls::StyledComboBox*>(u"levelFilter"_qs);
    QVERIFY(level && level->IsTemplated());
    QCOMPARE(level->currentIndex(), 0);

    QVERIFY(ClickAt(level, level->rect().center()));
    QTRY_VERIFY(level->IsDropDownOpen());
    QWidget* dropDown = level->DropDown();
    QVERIFY(QTest::qWaitForWindowExposed(dropDown));
    QVERIFY(dropDown->width() >= level->width());
    Ostrane::Controls::ContinuousBorder* border = level->PopupBorder();
    // Inside the border line, in the surface's padding.
    TAMRIX_WAIT_ROOT_COLOUR(border, QPoint(2, border->height() / 2), QColor::fromRgba(surface));

    // A press outside closes it; the box follows.
    QVERIFY(ClickAt(window.data(), QPoint(window->width() / 2, window->height() / 2)));
    QTRY_VERIFY(!level->IsDropDownOpen());
    QVERIFY(!dropDown->isVisible());

    // A row taken with the pointer selects its level.
    QVERIFY(ClickAt(level, level->rect().center()));
    QTRY_VERIFY(level->IsDropDownOpen());
    auto* list = level->DropDown()->findChild<QListView*>();
    QVERIFY(list && QTest::qWaitForWindowExposed(level->DropDown()));
    QVERIFY(ClickAt(list->viewport(), list->visualRect(list->model()->index(2, 0)).center()));
    QTRY_VERIFY(!level->IsDropDownOpen());
    QCOMPARE(level->currentIndex(), 2);
    QCOMPARE(level->currentText(), u"警告"_qs);
}

QTEST_MAIN(tst_LogWindowLook)
#include "tst_LogWindowLook.moc"
