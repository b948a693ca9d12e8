#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"

#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "services/capture/CaptureSession.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/PinSyncGate.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>

using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::StickerExportController;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

using StickerDesktop::Ink;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::RootPixel;
using StickerDesktop::Settle;

namespace {

// The target sticker's content starts here; its window 16 px further up
// and left (scale 1 on a 96 DPI screen).
const QPoint Origin(300, 300);

// What shows on the root passes through the compositor: a loaded machine
// can take seconds.
constexpr int CompositorWaitMs = 20000;

// A recogniser that reads one line at the top-left of every picture, 10 px a
// character: the picture's "Line" text, "ab" where it has none. It counts its
// runs and can be told to fail its next run.
class CountingRecognizer final : public OcrLineRecognizer
{
public:
    std::atomic<int> Runs{0};
    std::atomic<bool> FailNext{false};

    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& image) override
    {
        ++Runs;
        const bool fail = FailNext.exchange(false);
        const QString written = image.text(u"Line"_qs);
        const QString text = written.isEmpty() ? u"ab"_qs : written;
        return QtConcurrent::run(&m_pool, [fail, text] {
            if (fail)
                throw std::runtime_error("engine failed");
            OcrLineRegion line;
            line.Text = text;
            line.Index = 0;
            line.Bounds = QRectF(0, 0, 10.0 * text.size(), 10);
            return QList<OcrLineRegion>{line};
        });
    }

private:
    QThreadPool m_pool;
};

// Waits until the toolkit finds the sticker under the screen point, so a
// click there reaches it.
bool StickerAt(StickerWindow* sticker, const QPoint& screen)
{
    QWidget* widget = QApplication::widgetAt(screen);
    return widget && widget->window() == sticker;
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<Ostrane::Windows::StickerToastWindow*>(widget); toast && toast->Text() == text)
            return true;
    }
    return false;
}

QString WritePng(const QTemporaryDir& folder, const QString& name, const QImage& image)
{
    const QString path = folder.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

QRectF PictureRect(const StickerWindow* sticker, size_t index)
{
    const auto* view = sticker->Canvas().View();
    return view && index < view->Pictures().size() ? view->Pictures()[index]->Rect() : QRectF();
}

// Another sticker's Ctrl-drag of its picture file, dropped on the target at
// a point in window DIP.
void DropStickerFile(StickerWindow* target, StickerWindow* source, const QString& path, const QPointF& at)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    StickerExportController::SetDragOut(source, path);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &drop);
    StickerExportController::ClearDragOutIf(source);
}

// Asks the X server, leaving the toolkit's own event queue unread, until the
// window has this rectangle.
bool ServerHasRect(quintptr window, const QRect& rect)
{
    const QDeadlineTimer deadline(CompositorWaitMs);
    QRect now;
    while (Ostrane::Platform::NativeMethods::GetWindowRect(window, now) && now != rect && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    return now == rect;
}

bool WindowManagerRuns()
{
    return StickerDesktop::RootProperty(u"_NET_SUPPORTING_WM_CHECK"_qs).contains(u"window id"_qs);
}

bool Xdo(const QStringList& arguments)
{
    const bool ok = RunXdotool(arguments);
    Settle();
    return ok;
}

} // namespace

class tst_StickerCanvasController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CaptureSession::SetSharedOcrService(m_engine); }
    void cleanup();
    void enteringShowsTheFirstPictureAndLeavingMergesIt();
    void boardFollowsAVariantSwitch();
    void keysToggleAndAnnotateLeavesFirst();
    void syntheticDrops_data();
    void syntheticDrops();
    void recognitionIsSharedPerPicture();
    void dragMovesAPicture();
    void wheelZoomsThePictureOrTheBoard_data();
    void wheelZoomsThePictureOrTheBoard();
    void ctrlCornerDragResizesTheWindow_data();
    void ctrlCornerDragResizesTheWindow();
    void ctrlDragOfAStickerJoinsTheCanvasAndClosesIt();
    void surfaceRetriesTheBoardUntilTheToolkitHasTheNewSize();
    void altDragSelectsAndCopiesTextAcrossTwoPictures();

private:
    std::shared_ptr<CountingRecognizer> m_engine = std::make_shared<CountingRecognizer>();
};

