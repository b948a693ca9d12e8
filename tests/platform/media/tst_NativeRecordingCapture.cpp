#include "platform/media/NativeRecordingCapture.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <memory>

using Ostrane::Platform::NativeRecordingCapture;
using Ostrane::Platform::X11ScreenGrabber;

namespace {

// Blocks of 2 x 2 pixels of one colour, never pure red: an area filter that
// halves the size gives each block's colour exactly.
QRgb PictureAt(int x, int y)
{
    return qRgb((x / 2 * 7) % 256, (y / 2 * 5) % 256, 128);
}

class PictureWindow : public QRasterWindow
{
public:
    explicit PictureWindow(const QRect& geometry)
        : m_picture(geometry.size(), QImage::Format_RGB32)
    {
        for (int y = 0; y < m_picture.height(); ++y)
            for (int x = 0; x < m_picture.width(); ++x)
                m_picture.setPixel(x, y, PictureAt(x, y));
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

QRgb OutputAt(std::span<const uint8_t> frame, int width, int x, int y)
{
    const uint8_t* pixel = frame.data() + (qsizetype(y) * width + x) * 4;
    return qRgb(pixel[2], pixel[1], pixel[0]);
}

// A cursor of solid red, 16 x 16, its hotspot at (4, 4).
QCursor RedCursor()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QCursor(pixmap, 4, 4);
}

constexpr QRgb Red = 0xffff0000u;

} // namespace

class tst_NativeRecordingCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void regionIsScaledFromItsEvenPart_data();
    void regionIsScaledFromItsEvenPart();
    void outsideTheRootIsBlack();
    void cursorDrawnAtItsHotspotWhenAsked_data();
    void cursorDrawnAtItsHotspotWhenAsked();
    void aHiddenCursorDrawsNothing();
    void theSameSegmentServesEveryFrame();
    void disposeTwiceIsHarmless();
    void withoutAnXServerTheDesktopIsUnreachable();

private:
    std::unique_ptr<PictureWindow> m_window;
    QRect m_screen;
};

void tst_NativeRecordingCapture::initTestCase()
{
    m_screen = QGuiApplication::primaryScreen()->geometry();
    m_window = std::make_unique<PictureWindow>(m_screen);
    m_window->setCursor(RedCursor());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Painted once the server shows it.
    NativeRecordingCapture probe(QRect(10, 10, 4, 4), 4, 4);
    QTRY_COMPARE(OutputAt(probe.Capture(false), 4, 1, 1), PictureAt(11, 11));
}

void tst_NativeRecordingCapture::regionIsScaledFromItsEvenPart_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("output");
    QTest::newRow("801x601 from its 800x600 part") << QRect(0, 0, 801, 601) << QSize(800, 600);
    QTest::newRow("even, same size") << QRect(40, 20, 320, 240) << QSize(320, 240);
    QTest::newRow("halved") << QRect(40, 20, 640, 480) << QSize(320, 240);
}

