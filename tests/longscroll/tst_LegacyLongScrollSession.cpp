// A long-scroll run on a real X server over a real scrolling page: the
// completion keys through xdotool, the clipboard read back with xclip.
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/windows/NativeLongScrollOverlay.h"

#include "core/settings/AppSettings.h"
#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollSession.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/NativeMethods.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include "../platform/clipboard/ClipboardPrograms.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>

using namespace Ostrane::LongScroll;
using Ostrane::Core::AppSettings;
using Tamrix::Test::LogWatch;

namespace {

constexpr int WaitMs = 20000;

// The bar the run makes, counted.
class CountingFactory final : public LongScrollControlWindowFactory
{
public:
    std::unique_ptr<LongScrollControlBar> CreateControlWindow() override
    {
        ++Created;
        return m_windows.CreateControlWindow();
    }
    int Created = 0;

private:
    Ostrane::Windows::LongScrollControlWindowFactory m_windows;
};

// The test page, in a process of its own.
class ScrollPageProcess
{
public:
    explicit ScrollPageProcess(const QStringList& extra = {})
    {
        m_truth = Tamrix::Test::ScratchPath(QStringLiteral("truth-%1").arg(++s_count));
        QDir().mkpath(m_truth);
        m_process.start(QStringLiteral(SCROLLPAGE_PATH),
                        QStringList{QStringLiteral("--at"), QStringLiteral("40,60"), QStringLiteral("--viewport"),
                                    QStringLiteral("320x240"), QStringLiteral("--truth"), m_truth} +
                            extra);
    }
    ~ScrollPageProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // The viewport on the screen once it is up.
    QRect WaitReady()
    {
        static const QRegularExpression ready(QStringLiteral("READY viewport=(\\d+)x(\\d+) at (-?\\d+),(-?\\d+)"));
        QRect viewport;
        (void)QTest::qWaitFor(
            [&] {
                ReadLines();
                for (const QString& line : std::as_const(m_lines)) {
                    const auto match = ready.match(line);
                    if (match.hasMatch())
                        viewport = QRect(match.captured(3).toInt(), match.captured(4).toInt(),
                                         match.captured(1).toInt(), match.captured(2).toInt());
                }
                return !viewport.isEmpty();
            },
            WaitMs);
        m_page = QImage(QDir(m_truth).filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
        m_viewport = viewport;
        return viewport;
    }

    // The last offset printed, waiting for one when asked.
    std::optional<int> WaitOffset(int atLeast)
    {
        std::optional<int> offset;
        (void)QTest::qWaitFor(
            [&] {
                ReadLines();
                for (const QString& line : std::as_const(m_lines)) {
                    if (line.startsWith(u"OFFSET "))
                        offset = line.mid(7).toInt();
                }
                return offset && *offset >= atLeast;
            },
            WaitMs);
        return offset;
    }

    // The last offset printed so far, without waiting.
    std::optional<int> LastOffset()
    {
        ReadLines();
        std::optional<int> offset;
        for (const QString& line : std::as_const(m_lines)) {
            if (line.startsWith(u"OFFSET "))
                offset = line.mid(7).toInt();
        }
        return offset;
    }

    QString TruthPath() const { return QDir(m_truth).filePath(QStringLiteral("page.png")); }

    // What the viewport shows at this offset.
    QImage TruthAt(int offset) const { return m_page.copy(0, offset, m_viewport.width(), m_viewport.height()); }

private:
    void ReadLines()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        m_process.waitForReadyRead(10);
    }

    static inline int s_count = 0;
    QProcess m_process;
    QString m_truth;
    QStringList m_lines;
    QImage m_page;
    QRect m_viewport;
};

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] ^ q[col]) & 0x00FFFFFFu)
                return false;
    }
    return true;
}

// Waits until the screen shows the image in the rectangle.
bool ScreenShows(const QRect& rect, const QImage& image)
{
    return QTest::qWaitFor(
        [&] {
            const QImage grab = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                                    .toImage();
            return SamePixels(grab, image);
        },
        WaitMs);
}

std::shared_ptr<AppSettings> Settings(const QString& folder = {})
{
    auto settings = std::make_shared<AppSettings>();
    settings->SaveDirectory = folder.isEmpty() ? Tamrix::Test::ScratchPath(QStringLiteral("saved")) : folder;
    settings->FileNameTemplate = QStringLiteral("Shot_{yyyyMMdd_HHmmss}");
    return settings;
}

// A run of its own and the task of its RunAsync.
struct Run
{
    Run(const QRect& region, std::shared_ptr<const AppSettings> settings = Settings(),
        std::function<void(LongScrollOptions&)> adjust = {}, LegacyLongScrollSession::Environment environment = {})
    {
        LongScrollOptions options(region);
        if (adjust)
            adjust(options);
        environment.Windows = &Factory;
        environment.MemoryReportDelaysMs = {0, 0};
        Session = std::make_unique<LegacyLongScrollSession>(options, std::move(settings), std::move(environment));
        Task.emplace(Session->RunAsync());
    }

    bool WaitShown()
    {
        return QTest::qWaitFor([&] { return Session->ControlBar() && Session->ControlBar()->IsVisible(); }, WaitMs);
    }

    LongScrollResult Wait() { return QCoro::waitFor(std::move(*Task)); }

    CountingFactory Factory;
    std::unique_ptr<LegacyLongScrollSession> Session;
    std::optional<QCoro::Task<LongScrollResult>> Task;
};

bool Key(const QString& key)
{
    return Tamrix::Test::RunXdotool({QStringLiteral("key"), key});
}

QString HintText(const LegacyLongScrollSession& session)
{
    const auto* bar = dynamic_cast<const QWidget*>(session.ControlBar());
    const auto* hint = bar ? bar->findChild<QLabel*>(QStringLiteral("TxtHint")) : nullptr;
    return hint ? hint->text() : QString();
}

// "exact=P%" of the accuracy tool for a stitched image against its page.
QString AccuracySummary(const QImage& image, const QString& truth, bool horizontal)
{
    const QString out = Tamrix::Test::ScratchPath(QStringLiteral("stitched-%1.png").arg(horizontal ? 'h' : 'v'));
    if (!image.save(out))
        return QStringLiteral("cannot save");
    QProcess tool;
    tool.start(QStringLiteral(LONGSCROLL_ACCURACY_PATH),
               {out, truth, QStringLiteral("--axis"), horizontal ? QStringLiteral("h") : QStringLiteral("v")});
    if (!tool.waitForFinished(60000))
        return QStringLiteral("tool hung");
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last();
}

