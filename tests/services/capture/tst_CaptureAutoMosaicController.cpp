#include "CaptureAnnotationTestSupport.h"

#include "base/logging/AppLogger.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/ocr/OcrTextRegionDetector.h"
#include "core/capture/selection/SelectionState.h"
#include "services/capture/CaptureAutoMosaicController.h"
#include "services/capture/CaptureSession.h"

#include <QCoroTask>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::AppLogger;
using Ostrane::Core::Capture::OcrTextRegionDetector;
using Ostrane::Services::CaptureAnnotationTool;
using Ostrane::Services::CaptureAutoMosaicController;
using Tamrix::Test::ToolCapture;

namespace {

// Answers every picture with the same lines, in picture pixels, from the pool.
class FixedLinesDetector final : public OcrTextRegionDetector
{
public:
    explicit FixedLinesDetector(QList<QRectF> lines)
        : Lines(std::move(lines))
    {}

    QFuture<QList<QRectF>> DetectTextRegionsAsync(const QImage& bitmap, double scale, std::stop_token) override
    {
        Seen = bitmap;
        Scale = scale;
        const QList<QRectF> lines = Lines;
        return QtConcurrent::run([lines] { return lines; });
    }

    QList<QRectF> Lines;
    QImage Seen;
    double Scale = 0;
};

struct Mosaic
{
    ToolCapture Capture;
    std::shared_ptr<FixedLinesDetector> Detector;
    QList<std::chrono::milliseconds> Waits;
    std::function<void()> DuringWait;

    explicit Mosaic(QList<QRectF> lines, bool realDetector = false)
        : Detector(std::make_shared<FixedLinesDetector>(std::move(lines)))
    {
        if (!realDetector)
            Capture.Session->SetTextRegionDetector(Detector);
    }

    bool Start(QRect selection)
    {
        if (!Capture.Start(selection))
            return false;
        Controller().SetDelay([this](std::chrono::milliseconds span) -> QCoro::Task<void> {
            Waits.append(span);
            if (DuringWait)
                DuringWait();
            co_return;
        });
        return true;
    }
    CaptureAutoMosaicController& Controller() const { return *Capture.State().AutoMosaic(); }
    bool Run()
    {
        QCoro::Task<void> task = Controller().RunAutoMosaicRecognition();
        QCoro::waitFor(std::move(task));
        return true;
    }
};

QRectF ToRectF(const FloatRect& rect)
{
    return QRectF(rect.X, rect.Y, rect.Width, rect.Height);
}

} // namespace

class tst_CaptureAutoMosaicController : public QObject
{
    Q_OBJECT

private slots:
    void paddingTable_data();
    void paddingTable();
    void foundLinesBecomeBoxesInsideTheSelection();
    void aClickedBoxBecomesOneBlurShape();
    void boxesFollowTheCopiedRegion_data();
    void boxesFollowTheCopiedRegion();
    void withoutTheDetectionModelNothingIsFound();
};

void tst_CaptureAutoMosaicController::paddingTable_data()
{
    QTest::addColumn<QRectF>("line");
    QTest::addColumn<QRectF>("box");
    [[maybe_unused]] const QRectF bounds(100, 100, 400, 300);
    QTest::newRow("30x10: 4 px each side") << QRectF(200, 200, 30, 10) << QRectF(196, 196, 38, 18);
    QTest::newRow("200 wide: 10 px left and right") << QRectF(200, 200, 200, 10) << QRectF(190, 196, 220, 18);
    QTest::newRow("50 high: 8 px top and bottom") << QRectF(200, 200, 60, 50) << QRectF(192.8, 192, 74.4, 66);
    QTest::newRow("touching the left edge") << QRectF(100, 200, 30, 10) << QRectF(100, 196, 34, 18);
    QTest::newRow("touching the bottom edge") << QRectF(200, 390, 30, 10) << QRectF(196, 386, 38, 14);
}