void tst_NativeRecordingCapture::regionIsScaledFromItsEvenPart()
{
    QFETCH(QRect, region);
    QFETCH(QSize, output);
    NativeRecordingCapture capture(region, output.width(), output.height());
    const std::span<const uint8_t> frame = capture.Capture(false);
    QCOMPARE(qsizetype(frame.size()), qsizetype(output.width()) * output.height() * 4);
    const int factor = (region.width() & ~1) / output.width();
    for (int y = 0; y < output.height(); ++y)
        for (int x = 0; x < output.width(); ++x) {
            const QRgb expected = PictureAt(region.x() + x * factor, region.y() + y * factor);
            if (OutputAt(frame, output.width(), x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(OutputAt(frame, output.width(), x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
}

void tst_NativeRecordingCapture::outsideTheRootIsBlack()
{
    const QRect region(m_screen.right() - 99, m_screen.bottom() - 49, 200, 100);
    NativeRecordingCapture capture(region, 200, 100);
    const std::span<const uint8_t> frame = capture.Capture(false);
    QCOMPARE(OutputAt(frame, 200, 10, 10), PictureAt(region.x() + 10, region.y() + 10));
    QCOMPARE(OutputAt(frame, 200, 99, 49), PictureAt(m_screen.right(), m_screen.bottom()));
    QCOMPARE(OutputAt(frame, 200, 100, 10), qRgb(0, 0, 0));
    QCOMPARE(OutputAt(frame, 200, 10, 50), qRgb(0, 0, 0));
    QCOMPARE(OutputAt(frame, 200, 199, 99), qRgb(0, 0, 0));
}

void tst_NativeRecordingCapture::cursorDrawnAtItsHotspotWhenAsked_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("draw");
    QTest::addColumn<QRect>("red"); // in the region's pixels
    [[maybe_unused]] const QRect region(100, 100, 320, 240);
    QTest::newRow("inside") << QPoint(200, 200) << true << QRect(96, 96, 16, 16);
    QTest::newRow("not asked") << QPoint(200, 200) << false << QRect();
    QTest::newRow("partly outside, clipped") << QPoint(102, 102) << true << QRect(0, 0, 14, 14);
    QTest::newRow("entirely outside") << QPoint(80, 80) << true << QRect();
}

void tst_NativeRecordingCapture::cursorDrawnAtItsHotspotWhenAsked()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, draw);
    QFETCH(QRect, red);
    const QRect region(100, 100, 320, 240);
    QCursor::setPos(pointer);
    // The server's answer comes after the move it was asked for: a row whose
    // cursor draws nothing must not catch it still at the last row's place.
    QTRY_COMPARE(QCursor::pos(), pointer);
    NativeRecordingCapture capture(region, region.width(), region.height());
    QTRY_VERIFY(!draw || red.isEmpty() || OutputAt(capture.Capture(draw), region.width(), red.x(), red.y()) == Red);
    const std::span<const uint8_t> frame = capture.Capture(draw);
    // Both places the cursor may take, and what lies around them.
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 130; ++x) {
            const QRgb seen = OutputAt(frame, region.width(), x, y);
            const QRgb expected = red.contains(QPoint(x, y)) ? Red : PictureAt(region.x() + x, region.y() + y);
            if (seen != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(seen, 8, 16)));
        }
}

void tst_NativeRecordingCapture::aHiddenCursorDrawsNothing()
{
    const QRect region(100, 100, 320, 240);
    QCursor::setPos(200, 200);
    NativeRecordingCapture capture(region, region.width(), region.height());
    QTRY_COMPARE(OutputAt(capture.Capture(true), region.width(), 96, 96), Red);
    m_window->setCursor(Qt::BlankCursor);
    QTRY_COMPARE(OutputAt(capture.Capture(true), region.width(), 96, 96), PictureAt(196, 196));
    const std::span<const uint8_t> frame = capture.Capture(true);
    for (int y = 90; y < 120; ++y)
        for (int x = 90; x < 120; ++x)
            QCOMPARE(OutputAt(frame, region.width(), x, y), PictureAt(region.x() + x, region.y() + y));
    m_window->setCursor(RedCursor());
}

void tst_NativeRecordingCapture::theSameSegmentServesEveryFrame()
{
    for (const QSize& output : {QSize(320, 240), QSize(160, 120)}) {
        NativeRecordingCapture capture(QRect(0, 0, 320, 240), output.width(), output.height());
        const uint8_t* source = capture.SourcePixels();
        QVERIFY(source);
        const uint8_t* first = capture.Capture(true).data();
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(capture.Capture(true).data(), first);
            QCOMPARE(capture.SourcePixels(), source);
        }
    }
}

void tst_NativeRecordingCapture::disposeTwiceIsHarmless()
{
    NativeRecordingCapture capture(QRect(0, 0, 64, 48), 64, 48);
    capture.Capture(true);
    capture.Dispose();
    capture.Dispose();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, capture.Capture(true));
}

void tst_NativeRecordingCapture::withoutAnXServerTheDesktopIsUnreachable()
{
    const QByteArray display = qgetenv("DISPLAY");
    X11ScreenGrabber::CloseConnection();
    qputenv("DISPLAY", ":9731");
    try {
        NativeRecordingCapture capture(QRect(0, 0, 64, 48), 64, 48);
        qputenv("DISPLAY", display);
        QFAIL("made without a server");
    } catch (const std::runtime_error& error) {
        qputenv("DISPLAY", display);
        QCOMPARE(QString::fromUtf8(error.what()), u"无法访问交互桌面"_qs);
    }
    NativeRecordingCapture again(QRect(0, 0, 64, 48), 64, 48);
    QCOMPARE(again.Capture(false).size(), size_t(64 * 48 * 4));
}

QTEST_MAIN(tst_NativeRecordingCapture)
#include "tst_NativeRecordingCapture.moc"