std::optional<QImage> ClipboardPng()
{
    const std::optional<QByteArray> png = Tamrix::Test::XclipRead("image/png");
    if (!png || png->isEmpty())
        return std::nullopt;
    return QImage::fromData(*png, "PNG");
}

} // namespace

class tst_LegacyLongScrollSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == u"xcb"); }

    void badOptionsEndBeforeAnythingStarts_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("message");
        QTest::newRow("too small") << QRect(10, 10, 1, 50) << 16 << "长截图发生异常：";
        QTest::newRow("bad interval") << QRect(10, 10, 50, 50) << 0
                                      << "长截图发生异常：Specified argument was out of the range of valid values.";
    }
    void badOptionsEndBeforeAnythingStarts()
    {
        QFETCH(QRect, region);
        QFETCH(int, interval);
        Run run(region, Settings(), [&](LongScrollOptions& options) { options.CaptureIntervalMs = interval; });
        LongScrollResult result = run.Wait();
        QTEST(result.Message, "message");
        QVERIFY(result.IsCancelled);
        QCOMPARE(run.Factory.Created, 0);
        QVERIFY(!run.Session->HasCaptureThread());
    }

    void queueCapacityFollowsTheFrameSize_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("barShown");
        // A region over every screen leaves the bar no free spot: it hides.
        QTest::newRow("4K") << QRect(0, 0, 3840, 2160)
                            << "LongScroll.CaptureQueue: capacity=8, lookahead=2, frameBytes=33177600" << false;
        QTest::newRow("small") << QRect(0, 0, 200, 200)
                               << "LongScroll.CaptureQueue: capacity=64, lookahead=2, frameBytes=160000" << true;
    }
    void queueCapacityFollowsTheFrameSize()
    {
        QFETCH(QRect, region);
        QFETCH(QString, line);
        QFETCH(bool, barShown);
        const LogWatch log;
        Run run(region);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return log.Messages(QStringLiteral("INFO"))
                           .filter(QStringLiteral("LegacyLongScrollSession.RunAsync: ControlWindow shown"))
                           .size() == 1;
            },
            WaitMs));
        QCOMPARE(run.Session->ControlBar()->IsVisible(), barShown);
        QCOMPARE(log.Messages(QStringLiteral("WARN")).filter(QStringLiteral("LongScroll.PlaceControlWindow")).size(),
                 barShown ? 0 : 1);
        QVERIFY2(log.Messages(QStringLiteral("INFO")).contains(line), qPrintable(log.Lines().join(u'\n')));
        const QStringList messages = log.Messages();
        const auto index = [&](const QString& start) {
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (messages[i].startsWith(start))
                    return i;
            return qsizetype(-1);
        };
        // Bring-up in its order.
        const QStringList order{QStringLiteral("LegacyLongScrollSession.RunAsync: 启动会话 axis=Vertical, Region="),
                                QStringLiteral("LongScroll.Budget axis=Vertical"),
                                QStringLiteral("LongScroll.CaptureQueue:"),
                                QStringLiteral("MEM LongScroll.Start Image=") + QString::number(region.width()) +
                                    QStringLiteral("x0 EstimatedDib=0.0MB"),
                                QStringLiteral("LegacyLongScrollSession.RunAsync: 捕获线程已启动 priority=AboveNormal"),
                                QStringLiteral("LegacyLongScrollSession.RunAsync: Native overlay shown."),
                                QStringLiteral("LegacyLongScrollSession.RunAsync: PreviewWindow shown."),
                                QStringLiteral("LegacyLongScrollSession.RunAsync: ControlWindow shown no-activate")};
        qsizetype previous = -1;
        for (const QString& start : order) {
            const qsizetype at = index(start);
            QVERIFY2(at > previous, qPrintable(start));
            previous = at;
        }
        run.Session->ControlBar()->RequestCancel();
        QCOMPARE(run.Wait().Message, QStringLiteral("长截图已取消"));
    }

    void returnCopiesTheFirstFrame()
    {
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        QVERIFY(!viewport.isEmpty());
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        const LogWatch log;
        Run run(viewport);
        QVERIFY(run.WaitShown());
        // The bar never lies over the region it grabs; its shadow margin,
        // cut off without a compositor, may.
        const auto* bar = dynamic_cast<Ostrane::Windows::LongScrollControlWindow*>(run.Session->ControlBar());
        QVERIFY(!bar->frameGeometry().marginsRemoved(bar->ShadowMargin).intersects(viewport));
        // A finish drops a frame the worker has not laid yet, and a loaded
        // machine lays the first one after the bar shows.
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));

        QVERIFY(Key(QStringLiteral("Return")));
        LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("长截图已复制到剪贴板"));
        QVERIFY(!result.IsCancelled);
        QVERIFY(result.Bitmap.isNull());
        const std::optional<QImage> copied = ClipboardPng();
        QVERIFY(copied);
        QVERIFY(SamePixels(*copied, page.TruthAt(0)));
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.PipelinePerf frames=")));
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("MEM LongScroll.AfterWindowClose")));
        // A second Return after the finish finds no key of the run.
        QVERIFY(!run.Session->HasCompletionShortcuts());
        QVERIFY(Key(QStringLiteral("Return")));
        QVERIFY(QTest::qWaitFor(
            [&] { return log.Contains(QStringLiteral("INFO"), QStringLiteral("MEM LongScroll.AfterDelay10s")); },
            WaitMs));
        QCOMPARE(log.Messages().filter(QStringLiteral("LongScroll.PipelinePerf")).size(), 1);
    }

    void escapeLeavesTheClipboardAndTheFolderAlone()
    {
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        QGuiApplication::clipboard()->setText(QStringLiteral("before the capture"));
        const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("escape"));
        QDir().mkpath(folder);
        Run run(viewport, Settings(folder));
        QVERIFY(run.WaitShown());

        QVERIFY(Key(QStringLiteral("Escape")));
        LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("长截图已取消"));
        QVERIFY(result.IsCancelled);
        QCOMPARE(Tamrix::Test::XclipRead("UTF8_STRING").value_or(QByteArray()), QByteArray("before the capture"));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }

    void aNewerCopySupersedesTheRunsCopy()
    {
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        LegacyLongScrollSession::Environment environment;
        // Another copy is asked for while the run's image is still on its way:
        // at once, not on a later turn of the UI thread, which a loaded machine
        // gives only after the clipboard's writer has finished.
        environment.AfterClipboardCopyAsked = [] {
            Ostrane::Core::ClipboardService::SetText(QStringLiteral("copied meanwhile"));
        };
        Run run(viewport, Settings(), {}, std::move(environment));
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));

        QVERIFY(Key(QStringLiteral("Return")));
        const LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("本次复制已被更新的复制请求取代"));
        QVERIFY(result.IsCancelled);
        QCOMPARE(Tamrix::Test::XclipRead("UTF8_STRING").value_or(QByteArray()), QByteArray("copied meanwhile"));
    }

    void aFinishBeforeAnyFrameIsLaidStitchesNothing()
    {
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        QGuiApplication::clipboard()->setText(QStringLiteral("before the capture"));
        // The first frame waits in the worker until the finish has begun.
        std::binary_semaphore finishing(0);
        std::atomic<bool> first = true;
        LegacyLongScrollSession::Environment environment;
        environment.FrameTaken = [&](const CapturedFrame&) {
            if (first.exchange(false))
                finishing.acquire();
        };
        Run run(viewport, Settings(), {}, std::move(environment));
        QVERIFY(run.WaitShown());

        run.Session->ControlBar()->RequestFinish();
        QVERIFY(!run.Session->HasCompletionShortcuts());
        finishing.release();
        const LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("长截图发生异常："));
        QVERIFY(result.IsCancelled);
        QVERIFY(result.Bitmap.isNull());
        QCOMPARE(Tamrix::Test::XclipRead("UTF8_STRING").value_or(QByteArray()), QByteArray("before the capture"));
    }

    void barPlacement_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QRect>("preview");
        QTest::addColumn<bool>("rememberedBelow");
        QTest::addColumn<int>("rememberedY");
        QTest::addColumn<QPoint>("window");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("overRegion");
        // A 400 x 90 window (a 372 x 56 bar) on a 1920 x 1080 screen.
        QTest::newRow("region at the top edge goes below")
            << QRect(100, 0, 800, 400) << QRect() << false << -1 << QPoint(514, 396) << true << false;
        QTest::newRow("region at the bottom edge goes above")
            << QRect(100, 700, 800, 380) << QRect() << true << -1 << QPoint(514, 620) << false << false;
        QTest::newRow("the preview pushes it to the other side")
            << QRect(100, 300, 800, 300) << QRect(500, 200, 400, 80) << true << -1 << QPoint(514, 596) << true << false;
        QTest::newRow("no room: the clamped spot")
            << QRect(0, 0, 1920, 1080) << QRect() << true << -1 << QPoint(1522, 998) << false << true;
        QTest::newRow("no room: where it was")
            << QRect(0, 0, 1920, 1080) << QRect() << true << 500 << QPoint(1522, 500) << false << true;
    }
    void barPlacement()
    {
        QFETCH(QRect, region);
        QFETCH(QRect, preview);
        QFETCH(bool, rememberedBelow);
        QFETCH(int, rememberedY);
        QFETCH(QPoint, window);
        QFETCH(bool, below);
        QFETCH(bool, overRegion);
        LegacyLongScrollSession::BarPlacementInput input;
        input.Region = region;
        input.VirtualScreen = QRect(0, 0, 1920, 1080);
        input.Window = QSize(400, 90);
        if (!preview.isNull())
            input.Preview = preview;
        input.RememberedBelow = rememberedBelow;
        input.RememberedY = rememberedY;
        const LegacyLongScrollSession::BarPlacement placement = LegacyLongScrollSession::ComputeBarPlacement(input);
        QCOMPARE(placement.Window, window);
        QCOMPARE(placement.Below, below);
        QCOMPARE(placement.OverRegion, overRegion);
    }

    void outputSize_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vertical") << false << QRect(0, 0, 1280, 700) << 5400 << u"1280 × 5400px"_qs;
        QTest::newRow("horizontal less its cross cuts") << true << QRect(0, 0, 900, 600) << 2000 << u"2000 × 530px"_qs;
        QTest::newRow("negative length") << false << QRect(0, 0, 800, 600) << -5 << u"800 × 0px"_qs;
    }
    void outputSize()
    {
        QFETCH(bool, horizontal);
        QFETCH(QRect, region);
        QFETCH(int, length);
        QFETCH(QString, expected);
        LongScrollOptions options(region);
        options.Axis = horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
        LegacyLongScrollSession session(options, Settings(), {});
        session.SetCrossCuts(40, 30);
        QCOMPARE(session.FormatOutputSize(length), expected);
    }

    // The bar stays beside the region on the screen, and stays put while
    // the pointer rests on it.
    void theBarKeepsClearOfTheRegion()
    {
        const QRect region(100, 0, 500, 300);
        Run run(region);
        QVERIFY(run.WaitShown());
        auto* bar = dynamic_cast<Ostrane::Windows::LongScrollControlWindow*>(run.Session->ControlBar());
        QVERIFY(QTest::qWaitFor([&] { return bar->y() + 14 >= region.y() + region.height(); }, WaitMs));
        QVERIFY(run.Session->IsBarBelow(ScrollAxis::Vertical));
        QVERIFY(!QRect(bar->pos() + QPoint(14, 14), bar->size().shrunkBy(bar->ShadowMargin)).intersects(region));

        const QPoint rested = bar->pos();
        const QPoint centre = bar->geometry().center();
        QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())}));
        QVERIFY(QTest::qWaitFor([&] { return bar->IsPointerOver(); }, WaitMs));
        // The auto-scroll boxes widen the bar: it would move left to stay
        // right-aligned with the region.
        bar->SetAutoScrollEnabled(true);
        bar->adjustSize();
        run.Session->PlaceControlWindow();
        QCOMPARE(bar->pos(), rested);

        QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"5"_qs, u"5"_qs}));
        QVERIFY(QTest::qWaitFor([&] { return !bar->IsPointerOver(); }, WaitMs));
        run.Session->PlaceControlWindow();
        QVERIFY(bar->pos() != rested);
        QCOMPARE(bar->x() + bar->width() - 14, region.x() + region.width());
        bar->close();
        run.Wait();
    }

    void thePreviewShowsBesideTheRegion_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("on") << true;
        QTest::newRow("off in the settings") << false;
    }

    void thePreviewShowsBesideTheRegion()
    {
        QFETCH(bool, shown);
        const std::shared_ptr<AppSettings> settings = Settings();
        settings->ShowLongScrollPreview = shown;
        const QRect region(100, 100, 400, 300);
        Run run(region, settings);
        QVERIFY(run.WaitShown());
        LongScrollPreviewWindow* preview = run.Session->PreviewWindow();
        QCOMPARE(preview != nullptr, shown);
        if (!shown)
            QCOMPARE(run.Session->PreviewPushes(), 0);
        if (shown) {
            QVERIFY(QTest::qWaitFor([&] { return preview->Window()->isVisible(); }, WaitMs));
            const QRect host = preview->GetHostScreenRect();
            QVERIFY(preview->GetCounters().Requests >= 1);
            QCOMPARE(host.x(), region.x() + region.width() + 10);
            QCOMPARE(host.y() + host.height(), region.y() + region.height());
            // The bar keeps off it.
            run.Session->PlaceControlWindow();
            const QRect bar = run.Session->PlacedBarRect().marginsRemoved(QMargins(14, 14, 14, 20));
            QVERIFY(!bar.intersects(host));
        }
        run.Session->ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
    }

    // A feed 10 ms after the last one is skipped and marked pending; the
    // capture thread's idle turns retry it until 16 ms have gone, with no
    // new frame. The run's clock stands still unless the test moves it.
    void aSkippedPreviewFeedIsRetried()
    {
        ScrollPageProcess page({QStringLiteral("--step"), QStringLiteral("45")});
        const QRect viewport = page.WaitReady();
        std::atomic<qint64> now{100000};
        LegacyLongScrollSession::Environment environment;
        environment.Clock.Now = [&now] { return now.load(); };
        environment.Clock.Frequency = 1000;
        environment.Clock.Sleep = [](int ms) { QThread::msleep(ms); };
        const std::shared_ptr<AppSettings> settings = Settings();
        settings->ShowLongScrollPreview = true;
        Run run(viewport, settings, {}, std::move(environment));
        QVERIFY(run.WaitShown());
        LegacyLongScrollSession& session = *run.Session;
        QTRY_COMPARE_WITH_TIMEOUT(session.PreviewPushes(), 1, WaitMs);

        now += 10;
        const QPoint inside = viewport.center();
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(inside.x()),
                                          QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("5")}));
        QCOMPARE(page.WaitOffset(45), std::optional<int>(45));
        QTRY_COMPARE_WITH_TIMEOUT(session.CanvasLength(), viewport.height() + 45, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(session.IsPreviewPushPending(), WaitMs);
        QCOMPARE(session.PreviewPushes(), 1);

        now += 6;
        QTRY_COMPARE_WITH_TIMEOUT(session.PreviewPushes(), 2, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsPreviewPushPending(), WaitMs);
        session.ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
    }

    void afterTheRunNothingRemains()
    {
        Run run(QRect(0, 0, 200, 150));
        QVERIFY(run.WaitShown());
        QVERIFY(run.Session->HasCaptureThread());
        QVERIFY(run.Session->HasCompletionShortcuts());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        QPointer<QWidget> bar = dynamic_cast<QWidget*>(run.Session->ControlBar());

        // Closing the bar is a cancel.
        bar->close();
        LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("长截图已取消"));
        QVERIFY(bar.isNull());
        QVERIFY(!run.Session->ControlBar());
        QVERIFY(!run.Session->HasCaptureThread());
        QVERIFY(!run.Session->HasCompletionShortcuts());
        QCOMPARE(run.Session->StripCount(), 0);
        QCOMPARE(run.Session->BitmapsHeld(), 0);
        QCOMPARE(run.Session->StatusText(), QStringLiteral("已复位"));
        // The keys are free again: another client can take Escape.
        QVERIFY(Key(QStringLiteral("Escape")));
    }

    void scrolledFramesMatchThePageAtItsOffset()
    {
        ScrollPageProcess page({QStringLiteral("--step"), QStringLiteral("45")});
        const QRect viewport = page.WaitReady();
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        std::mutex lock;
        QList<QImage> frames;
        LegacyLongScrollSession::Environment environment;
        environment.FrameTaken = [&](const CapturedFrame& frame) {
            const std::lock_guard guard(lock);
            frames.append(frame.Bitmap.copy());
        };
        Run run(viewport, Settings(), {}, std::move(environment));
        QVERIFY(run.WaitShown());

        const QPoint inside = viewport.center();
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(inside.x()),
                                          QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("5"),
                                          QStringLiteral("click"), QStringLiteral("5")}));
        const std::optional<int> offset = page.WaitOffset(90);
        QCOMPARE(offset, std::optional<int>(90));
        const QImage expected = page.TruthAt(90);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::lock_guard guard(lock);
                for (const QImage& frame : std::as_const(frames))
                    if (SamePixels(frame, expected))
                        return true;
                return false;
            },
            WaitMs));
        {
            // The seed came first: the page as it was when the run began.
            const std::lock_guard guard(lock);
            QVERIFY(SamePixels(frames.front(), page.TruthAt(0)));
        }
        run.Session->ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
    }

    void stillScreenBacksOff()
    {
        std::mutex lock;
        QList<int> sleeps;
        LegacyLongScrollSession::Environment environment;
        environment.Clock = LongScrollClock::System();
        const auto sleep = environment.Clock.Sleep;
        environment.Clock.Sleep = [&, sleep](int ms) {
            {
                const std::lock_guard guard(lock);
                sleeps.append(ms);
            }
            sleep(1);
        };
        Run run(
            QRect(0, 0, 120, 90), Settings(), [](LongScrollOptions& options) { options.CaptureIntervalMs = 5; },
            std::move(environment));
        // A new grab waits the interval (5 ms still waits 16); then a still
        // screen backs off. The run's own windows may change the screen while
        // they settle, which starts the sequence again.
        const QList<int> backOff{16, 4, 8, 16, 33, 66, 66, 66};
        const bool backedOff = QTest::qWaitFor(
            [&] {
                const std::lock_guard guard(lock);
                // 2 ms is the wait while the stitcher has two frames queued,
                // which a loaded machine sees between any two steps.
                QList<int> steps = sleeps;
                steps.removeAll(2);
                for (qsizetype at = 0; at + backOff.size() <= steps.size(); ++at) {
                    if (steps.mid(at, backOff.size()) == backOff)
                        return true;
                }
                return false;
            },
            WaitMs);
        run.Session->ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
        const std::lock_guard guard(lock);
        QStringList seen;
        for (const int ms : sleeps)
            seen.append(QString::number(ms));
        QVERIFY2(backedOff, qPrintable(QStringLiteral("sleeps: ") + seen.join(QStringLiteral(", "))));
    }

    void stickerCarriesTheImage()
    {
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        QVERIFY(ScreenShows(viewport, page.TruthAt(0)));
        Run run(viewport);
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        run.Session->ControlBar()->SetStatus({});
        QCOMPARE(run.Session->ControlBar()->Status(), QStringLiteral("等待接入采集循环..."));

        auto* bar = dynamic_cast<QWidget*>(run.Session->ControlBar());
        QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("BtnSticker")), Qt::LeftButton);
        LongScrollResult result = run.Wait();

        QCOMPARE(result.Message, QStringLiteral("长截图已贴图"));
        QVERIFY(!result.IsCancelled);
        QVERIFY(SamePixels(result.Bitmap, page.TruthAt(0)));
        result.Dispose();
        QVERIFY(result.Bitmap.isNull());
    }

    void quickSaveWritesTheNamedFile()
    {
        const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("quick"));
        QDir().mkpath(folder);
        Run run(QRect(0, 0, 160, 120), Settings(folder));
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));

        auto* bar = dynamic_cast<QWidget*>(run.Session->ControlBar());
        QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("BtnQuickSave")), Qt::LeftButton);
        LongScrollResult result = run.Wait();

        const QStringList files = QDir(folder).entryList(QDir::Files);
        QVERIFY2(files.size() == 1, qPrintable(result.Message));
        QVERIFY2(QRegularExpression(QStringLiteral("^Shot_\\d{8}_\\d{6}_Long\\.png$")).match(files[0]).hasMatch(),
                 qPrintable(files[0]));
        const QString path = QDir(folder).filePath(files[0]);
        QCOMPARE(result.Message, QStringLiteral("长截图已保存：") + path);
        QCOMPARE(result.SavedPath, path);
        QCOMPARE(QImage(path).size(), QSize(160, 120));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("fileTemplate");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("time placeholder") << "Shot_{yyyyMMdd_HHmmss}"
                                          << "^Shot_\\d{8}_\\d{6}_Long\\.png$";
        QTest::newRow("already long, any case") << "LONGSHOT"
                                                << "^LONGSHOT\\.png$";
        QTest::newRow("chinese") << "长截图_{yyyyMMdd_HHmmss}"
                                 << "^长截图_\\d{8}_\\d{6}\\.png$";
        QTest::newRow("blank") << ""
                               << "^LongScreenshot_\\d{8}_\\d{6}\\.png$";
        QTest::newRow("no folder escape") << "../../x/{yyyyMMdd_HHmmss}"
                                          << "^x\\d{8}_\\d{6}_Long\\.png$";
    }
    void fileNames()
    {
        QFETCH(QString, fileTemplate);
        QFETCH(QString, pattern);
        auto settings = Settings();
        settings->FileNameTemplate = fileTemplate;
        const LegacyLongScrollSession session(LongScrollOptions(QRect(0, 0, 10, 10)), settings, {});
        const QString name = session.ResolveFileName();
        QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
    }

    void aTemplateWithoutTimeNeverOverwrites()
    {
        const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("unique"));
        QDir().mkpath(folder);
        auto settings = Settings(folder);
        settings->FileNameTemplate = QStringLiteral("LONGSHOT");
        QFile(QDir(folder).filePath(QStringLiteral("LONGSHOT.png"))).open(QIODevice::WriteOnly);
        const LegacyLongScrollSession session(LongScrollOptions(QRect(0, 0, 10, 10)), settings, {});
        QCOMPARE(session.ResolveDefaultOutputPath(), QDir(folder).filePath(QStringLiteral("LONGSHOT_1.png")));
    }

    void aDeletedSaveFolderFallsBackToPictures()
    {
        const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("deleted"));
        QDir().mkpath(folder);
        QDir(folder).removeRecursively();
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QDir().mkpath(pictures);
        const LogWatch log;
        const LegacyLongScrollSession session(LongScrollOptions(QRect(0, 0, 10, 10)), Settings(folder), {});
        const QString path = session.ResolveDefaultOutputPath();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(pictures).absoluteFilePath());
        QVERIFY2(log.Contains(QStringLiteral("WARN"),
                              QStringLiteral("LegacyLongScrollSession: 保存目录不可写，改用默认目录 dir=")),
                 qPrintable(log.Lines().join(u'\n')));
        QVERIFY(!LegacyLongScrollSession::IsDirectoryWritable(folder));
        QVERIFY(!LegacyLongScrollSession::IsDirectoryWritable(QString()));
        QVERIFY(LegacyLongScrollSession::IsDirectoryWritable(pictures));
    }

    void saveAsFollowsTheExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("no extension") << "plain"
                                      << "plain.png" << QByteArray("png");
        QTest::newRow("jpg") << "photo.jpg"
                             << "photo.jpg" << QByteArray("jpeg");
    }
    void saveAsFollowsTheExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("saveas-") + written);
        QDir().mkpath(folder);
        Run run(QRect(0, 0, 160, 120));
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));

        const QString target = QDir(folder).filePath(chosen);
        (void)run.Session->SaveAsAsync([target]() -> QCoro::Task<std::optional<QString>> { co_return target; });
        LongScrollResult result = run.Wait();

        const QString path = QDir(folder).filePath(written);
        QCOMPARE(result.Message, QStringLiteral("长截图已保存至：") + path);
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(160, 120));
    }

    void aCancelledSaveAsDialogKeepsTheRunGoing()
    {
        Run run(QRect(0, 0, 160, 120));
        QVERIFY(run.WaitShown());
        bool asked = false;
        QCoro::waitFor(run.Session->SaveAsAsync([&]() -> QCoro::Task<std::optional<QString>> {
            asked = true;
            co_return std::nullopt;
        }));
        QVERIFY(asked);
        QVERIFY(run.Session->IsRunning());
        QVERIFY(run.Session->HasCompletionShortcuts());
        // The keys work again.
        QVERIFY(Key(QStringLiteral("Escape")));
        QCOMPARE(run.Wait().Message, QStringLiteral("长截图已取消"));
    }

    // Started from the bar's button, auto-scroll runs the page to its end
    // and the image is the page itself.
    void autoScrollRunsThePageToItsEnd_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("vertical") << false;
        QTest::newRow("horizontal") << true;
    }
    void autoScrollRunsThePageToItsEnd()
    {
        QFETCH(bool, horizontal);
        ScrollPageProcess page({QStringLiteral("--axis"), horizontal ? QStringLiteral("h") : QStringLiteral("v"),
                                QStringLiteral("--length"), QStringLiteral("1000")});
        const QRect viewport = page.WaitReady();
        QVERIFY(!viewport.isEmpty());
        const LogWatch log;
        Run run(viewport, Settings(), [horizontal](LongScrollOptions& options) {
            options.Axis = horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
        });
        QVERIFY(run.WaitShown());
        QVERIFY(run.Session->IsMouseHookInstalled());
        auto* button = dynamic_cast<QWidget*>(run.Session->ControlBar())
                           ->findChild<QAbstractButton*>(QStringLiteral("BtnAutoScroll"));
        QVERIFY(button);
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(run.Session->AutoScrollEnabled());

        const int end = 1000 - (horizontal ? viewport.width() : viewport.height());
        QCOMPARE(page.WaitOffset(end), std::optional<int>(end));
        QVERIFY(QTest::qWaitFor([&] { return !run.Session->AutoScrollEnabled(); }, 60000));
        // A still page shows no identical frames (the capture skips an
        // unchanged screen): the steps that find the end go unanswered. The
        // hint is posted to the bar after the stop.
        QTRY_COMPARE_WITH_TIMEOUT(HintText(*run.Session),
                                  QStringLiteral("自动滚动已停止：窗口不再响应滚动注入，已拼接内容将保留"), WaitMs);
        QVERIFY(run.Session->InjectionSerial() > (horizontal ? 80 : 10));
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LongScroll.AutoScrollState: enabled=False, previous=True, axis=") +
                                 (horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical")) +
                                 QStringLiteral(", reason=internal-stop")));
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.AutoScrollResponse: count=1,")));
        QVERIFY(Ostrane::LongScroll::GrayFrameCache::Held() > 0);

        run.Session->ControlBar()->RequestFinish();
        LongScrollResult result = run.Wait();
        QCOMPARE(result.Message, QStringLiteral("长截图已复制到剪贴板"));
        // The frames' gray forms go with the run.
        QCOMPARE(Ostrane::LongScroll::GrayFrameCache::Held(), 0);
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.MouseHook: uninstalled=True")));
        const std::optional<QImage> copied = ClipboardPng();
        QVERIFY(copied);
        QCOMPARE(horizontal ? copied->width() : copied->height(), 1000);
        const QString summary = AccuracySummary(*copied, page.TruthPath(), horizontal);
        QVERIFY2(summary.startsWith(QStringLiteral("exact=100")), qPrintable(summary));
    }

    // At the page's end the handle is dragged up 50 px and back down 20:
    // the result loses its last 50 rows, the region its lower 50 and then
    // grows 20 again; Return copies the page less those rows.
    void theTrimHandleCutsTheResult()
    {
        ScrollPageProcess page({QStringLiteral("--length"), QStringLiteral("1000")});
        const QRect viewport = page.WaitReady();
        QVERIFY(!viewport.isEmpty());
        const LogWatch log;
        std::mutex framesLock;
        QList<QImage> frames;
        LegacyLongScrollSession::Environment environment;
        environment.FrameTaken = [&](const CapturedFrame& frame) {
            const std::lock_guard guard(framesLock);
            frames.append(frame.Bitmap.copy());
        };
        const auto framesOfHeight = [&](int height) {
            const std::lock_guard guard(framesLock);
            QList<QImage> found;
            for (const QImage& frame : std::as_const(frames)) {
                if (frame.height() == height)
                    found.append(frame);
            }
            return found;
        };
        Run run(viewport, Settings(), {}, std::move(environment));
        QVERIFY(run.WaitShown());
        QVERIFY(run.Session->Overlay() && run.Session->Overlay()->IsShown());
        auto* bar = dynamic_cast<QWidget*>(run.Session->ControlBar());
        auto* autoScroll = bar->findChild<QAbstractButton*>(QStringLiteral("BtnAutoScroll"));
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        QTest::mouseClick(autoScroll, Qt::LeftButton);
        QCOMPARE(page.WaitOffset(1000 - viewport.height()), std::optional<int>(1000 - viewport.height()));
        QVERIFY(QTest::qWaitFor([&] { return !run.Session->AutoScrollEnabled(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return run.Session->GetDisplayHeight() == 1000; }, WaitMs));

        auto* handle = bar->findChild<QWidget*>(QStringLiteral("BtnManualOffset"));
        QVERIFY(handle);
        // Gives the step that failed, or nothing.
        const auto drag = [&](int delta) -> QString {
            // Relative to the bar's window as the server has it: the bar
            // moves with the region, and Qt knows its new place first.
            const QPoint at = handle->mapTo(handle->window(), handle->rect().center());
            // The move is the server's once it has the window where Qt put it.
            const auto serverHasTheBar = [&] {
                QRect server;
                return Ostrane::Platform::NativeMethods::GetWindowRect(
                           static_cast<Ostrane::Platform::NativeHandle>(handle->window()->winId()), server) &&
                       server.topLeft() == handle->window()->geometry().topLeft();
            };
            if (!QTest::qWaitFor(serverHasTheBar, WaitMs))
                return QStringLiteral("the bar never reached its place");
            // Through a point beside it: a pointer the moved bar brought over
            // the handle would otherwise move nowhere, and the toolkit would
            // hear of no entry.
            const QString bar = QString::number(handle->window()->winId());
            if (!Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), bar,
                                           QString::number(at.x() + 3), QString::number(at.y() + 3),
                                           QStringLiteral("mousemove"), QStringLiteral("--window"), bar,
                                           QString::number(at.x()), QString::number(at.y())}))
                return QStringLiteral("move to the handle");
            // The server has the pointer over the handle once its enter
            // event arrived: only then does the press go to it.
            if (!QTest::qWaitFor([&] { return handle->underMouse(); }, WaitMs))
                return QStringLiteral("the pointer never reached the handle");
            if (!Tamrix::Test::RunXdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
                return QStringLiteral("press");
            if (!QTest::qWaitFor([&] { return run.Session->IsManualOffsetActive(); }, WaitMs))
                return QStringLiteral("the drag never started");
            if (!Tamrix::Test::RunXdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                           QStringLiteral("0"), QString::number(delta)}) ||
                !Tamrix::Test::RunXdotool({QStringLiteral("mouseup"), QStringLiteral("1")}))
                return QStringLiteral("move and release");
            if (!QTest::qWaitFor([&] { return !run.Session->IsManualOffsetActive(); }, WaitMs))
                return QStringLiteral("the drag never ended");
            return {};
        };
        const QString up = drag(-50);
        QVERIFY2(up.isEmpty(), qPrintable(up));
        QVERIFY2(log.Contains(QStringLiteral("INFO"),
                              QStringLiteral("ManualOffset: trim-bottom crop=50 (fixed+strips), remain=0")),
                 qPrintable(log.Lines().join(QLatin1Char('\n'))));
        QCOMPARE(run.Session->CaptureRegion(), viewport.adjusted(0, 0, 0, -50));
        QCOMPARE(run.Session->Overlay()->Region(), viewport.adjusted(0, 0, 0, -50));
        // The capture grabs the new region; its first frame is only the
        // new previous frame.
        const int end = 1000 - viewport.height();
        QVERIFY(QTest::qWaitFor([&] { return !framesOfHeight(viewport.height() - 50).isEmpty(); }, WaitMs));
        QVERIFY(SamePixels(framesOfHeight(viewport.height() - 50).first(),
                           page.TruthAt(end).copy(0, 0, viewport.width(), viewport.height() - 50)));
        QCOMPARE(run.Session->GetDisplayHeight(), 950);
        const QString down = drag(20);
        QVERIFY2(down.isEmpty(), qPrintable(down));
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("ManualOffset: extend-bottom delta=20, ")));
        QCOMPARE(run.Session->CaptureRegion(), viewport.adjusted(0, 0, 0, -30));

        QVERIFY(Key(QStringLiteral("Return")));
        LongScrollResult result = run.Wait();
        QCOMPARE(result.Message, QStringLiteral("长截图已复制到剪贴板"));
        const std::optional<QImage> copied = ClipboardPng();
        QVERIFY(copied);
        QCOMPARE(copied->height(), 950);
        const QString truth = Tamrix::Test::ScratchPath(QStringLiteral("truth-trimmed.png"));
        QVERIFY(QImage(page.TruthPath()).copy(0, 0, viewport.width(), 950).save(truth));
        const QString summary = AccuracySummary(*copied, truth, false);
        QVERIFY2(summary.startsWith(QStringLiteral("exact=100")), qPrintable(summary));
    }

    // A sticky header of 60 rows and a footer of 30 inside the region: the
    // image holds each once and the page between them row for row.
    void stickyBandsInsideTheRegionAreKeptOnce()
    {
        ScrollPageProcess page({QStringLiteral("--axis"), QStringLiteral("v"), QStringLiteral("--viewport"),
                                QStringLiteral("480x600"), QStringLiteral("--length"), QStringLiteral("2000"),
                                QStringLiteral("--row-code"), QStringLiteral("--sticky-header"), QStringLiteral("60"),
                                QStringLiteral("--sticky-footer"), QStringLiteral("30")});
        const QRect viewport = page.WaitReady();
        QVERIFY(!viewport.isEmpty());
        const LogWatch log;
        Run run(viewport, Settings(), [](LongScrollOptions& options) { options.Axis = ScrollAxis::Vertical; });
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        // The user's wheel, one notch at a time, each answered by the worker:
        // the cheap paths fail on the still bands, the third failure reaches
        // the full estimate.
        const auto decisions = [&log] {
            int count = 0;
            for (const QString& line : log.Messages(QStringLiteral("INFO")))
                count += line.startsWith(u"LongScroll.StitchDecision stage=") && !line.contains(u"stage=estimate");
            return count;
        };
        const QPoint inside = viewport.center();
        QVERIFY(Tamrix::Test::RunXdotool(
            {QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())}));
        const int end = 2000 - viewport.height();
        for (int offset = 60; offset < end + 60; offset += 60) {
            const int before = decisions();
            QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("click"), QStringLiteral("5")}));
            QCOMPARE(page.WaitOffset(std::min(offset, end)), std::optional<int>(std::min(offset, end)));
            QVERIFY(QTest::qWaitFor([&] { return decisions() > before; }, WaitMs));
        }
        if (!log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.FixedLayerPromoted")))
            for (const QString& line : log.Messages())
                if (line.contains(u"StitchDecision") || line.contains(u"Retry") || line.contains(u"Fixed"))
                    qInfo().noquote() << line.left(400);
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.FixedLayerPromoted")));
        run.Session->ControlBar()->RequestFinish();
        QCOMPARE(run.Wait().Message, QStringLiteral("长截图已复制到剪贴板"));

        const std::optional<QImage> copied = ClipboardPng();
        QVERIFY(copied);
        QCOMPARE(copied->size(), QSize(viewport.width(), 2000));
        const QImage image = copied->convertToFormat(QImage::Format_RGB32);
        const auto bandRows = [&image](int from, int to, QRgb colour) {
            for (int y = from; y < to; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu))
                        return false;
            return true;
        };
        QVERIFY(bandRows(0, 60, qRgb(40, 60, 160)));
        QVERIFY(bandRows(1970, 2000, qRgb(160, 60, 40)));
        const QImage truth = QImage(page.TruthPath()).convertToFormat(QImage::Format_RGB32);
        QVERIFY(SamePixels(image.copy(0, 60, viewport.width(), 1910), truth.copy(0, 60, viewport.width(), 1910)));
    }

    // A sideways page under a still toolbar of 60 rows and a status bar of
    // 30: the first step cuts 76 rows from every strip, the status bar
    // (under 40 rows) stays, and the rest is the page itself.
    void sidewaysRunsCutTheStillToolbar()
    {
        ScrollPageProcess page({QStringLiteral("--axis"), QStringLiteral("h"), QStringLiteral("--length"),
                                QStringLiteral("1000"), QStringLiteral("--toolbar-rows"), QStringLiteral("60"),
                                QStringLiteral("--sidebar"), QStringLiteral("30")});
        const QRect viewport = page.WaitReady();
        QVERIFY(!viewport.isEmpty());
        const LogWatch log;
        Run run(viewport, Settings(), [](LongScrollOptions& options) { options.Axis = ScrollAxis::Horizontal; });
        QVERIFY(run.WaitShown());
        auto* button = dynamic_cast<QWidget*>(run.Session->ControlBar())
                           ->findChild<QAbstractButton*>(QStringLiteral("BtnAutoScroll"));
        QVERIFY(button);
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        QTest::mouseClick(button, Qt::LeftButton);
        const int end = 1000 - viewport.width();
        QCOMPARE(page.WaitOffset(end), std::optional<int>(end));
        QVERIFY(QTest::qWaitFor([&] { return !run.Session->AutoScrollEnabled(); }, 60000));
        run.Session->ControlBar()->RequestFinish();
        QCOMPARE(run.Wait().Message, QStringLiteral("长截图已复制到剪贴板"));

        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.CrossStaticBands: top=76, bottom=0")));
        const std::optional<QImage> copied = ClipboardPng();
        QVERIFY(copied);
        const int kept = viewport.height() - 76;
        QCOMPARE(copied->size(), QSize(1000, kept));
        const QImage truth = QImage(page.TruthPath()).convertToFormat(QImage::Format_RGB32);
        const int moving = kept - 30;
        QVERIFY(SamePixels(copied->copy(0, 0, 1000, moving), truth.copy(0, 76, 1000, moving)));
    }

    // The user's own wheel, Shift and scroll-bar drags, seen by the run's
    // hook while it runs; a frozen clock keeps each hint.
    void theUsersInputGivesTheDirection()
    {
        LegacyLongScrollSession::Environment environment;
        const LongScrollClock system = LongScrollClock::System();
        const qint64 frozen = system.Now();
        environment.Clock.Now = [frozen] { return frozen; };
        environment.Clock.Frequency = system.Frequency;
        environment.Clock.Sleep = system.Sleep;
        const QRect region(200, 200, 400, 240);
        Run run(
            region, Settings(), [](LongScrollOptions& options) { options.Axis = ScrollAxis::Horizontal; },
            std::move(environment));
        QVERIFY(run.WaitShown());
        QVERIFY(run.Session->IsMouseHookInstalled());
        LegacyLongScrollSession& session = *run.Session;
        const auto wheel = [&](const QStringList& input, int direction, const QString& source) {
            QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")};
            if (!Tamrix::Test::RunXdotool(arguments + input))
                return false;
            return QTest::qWaitFor(
                [&] {
                    QString named;
                    return session.GetRecentWheelDirection(named) == direction && named == source;
                },
                WaitMs);
        };
        const QString click = QStringLiteral("click");
        QVERIFY(wheel({click, QStringLiteral("7")}, 1, QStringLiteral("HorizontalWheel")));
        QVERIFY(wheel({click, QStringLiteral("6")}, -1, QStringLiteral("HorizontalWheel")));
        QVERIFY(wheel({click, QStringLiteral("4")}, -1, QStringLiteral("VerticalWheel")));
        // Shift is read when the turn is seen: it stays down until then.
        QVERIFY(wheel({QStringLiteral("keydown"), QStringLiteral("shift"), click, QStringLiteral("5")}, 1,
                      QStringLiteral("ShiftWheel")));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("keyup"), QStringLiteral("shift")}));

        // A drag along the bottom band, to the left; each step once the hook saw the one before.
        const LogWatch log;
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("432"),
                                          QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return log.Contains(QStringLiteral("INFO"),
                                    QStringLiteral("LongScroll.ScrollbarDrag: phase=start, pt=(500,432)"));
            },
            WaitMs));
        // A relative move: a warp is no device motion.
        QVERIFY(Tamrix::Test::RunXdotool(
            {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("-40"), QStringLiteral("0")}));
        QVERIFY(QTest::qWaitFor([&] { return session.GetRecentHorizontalScrollbarDragDirection() == -1; }, WaitMs));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return log.Contains(QStringLiteral("INFO"),
                                    QStringLiteral("LongScroll.ScrollbarDrag: phase=end, recentDirection=Leading"));
            },
            WaitMs));
        run.Session->ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
    }

    // Auto-scroll grows the image until the memory stop; it stays on without
    // injecting, and the wheel within 300 px of the region no longer reaches
    // the page; farther away it scrolls.
    void atTheLimitTheWheelIsHeldBack()
    {
        // A third of 3 bytes: the budget's check at the twentieth growth stops.
        LongScrollBudget::SetAvailableBytesSource([] { return qint64(3); });
        const auto restore = qScopeGuard([] { LongScrollBudget::SetAvailableBytesSource({}); });
        ScrollPageProcess page;
        const QRect viewport = page.WaitReady();
        ScrollPageProcess far({QStringLiteral("--at"), QStringLiteral("900,560"), QStringLiteral("--viewport"),
                               QStringLiteral("320x200")});
        const QRect farViewport = far.WaitReady();
        QVERIFY(!viewport.isEmpty() && !farViewport.isEmpty());
        const LogWatch log;
        Run run(viewport);
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));
        run.Session->OnAutoScrollClicked();
        QVERIFY(QTest::qWaitFor([&] { return run.Session->MaximumReached(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return run.Session->IsWheelBlocked(); }, WaitMs));
        const QString notice = QStringLiteral("这台机器此刻内存吃紧，已停止追加，请点保存");
        QVERIFY(QTest::qWaitFor([&] { return HintText(*run.Session) == notice; }, WaitMs));
        QVERIFY(run.Session->AutoScrollEnabled());
        const int injected = run.Session->InjectionSerial();
        const std::optional<int> offset = page.LastOffset();
        QVERIFY(offset);

        const QPoint near = viewport.topLeft() + QPoint(viewport.width() + 250, viewport.height() / 2);
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(viewport.center().x()),
                                          QString::number(viewport.center().y()), QStringLiteral("click"),
                                          QStringLiteral("5"), QStringLiteral("mousemove"), QString::number(near.x()),
                                          QString::number(near.y()), QStringLiteral("click"), QStringLiteral("5")}));
        QVERIFY(QTest::qWaitFor([&] { return run.Session->SwallowedWheels() == 2; }, WaitMs));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(farViewport.center().x()),
                                          QString::number(farViewport.center().y()), QStringLiteral("click"),
                                          QStringLiteral("5")}));
        QCOMPARE(far.WaitOffset(60), std::optional<int>(60));
        QCOMPARE(page.LastOffset(), offset);
        QCOMPARE(run.Session->SwallowedWheels(), 2);
        QCOMPARE(run.Session->InjectionSerial(), injected);
        QVERIFY(run.Session->AutoScrollEnabled());
        QVERIFY(log.Contains(QStringLiteral("WARN"), QStringLiteral("LongScroll.BudgetPressure 提前收口")));
        run.Session->ControlBar()->RequestCancel();
        QVERIFY(run.Wait().IsCancelled);
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LongScroll.AutoScrollState: enabled=False, previous=True, axis=Vertical, "
                                            "reason=internal-stop")));
    }

    void aFailedWriteKeepsTheImage()
    {
        const QString blocker = Tamrix::Test::ScratchPath(QStringLiteral("not-a-folder"));
        QFile(blocker).open(QIODevice::WriteOnly);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QDir().mkpath(pictures);
        const LogWatch log;
        Run run(QRect(0, 0, 160, 120));
        QVERIFY(run.WaitShown());
        QVERIFY(QTest::qWaitFor([&] { return run.Session->StripCount() == 1; }, WaitMs));

        const QString target = QDir(blocker).filePath(QStringLiteral("lost.png"));
        (void)run.Session->SaveAsAsync([target]() -> QCoro::Task<std::optional<QString>> { co_return target; });
        LongScrollResult result = run.Wait();

        const QString landed = QDir(pictures).filePath(QStringLiteral("lost.png"));
        QCOMPARE(result.Message, QStringLiteral("长截图已保存至：") + QFileInfo(landed).absoluteFilePath());
        QVERIFY(!result.IsCancelled);
        QCOMPARE(QImage(landed).size(), QSize(160, 120));
        QVERIFY(log.Contains(QStringLiteral("ERROR"), QStringLiteral("LegacyLongScrollSession: 保存文件发生异常：")));
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("LegacyLongScrollSession: 原路径写入失败，已改存 path=")));
    }
};

TAMRIX_CLIPBOARD_TEST_MAIN(tst_LegacyLongScrollSession)
#include "tst_LegacyLongScrollSession.moc"
