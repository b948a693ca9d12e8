// The recognition toast under a window manager without a compositor: the
// window is cut to its card, since the transparent shadow margin would show
// black; it takes no alpha and draws no shadow that nothing would show.

#include "windows/ocr/OcrResultToastWindow.h"

#include "controls/ContinuousBorder.h"
#include "platform/windows/WindowHelper.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>

using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::OcrResultToastWindow;

namespace {

QString ShapeInfo(quintptr window)
{
    QProcess xwininfo;
    xwininfo.start(u"xwininfo"_qs, {u"-shape"_qs, u"-id"_qs, QString::number(window)});
    return xwininfo.waitForFinished(10000) ? QString::fromUtf8(xwininfo.readAllStandardOutput()) : QString();
}

} // namespace

class tst_OcrResultToastWindowNoCompositor : public QObject
{
    Q_OBJECT

private slots:
    void boundingShapeIsTheCard()
    {
        QVERIFY(!WindowHelper::HasCompositor());
        OcrResultData result;
        result.Text = u"识别出的文字"_qs;
        OcrResultToastWindow::Show(result, QImage(), 1);
        QPointer<OcrResultToastWindow> toast = OcrResultToastWindow::CurrentInstance();
        QVERIFY(toast);
        QVERIFY(QTest::qWaitForWindowExposed(toast.data(), 20000));
        QCOMPARE(WindowHelper::GetWindowDepth(static_cast<Ostrane::Platform::NativeHandle>(toast->winId())), 24);
        QVERIFY(toast->ShadowHost->BoxShadow().isEmpty());
        const QRect card(toast->RootCard->mapTo(toast.data(), QPoint()), toast->RootCard->size());
        QCOMPARE(card, toast->rect().marginsRemoved(QMargins(26, 26, 26, 26)));
        const QString extents =
            u"Window shape extents:  %1x%2+%3+%4"_qs.arg(card.width()).arg(card.height()).arg(card.x()).arg(card.y());
        QString shape;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shape = ShapeInfo(toast->winId());
                         return shape.contains(extents);
                     },
                     20000),
                 qPrintable(extents + u"\n"_qs + shape));
        toast->close();
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
    }
};

QTEST_MAIN(tst_OcrResultToastWindowNoCompositor)
#include "tst_OcrResultToastWindowNoCompositor.moc"
