#include "HistoryFixture.h"
#include "platform/clipboard/ClipboardService.h"
#include "support/TestSupport.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/history/HistoryCardDelegate.h"
#include "windows/history/HistoryCardView.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace HistoryFixture;
using Ostrane::Windows::CaptureHistoryWindow;
using Ostrane::Windows::HistoryCardDelegate;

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

QTEST_MAIN(tst_CaptureHistoryWindowDesktop)
#include "tst_CaptureHistoryWindowDesktop.moc"
