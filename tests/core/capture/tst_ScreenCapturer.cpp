#include "core/capture/ScreenCapturer.h"
#include "platform/x11/X11ScreenGrabber.h"

#include "CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <exception>
#include <memory>
#include <stdexcept>
#include <xcb/xcb.h>

using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::ScreenCapturer;
using Ostrane::Platform::X11ScreenGrabber;
using namespace Tamrix::Test;

namespace {

constexpr QRgb RootColour = 0xff336699;

bool SetRootColour(const QString& colour, const QString& display = {})
{
    QStringList arguments{u"-solid"_qs, colour};
    if (!display.isEmpty())
        arguments << u"-display"_qs << display;
    return QProcess::execute(u"xsetroot"_qs, arguments) == 0;
}

// Every pixel of the frame, or the first one that differs.
QString FirstPixelOtherThan(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != colour)
                return QStringLiteral("(%1, %2) = %3").arg(x).arg(y).arg(row[x], 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

QString DescribeNested(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        text += u" <- "_qs + DescribeNested(inner);
    }
    return text;
}

// A connection of the test's own, for windows and root properties.
class TestDisplay
{
public:
    TestDisplay()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
    }

    bool IsOpen() const { return xcb_connection_has_error(m_connection.get()) == 0; }

    void SetResources(const QByteArray& resources)
    {
        if (resources.isNull())
            xcb_delete_property(m_connection.get(), m_screen->root, XCB_ATOM_RESOURCE_MANAGER);
        else
            xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, m_screen->root, XCB_ATOM_RESOURCE_MANAGER,
                                XCB_ATOM_STRING, 8, static_cast<uint32_t>(resources.size()), resources.constData());
        Sync();
    }

    // An unmanaged window filled with one colour; shown when this returns.
    xcb_window_t ShowWindow(const QRect& rect, quint32 pixel)
    {
        const xcb_window_t window = xcb_generate_id(m_connection.get());
        const uint32_t values[] = {pixel, 1};
        xcb_create_window(m_connection.get(), XCB_COPY_FROM_PARENT, window, m_screen->root,
                          static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection.get(), window);
        Sync();
        return window;
    }

    void DestroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_connection.get(), window);
        Sync();
    }

private:
    // A round trip: the server has handled every request before it returns.
    void Sync()
    {
        free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_screen_t* m_screen = nullptr;
};

int RunChild(const QString& scenario)
{
    if (scenario == u"grab") {
        try {
            const CapturedFrame frame = ScreenCapturer().CaptureVirtualScreen();
            EmitLine(u"colour "_qs + QString::number(frame.FullScreen().pixel(0, 0), 16));
            X11ScreenGrabber grabber;
            grabber.PrepareBuffer(QSize(4, 4));
            grabber.ReadRoot(QRect(0, 0, 4, 4));
            EmitLine(grabber.UsedSharedMemory() ? u"shared memory"_qs : u"get image"_qs);
        } catch (const std::exception& error) {
            EmitLine(u"error "_qs + DescribeNested(error));
        }
        EmitLine(u"errors logged "_qs +
                 QString::number(CountLogLines(u"ERROR"_qs, u"ScreenCapturer.CaptureVirtualScreen 失败"_qs)));
        return 0;
    }
    if (scenario == u"timed-grab") {
        ScreenCapturer().CaptureVirtualScreen();
        for (const QString& scope : {u"CaptureVirtualScreen"_qs, u"CreateDib"_qs, u"BitBlt"_qs})
            EmitLine(scope + u' ' +
                     QString::number(CountLogLines(u"DEBUG"_qs, u"PERF ScreenCapturer."_qs + scope + u' ')));
        return 0;
    }
    return 2;
}

} // namespace

class tst_ScreenCapturer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void grabsTheWholeRootAsOneOpaqueFrame();
    void pixelsLandAtTheirScreenPosition();
    void dpiScaleComesFromXftDpi_data();
    void dpiScaleComesFromXftDpi();
    void grabsOnSeveralThreadsAtOnce();
    void usesSharedMemoryWhenTheServerOffersIt();
    void fallsBackWithoutSharedMemory();
    void failureIsLoggedAndWrapped();
    void verboseGrabIsTimedInThreeScopes();

private:
    TestDisplay m_display;
};

void tst_ScreenCapturer::initTestCase()
{
    QVERIFY(m_display.IsOpen());
    QVERIFY(SetRootColour(u"#336699"_qs));
}

void tst_ScreenCapturer::grabsTheWholeRootAsOneOpaqueFrame()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    CapturedFrame frame = ScreenCapturer().CaptureVirtualScreen();

    QCOMPARE(frame.VirtualRect(), QRect(0, 0, 1280, 800));
    const QImage& image = frame.FullScreen();
    QCOMPARE(image.size(), QSize(1280, 800));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.bytesPerLine(), 1280 * 4);
    QVERIFY(frame.HasOpaqueDib());
    // The server leaves the fourth byte 0; the frame must read as opaque.
    QCOMPARE(FirstPixelOtherThan(image, RootColour), QString());
    QCOMPARE(frame.CapturedAtUtc().timeSpec(), Qt::UTC);
    QVERIFY(frame.CapturedAtUtc() >= before && frame.CapturedAtUtc() <= QDateTime::currentDateTimeUtc());
    frame.Dispose();
}

