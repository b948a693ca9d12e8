// The recognition toast on a real desktop (Xvfb with openbox and xcompmgr):
// where it lands in X pixels, that it stays above the active window without
// taking the focus, and the real pointer's hover and click.

#include "windows/ocr/OcrResultToastWindow.h"

#include "controls/ContinuousBorder.h"
#include "core/settings/AppSettings.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "support/TestSupport.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/OcrWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Platform::MonitorHelper;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Windows::OcrResultToastWindow;
using Ostrane::Windows::OcrWindow;

namespace {

OcrResultData Result()
{
    OcrResultData result;
    result.Text = u"识别出的文字"_qs;
    OcrResultBox box;
    box.Text = result.Text;
    box.Bounds = QRectF(4, 4, 100, 20);
    box.Points = {box.Bounds.topLeft(), box.Bounds.topRight(), box.Bounds.bottomRight(), box.Bounds.bottomLeft()};
    result.Lines = {box};
    return result;
}

NativeHandle Handle(const QWidget* widget)
{
    return static_cast<NativeHandle>(widget->winId());
}

// Top-level windows bottom to top; managed ones through their frames.
bool Above(NativeHandle upper, NativeHandle lower)
{
    const QList<xcb_window_t> stacking = X11WindowOps::TopLevelsByQueryTree(*NativeMethods::ThreadConnection());
    const qsizetype up = stacking.indexOf(static_cast<xcb_window_t>(upper));
    const qsizetype low = stacking.indexOf(static_cast<xcb_window_t>(lower));
    return up >= 0 && low >= 0 && up > low;
}

QRect ServerRect(const QWidget* widget)
{
    QRect rect;
    return NativeMethods::GetWindowRect(Handle(widget), rect) ? rect : QRect();
}

// Through a point beside it: a synchronous move to where the pointer
// already rests would wait for a motion that never comes.
bool MovePointer(const QPoint& at)
{
    return Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(at.x() + 3),
                                     QString::number(at.y() + 3), u"mousemove"_qs, u"--sync"_qs,
                                     QString::number(at.x()), QString::number(at.y())});
}

} // namespace

class tst_OcrResultToastWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sitsWhereTheTableSaysAboveTheActiveWindow_data();
    void sitsWhereTheTableSaysAboveTheActiveWindow();
    void thePointerPausesAndTheClickOpensTheResult();

private:
    QPointer<OcrResultToastWindow> ShowToast(const QString& position);
    void OpenActiveWindow();

    std::unique_ptr<QWidget> m_active;
    QDateTime m_now;
};

void tst_OcrResultToastWindowDesktop::init()
{
    // The countdown stands still unless the test moves this clock.
    m_now = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    OcrResultToastWindow::SetClock([this] { return m_now; });
    QVERIFY(MovePointer(QPoint(5, 5)));
}

void tst_OcrResultToastWindowDesktop::cleanup()
{
    if (OcrResultToastWindow* toast = OcrResultToastWindow::CurrentInstance()) {
        QPointer<OcrResultToastWindow> closing = toast;
        toast->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    if (OcrWindow* window = OcrWindow::CurrentInstance()) {
        QPointer<OcrWindow> closing = window;
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    m_active.reset();
    OcrResultToastWindow::SetClock({});
}

void tst_OcrResultToastWindowDesktop::OpenActiveWindow()
{
    m_active = std::make_unique<QWidget>();
    m_active->setWindowTitle(u"editor"_qs);
    m_active->setGeometry(100, 100, 900, 600);
    m_active->show();
    m_active->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_active.get(), 20000));
    const NativeHandle id = Handle(m_active.get());
    QVERIFY(QTest::qWaitFor([id] { return NativeMethods::GetForegroundWindow() == id; }, 20000));
}

QPointer<OcrResultToastWindow> tst_OcrResultToastWindowDesktop::ShowToast(const QString& position)
{
    const auto settings = AppSettings::Current();
    settings->OcrToastPosition = position;
    settings->OcrToastSeconds = 5;
    [&] { QVERIFY(settings->Save()); }();
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    OcrResultToastWindow::Show(Result(), picture, 0.75);
    QPointer<OcrResultToastWindow> toast = OcrResultToastWindow::CurrentInstance();
    if (toast)
        [&] { QVERIFY(QTest::qWaitForWindowExposed(toast.data(), 20000)); }();
    return toast;
}