void tst_StickerCanvasController::cleanup()
{
    RunXdotool({u"keyup"_qs, u"ctrl"_qs, u"keyup"_qs, u"alt"_qs});
    RunXdotool({u"mouseup"_qs, u"1"_qs});
    StickerDesktop::CloseAllWindows();
}

void tst_StickerCanvasController::enteringShowsTheFirstPictureAndLeavingMergesIt()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    const QRect window = sticker->WindowRectPx();
    Ostrane::Core::AppSettings settings;
    settings.CaptureHistoryMode = u"On"_qs;
    const std::optional<QString> id =
        CaptureHistoryStore::TryRecord(Picture(200, 120), CaptureHistorySource::Sticker, std::nullopt, &settings);
    QVERIFY(id);
    CaptureHistoryStore::WaitForPendingWrites();
    sticker->SetHistoryId(*id);

    sticker->Canvas().ToggleCanvasMode();
    QVERIFY(sticker->IsCanvasMode());
    sticker->UpdateContextMenuState();
    QVERIFY(Ostrane::Windows::StickerMenuMarks::IsOn(sticker->MenuItem(u"MenuCanvasMode"_qs)));
    QVERIFY(sticker->MenuItem(u"MenuCanvasMode"_qs)->isEnabled());
    QVERIFY(!sticker->MenuItem(u"MenuImageAdjust"_qs)->isEnabled());
    QVERIFY(!sticker->MenuItem(u"MenuThumbnailMode"_qs)->isEnabled());
    QCOMPARE(sticker->Canvas().View()->BoardSize(), QSizeF(200, 120));
    QCOMPARE(sticker->Canvas().View()->Pictures().size(), size_t(1));
    // 90% of the picture about its centre.
    QCOMPARE(PictureRect(sticker, 0), QRectF(10, 6, 180, 108));
    // The board shows its checkerboard around the picture.
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(Origin.x() + 100, Origin.y() + 60), Ink, CompositorWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(Origin.x() + 3, Origin.y() + 3) != Ink, CompositorWaitMs);

    // Leaving merges at the board's pixel size: uncovered corners stay
    // transparent, and the window keeps its size.
    sticker->Canvas().ToggleCanvasMode();
    QVERIFY(!sticker->IsCanvasMode());
    const QImage merged = sticker->Image();
    QCOMPARE(merged.size(), QSize(200, 120));
    QCOMPARE(qAlpha(merged.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(merged.pixel(199, 119)), 0);
    QCOMPARE(merged.pixelColor(100, 60), Ink);
    QCOMPARE(sticker->Scale(), 1.0);
    QCOMPARE(sticker->WindowRectPx(), window);
    // The history record takes the merged board as image and clean copy.
    CaptureHistoryStore::WaitForPendingWrites();
    const std::optional<QString> clean = CaptureHistoryStore::ResolveCleanImagePath(*id);
    const std::optional<QString> full =
        CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(*id));
    QVERIFY(clean && full);
    for (const QString& path : {*clean, *full}) {
        const QImage stored(path);
        QCOMPARE(stored.size(), QSize(200, 120));
        QCOMPARE(qAlpha(stored.pixel(0, 0)), 0);
    }
    QVERIFY(!Ostrane::Windows::StickerMenuMarks::IsOn(sticker->MenuItem(u"MenuCanvasMode"_qs)));

    // The pictures are kept for the next entry, scaled to the sticker's new
    // size ...
    QVERIFY(sticker->Canvas().View());
    sticker->ApplyStickerScaleAnchored(1.5, u"test"_qs);
    sticker->CommitWheelGesture(u"test"_qs);
    QTRY_COMPARE(sticker->WindowRectPx().size(), QSize(332, 212));
    sticker->Canvas().ToggleCanvasMode();
    QCOMPARE(sticker->Canvas().View()->BoardSize(), QSizeF(300, 180));
    QCOMPARE(sticker->Canvas().View()->Pictures().size(), size_t(1));
    QCOMPARE(PictureRect(sticker, 0), QRectF(15, 9, 270, 162));
    sticker->Canvas().ToggleCanvasMode();
    QCOMPARE(sticker->Image().size(), QSize(300, 180));
    // ... until the picture is replaced by anything else.
    sticker->ReplaceImage(Picture(100, 100), false);
    QVERIFY(!sticker->Canvas().View());
    sticker->Canvas().ToggleCanvasMode();
    QCOMPARE(sticker->Canvas().View()->Pictures().size(), size_t(1));
}

