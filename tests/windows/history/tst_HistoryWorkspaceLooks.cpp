#include "HistoryFixture.h"
#include "app/tooltips/ToolTipHold.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/ThemedToolTip.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/history/HistoryImageViewerWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace HistoryFixture;
using Ostrane::Controls::ThemedToolTip;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::CaptureHistoryWindow;
using Ostrane::Windows::HistoryImageViewerWindow;
using Tamrix::Test::MovePointerTo;

namespace {

// The pointer parks in the screen's corner, over no control.
bool Park()
{
    return Tamrix::Test::RunXdotool({u"mousemove"_qs, u"0"_qs, u"0"_qs});
}

} // namespace

class tst_HistoryWorkspaceLooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Ostrane::App::ToolTipHold::Install());
        ResetHistory();
        Record(CaptureHistorySource::Save, u"quarterly report"_qs);
        const auto settings = AppSettings::Current();
        settings->CaptureHistoryWindowWidth = 900;
        settings->CaptureHistoryWindowHeight = 600;
    }
    void cleanup()
    {
        Park();
        ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    }
    void clickedFilterSegmentShowsThePill();
    void viewerToolTipHasRoundedCorners();
    void hoveredCloseButtonShowsTheCloseIconColour();
};

void tst_HistoryWorkspaceLooks::clickedFilterSegmentShowsThePill()
{
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    CaptureHistoryWindow::ShowHistory();
    QPointer<CaptureHistoryWindow> window = CaptureHistoryWindow::Instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* all = window->findChild<QAbstractButton*>(u"RadFilterAll"_qs);
    auto* capture = window->findChild<QAbstractButton*>(u"RadFilterCapture"_qs);
    QVERIFY(all && capture);
    QVERIFY(all->isChecked());
    window->raise();
    window->activateWindow();

    QVERIFY(MovePointerTo(capture, capture->rect().center()));
    QVERIFY(Tamrix::Test::RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_VERIFY(capture->isChecked());
    QVERIFY(!all->isChecked());
    QVERIFY(Park());
    // Clear of the text and the rounded ends: the pill's fill, and the
    // track through the unchecked segment.
    const QPoint fill(capture->width() / 2, 3);
    TAMRIX_WAIT_ROOT_COLOUR(capture, fill, QColor::fromRgba(0xFFFFFFFF));
    TAMRIX_WAIT_ROOT_COLOUR(all, QPoint(all->width() / 2, 3), QColor::fromRgba(0xFFEEECF3));
    ThemeResolver::Instance().ApplyThemeMode(u"暗色"_qs);
    TAMRIX_WAIT_ROOT_COLOUR(capture, fill, QColor::fromRgba(0xFF36313F));
    TAMRIX_WAIT_ROOT_COLOUR(all, QPoint(all->width() / 2, 3), QColor::fromRgba(0xFF211E29));
    window->close();
}

void tst_HistoryWorkspaceLooks::viewerToolTipHasRoundedCorners()
{
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    CaptureHistoryWindow::ShowHistory();
    QPointer<CaptureHistoryWindow> history = CaptureHistoryWindow::Instance();
    QVERIFY(history);
    QVERIFY(QTest::qWaitForWindowExposed(history));
    QTRY_VERIFY(!history->VisibleCards().isEmpty());
    QPointer<HistoryImageViewerWindow> viewer = HistoryImageViewerWindow::ShowFor(history->VisibleCards(), 0, {});
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The viewer alone on the screen keeps the focus.
    history->close();
    QTRY_VERIFY(!history || !history->isVisible());
    // Tips show over the active window only; the pointer rests on the
    // viewer's picture between the hovers.
    const auto rest = [&viewer] {
        return MovePointerTo(viewer, QPoint(viewer->width() / 2, 80)) &&
               Tamrix::Test::RunXdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(viewer->winId())}) &&
               QTest::qWaitFor([&viewer] { return QApplication::activeWindow() == viewer; }, 10000);
    };
    auto* rotate = viewer->findChild<QAbstractButton*>(u"BtnRotateLeft"_qs);
    QVERIFY(rotate);

    struct Look
    {
        const char* Mode;
        QRgb Background;
        QRgb Border;
    };
    for (const Look& look : {Look{"浅色", 0xFFFFFFFF, 0xFFE3DFED}, Look{"暗色", 0xFF302C3B, 0xFF403A4E}}) {
        ThemeResolver::Instance().ApplyThemeMode(QString::fromUtf8(look.Mode));
        QVERIFY(rest());
        QVERIFY(MovePointerTo(rotate, rotate->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(ThemedToolTip::Instance().isVisible(), 15000);
        ThemedToolTip& tip = ThemedToolTip::Instance();
        QCOMPARE(tip.Owner(), rotate);
        QCOMPARE(tip.CornerRadius(), Ostrane::Controls::CornerRadius(12));
        QVERIFY(tip.ContinuousCorners());
        QVERIFY(tip.width() <= 360);
        TAMRIX_WAIT_ROOT_COLOUR(&tip, QPoint(tip.width() / 2, 3), QColor::fromRgba(look.Background));
        TAMRIX_WAIT_ROOT_COLOUR(&tip, QPoint(tip.width() / 2, 0), QColor::fromRgba(look.Border));
        const QColor corner = Tamrix::Test::RootPixel(&tip, QPoint(1, 1));
        const QPoint cornerAt = tip.mapToGlobal(QPoint(1, 1));
        QVERIFY(!Tamrix::Test::SameColour(corner, QColor::fromRgba(look.Border), 2));
        // The pixel outside the corner is the window beneath, as it shows once
        // the tip has gone.
        QVERIFY(rest());
        QTRY_VERIFY(!ThemedToolTip::Instance().isVisible());
        QColor beneath;
        QVERIFY(QTest::qWaitFor(
            [&] {
                beneath = Tamrix::Test::RootPixel(cornerAt.x(), cornerAt.y());
                return Tamrix::Test::SameColour(beneath, corner, 2);
            },
            5000));
    }

    // An open tip takes the other variant's colours at once.
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    QVERIFY(rest());
    QVERIFY(MovePointerTo(rotate, rotate->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(ThemedToolTip::Instance().isVisible(), 15000);
    ThemedToolTip& tip = ThemedToolTip::Instance();
    TAMRIX_WAIT_ROOT_COLOUR(&tip, QPoint(tip.width() / 2, 3), QColor::fromRgba(0xFFFFFFFF));
    ThemeResolver::Instance().ApplyThemeMode(u"暗色"_qs);
    TAMRIX_WAIT_ROOT_COLOUR(&tip, QPoint(tip.width() / 2, 3), QColor::fromRgba(0xFF302C3B));
    QVERIFY(tip.isVisible());
    viewer->close();
}

void tst_HistoryWorkspaceLooks::hoveredCloseButtonShowsTheCloseIconColour()
{
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    CaptureHistoryWindow::ShowHistory();
    QPointer<CaptureHistoryWindow> window = CaptureHistoryWindow::Instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* close = window->findChild<QAbstractButton*>(u"BtnClose"_qs);
    QVERIFY(close);
    // The cross is a workspace icon directly inside the button.
    auto* cross = close->findChild<Ostrane::Controls::StyledPath*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(cross);
    QVERIFY(Ostrane::Controls::StyleClasses::Has(cross, u"workspaceIcon"_qs));
    window->raise();
    window->activateWindow();
    const QColor muted = ThemeResolver::Instance().BrushColorOr(cross, u"OztTextMutedBrush"_qs, Qt::red);
    const QColor hovered = ThemeResolver::Instance().BrushColorOr(cross, u"OztTitleBarCloseTextBrush"_qs, Qt::red);
    QVERIFY(muted != hovered);
    // Where the cross's two strokes meet.
    const QPoint middle = cross->mapTo(close, cross->rect().center());
    TAMRIX_WAIT_ROOT_COLOUR(close, middle, muted);
    QVERIFY(MovePointerTo(close, QPoint(4, 4)));
    QTRY_VERIFY(close->underMouse());
    TAMRIX_WAIT_ROOT_COLOUR(close, middle, hovered);
    QVERIFY(Park());
    TAMRIX_WAIT_ROOT_COLOUR(close, middle, muted);
    window->close();
}

QTEST_MAIN(tst_HistoryWorkspaceLooks)
#include "tst_HistoryWorkspaceLooks.moc"
