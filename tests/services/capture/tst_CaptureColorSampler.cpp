#include "CaptureAnnotationTestSupport.h"

#include "services/capture/CaptureColorSampler.h"
#include "services/capture/CaptureMagnifier.h"

#include <QTest>

using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Services::CaptureAnnotationTool;
using Ostrane::Services::CaptureColorSampler;
using Tamrix::Test::SyntheticCapturer;
using Tamrix::Test::ToolCapture;

class tst_CaptureColorSampler : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void colourKeyCopiesAndSettles_data();
    void colourKeyCopiesAndSettles();
    void shiftUsedWithAnotherKeyDoesNotSwitch();
    void outsideTheFrameNothingHappens();
};

void tst_CaptureColorSampler::formats_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("orange") << qRgb(255, 128, 0) << "#FF8000"
                            << "255, 128, 0";
    QTest::newRow("dodger blue") << qRgb(30, 144, 255) << "#1E90FF"
                                 << "30, 144, 255";
    QTest::newRow("alpha is never written") << qRgba(1, 2, 3, 4) << "#010203"
                                            << "1, 2, 3";
}

void tst_CaptureColorSampler::formats()
{
    QFETCH(QRgb, color);
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QCOMPARE(CaptureColorSampler::FormatHex(color), hex);
    QCOMPARE(Ostrane::Services::CaptureMagnifier::ColorText(color, false), decimal);
}

void tst_CaptureColorSampler::colourKeyCopiesAndSettles_data()
{
    QTest::addColumn<int>("shiftTaps");
    QTest::addColumn<bool>("hex");
    QTest::newRow("no tap") << 0 << true;
    QTest::newRow("one tap") << 1 << false;
    QTest::newRow("two taps") << 2 << true;
}

void tst_CaptureColorSampler::colourKeyCopiesAndSettles()
{
    QFETCH(int, shiftTaps);
    QFETCH(bool, hex);
    ToolCapture capture;
    QVERIFY(capture.Start());
    capture.Move(QPoint(210, 170), Qt::NoModifier, Qt::NoButton);
    for (int i = 0; i < shiftTaps; ++i) {
        capture.Key(Qt::Key_Shift, BuiltinShortcutsStore::Modifier::Shift);
        capture.Key(Qt::Key_Shift, 0, true);
    }
    QVERIFY(capture.Key(Qt::Key_C));
    const QRgb pixel = SyntheticCapturer::PixelAt(210, 170);
    const QString text = Ostrane::Services::CaptureMagnifier::ColorText(pixel, hex);
    QCOMPARE(capture.Copied, QStringList{text});
    QVERIFY(!capture.Host.Overlay.Visible);
    const std::optional<Ostrane::Services::CaptureSessionResult> result = QCoro::waitFor(std::move(*capture.Run));
    capture.Run.reset();
    QVERIFY(result);
    QCOMPARE(result->ColorText, text);
}

void tst_CaptureColorSampler::shiftUsedWithAnotherKeyDoesNotSwitch()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    capture.Key(Qt::Key_Shift, BuiltinShortcutsStore::Modifier::Shift);
    // Shift+A: the arrow tool.
    capture.Key(Qt::Key_A, BuiltinShortcutsStore::Modifier::Shift);
    capture.Key(Qt::Key_Shift, 0, true);
    QCOMPARE(capture.Tools().ActiveTool, CaptureAnnotationTool::Arrow);
    QVERIFY(capture.Session->Magnifier().ColorTextAsHex);
    // Shift tapped during a drag neither.
    capture.Press(QPoint(150, 150));
    capture.Key(Qt::Key_Shift, BuiltinShortcutsStore::Modifier::Shift);
    capture.Key(Qt::Key_Shift, 0, true);
    capture.Release(QPoint(250, 150));
    QVERIFY(capture.Session->Magnifier().ColorTextAsHex);
}

void tst_CaptureColorSampler::outsideTheFrameNothingHappens()
{
    ToolCapture capture(QRect(0, 0, 800, 600));
    QVERIFY(capture.Start());
    capture.Move(QPoint(850, 620), Qt::NoModifier, Qt::NoButton);
    capture.Key(Qt::Key_C);
    QVERIFY(capture.Copied.isEmpty());
    QVERIFY(!capture.Session->IsSettled());
    QVERIFY(capture.Host.Overlay.Visible);
}

QTEST_MAIN(tst_CaptureColorSampler)
#include "tst_CaptureColorSampler.moc"