void tst_StickerCanvasController::boardFollowsAVariantSwitch()
{
    auto& themes = Ostrane::Themes::ThemeResolver::Instance();
    themes.ApplyThemeMode(u"浅色"_qs);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    sticker->Canvas().ToggleCanvasMode();
    QVERIFY(sticker->IsCanvasMode());
    // A board pixel outside the picture shows one of the variant's two cell colours.
    const auto boardShows = [](QRgb background, QRgb tile) {
        const QColor seen = RootPixel(Origin.x() + 3, Origin.y() + 3);
        return Tamrix::Test::SameColour(seen, QColor::fromRgba(background), 2) ||
               Tamrix::Test::SameColour(seen, QColor::fromRgba(tile), 2);
    };
    QTRY_VERIFY_WITH_TIMEOUT(boardShows(0xFFF7F8FA, 0xFFE9ECF8), CompositorWaitMs);
    themes.ApplyThemeMode(u"暗色"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(boardShows(0xFF18191E, 0xFF222432), CompositorWaitMs);
    QVERIFY(sticker && sticker->IsCanvasMode());
    // Leaving and entering again under Dark keeps the dark board.
    sticker->Canvas().ToggleCanvasMode();
    sticker->Canvas().ToggleCanvasMode();
    QTRY_VERIFY_WITH_TIMEOUT(boardShows(0xFF18191E, 0xFF222432), CompositorWaitMs);
    themes.ApplyThemeMode(u"浅色"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(boardShows(0xFFF7F8FA, 0xFFE9ECF8), CompositorWaitMs);
}

void tst_StickerCanvasController::keysToggleAndAnnotateLeavesFirst()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    // "sticker.canvas" works both ways.
    QTest::keyClick(sticker, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(sticker->IsCanvasMode());
    QTest::keyClick(sticker, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!sticker->IsCanvasMode());
    QVERIFY(sticker->Canvas().View());
    // A locked sticker stays as it is.
    sticker->ToggleLock();
    QTest::keyClick(sticker, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!sticker->IsCanvasMode());
    sticker->ToggleLock();
    // The annotate key merges the board first, then annotates the merged
    // picture; the kept pictures go.
    QTest::keyClick(sticker, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(sticker->IsCanvasMode());
    QTest::keyClick(sticker, Qt::Key_Space);
    QVERIFY(!sticker->IsCanvasMode());
    QVERIFY(sticker->IsAnnotating());
    QVERIFY(!sticker->Canvas().View());
    QCOMPARE(sticker->Image().size(), QSize(200, 120));

    // A locked canvas is not merged for annotating.
    sticker->ExitAnnotationMode(u"测试"_qs);
    QTest::keyClick(sticker, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(sticker->IsCanvasMode());
    sticker->ToggleLock();
    QVERIFY(sticker->IsLocked());
    sticker->EnterAnnotationMode();
    QVERIFY(sticker->IsCanvasMode());
    QVERIFY(!sticker->IsAnnotating());
    QVERIFY(sticker->Canvas().View());
}

void tst_StickerCanvasController::syntheticDrops_data()
{
    QTest::addColumn<bool>("dragOutRuns");
    QTest::addColumn<bool>("pathInOtherCase");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("taken");
    QTest::newRow("another sticker's Ctrl-drag") << true << false << true << true;
    QTest::newRow("path differing in case") << true << true << true << false;
    QTest::newRow("Ctrl released") << true << false << false << false;
    QTest::newRow("file from the desktop") << false << false << true << false;
}

void tst_StickerCanvasController::syntheticDrops()
{
    QFETCH(bool, dragOutRuns);
    QFETCH(bool, pathInOtherCase);
    QFETCH(bool, ctrl);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Both names exist, so only the comparison can tell them apart.
    const QString path = WritePng(folder, u"Dragged.png"_qs, Picture(80, 60));
    const QString otherCase = WritePng(folder, u"dragged.png"_qs, Picture(80, 60));
    QVERIFY(!path.isEmpty() && !otherCase.isEmpty());

    QPointer<StickerWindow> target = OpenSticker(Picture(200, 120), Origin);
    QPointer<StickerWindow> source = OpenSticker(Picture(80, 60), QPoint(700, 300));
    QVERIFY(target && source);
    if (dragOutRuns)
        StickerExportController::SetDragOut(source, path);
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(pathInOtherCase ? otherCase : path)});
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    // Over the board's centre (window DIP).
    const QPointF at(16 + 100, 16 + 60);

    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(enter.dropAction(), taken ? Qt::CopyAction : Qt::IgnoreAction);

    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &drop);
    StickerExportController::ClearDragOutIf(source);
    QCOMPARE(target->IsCanvasMode(), taken);
    if (!taken)
        return;
    // Its own picture and the dropped one, at the source's size, centred on
    // the drop point and on top.
    QCOMPARE(target->Canvas().View()->Pictures().size(), size_t(2));
    QCOMPARE(PictureRect(target, 1), QRectF(60, 30, 80, 60));
    QCOMPARE(target->Canvas().View()->Pictures()[1]->Id(), 1);
}

void tst_StickerCanvasController::recognitionIsSharedPerPicture()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = WritePng(folder, u"Dragged.png"_qs, Picture(80, 60));
    QPointer<StickerWindow> target = OpenSticker(Picture(200, 120), Origin);
    QPointer<StickerWindow> source = OpenSticker(Picture(80, 60), QPoint(700, 300));
    QVERIFY(target && source);
    Ostrane::Windows::StickerTextSelectionController& text = target->TextSelection();
    // The sticker's own text, recognised once it opened, is reused.
    QTRY_VERIFY(text.Words().WordRegions().has_value());
    // The source's own pre-warm must not count among the canvas's runs.
    QTRY_VERIFY(source->TextSelection().Words().WordRegions().has_value());
    const int before = m_engine->Runs;

    // The dropped picture covers the right part of the first one.
    DropStickerFile(target, source, path, QPointF(16 + 150, 16 + 40));
    QVERIFY(target->Canvas().View());
    QCOMPARE(target->Canvas().View()->Pictures().size(), size_t(2));
    QVERIFY(!text.Words().WordRegions());

    // A failed run keeps nothing, so the next request runs again.
    m_engine->FailNext = true;
    QFuture<QList<OcrWordRegion>> failing = text.RecognizeWordRegionsAsync();
    QTRY_VERIFY(failing.isFinished());
    QVERIFY_THROWS_EXCEPTION(std::exception, failing.waitForFinished());
    QCOMPARE(m_engine->Runs - before, 1);

    // Two overlapping requests share one run for the new picture only.
    QFuture<QList<OcrWordRegion>> first = text.RecognizeWordRegionsAsync();
    QFuture<QList<OcrWordRegion>> second = text.RecognizeWordRegionsAsync();
    QTRY_VERIFY(first.isFinished() && second.isFinished());
    QCOMPARE(m_engine->Runs - before, 2);
    const QList<OcrWordRegion> words = first.result();
    QCOMPARE(second.result().size(), words.size());
    // Board px in creation order; the second picture's line continues the
    // numbering, and each character knows its picture.
    QCOMPARE(words.size(), 4);
    QCOMPARE(words[0].LineIndex, 0);
    QCOMPARE(words[2].LineIndex, 1);
    QCOMPARE(target->Canvas().CanvasWordOwners(), (QList<int>{0, 0, 1, 1}));
    const QRectF dropped = PictureRect(target, 1);
    QVERIFY(std::abs(words[2].X - dropped.x()) < 0.01);
    QVERIFY(std::abs(words[2].Y - dropped.y()) < 0.01);
    // Bands of two pictures never form one row.
    QVERIFY(!target->Canvas().CanvasBandsSharePicture(0, 2));
    QVERIFY(target->Canvas().CanvasBandsSharePicture(0, 1));
    // Text of the first picture is claimed where it shows, not through the
    // picture that covers it.
    const QPointF covered = dropped.center();
    QVERIFY(!target->Canvas().CanvasBandAt(0, covered));
    QVERIFY(target->Canvas().CanvasBandAt(2, covered));
    QVERIFY(target->Canvas().CanvasBandAt(0, PictureRect(target, 0).topLeft() + QPointF(2, 2)));
}