void tst_OcrResultToastWindowDesktop::sitsWhereTheTableSaysAboveTheActiveWindow_data()
{
    QTest::addColumn<QString>("position");
    for (const char* position : {"TopCenter", "TopRight", "BottomRight", "BottomCenter"})
        QTest::newRow(position) << QString::fromLatin1(position);
}

void tst_OcrResultToastWindowDesktop::sitsWhereTheTableSaysAboveTheActiveWindow()
{
    QFETCH(QString, position);
    OpenActiveWindow();
    const NativeHandle active = Handle(m_active.get());
    QPointer<OcrResultToastWindow> toast = ShowToast(position);
    QVERIFY(toast);
    const NativeHandle id = Handle(toast);

    const QRect work = MonitorHelper::GetWorkAreaRects().value(0);
    QVERIFY(!work.isEmpty());
    QRect placed;
    QRect expected;
    // The server has the window where the table puts its card, less the
    // shadow margin.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     placed = ServerRect(toast);
                     const QSize card = placed.size() - QSize(52, 52);
                     expected = QRect(OcrResultToastWindow::CardPosition(position, work, card) - QPoint(26, 26),
                                      placed.size());
                     return placed == expected;
                 },
                 20000),
             qPrintable(QStringLiteral("placed %1,%2 %3x%4, expected %5,%6")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())
                            .arg(expected.x())
                            .arg(expected.y())));
    QCOMPARE(placed.width(), OcrResultToastWindow::WidthDip);
    // Per-pixel alpha for the shadow.
    QCOMPARE(WindowHelper::GetWindowDepth(id), 32);
    QVERIFY(!toast->ShadowHost->BoxShadow().isEmpty());

    QVERIFY(QTest::qWaitFor([&] { return Above(id, active); }, 20000));
    QCOMPARE(NativeMethods::GetForegroundWindow(), active);
    QCOMPARE(QApplication::activeWindow(), m_active.get());

    // Raising the other window again leaves the toast above it.
    QVERIFY(Tamrix::Test::RunXdotool({u"windowraise"_qs, QString::number(active)}));
    WindowHelper::WaitForServer();
    QVERIFY(QTest::qWaitFor([&] { return Above(id, active); }, 20000));
    QCOMPARE(NativeMethods::GetForegroundWindow(), active);
}

void tst_OcrResultToastWindowDesktop::thePointerPausesAndTheClickOpensTheResult()
{
    OpenActiveWindow();
    QPointer<OcrResultToastWindow> toast = ShowToast(u"BottomRight"_qs);
    QVERIFY(toast);
    QRect placed;
    QVERIFY(QTest::qWaitFor(
        [&] {
            placed = ServerRect(toast);
            return placed.isValid() && placed.width() == OcrResultToastWindow::WidthDip;
        },
        20000));
    QVERIFY(toast->IsCountingDown());

    const QPoint card = placed.center();
    QVERIFY(MovePointer(card));
    QTRY_VERIFY_WITH_TIMEOUT(!toast->IsCountingDown(), 20000);
    QVERIFY(MovePointer(QPoint(5, 5)));
    QTRY_VERIFY_WITH_TIMEOUT(toast->IsCountingDown(), 20000);
    // The pointer never took the focus from the active window.
    QCOMPARE(NativeMethods::GetForegroundWindow(), Handle(m_active.get()));

    QVERIFY(MovePointer(card));
    QTRY_VERIFY_WITH_TIMEOUT(!toast->IsCountingDown(), 20000);
    QVERIFY(Tamrix::Test::RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(OcrWindow::CurrentInstance() != nullptr, 20000);
    OcrWindow* window = OcrWindow::CurrentInstance();
    QCOMPARE(window->LineItems().size(), 1);
    QCOMPARE(window->LineItems().first()->CurrentText(), u"识别出的文字"_qs);
    QCOMPARE(window->SourceBitmap().size(), QSize(64, 32));
}

QTEST_MAIN(tst_OcrResultToastWindowDesktop)
#include "tst_OcrResultToastWindowDesktop.moc"
