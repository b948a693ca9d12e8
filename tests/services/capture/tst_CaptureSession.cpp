#include "CaptureSessionTestSupport.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/selection/SelectionState.h"
#include "core/statistics/UsageStatistics.h"
#include "platform/gestures/MouseActionGesture.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/capture/CaptureCompletionSource.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOutputEffects.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::Annotations::AnnotationDocument;
using Ostrane::Services::CaptureCompletion;
using Ostrane::Services::CaptureCompletionAction;
using Ostrane::Services::CaptureCompletionSource;
using Ostrane::Services::CaptureOutputEffects;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureSessionResult;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunTask;
using Tamrix::Test::SyntheticCapturer;
using Tamrix::Test::TestHost;

Q_DECLARE_METATYPE(CaptureCompletionAction)
Q_DECLARE_METATYPE(SyntheticCapturer::Outcome)

namespace {

// One X screen starts at 0,0 beside one left of it and above it.
const QRect VirtualScreen(-400, -120, 1000, 700);

std::shared_ptr<AppSettings> ScratchSettings()
{
    auto settings = std::make_shared<AppSettings>();
    settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
    QDir().mkpath(settings->SaveDirectory);
    return settings;
}

std::unique_ptr<CaptureSession> MakeSession(TestHost& host, std::shared_ptr<AppSettings> settings,
                                            SyntheticCapturer::Outcome outcome = SyntheticCapturer::Outcome::Frame)
{
    return std::make_unique<CaptureSession>(std::move(settings),
                                            std::make_unique<SyntheticCapturer>(VirtualScreen, 1.25, outcome),
                                            CaptureSession::TextWriter{}, host);
}

QList<StickerWindow*> OpenStickers()
{
    QList<StickerWindow*> stickers;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* sticker = qobject_cast<StickerWindow*>(widget); sticker && sticker->isVisible())
            stickers.append(sticker);
    return stickers;
}

void CloseStickers()
{
    for (StickerWindow* sticker : OpenStickers())
        sticker->close();
    QTest::qWait(0);
}

// The crop must show exactly the frame's pixels of the region.
bool ShowsRegion(const QImage& image, const QRect& region)
{
    if (image.size() != region.size())
        return false;
    for (const QPoint probe : {QPoint(0, 0), QPoint(region.width() - 1, region.height() - 1),
                               QPoint(region.width() / 2, region.height() / 3)}) {
        const QPoint source = region.topLeft() - VirtualScreen.topLeft() + probe;
        if ((image.pixel(probe) | 0xFF000000u) != SyntheticCapturer::PixelAt(source.x(), source.y()))
            return false;
    }
    return true;
}