void tst_StickerCanvasController::dragMovesAPicture()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    sticker->Canvas().ToggleCanvasMode();
    const QPoint press = Origin + QPoint(100, 60);
    QTRY_VERIFY(StickerAt(sticker, press));
    // Below the picture, the board shows; the picture's top-left is Ink.
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(Origin.x() + 185, Origin.y() + 118) != Ink, CompositorWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(Origin.x() + 12, Origin.y() + 8), Ink, CompositorWaitMs);

    QVERIFY(RunXdotool(
        {u"mousemove"_qs, QString::number(press.x()), QString::number(press.y()), u"mousedown"_qs, u"1"_qs}));
    for (int step = 1; step <= 4; ++step) {
        QVERIFY(RunXdotool(
            {u"mousemove"_qs, QString::number(press.x() + 10 * step), QString::number(press.y() + 5 * step)}));
        Settle();
    }
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    // The release applies the last position.
    QTRY_VERIFY(!sticker->Canvas().IsPanning());
    QCOMPARE(PictureRect(sticker, 0), QRectF(50, 26, 180, 108));
    // The picture shows where it went.
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(Origin.x() + 185, Origin.y() + 118), Ink, CompositorWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(Origin.x() + 12, Origin.y() + 8) != Ink, CompositorWaitMs);

    // A double click, which closes a plain sticker, only says how.
    QVERIFY(RunXdotool({u"click"_qs, u"--repeat"_qs, u"2"_qs, u"1"_qs}));
    QTRY_VERIFY(ToastShown(u"请先退出画布模式，再双击关闭贴图"_qs));
    QVERIFY(sticker->isVisible() && sticker->IsCanvasMode());
}

