#include "platform/x11/X11ScreenGrabber.h"

#include <QByteArray>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using Ostrane::Platform::X11ScreenGrabber;

namespace {

const QRect Screen(0, 0, 1280, 800);

// The test's own connection, for painting the root.
class RootPainter
{
public:
    RootPainter()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    }

    bool IsOpen() const { return xcb_connection_has_error(m_connection.get()) == 0; }

    // Every root pixel takes the colour once this returns.
    void Fill(QRgb colour)
    {
        const uint32_t pixel = colour & 0xffffffu;
        xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_connection.get(), 0, m_root, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

private:
    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_window_t m_root = 0;
};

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

struct Grab
{
    QImage Image;
    bool Reused = false;
};

// A grab as the screen capturer makes one; the whole screen when rect is empty.
Grab GrabRoot(QRect rect = {})
{
    X11ScreenGrabber grabber;
    if (rect.isEmpty())
        rect = grabber.VirtualScreenRect();
    grabber.PrepareBuffer(rect.size());
    Grab grab{grabber.ReadRoot(rect), grabber.ReusedSegment()};
    if (!grabber.UsedSharedMemory())
        QTest::qFail("the grab did not use shared memory", __FILE__, __LINE__);
    return grab;
}

// True when xrandr ran and succeeded; its complaints stay out of the log.
bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.setStandardErrorFile(QProcess::nullDevice());
    xrandr.start(QStringLiteral("xrandr"), arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

bool SetScreenSize(const QSize& size)
{
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QString w = QString::number(size.width());
    const QString h = QString::number(size.height());
    // The server may know the mode already; then these two fail.
    Xrandr({QStringLiteral("--newmode"), mode, QStringLiteral("0"), w, w, w, w, h, h, h, h});
    Xrandr({QStringLiteral("--addmode"), QStringLiteral("screen"), mode});
    return Xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"), mode});
}

// An Xvfb of this test's own, lacking one extension; DISPLAY points at it
// while it runs.
class PrivateServer
{
public:
    PrivateServer(const QString& missingExtension, const QSize& size)
        : m_display(qgetenv("DISPLAY"))
    {
        QStringList arguments{
            QStringLiteral("-displayfd"), QStringLiteral("1"),
            QStringLiteral("-noreset"),   QStringLiteral("-nolisten"),
            QStringLiteral("tcp"),        QStringLiteral("-screen"),
            QStringLiteral("0"),          QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())};
        if (!missingExtension.isEmpty())
            arguments << QStringLiteral("-extension") << missingExtension;
        m_server.start(QStringLiteral("Xvfb"), arguments);
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10'000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        qputenv("DISPLAY", ':' + number.trimmed());
        X11ScreenGrabber::CloseConnection();
        m_running = true;
    }

    ~PrivateServer()
    {
        qputenv("DISPLAY", m_display);
        X11ScreenGrabber::CloseConnection();
        m_server.terminate();
        m_server.waitForFinished();
    }

    bool IsRunning() const { return m_running; }

private:
    QByteArray m_display;
    QProcess m_server;
    bool m_running = false;
};

// Frames handed over to be checked and dropped on a thread of its own.
class FrameReleaser
{
public:
    explicit FrameReleaser(QRgb colour)
        : m_colour(colour)
        , m_thread([this] { Run(); })
    {}

    ~FrameReleaser() { Finish(); }

    void Release(QImage frame)
    {
        const std::lock_guard guard(m_lock);
        m_frames.push_back(std::move(frame));
        m_changed.notify_one();
    }

    // Waits until every frame handed over is gone; the first bad pixel seen.
    QString Finish()
    {
        {
            const std::lock_guard guard(m_lock);
            m_done = true;
            m_changed.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
        return m_mismatch;
    }

private:
    void Run()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_changed.wait(guard, [this] { return m_done || !m_frames.empty(); });
            if (m_frames.empty())
                return;
            QImage frame = std::move(m_frames.front());
            m_frames.pop_front();
            guard.unlock();
            const QString mismatch = FirstPixelOtherThan(frame, m_colour);
            frame = QImage();
            guard.lock();
            if (m_mismatch.isEmpty())
                m_mismatch = mismatch;
        }
    }

