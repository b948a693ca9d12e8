#include "HistoryFixture.h"
#include "platform/clipboard/ClipboardService.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/history/HistoryCardDelegate.h"
#include "windows/history/HistoryCardView.h"
#include "windows/history/HistoryImageViewerWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace HistoryFixture;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::CaptureHistoryWindow;
using Ostrane::Windows::HistoryCardDelegate;
using Ostrane::Windows::HistoryImageViewerWindow;

namespace {

QStringList WindowsNamed(const QString& pattern)
{
    return Tamrix::Test::XdotoolSearch({u"--name"_qs, pattern});
}

} // namespace

class tst_CaptureHistoryWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void oneWindowSearchedByTyping();
    void switchRecoloursTheOpenWindows();
};

void tst_CaptureHistoryWindowDesktop::oneWindowSearchedByTyping()
{
    ResetHistory();
    Record(CaptureHistorySource::Save, u"quarterly report"_qs);
    Record(CaptureHistorySource::Clipboard, u"holiday photo"_qs);
    Record(CaptureHistorySource::Sticker, u"report draft"_qs);
    const auto settings = AppSettings::Current();
    settings->CaptureHistoryWindowWidth = 500;
    settings->CaptureHistoryWindowHeight = 400;

    CaptureHistoryWindow::ShowHistory();
    CaptureHistoryWindow* window = CaptureHistoryWindow::Instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CaptureHistoryWindow::ShowHistory();
    QCOMPARE(CaptureHistoryWindow::Instance(), window);
    QTRY_COMPARE(WindowsNamed(u"^截图历史 - Tamrix$"_qs).size(), 1);
    QCOMPARE(window->size(), QSize(1000, 680));
    QTRY_COMPARE(window->PendingThumbnailLoads(), 0);

    window->activateWindow();
    window->SearchBox()->setFocus();
    QTRY_VERIFY(window->SearchBox()->hasFocus() && QApplication::activeWindow() == window);
    QVERIFY(Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"report"_qs}));
    QTRY_COMPARE(window->SearchBox()->text(), u"report"_qs);
    QCOMPARE(window->VisibleCards().size(), 2);

    const auto markedCards = [window] {
        const QImage shot = window->CardView()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (const auto& card : window->VisibleCards()) {
            const QRectF rect = QRectF(window->FindCardHost(card.get()))
                                    .adjusted(HistoryCardDelegate::CardMargin, HistoryCardDelegate::CardMargin,
                                              -HistoryCardDelegate::CardMargin, -HistoryCardDelegate::CardMargin);
            marked += SearchMarkPixels(shot, HistoryCardDelegate::SummaryRect(rect), window) > 40 ? 1 : 0;
        }
        return marked;
    };
    // The grid lays the new list out from the event loop.
    QTRY_COMPARE(markedCards(), 2);
    for (const auto& card : window->VisibleCards()) {
        QVERIFY(card->SummaryText().contains(u"report"_qs));
    }

    // Copying a record puts its picture on the clipboard.
    QSignalSpy toasts(window, &CaptureHistoryWindow::ToastShown);
    window->SelectItem(window->VisibleCards().constFirst());
    window->CopyCurrent();
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0][0].toString(), u"已复制到剪贴板"_qs);
    QTRY_COMPARE(Ostrane::Core::ClipboardService::TryGetImage().size(), QSize(64, 48));
    window->SelectItem(nullptr);

    window->SearchBox()->setFocus();
    QTRY_VERIFY(window->SearchBox()->hasFocus());
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_COMPARE(window->SearchBox()->text(), QString());
    QVERIFY(window->isVisible());
    QPointer<CaptureHistoryWindow> guard(window);
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!guard);
    QVERIFY(!CaptureHistoryWindow::Instance());
    QTRY_COMPARE(WindowsNamed(u"^截图历史 - Tamrix$"_qs).size(), 0);
}

void tst_CaptureHistoryWindowDesktop::switchRecoloursTheOpenWindows()
{
    ResetHistory();
    Record(CaptureHistorySource::Save, u"quarterly report"_qs);
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    CaptureHistoryWindow::ShowHistory();
    QPointer<CaptureHistoryWindow> window = CaptureHistoryWindow::Instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->PendingThumbnailLoads(), 0);
    QPointer<QWidget> toolRow = window->findChild<QWidget*>(u"PnlToolRow"_qs);
    QPointer<QLineEdit> search = window->SearchBox();
    QPointer<QWidget> status = window->findChild<QWidget*>(u"TxtStatusCount"_qs)->parentWidget();
    QVERIFY(toolRow && search && status);

    const auto cards = window->VisibleCards();
    QPointer<HistoryImageViewerWindow> viewer = HistoryImageViewerWindow::ShowFor(cards, 0, QString());
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QPointer<QWidget> viewerTitle = viewer->findChild<QWidget*>(u"TitleBarBorder"_qs);
    QVERIFY(viewerTitle);

    // The workspace canvas, its field colour and the canvas under the title.
    struct Probe
    {
        QWidget* Widget;
        QPoint At;
        QRgb Light;
        QRgb Dark;
    };
    const std::vector<Probe> probes{
        {toolRow.data(), QPoint(toolRow->width() / 2, 3), 0xFFF8F7FB, 0xFF1C1A23},
        {search.data(), QPoint(search->width() - 12, search->height() / 2), 0xFFF9F8FC, 0xFF211E2A},
        {status.data(), QPoint(status->width() / 2, status->height() - 3), 0xFFF8F7FB, 0xFF1C1A23},
        {viewerTitle.data(), QPoint(viewerTitle->width() / 2, 4), 0xFFF8F7FB, 0xFF1C1A23},
    };
    viewer->raise();
    for (const auto& [mode, dark] :
         {std::pair(u"浅色"_qs, false), std::pair(u"暗色"_qs, true), std::pair(u"浅色"_qs, false)}) {
        ThemeResolver::Instance().ApplyThemeMode(mode);
        for (const Probe& probe : probes) {
            if (probe.Widget->window() == window)
                window->raise();
            else
                viewer->raise();
            TAMRIX_WAIT_ROOT_COLOUR(probe.Widget, probe.At, QColor::fromRgba(dark ? probe.Dark : probe.Light));
        }
    }
    // The same windows and widgets throughout.
    QCOMPARE(CaptureHistoryWindow::Instance(), window.data());
    QCOMPARE(window->SearchBox(), search.data());
    QVERIFY(viewer && toolRow && search && status && viewerTitle);
    viewer->close();
    window->close();
}

QTEST_MAIN(tst_CaptureHistoryWindowDesktop)
#include "tst_CaptureHistoryWindowDesktop.moc"