void tst_StickerCanvasController::wheelZoomsThePictureOrTheBoard_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QRect>("window"); // screen px
    QTest::addColumn<QRectF>("picture");
    const QRect start(Origin - QPoint(16, 16), QSize(232, 152));
    // One notch up at the board's centre: 1.1 about the pointer.
    QTest::newRow("the picture under the pointer") << false << start << QRectF(1, 0.6, 198, 118.8);
    QTest::newRow("Ctrl: the whole board") << true << QRect(274, 278, 252, 164) << QRectF(11, 6.6, 198, 118.8);
}

void tst_StickerCanvasController::wheelZoomsThePictureOrTheBoard()
{
    QFETCH(bool, ctrl);
    QFETCH(QRect, window);
    QFETCH(QRectF, picture);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    sticker->Canvas().ToggleCanvasMode();
    const QPoint at = Origin + QPoint(100, 60);
    QTRY_VERIFY(StickerAt(sticker, at));
    QStringList input{u"mousemove"_qs, QString::number(at.x()), QString::number(at.y())};
    if (ctrl)
        input << u"keydown"_qs << u"ctrl"_qs;
    input << u"click"_qs << u"4"_qs;
    if (ctrl)
        input << u"keyup"_qs << u"ctrl"_qs;
    QVERIFY(RunXdotool(input));

    const auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
               std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
    };
    QTRY_VERIFY2(near(PictureRect(sticker, 0), picture), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(PictureRect(sticker, 0).x())
                                                                        .arg(PictureRect(sticker, 0).y())
                                                                        .arg(PictureRect(sticker, 0).width())
                                                                        .arg(PictureRect(sticker, 0).height())));
    QTRY_COMPARE(sticker->WindowRectPx(), window);
    QCOMPARE(sticker->Canvas().BoardZoom(), ctrl ? 1.1 : 1.0);
}

void tst_StickerCanvasController::ctrlCornerDragResizesTheWindow_data()
{
    QTest::addColumn<QPoint>("press"); // from the content origin
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QRect>("window");    // expected, screen px
    QTest::addColumn<QPointF>("picture"); // the first picture's board position
    const QRect start(Origin - QPoint(16, 16), QSize(232, 152));
    QTest::newRow("bottom-right grows, top-left stays")
        << QPoint(198, 118) << QPoint(258, 158) << QRect(start.topLeft(), QSize(292, 192)) << QPointF(10, 6);
    QTest::newRow("top-left grows up-left, pictures keep their screen places")
        << QPoint(2, 2) << QPoint(-38, -28) << QRect(start.topLeft() - QPoint(40, 30), QSize(272, 182))
        << QPointF(50, 36);
    QTest::newRow("shrinking stops at 72 DIP")
        << QPoint(198, 118) << QPoint(-100, -100) << QRect(start.topLeft(), QSize(72, 72)) << QPointF(10, 6);
}