    const QRgb m_colour;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QImage> m_frames;
    bool m_done = false;
    QString m_mismatch;
    std::thread m_thread;
};

} // namespace

class tst_X11ScreenGrabber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void heldFramesKeepTheirOwnPixels();
    void segmentsServeLaterGrabs_data();
    void segmentsServeLaterGrabs();
    void framesReleasedOnOtherThreads();
    void segmentOfAGrabOnAnotherThreadServesTheNextGrab();
    void resizeBetweenGrabsGivesTheNewSize();
    void closedConnectionLeavesHeldFramesIntact();
    void everyKindOfServerGivesOpaqueFrames_data();
    void everyKindOfServerGivesOpaqueFrames();

private:
    RootPainter m_root;
};

void tst_X11ScreenGrabber::initTestCase()
{
    QVERIFY(m_root.IsOpen());
}

void tst_X11ScreenGrabber::init()
{
    // Each test starts with an empty pool.
    X11ScreenGrabber::CloseConnection();
    m_root.Fill(0xff336699);
}

void tst_X11ScreenGrabber::heldFramesKeepTheirOwnPixels()
{
    const QRgb colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff};
    // The second time round the pool has segments to give.
    for (int first : {0, 3}) {
        std::vector<QImage> frames;
        for (int i = first; i < first + 3; ++i) {
            m_root.Fill(colours[i]);
            frames.push_back(GrabRoot().Image);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FirstPixelOtherThan(frames[static_cast<size_t>(i)], colours[first + i]), QString());
    }
}

void tst_X11ScreenGrabber::segmentsServeLaterGrabs_data()
{
    // g: grab the screen and hold it; s: grab a smaller rectangle and hold it;
    // r: release the oldest frame held; R: release all.
    // n / u: the grab took a new segment / a pooled one.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("segments");
    QTest::newRow("released frame serves the next grab") << "gRgRgR"
                                                         << "nuu";
    QTest::newRow("held frame is not handed out") << "ggRgg"
                                                  << "nnuu";
    QTest::newRow("two held every other grab") << "ggrgrgrg"
                                               << "nnuuu";
    QTest::newRow("at most two kept") << "gggRggg"
                                      << "nnnuun";
    QTest::newRow("grab of another size drops the rest") << "gRsRg"
                                                         << "nnn";
    QTest::newRow("frame of an earlier size given back is dropped") << "gsRsg"
                                                                    << "nnun";
}

void tst_X11ScreenGrabber::segmentsServeLaterGrabs()
{
    QFETCH(QString, steps);
    QFETCH(QString, segments);
    std::deque<QImage> held;
    QString taken;
    for (const QChar step : steps) {
        if (step == u'g' || step == u's') {
            const Grab grab = GrabRoot(step == u'g' ? Screen : QRect(10, 20, 300, 200));
            QVERIFY(!grab.Image.isNull());
            held.push_back(grab.Image);
            taken += grab.Reused ? u'u' : u'n';
        } else if (step == u'r') {
            held.pop_front();
        } else {
            held.clear();
        }
    }
    QCOMPARE(taken, segments);
}

void tst_X11ScreenGrabber::framesReleasedOnOtherThreads()
{
    constexpr QRgb Colour = 0xff336699;
    FrameReleaser releaser(Colour);
    constexpr int Threads = 2;
    QString failures[Threads];
    std::thread grabbers[Threads];
    for (int i = 0; i < Threads; ++i) {
        grabbers[i] = std::thread([&releaser, &failures, i] {
            for (int round = 0; round < 8; ++round) {
                QImage frame = GrabRoot().Image;
                if (failures[i].isEmpty())
                    failures[i] = FirstPixelOtherThan(frame, Colour);
                releaser.Release(std::move(frame));
            }
        });
    }
    for (std::thread& grabber : grabbers)
        grabber.join();
    for (const QString& failure : failures)
        QCOMPARE(failure, QString());
    QCOMPARE(releaser.Finish(), QString());
    QVERIFY(GrabRoot().Reused);
}

