// The notices window's component rows under the program's style, on a real
// X server: xdotool moves the pointer, the root window shows the result.
#include "windows/update/ThirdPartyNoticesWindow.h"

#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "themes/ApplicationPalette.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::ThirdPartyNoticesWindow;
using Tamrix::Test::MovePointerTo;
using Tamrix::Test::RootPixel;

namespace {

QColor Brush(const QWidget* from, const QString& key)
{
    return ThemeResolver::Instance().BrushColorOr(from, key, Qt::red);
}

} // namespace

class tst_ThirdPartyNoticesLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new Ostrane::Themes::OztStyle);
        Ostrane::Themes::ApplicationPalette::Follow();
    }

    void rows_data();
    void rows();
};

void tst_ThirdPartyNoticesLook::rows_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << u"浅色"_qs;
    QTest::newRow("dark") << u"暗色"_qs;
}

// The selected row is a surface with the control corners, the hovered one
// takes the row hover brush, and the rest stay clear.
void tst_ThirdPartyNoticesLook::rows()
{
    QFETCH(QString, mode);
    ThemeResolver::Instance().ApplyThemeMode(mode);
    QPointer<ThirdPartyNoticesWindow> window = new ThirdPartyNoticesWindow;
    window->move(0, 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QListWidget* list = window->ComponentList;
    QWidget* viewport = list->viewport();
    QCOMPARE(list->currentRow(), 0);
    const QRect first = list->visualItemRect(list->item(0));
    const QRect third = list->visualItemRect(list->item(2));
    const QRect fourth = list->visualItemRect(list->item(3));
    QVERIFY(first.height() > 24);
    // Right of the texts, clear of the rounded ends.
    const auto inRow = [](const QRect& row) { return QPoint(row.right() - 30, row.center().y()); };
    // The rows keep a gap below them; there the list's own ground shows.
    const QPoint gap(first.right() - 30, first.bottom() - 1);
    // Inside a 6 px corner, outside the 12 px corners of the control radius.
    const QPoint corner(first.left() + 2, first.top() + 3);
    QVERIFY(MovePointerTo(window.data(), QPoint(window->width() - 20, window->height() - 60)));

    TAMRIX_WAIT_ROOT_COLOUR(viewport, inRow(first), Brush(viewport, u"OztSubtleBrush"_qs));
    const QColor ground = RootPixel(viewport, gap);
    QVERIFY(ground != Brush(viewport, u"OztSubtleBrush"_qs));
    QVERIFY(Tamrix::Test::SameColour(RootPixel(viewport, corner), ground, 2));
    QVERIFY(Tamrix::Test::SameColour(RootPixel(viewport, inRow(third)), ground, 2));

    QVERIFY(MovePointerTo(viewport, third.center()));
    TAMRIX_WAIT_ROOT_COLOUR(viewport, inRow(third), Brush(viewport, u"OztRowHoverBgBrush"_qs));
    QVERIFY(Tamrix::Test::SameColour(RootPixel(viewport, inRow(fourth)), ground, 2));
    TAMRIX_WAIT_ROOT_COLOUR(viewport, inRow(first), Brush(viewport, u"OztSubtleBrush"_qs));
    window->close();
}

QTEST_MAIN(tst_ThirdPartyNoticesLook)
#include "tst_ThirdPartyNoticesLook.moc"
