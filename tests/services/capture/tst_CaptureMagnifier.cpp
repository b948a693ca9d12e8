#include "services/capture/CaptureMagnifier.h"

#include "CaptureSessionTestSupport.h"
#include "core/capture/CapturedFrame.h"

#include <QPainter>
#include <QTest>

using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Services::CaptureMagnifier;
using Ostrane::Services::CaptureMagnifierView;

namespace {

// White on the left half, black on the right, a red pixel at (8, 8) and a
// blue one at (2, 2).
QImage Picture()
{
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, Qt::white);
    painter.fillRect(100, 0, 100, 100, Qt::black);
    painter.end();
    image.setPixel(8, 8, qRgb(255, 0, 0));
    image.setPixel(2, 2, qRgb(0, 0, 255));
    return image;
}

// An overlay that keeps the magnifier it was asked to show.
class MagnifierOverlay final : public Tamrix::Test::NullCaptureOverlay
{
public:
    QSizeF DipSize() const override { return Canvas; }
    QPoint WindowDipToScreenPoint(const QPointF& point) const override { return point.toPoint() + Origin; }
    bool IsOverlayPoint(const QPointF& position) const override { return Controls.contains(position); }
    void ShowMagnifier(const CaptureMagnifierView& view) override
    {
        View = view;
        Visible = true;
        ++Shows;
    }
    void HideMagnifier() override { Visible = false; }
    bool IsMagnifierVisible() const override { return Visible; }

    QSizeF Canvas{200, 100};
    QPoint Origin;
    QRectF Controls;
    CaptureMagnifierView View;
    bool Visible = false;
    int Shows = 0;
};

struct Magnifier
{
    Magnifier()
        : Frame(Picture(), QRect(0, 0, 200, 100), 1.0)
        , Subject([this] { return Now; })
    {}

    void At(QPointF position) { Subject.UpdateMagnifier(Window, position, &Frame); }

    CapturedFrame Frame;
    MagnifierOverlay Window;
    qint64 Now = 1000;
    CaptureMagnifier Subject;
};

} // namespace

class tst_CaptureMagnifier : public QObject
{
    Q_OBJECT

private slots:
    void colourText_data();
    void colourText();
    void crossLinesContrastWithThePixel();
    void hostFlipsAtTheFarEdges_data();
    void hostFlipsAtTheFarEdges();
    void patchStopsAtTheFrameEdge();
    void pixelsRefreshAtMostEvery15Ms();
    void shiftTapSwitchesTheShownFormat();
    void overOverlayControlsItHides();
};

void tst_CaptureMagnifier::colourText_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("white hex") << qRgb(255, 255, 255) << true << u"#FFFFFF"_qs;
    QTest::newRow("white decimal") << qRgb(255, 255, 255) << false << u"255, 255, 255"_qs;
    QTest::newRow("black hex") << qRgb(0, 0, 0) << true << u"#000000"_qs;
    QTest::newRow("mixed hex") << qRgb(10, 171, 5) << true << u"#0AAB05"_qs;
    QTest::newRow("mixed decimal") << qRgb(10, 171, 5) << false << u"10, 171, 5"_qs;
}

void tst_CaptureMagnifier::colourText()
{
    QFETCH(QRgb, color);
    QFETCH(bool, hex);
    QTEST(CaptureMagnifier::ColorText(color, hex), "text");
}

void tst_CaptureMagnifier::crossLinesContrastWithThePixel()
{
    Magnifier magnifier;
    magnifier.At(QPointF(50, 50));
    QCOMPARE(magnifier.Window.View.ColorText, u"#FFFFFF"_qs);
    QCOMPARE(magnifier.Window.View.CrossLineColor, std::optional<QRgb>(0xFF3A3A3A));
    QCOMPARE(magnifier.Window.View.CoordText, u"X:50  Y:50"_qs);
    QCOMPARE(magnifier.Window.View.Patch.size(), QSize(17, 17));
    QCOMPARE(magnifier.Window.View.Patch.pixel(8, 8), qRgb(255, 255, 255));

    magnifier.Now += CaptureMagnifier::RefreshMs;
    magnifier.At(QPointF(150, 50));
    QCOMPARE(magnifier.Window.View.ColorText, u"#000000"_qs);
    QCOMPARE(magnifier.Window.View.Color, qRgb(0, 0, 0));
    QCOMPARE(magnifier.Window.View.CrossLineColor, std::optional<QRgb>(0xFFFFFFFF));
    QCOMPARE(magnifier.Subject.LastColorText, u"#000000"_qs);
}