void tst_CaptureAutoMosaicController::paddingTable()
{
    QFETCH(QRectF, line);
    QFETCH(QRectF, box);
    const FloatRect bounds(100, 100, 400, 300);
    const FloatRect rect(static_cast<float>(line.x()), static_cast<float>(line.y()), static_cast<float>(line.width()),
                         static_cast<float>(line.height()));
    const QRectF got = ToRectF(CaptureAutoMosaicController::ExpandAutoMosaicRect(rect, bounds));
    QVERIFY2(std::abs(got.x() - box.x()) < 1e-3 && std::abs(got.y() - box.y()) < 1e-3 &&
                 std::abs(got.width() - box.width()) < 1e-3 && std::abs(got.height() - box.height()) < 1e-3,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void tst_CaptureAutoMosaicController::foundLinesBecomeBoxesInsideTheSelection()
{
    Mosaic mosaic({QRectF(20, 30, 30, 10), QRectF(0, 100, 200, 12), QRectF(10, 10, 1, 0.5)});
    QVERIFY(mosaic.Start(QRect(100, 100, 400, 300)));
    QVERIFY(mosaic.Run());
    // The region copied is the selection, 1:1.
    QCOMPARE(mosaic.Detector->Seen.size(), QSize(400, 300));
    QCOMPARE(mosaic.Detector->Scale, 1.0);
    const QList<FloatRect>& boxes = mosaic.Controller().AutoMosaicCandidates;
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(ToRectF(boxes.at(0)), QRectF(116, 126, 38, 18));
    // Touching the selection's left edge: no padding on that side.
    QCOMPARE(ToRectF(boxes.at(1)), QRectF(100, 196, 210, 20));
    QCOMPARE(mosaic.Capture.Host.Overlay.Surface.AutoMosaicHighlights().size(), 3);
    // "识别中" stayed up for the rest of 1.2 s, then went away.
    QCOMPARE(mosaic.Waits, QList<std::chrono::milliseconds>{std::chrono::milliseconds(1200)});
    QCOMPARE(mosaic.Capture.Host.Overlay.BusyChanges, (QList<bool>{true, false}));
}

void tst_CaptureAutoMosaicController::aClickedBoxBecomesOneBlurShape()
{
    Mosaic mosaic({QRectF(20, 30, 30, 10), QRectF(100, 150, 80, 14)});
    QVERIFY(mosaic.Start(QRect(100, 100, 400, 300)));
    QVERIFY(mosaic.Run());
    ToolCapture& capture = mosaic.Capture;
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Mosaic);
    const FloatRect box = mosaic.Controller().AutoMosaicCandidates.first();
    capture.Move(QPoint(130, 135), Qt::NoModifier, Qt::NoButton);
    QVERIFY(capture.Host.Overlay.Surface.HoveredAutoMosaicHighlight());
    capture.Press(QPoint(130, 135));
    capture.Release(QPoint(130, 135));
    QCOMPARE(capture.Shapes().size(), 1);
    const auto blur = std::dynamic_pointer_cast<const BlurShape>(capture.Shapes().first());
    QVERIFY(blur);
    QCOMPARE(ToRectF(blur->Rect()), ToRectF(box));
    QCOMPARE(capture.Undo->Depth(), 1);
    QCOMPARE(mosaic.Controller().AutoMosaicCandidates.size(), 1);
    QCOMPARE(capture.Host.Overlay.Surface.AutoMosaicHighlights().size(), 1);
    QCOMPARE(capture.Tools().SelectedShapeId, blur->Id());
    // Away from every box a press starts an ordinary drag.
    capture.Drag(QPoint(300, 300), QPoint(350, 355));
    QCOMPARE(capture.Shapes().size(), 2);
    QCOMPARE(ToRectF(std::dynamic_pointer_cast<const BlurShape>(capture.Shapes().last())->Rect()),
             QRectF(300, 300, 50, 55));
    QCOMPARE(mosaic.Controller().AutoMosaicCandidates.size(), 1);
}

void tst_CaptureAutoMosaicController::boxesFollowTheCopiedRegion_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<bool>("moveDuringWait");
    QTest::addColumn<QSize>("copied");
    QTest::addColumn<QRectF>("box");
    // The frame is (0, 0, 800, 600); the line is at (40, 50) of the copied picture.
    QTest::newRow("inside the frame") << QRect(100, 100, 400, 300) << false << QSize(400, 300)
                                      << QRectF(136, 146, 38, 18);
    QTest::newRow("past the left and top edge")
        << QRect(-60, -80, 400, 300) << false << QSize(340, 220) << QRectF(36, 46, 38, 18);
    QTest::newRow("moved by the keys while waiting")
        << QRect(100, 100, 400, 300) << true << QSize(400, 300) << QRectF(136, 146, 38, 18);
}

void tst_CaptureAutoMosaicController::boxesFollowTheCopiedRegion()
{
    QFETCH(QRect, selection);
    QFETCH(bool, moveDuringWait);
    QFETCH(QSize, copied);
    QFETCH(QRectF, box);
    Mosaic mosaic({QRectF(40, 50, 30, 10)});
    QVERIFY(mosaic.Start(selection));
    if (moveDuringWait)
        mosaic.DuringWait = [&mosaic] {
            for (int i = 0; i < 5; ++i)
                mosaic.Capture.Key(Qt::Key_Right);
        };
    QVERIFY(mosaic.Run());
    QCOMPARE(mosaic.Detector->Seen.size(), copied);
    QCOMPARE(mosaic.Controller().AutoMosaicCandidates.size(), 1);
    // The box stands on the text that was recognised, where it is on screen.
    QCOMPARE(ToRectF(mosaic.Controller().AutoMosaicCandidates.first()), box);
}

void tst_CaptureAutoMosaicController::withoutTheDetectionModelNothingIsFound()
{
    Mosaic mosaic({}, true);
    QVERIFY(mosaic.Start(QRect(100, 100, 400, 300)));
    const qsizetype logged = AppLogger::GetSnapshot().size();
    const QDateTime requested = Ostrane::Services::CaptureSession::LastOcrRequestUtc();
    QVERIFY(mosaic.Run());
    QVERIFY(mosaic.Controller().AutoMosaicCandidates.isEmpty());
    QVERIFY(mosaic.Capture.Host.Overlay.Surface.AutoMosaicHighlights().isEmpty());
    QCOMPARE(mosaic.Capture.Host.Overlay.BusyChanges, (QList<bool>{true, false}));
    // The session's own detector neither fails nor offers the component.
    const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
    for (qsizetype i = std::min(logged, entries.size()); i < entries.size(); ++i)
        QVERIFY2(entries.at(i).Level != u"WARN", qPrintable(entries.at(i).Message));
    QCOMPARE(Ostrane::Services::CaptureSession::LastOcrRequestUtc(), requested);
    // Without a committed selection nothing runs and the window is told it is idle.
    Mosaic idle({QRectF(0, 0, 10, 10)});
    QVERIFY(idle.Start(QRect()));
    QVERIFY(idle.Run());
    QCOMPARE(idle.Capture.Host.Overlay.BusyChanges, QList<bool>{false});
    QVERIFY(idle.Detector->Seen.isNull());
}

QTEST_MAIN(tst_CaptureAutoMosaicController)
#include "tst_CaptureAutoMosaicController.moc"