void tst_StickerCanvasController::ctrlCornerDragResizesTheWindow()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QRect, window);
    QFETCH(QPointF, picture);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    sticker->Canvas().ToggleCanvasMode();
    const QPoint from = Origin + press;
    QTRY_VERIFY(StickerAt(sticker, from));

    QVERIFY(RunXdotool({u"mousemove"_qs, QString::number(from.x()), QString::number(from.y()), u"keydown"_qs,
                        u"ctrl"_qs, u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->Canvas().IsResizing());
    for (int step = 1; step <= 4; ++step) {
        const QPoint to = from + (release - press) * step / 4;
        QVERIFY(RunXdotool({u"mousemove"_qs, QString::number(to.x()), QString::number(to.y())}));
        Settle();
    }
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs, u"keyup"_qs, u"ctrl"_qs}));
    QTRY_VERIFY(!sticker->Canvas().IsResizing());

    const quintptr id = sticker->NativeWindow();
    QTRY_COMPARE(StickerDesktop::WindowInfo(id, u"Width"_qs), window.width());
    QTRY_COMPARE(StickerDesktop::WindowInfo(id, u"Height"_qs), window.height());
    QTRY_COMPARE(StickerDesktop::WindowInfo(id, u"Absolute upper-left X"_qs), window.x());
    QTRY_COMPARE(StickerDesktop::WindowInfo(id, u"Absolute upper-left Y"_qs), window.y());
    QCOMPARE(sticker->Canvas().View()->BoardSize(), QSizeF(window.width() - 32, window.height() - 32));
    QCOMPARE(sticker->Canvas().BoardZoom(), 1.0);
    const QSizeF board = sticker->Canvas().View()->BoardSize();
    // Unless the smaller board holds the picture back, it stays still on screen.
    const QRectF expected = Ostrane::Services::CanvasLayout::ClampPicture(QRectF(picture, QSizeF(180, 108)), board);
    QCOMPARE(PictureRect(sticker, 0), expected);
}

void tst_StickerCanvasController::ctrlDragOfAStickerJoinsTheCanvasAndClosesIt()
{
    QPointer<StickerWindow> target = OpenSticker(Picture(200, 120), Origin);
    QPointer<StickerWindow> source = OpenSticker(Picture(80, 60), QPoint(700, 300));
    QVERIFY(target && source);
    const QPoint grab(740, 330);
    QTRY_VERIFY(StickerAt(source, grab));
    QTRY_VERIFY(StickerAt(target, Origin + QPoint(100, 60)));
    QSignalSpy closed(source.data(), &StickerWindow::Closed);

    // The drag runs a loop of its own, so the input goes in as one script
    // while the test waits for its outcome.
    QStringList script{u"mousemove"_qs,
                       QString::number(grab.x()),
                       QString::number(grab.y()),
                       u"keydown"_qs,
                       u"ctrl"_qs,
                       u"mousedown"_qs,
                       u"1"_qs};
    for (int step = 1; step <= 12; ++step) {
        const QPoint to = grab + (Origin + QPoint(100, 60) - grab) * step / 12;
        script << u"mousemove"_qs << QString::number(to.x()) << QString::number(to.y());
    }
    script << u"mouseup"_qs << u"1"_qs << u"keyup"_qs << u"ctrl"_qs;
    QProcess xdotool;
    xdotool.start(u"xdotool"_qs, script);
    QVERIFY(xdotool.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(closed.count() == 1, 20000);
    QTRY_VERIFY(xdotool.state() == QProcess::NotRunning);
    QVERIFY(target->IsCanvasMode());
    QCOMPARE(target->Canvas().View()->Pictures().size(), size_t(2));
    QCOMPARE(PictureRect(target, 1), QRectF(60, 30, 80, 60));
}

void tst_StickerCanvasController::surfaceRetriesTheBoardUntilTheToolkitHasTheNewSize()
{
    using Ostrane::Windows::IRect;
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), Origin);
    QVERIFY(sticker);
    sticker->Canvas().ToggleCanvasMode();
    QTRY_VERIFY(sticker->IsPinActive());
    const Ostrane::Windows::LayeredPinSurface* surface = sticker->PinSync()->Surface();
    const IRect before{284, 284, 516, 436};
    QTRY_COMPARE(surface->CommittedLayout().WindowRect, before);
    // Right of and below the picture the board shows until the zoom grows
    // the picture over it.
    const QPoint grown(Origin.x() + 195, Origin.y() + 116);
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(grown.x(), grown.y()) != Ink, CompositorWaitMs);

    // The board zoom moves the native window at once; the toolkit learns the
    // new size from its event queue, which stays unread while the surface's
    // syncs run.
    const Tamrix::Test::LogWatch log;
    sticker->Canvas().ZoomCanvasWindow(1.1, QPointF(16 + 100, 16 + 60));
    QVERIFY(ServerHasRect(sticker->NativeWindow(), QRect(274, 278, 252, 164)));
    QCOMPARE(sticker->size(), QSize(232, 152));
    const QString givenUp = u"[缩放诊断] 分层呈现：几何对齐重试用尽（画布托管尺寸与原生窗口尚未对齐）"_qs;
    for (int run = 0; run < 4 * Ostrane::Windows::PinSyncGate::MaxRetries && !log.Contains(u"INFO"_qs, givenUp); ++run)
        QCoreApplication::sendPostedEvents();
    QVERIFY(log.Contains(u"INFO"_qs, givenUp));
    // Nothing was drawn for a size only half known.
    QCOMPARE(surface->CommittedLayout().WindowRect, before);

    // Once the toolkit has the new size, the surface draws the zoomed board.
    QTRY_COMPARE(surface->CommittedLayout().WindowRect, (IRect{274, 278, 526, 442}));
    QCOMPARE(surface->CommittedLayout().CheckerRect, (IRect{290, 294, 510, 426}));
    QVERIFY(surface->CommittedLayout().CheckerOn);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(grown.x(), grown.y()), Ink, CompositorWaitMs);
}