void tst_CaptureMagnifier::hostFlipsAtTheFarEdges_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("topLeft");
    [[maybe_unused]] const QSizeF canvas(1000, 600);
    QTest::newRow("beside the pointer") << QPointF(100, 100) << QPointF(110, 110);
    QTest::newRow("right edge") << QPointF(900, 100) << QPointF(738, 110);
    QTest::newRow("bottom edge") << QPointF(100, 500) << QPointF(110, 338);
    QTest::newRow("bottom-right corner") << QPointF(990, 590) << QPointF(828, 428);
    QTest::newRow("top-left stays at 0") << QPointF(0, 0) << QPointF(10, 10);
}

void tst_CaptureMagnifier::hostFlipsAtTheFarEdges()
{
    QFETCH(QPointF, position);
    QTEST(CaptureMagnifier::HostPosition(position, QSizeF(1000, 600)), "topLeft");
    // A canvas narrower than the host keeps it at 0.
    QCOMPARE(CaptureMagnifier::HostPosition(QPointF(20, 20), QSizeF(100, 100)), QPointF(0, 0));
}

void tst_CaptureMagnifier::patchStopsAtTheFrameEdge()
{
    Magnifier magnifier;
    // The pointer is on the blue pixel, but the patch cannot start left of 0:
    // its centre is (8, 8).
    magnifier.At(QPointF(2, 2));
    QCOMPARE(magnifier.Window.View.ColorText, u"#FF0000"_qs);
    QCOMPARE(magnifier.Window.View.CoordText, u"X:2  Y:2"_qs);
    QCOMPARE(magnifier.Window.View.Patch.pixel(2, 2), qRgb(0, 0, 255));
    // The screen point counts, not the window point.
    magnifier.Window.Origin = QPoint(100, 0);
    magnifier.Now += CaptureMagnifier::RefreshMs;
    magnifier.At(QPointF(2, 50));
    QCOMPARE(magnifier.Window.View.CoordText, u"X:102  Y:50"_qs);
    QCOMPARE(magnifier.Window.View.ColorText, u"#000000"_qs);
}

void tst_CaptureMagnifier::pixelsRefreshAtMostEvery15Ms()
{
    Magnifier magnifier;
    magnifier.Window.Canvas = QSizeF(1000, 600);
    magnifier.At(QPointF(50, 50));
    QCOMPARE(magnifier.Window.View.TopLeft, QPointF(60, 60));
    magnifier.Now += CaptureMagnifier::RefreshMs - 1;
    magnifier.At(QPointF(150, 50));
    // Moved, not refreshed.
    QCOMPARE(magnifier.Window.View.TopLeft, QPointF(160, 60));
    QCOMPARE(magnifier.Window.View.ColorText, u"#FFFFFF"_qs);
    QCOMPARE(magnifier.Window.Shows, 2);
    magnifier.Now += 1;
    magnifier.At(QPointF(150, 50));
    QCOMPARE(magnifier.Window.View.ColorText, u"#000000"_qs);
}

void tst_CaptureMagnifier::shiftTapSwitchesTheShownFormat()
{
    Magnifier magnifier;
    magnifier.Subject.ToggleColorFormat(magnifier.Window);
    // Hidden: only the format changes.
    QCOMPARE(magnifier.Window.Shows, 0);
    QVERIFY(!magnifier.Subject.ColorTextAsHex);
    magnifier.At(QPointF(50, 50));
    QCOMPARE(magnifier.Window.View.ColorText, u"255, 255, 255"_qs);
    magnifier.Subject.ToggleColorFormat(magnifier.Window);
    QCOMPARE(magnifier.Window.Shows, 2);
    QCOMPARE(magnifier.Window.View.ColorText, u"#FFFFFF"_qs);
    QCOMPARE(magnifier.Subject.LastColorText, u"#FFFFFF"_qs);
}

void tst_CaptureMagnifier::overOverlayControlsItHides()
{
    Magnifier magnifier;
    magnifier.At(QPointF(50, 50));
    QVERIFY(magnifier.Window.Visible);
    magnifier.Window.Controls = QRectF(0, 0, 60, 60);
    magnifier.Now += CaptureMagnifier::RefreshMs;
    magnifier.At(QPointF(40, 40));
    QVERIFY(!magnifier.Window.Visible);
    QCOMPARE(magnifier.Window.Shows, 1);
}

QTEST_MAIN(tst_CaptureMagnifier)
#include "tst_CaptureMagnifier.moc"