// QCoro::waitFor never returns from a task that throws: catch it inside.
QCoro::Task<QString> FailureOf(RunTask run)
{
    try {
        co_await std::move(run);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

QFileDialog* OpenFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class tst_CaptureSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CloseStickers(); }

    void completionKindsGiveTheirResults_data()
    {
        QTest::addColumn<CaptureCompletionAction>("action");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QString>("confirmAction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const QRect inside(-150, -60, 120, 90);
        QTest::newRow("save") << CaptureCompletionAction::Save << inside << QString() << QString() << "saved";
        QTest::newRow("save past the frame")
            << CaptureCompletionAction::Save << QRect(500, 500, 300, 300) << QString() << QString() << "saved";
        QTest::newRow("sticker") << CaptureCompletionAction::Sticker << inside << QString() << QString() << "sticker";
        QTest::newRow("sticker past the frame")
            << CaptureCompletionAction::Sticker << QRect(-450, -150, 100, 80) << QString() << QString() << "sticker";
        QTest::newRow("matting closes without its component")
            << CaptureCompletionAction::Matting << inside << QString() << QString() << "sticker";
        QTest::newRow("colour text") << CaptureCompletionAction::ColorPick << inside << QString() << "#12AB34"
                                     << "colour #12AB34";
        QTest::newRow("colour without text")
            << CaptureCompletionAction::ColorPick << inside << QString() << QString() << "colour ";
        QTest::newRow("workflow hand-off")
            << CaptureCompletionAction::Clipboard << inside << "Workflow" << QString() << "handed off";
        QTest::newRow("recording that never ran")
            << CaptureCompletionAction::Record << inside << QString() << QString() << "recording 录制失败";
        QTest::newRow("save outside the frame")
            << CaptureCompletionAction::Save << QRect(2000, 2000, 50, 50) << QString() << QString() << "none";
    }

    void completionKindsGiveTheirResults()
    {
        QFETCH(CaptureCompletionAction, action);
        QFETCH(QRect, region);
        QFETCH(QString, confirmAction);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestHost host;
        const auto settings = ScratchSettings();
        const auto session = MakeSession(host, settings);
        if (!confirmAction.isEmpty())
            session->ConfirmAction = confirmAction;
        QImage handed;
        QRect handedRect;
        session->WorkflowCallback = [&](const QImage& image, const QRect& rect) {
            handed = image;
            handedRect = rect;
        };
        const int screenshotsBefore = Ostrane::Core::UsageStatistics::ScreenshotCount();
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));

        CaptureCompletion completion;
        completion.Action = action;
        completion.Region = region;
        if (!text.isEmpty())
            completion.Text = text;
        session->SettleSuccess(completion);
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        const QRect clipped = region.intersected(VirtualScreen);
        QVERIFY(!host.LastWindow || !host.LastWindow->isVisible());
        if (expected == QLatin1String("saved")) {
            QVERIFY(result && result->SavedPath);
            const QImage file(*result->SavedPath);
            QVERIFY(ShowsRegion(file, clipped));
            // The metadata names the region that was really cropped.
            QCOMPARE(file.text(QStringLiteral("ScreenCapture.Info")).section(u';', 1, 4),
                     QStringLiteral("x=%1;y=%2;w=%3;h=%4")
                         .arg(clipped.x())
                         .arg(clipped.y())
                         .arg(clipped.width())
                         .arg(clipped.height()));
            QCOMPARE(Ostrane::Core::UsageStatistics::ScreenshotCount(), screenshotsBefore + 1);
        } else if (expected == QLatin1String("sticker")) {
            QVERIFY(result && result->StickerCreated);
            const QList<StickerWindow*> stickers = OpenStickers();
            if (action == CaptureCompletionAction::Matting) {
                QTRY_VERIFY(OpenStickers().isEmpty());
            } else {
                QCOMPARE(stickers.size(), 1);
                QVERIFY(ShowsRegion(stickers.first()->Image(), clipped));
                // The content lands on the region; the window's shadow margin
                // (16 DIP at the frame's scale of 1.25) lies outside it.
                QCOMPARE(stickers.first()->pos() + QPoint(20, 20), clipped.topLeft());
            }
        } else if (expected.startsWith(QLatin1String("colour "))) {
            QVERIFY(result && result->ColorText);
            QCOMPARE(*result->ColorText, expected.mid(7));
        } else if (expected == QLatin1String("handed off")) {
            QVERIFY(!result);
            QVERIFY(session->HandedOff);
            QCOMPARE(handedRect, region);
            QVERIFY(ShowsRegion(handed, region));
        } else if (expected.startsWith(QLatin1String("recording "))) {
            QVERIFY(result && result->IsRecording);
            QCOMPARE(result->Message, expected.mid(10));
        } else {
            QVERIFY(!result);
            QVERIFY(!session->HandedOff);
        }
    }

    void cropFollowsTheFrame_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside, negative origin") << QRect(-390, -110, 40, 30) << QRect(-390, -110, 40, 30);
        QTest::newRow("past the top left") << QRect(-420, -130, 50, 40) << QRect(-400, -120, 30, 30);
        QTest::newRow("past the bottom right") << QRect(580, 560, 50, 50) << QRect(580, 560, 20, 20);
        QTest::newRow("around the whole frame") << QRect(-500, -500, 3000, 3000) << VirtualScreen;
        QTest::newRow("wholly outside") << QRect(600, 580, 10, 10) << QRect();
    }

    void cropFollowsTheFrame()
    {
        QFETCH(QRect, region);
        QFETCH(QRect, expected);
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        const SyntheticCapturer capturer(VirtualScreen);
        const CapturedFrame frame = capturer.CaptureVirtualScreen();
        const AnnotationDocument document;
        const LogWatch log;

        const QImage crop = session->CreateCroppedResultBitmap(&frame, region, document, nullptr,
                                                               QStringLiteral("探针"), CaptureOutputEffects{});

        if (expected.isNull()) {
            QVERIFY(crop.isNull());
            QVERIFY(log.Contains(
                QStringLiteral("WARN"),
                QStringLiteral("CaptureSession.CreateCroppedResultBitmap: 选区与位图无交集，operation=探针")));
        } else {
            QVERIFY(ShowsRegion(crop, expected));
        }
    }

    void textLayersMoveToTheImageOriginKeepingTheirSize()
    {
        Ostrane::Windows::CaptureWindow window;
        window.resize(800, 600);
        Ostrane::Services::TextAnnotationController& text = *window.Text();
        text.AddTextAt(QPointF(40, 30))->Editor->SetText(QStringLiteral("moved"));
        text.EndActiveTextEditing(QStringLiteral("Test"));
        const Ostrane::Services::TextLayerSnapshot before = text.CreateTextSnapshot().constFirst();

        const QList<Ostrane::Services::TextLayerSnapshot> moved = CaptureSession::TranslateTextSnapshots(
            &text.Layers(), QRect(90, 60, 200, 100), 1.5, QRect(-30, 0, 1920, 1080), 5, 5);

        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0].Left, (1.5 * 40 - 30 - 90 + 5) / 1.5);
        QCOMPARE(moved[0].Top, (1.5 * 30 - 60 + 5) / 1.5);
        QCOMPARE(moved[0].FontSize, before.FontSize);
        QCOMPARE(moved[0].Text, QStringLiteral("moved"));
        QVERIFY(CaptureSession::TranslateTextSnapshots(nullptr, QRect(), 1, QRect(), 0, 0).isEmpty());
    }

    void cancelWritesToolDefaultsBack()
    {
        TestHost host;
        const auto settings = ScratchSettings();
        settings->StrokeThickness = 33;
        settings->ArrowStyle = QStringLiteral("Sharp");
        const auto session = MakeSession(host, settings);
        QFile::remove(AppSettings::SettingsPath());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        // Another part of the program changes the object meanwhile; the
        // overlay has no control for these keys and gives back what it read.
        settings->StrokeThickness = 15;
        settings->ArrowStyle = QStringLiteral("Designed");

        QTest::keyClick(host.LastWindow.data(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);

        QFile file(AppSettings::SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("\nStrokeThickness=33")));
        QVERIFY(text.contains(QStringLiteral("\nArrowStyle=Sharp")));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void grabWithoutAFrameEndsTheRunAfterTeardown_data()
    {
        QTest::addColumn<SyntheticCapturer::Outcome>("outcome");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no frame") << SyntheticCapturer::Outcome::NoFrame
                                  << QStringLiteral("截图冻结图不可用，取消显示遮罩");
        QTest::newRow("grab fails") << SyntheticCapturer::Outcome::Failure
                                    << QStringLiteral("屏幕截图失败：no display");
    }

    void grabWithoutAFrameEndsTheRunAfterTeardown()
    {
        QFETCH(SyntheticCapturer::Outcome, outcome);
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings(), outcome);
        QFile::remove(AppSettings::SettingsPath());

        const QString failure = QCoro::waitFor(FailureOf(session->RunAsync()));

        QTEST(failure, "failure");
        QVERIFY(QFile::exists(AppSettings::SettingsPath()));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void longScrollClosesTheOverlayFirst()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        CaptureCompletion completion;
        completion.Action = CaptureCompletionAction::LongScroll;
        completion.Region = QRect(0, 0, 200, 300);

        session->SettleSuccess(completion);
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        // A host without the run's bar refuses the run after the overlay went.
        QVERIFY(result && result->IsLongScroll);
        QCOMPARE(result->Message, QStringLiteral("长截图发生异常：长截图控制条不可用"));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    // Long scroll lets the overlay go before it runs: the window is freed
    // by the time the session tears down, which must then leave it alone.
    void longScrollKeyTearsDownWithoutTheWindow()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        session->Interaction()->CommitSelection(QRect(0, 0, 200, 300));

        QTest::keyClick(host.LastWindow.data(), Qt::Key_L, Qt::ShiftModifier);
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        QVERIFY(result && result->IsLongScroll);
        QCOMPARE(result->Message, QStringLiteral("长截图发生异常：长截图控制条不可用"));
        QVERIFY(host.LastWindow.isNull());
        QVERIFY(session->IsSettled());
    }

    void missingComponentIsToldOverTheOverlay()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));

        QVERIFY(!QCoro::waitFor(
            session->EnsureDependencyOnCaptureWindowAsync(session->Window(), u"ocr"_qs, u"需要文字识别组件"_qs)));
        QVERIFY(!QCoro::waitFor(session->EnsureDependencyOnCaptureWindowAsync(session->Window(), u"ocr"_qs, {})));

        QCOMPARE(host.Toasts, QStringList{u"需要文字识别组件"_qs});
        QVERIFY(session->Window()->IsOverlayVisible());
        session->CancelCapture();
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
    }

    void enterConfirmsTheCommittedSelection()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        session->ConfirmAction = QStringLiteral("pin");
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        // Nothing selected: Enter does nothing.
        QTest::keyClick(host.LastWindow.data(), Qt::Key_Return);
        QVERIFY(!session->IsSettled());
        session->Interaction()->CommitSelection(QRect(-100, 40, 60, 50));

        QTest::keyClick(host.LastWindow.data(), Qt::Key_Return);
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        QVERIFY(result && result->StickerCreated);
        QCOMPARE(OpenStickers().size(), 1);
        QCOMPARE(OpenStickers().first()->Image().size(), QSize(60, 50));
    }

    void samePixelsPinnedTwiceRevealTheFirst()
    {
        const QRect region(-100, 40, 60, 50);
        for (int round = 0; round < 2; ++round) {
            TestHost host;
            const auto session = MakeSession(host, ScratchSettings());
            std::optional<RunTask> run;
            QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
            const LogWatch log;
            session->CompleteCurrentSelection(CaptureCompletionAction::Sticker, std::nullopt, region);
            const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));
            QCOMPARE(result.has_value(), round == 0);
            QCOMPARE(log.Contains(QStringLiteral("INFO"), QStringLiteral("StickerDedup: 截图贴图 判重命中已有贴图")),
                     round == 1);
        }
        QCOMPARE(OpenStickers().size(), 1);
    }

    void saveAsAsksAboveTheOverlay()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        session->Interaction()->CommitSelection(QRect(0, 0, 80, 60));
        const QString path = Tamrix::Test::ScratchPath(QStringLiteral("chosen.bmp"));

        // Cancelled: the capture goes on.
        (void)session->SaveAsCurrentSelectionAsync();
        QTRY_VERIFY(OpenFileDialog());
        QFileDialog* dialog = OpenFileDialog();
        QCOMPARE(dialog->windowTitle(), CaptureSession::SaveAsTitle);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("PNG Image (*.png)"), QStringLiteral("JPEG Image (*.jpg *.jpeg)"),
                              QStringLiteral("Bitmap Image (*.bmp)")}));
        QVERIFY(dialog->findChild<QLineEdit*>()->text().endsWith(QStringLiteral(".png")));
        dialog->reject();
        QTRY_VERIFY(!OpenFileDialog());
        QVERIFY(!session->IsSettled());
        QVERIFY(host.LastWindow->isVisible());

        (void)session->SaveAsCurrentSelectionAsync();
        QTRY_VERIFY(OpenFileDialog());
        OpenFileDialog()->selectFile(path);
        static_cast<QDialog*>(OpenFileDialog())->accept();
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        QVERIFY(result && result->SavedPath);
        QCOMPARE(*result->SavedPath, path);
        QVERIFY(ShowsRegion(QImage(path), QRect(0, 0, 80, 60)));
    }

    void hiddenAndUnsettledOverlayIsClosed()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        QDateTime now = QDateTime::currentDateTimeUtc();
        session->SetClock([&now] { return now; });
        session->SetWatchdogTimings(
            {std::chrono::milliseconds(10), std::chrono::milliseconds(5000), std::chrono::milliseconds(20000)});
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        const LogWatch log;

        CaptureSession::HideCaptureWindowForCompletion(session->Window(), [&now] { return now; });
        now = now.addMSecs(4999);
        QTest::qWait(50);
        QVERIFY(host.LastWindow);
        now = now.addMSecs(1);

        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
        QVERIFY(
            log.Contains(QStringLiteral("WARN"), QStringLiteral("CaptureSession: 遮罩已撤但会话悬着超过 5 秒未落定")));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void teardownGuardSkipsAClosedWindow()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        session->SetWatchdogTimings(
            {std::chrono::milliseconds(1000), std::chrono::milliseconds(5000), std::chrono::milliseconds(0)});
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));
        const LogWatch log;

        // A recording closes the overlay before its flow; the guard fires meanwhile.
        session->CompleteCurrentSelection(CaptureCompletionAction::Record, std::nullopt, QRect(0, 0, 10, 10));
        const std::optional<CaptureSessionResult> result = QCoro::waitFor(std::move(*run));

        QVERIFY(result && result->IsRecording);
        QVERIFY(
            log.Contains(QStringLiteral("WARN"), QStringLiteral("CaptureSession: 完成动作落定后 20 秒未回到会话出口")));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("gestureCancelled");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("recording runs") << true << false << QStringList{CaptureSession::RecordingRunsToast};
        QTest::newRow("gesture already cancelled") << false << true << QStringList();
    }

    void refusals()
    {
        QFETCH(bool, recording);
        QFETCH(bool, gestureCancelled);
        TestHost host;
        host.Recording = recording;
        const auto session = MakeSession(host, ScratchSettings());
        if (gestureCancelled) {
            session->MouseGesture = std::make_shared<Ostrane::Platform::MouseActionGesture>(QPoint(5, 5));
            session->MouseGesture->Cancel();
        }
        QCOMPARE(QCoro::waitFor(session->RunAsync()), std::nullopt);
        QTEST(host.Toasts, "toasts");
        QVERIFY(!host.LastWindow);
    }

    void overlayShowsTheGrabbedPixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("shared");
        QTest::newRow("opaque grab, shown as it is") << int{QImage::Format_RGB32} << true;
        QTest::newRow("other layout, converted") << int{QImage::Format_ARGB32} << false;
    }

    void overlayShowsTheGrabbedPixels()
    {
        QFETCH(int, format);
        QFETCH(bool, shared);
        TestHost host;
        auto capturer = std::make_unique<SyntheticCapturer>(VirtualScreen);
        capturer->PictureFormat = static_cast<QImage::Format>(format);
        const SyntheticCapturer* grabber = capturer.get();
        CaptureSession session(ScratchSettings(), std::move(capturer), {}, host);
        std::optional<RunTask> run;

        QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
        const QImage& frozen = host.LastWindow->FrozenImage();
        QCOMPARE(frozen.size(), VirtualScreen.size());
        QCOMPARE(frozen.constBits() == grabber->LastPicture.constBits(), shared);
        for (const QPoint probe : {QPoint(0, 0), QPoint(VirtualScreen.width() - 1, VirtualScreen.height() - 1),
                                   QPoint(VirtualScreen.width() / 2, VirtualScreen.height() / 3)})
            QCOMPARE(frozen.pixel(probe) | 0xFF000000u, SyntheticCapturer::PixelAt(probe.x(), probe.y()));
        session.CancelCapture();
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
    }

    void failedWarmupStillGrabs()
    {
        TestHost host;
        host.WarmupFails = true;
        auto capturer = std::make_unique<SyntheticCapturer>(VirtualScreen);
        capturer->GrabbedAfter = &host.WarmupEnded;
        const SyntheticCapturer* grabber = capturer.get();
        CaptureSession session(ScratchSettings(), std::move(capturer), {}, host);
        const LogWatch log;
        std::optional<RunTask> run;

        QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
        // The grab waited for the warm-up to end.
        QVERIFY(grabber->SawFlagSet.load());
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("CaptureSession.RunAsync: 启动预热截屏失败，直接截屏：")));
        session.CancelCapture();
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
    }

    void failedWriteIsAFailure()
    {
        TestHost host;
        const auto session = MakeSession(host, ScratchSettings());
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(*session, run));

        session->SettleSuccess({QStringLiteral("/proc/no-such-dir/shot.png"),
                                CaptureCompletionAction::SaveAs,
                                {},
                                QRect(0, 0, 20, 20),
                                {}});
        const QString failure = QCoro::waitFor(FailureOf(std::move(*run)));

        QVERIFY(!failure.isEmpty());
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void completionSettlesOnceAndResumesLater()
    {
        CaptureCompletionSource source;
        QCoro::Task<CaptureCompletionSource::Outcome> waiting = source.WaitAsync();
        CaptureCompletion first;
        first.Action = CaptureCompletionAction::Sticker;
        CaptureCompletion second;
        second.Action = CaptureCompletionAction::Save;

        QVERIFY(source.Settle(first));
        QVERIFY(!source.Settle(second));
        QVERIFY(!source.Settle(std::nullopt));
        // Not inside the settling call: the waiter resumes from the event loop.
        QVERIFY(!waiting.isReady());

        const CaptureCompletionSource::Outcome outcome = QCoro::waitFor(std::move(waiting));
        QVERIFY(outcome);
        QCOMPARE(outcome->Action, CaptureCompletionAction::Sticker);
    }
};

QTEST_MAIN(tst_CaptureSession)
#include "tst_CaptureSession.moc"