void tst_StickerCanvasController::altDragSelectsAndCopiesTextAcrossTwoPictures()
{
    if (WindowManagerRuns())
        QSKIP("openbox takes Alt+drag for itself; this case runs on a bare X server");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage written = Picture(80, 60);
    written.setText(u"Line"_qs, u"cde"_qs);
    const QString path = WritePng(folder, u"Dragged.png"_qs, written);
    QPointer<StickerWindow> target = OpenSticker(Picture(200, 120), Origin);
    QPointer<StickerWindow> source = OpenSticker(written, QPoint(700, 300));
    QVERIFY(target && source);
    // The first picture reads "ab" (shown at 90%), the dropped one "cde" at
    // board (110, 50), clear of the first one's line.
    DropStickerFile(target, source, path, QPointF(16 + 150, 16 + 80));
    QVERIFY(target->IsCanvasMode());
    QCOMPARE(PictureRect(target, 1), QRectF(110, 50, 80, 60));
    Ostrane::Windows::StickerTextSelectionController& text = target->TextSelection();

    const QPoint first = Origin + QPoint(10 + 13, 6 + 4);  // "b" of the first picture
    const QPoint last = Origin + QPoint(110 + 15, 50 + 5); // "d" of the dropped one
    QTRY_VERIFY(StickerAt(target, first));
    QVERIFY(Xdo({u"mousemove"_qs, QString::number(first.x()), QString::number(first.y())}));
    QVERIFY(Xdo({u"keydown"_qs, u"alt"_qs}));
    QVERIFY(Xdo({u"mousedown"_qs, u"1"_qs}));
    // The press recognises the dropped picture.
    QTRY_VERIFY(text.Words().HasCharacters());
    QVERIFY(text.IsAltQuickSelect());
    for (int step = 1; step <= 4; ++step) {
        const QPoint to = first + (last - first) * step / 4;
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(to.x()), QString::number(to.y())}));
    }
    QTRY_COMPARE(text.SelectedWordIndices(), (QSet<int>{1, 2, 3}));
    QCOMPARE(target->Canvas().CanvasWordOwners(), (QList<int>{0, 0, 1, 1, 1}));
    QVERIFY(Xdo({u"mouseup"_qs, u"1"_qs}));
    QVERIFY(Xdo({u"keyup"_qs, u"alt"_qs}));

    QVERIFY(Xdo({u"windowfocus"_qs, QString::number(target->winId())}));
    QVERIFY(Xdo({u"key"_qs, u"ctrl+c"_qs}));
    QTRY_COMPARE(QApplication::clipboard()->text(), u"b\r\ncd"_qs);
    QTRY_VERIFY(ToastShown(u"已复制 5 个字符"_qs));
}

QTEST_MAIN(tst_StickerCanvasController)
#include "tst_StickerCanvasController.moc"