void tst_X11ScreenGrabber::segmentOfAGrabOnAnotherThreadServesTheNextGrab()
{
    // As the start-up warm-up does: one grab on a pool thread, then dropped.
    std::thread([] { GrabRoot(); }).join();

    const Grab grab = GrabRoot();
    QVERIFY(grab.Reused);
    QCOMPARE(FirstPixelOtherThan(grab.Image, 0xff336699), QString());
}

void tst_X11ScreenGrabber::resizeBetweenGrabsGivesTheNewSize()
{
    const QSize smaller(1024, 640);
    QImage before = GrabRoot().Image;
    QVERIFY(SetScreenSize(smaller));
    const auto restore = qScopeGuard([] { SetScreenSize(Screen.size()); });
    m_root.Fill(0xff804020);

    QCOMPARE(X11ScreenGrabber().VirtualScreenRect(), QRect(QPoint(0, 0), smaller));
    QImage after = GrabRoot().Image;
    QCOMPARE(after.size(), smaller);
    QCOMPARE(FirstPixelOtherThan(after, 0xff804020), QString());
    QCOMPARE(before.size(), Screen.size());
    QCOMPARE(FirstPixelOtherThan(before, 0xff336699), QString());
    before = QImage(); // of the old size: dropped
    after = QImage();

    QVERIFY(SetScreenSize(Screen.size()));
    const Grab back = GrabRoot();
    QVERIFY(!back.Reused);
    QCOMPARE(back.Image.size(), Screen.size());
    QCOMPARE(FirstPixelOtherThan(back.Image, 0xff804020), QString());
}

void tst_X11ScreenGrabber::closedConnectionLeavesHeldFramesIntact()
{
    Grab held = GrabRoot();
    X11ScreenGrabber::CloseConnection();
    m_root.Fill(0xff102030);

    Grab next = GrabRoot();
    QVERIFY(!next.Reused);
    QCOMPARE(FirstPixelOtherThan(held.Image, 0xff336699), QString());
    QCOMPARE(FirstPixelOtherThan(next.Image, 0xff102030), QString());
    held = Grab(); // its pool is closed: unmapped, not kept
    next = Grab();
    QVERIFY(GrabRoot().Reused);
}

void tst_X11ScreenGrabber::everyKindOfServerGivesOpaqueFrames_data()
{
    QTest::addColumn<QString>("missingExtension");
    QTest::addColumn<bool>("sharedMemory");
    // The server makes the pixels opaque on the way into shared memory.
    QTest::newRow("every extension") << QString() << true;
    // This process does, strip by strip.
    QTest::newRow("no Render") << QStringLiteral("RENDER") << true;
    // This process does, over the reply.
    QTest::newRow("no MIT-SHM") << QStringLiteral("MIT-SHM") << false;
}

void tst_X11ScreenGrabber::everyKindOfServerGivesOpaqueFrames()
{
    QFETCH(QString, missingExtension);
    QFETCH(bool, sharedMemory);
    // Rows that do not fill the last strip.
    const QSize size(1000, 700);
    const PrivateServer server(missingExtension, size);
    QVERIFY(server.IsRunning());
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#c08040")}), 0);

    for (int round = 0; round < 2; ++round) {
        X11ScreenGrabber grabber;
        const QRect rect = grabber.VirtualScreenRect();
        QCOMPARE(rect.size(), size);
        grabber.PrepareBuffer(rect.size());
        const QImage frame = grabber.ReadRoot(rect);
        QCOMPARE(grabber.UsedSharedMemory(), sharedMemory);
        QCOMPARE(grabber.ReusedSegment(), sharedMemory && round == 1);
        QCOMPARE(FirstPixelOtherThan(frame, 0xffc08040), QString());
    }
}

QTEST_GUILESS_MAIN(tst_X11ScreenGrabber)
#include "tst_X11ScreenGrabber.moc"