void tst_ScreenCapturer::pixelsLandAtTheirScreenPosition()
{
    const QRect rect(100, 50, 30, 20);
    const xcb_window_t window = m_display.ShowWindow(rect, 0xff0000);
    const CapturedFrame frame = ScreenCapturer().CaptureVirtualScreen();
    m_display.DestroyWindow(window);

    const QImage& image = frame.FullScreen();
    QCOMPARE(image.pixel(rect.topLeft()), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(rect.bottomRight()), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(rect.topLeft() - QPoint(1, 1)), RootColour);
    QCOMPARE(image.pixel(rect.bottomRight() + QPoint(1, 1)), RootColour);
}

void tst_ScreenCapturer::dpiScaleComesFromXftDpi_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<double>("scale");
    QTest::newRow("no resources") << QByteArray() << 1.0;
    QTest::newRow("no Xft.dpi") << QByteArray("Xft.antialias:\t1\n") << 1.0;
    QTest::newRow("144 dpi") << QByteArray("Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n") << 1.5;
    QTest::newRow("fractional") << QByteArray("Xft.dpi: 120.0\n") << 1.25;
    QTest::newRow("zero") << QByteArray("Xft.dpi:\t0\n") << 1.0;
    QTest::newRow("negative") << QByteArray("Xft.dpi:\t-96\n") << 1.0;
    QTest::newRow("not a number") << QByteArray("Xft.dpi:\tlarge\n") << 1.0;
    QTest::newRow("other resource of that name") << QByteArray("XXft.dpi:\t192\n") << 1.0;
    QTest::newRow("infinite") << QByteArray("Xft.dpi:\tinf\n") << 1.0;
    QTest::newRow("not a number at all") << QByteArray("Xft.dpi:\tnan\n") << 1.0;
    QTest::newRow("beyond a double") << QByteArray("Xft.dpi:\t1e999\n") << 1.0;
    QTest::newRow("the last entry decides") << QByteArray("Xft.dpi:\t96\nXft.dpi:\t192\n") << 2.0;
}

void tst_ScreenCapturer::dpiScaleComesFromXftDpi()
{
    QFETCH(QByteArray, resources);
    QFETCH(double, scale);
    m_display.SetResources(resources);
    const CapturedFrame frame = ScreenCapturer().CaptureVirtualScreen();
    m_display.SetResources({});
    QCOMPARE(frame.DpiScale(), scale);
}

void tst_ScreenCapturer::grabsOnSeveralThreadsAtOnce()
{
    constexpr int Threads = 3;
    QString results[Threads];
    std::unique_ptr<QThread> threads[Threads];
    for (int i = 0; i < Threads; ++i) {
        threads[i].reset(QThread::create([&results, i] {
            try {
                for (int round = 0; round < 3; ++round) {
                    const CapturedFrame frame = ScreenCapturer().CaptureVirtualScreen();
                    const QString mismatch = FirstPixelOtherThan(frame.FullScreen(), RootColour);
                    if (!mismatch.isEmpty())
                        results[i] = mismatch;
                }
            } catch (const std::exception& error) {
                results[i] = DescribeNested(error);
            }
        }));
        threads[i]->start();
    }
    for (int i = 0; i < Threads; ++i) {
        QVERIFY(threads[i]->wait());
        QCOMPARE(results[i], QString());
    }
}

void tst_ScreenCapturer::usesSharedMemoryWhenTheServerOffersIt()
{
    X11ScreenGrabber grabber;
    const QRect rect = grabber.VirtualScreenRect();
    grabber.PrepareBuffer(rect.size());
    const QImage image = grabber.ReadRoot(rect);
    QVERIFY(grabber.UsedSharedMemory());
    QCOMPARE(image.pixel(640, 400), RootColour);
}

void tst_ScreenCapturer::fallsBackWithoutSharedMemory()
{
    // A second server of our own, without MIT-SHM.
    QProcess server;
    server.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-noreset"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-extension"_qs,
                              u"MIT-SHM"_qs, u"-screen"_qs, u"0"_qs, u"320x200x24"_qs});
    QVERIFY(server.waitForStarted());
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(10'000))
        number += server.readAllStandardOutput();
    QVERIFY2(!number.trimmed().isEmpty(), "Xvfb gave no display number");
    const QString display = u':' + QString::fromLatin1(number.trimmed());
    QVERIFY(SetRootColour(u"#c08040"_qs, display));

    const ChildResult child = RunScenario(u"grab"_qs, {{u"DISPLAY"_qs, display}});

    server.terminate();
    server.waitForFinished();
    QCOMPARE(child.Lines, (QStringList{u"colour ffc08040"_qs, u"get image"_qs, u"errors logged 0"_qs}));
}

void tst_ScreenCapturer::failureIsLoggedAndWrapped()
{
    const ChildResult child = RunScenario(u"grab"_qs, {{u"DISPLAY"_qs, u":64999"_qs}});
    QCOMPARE(child.Lines,
             (QStringList{
                 u"error 屏幕截图失败：无法获取屏幕设备上下文 (GetDC 失败) <- 无法获取屏幕设备上下文 (GetDC 失败)"_qs,
                 u"errors logged 1"_qs}));
}

void tst_ScreenCapturer::verboseGrabIsTimedInThreeScopes()
{
    const ChildResult child = RunScenario(u"timed-grab"_qs, {{u"TAMRIX_VERBOSE_LOG"_qs, u"1"_qs}});
    QCOMPARE(child.Lines, (QStringList{u"CaptureVirtualScreen 1"_qs, u"CreateDib 1"_qs, u"BitBlt 1"_qs}));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_ScreenCapturer, RunChild)
#include "tst_ScreenCapturer.moc"
