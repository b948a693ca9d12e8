#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationEditSession.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordCountdownNumber.h"
#include "windows/recording/RecordDot.h"
#include "windows/recording/RecordOverlayWindow.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using Ostrane::Core::AppLogger;
using Ostrane::Windows::RecordControlBarWindow;
using Ostrane::Windows::RecordOverlayWindow;

namespace {

const QRect Region(100, 100, 400, 300);
const QRect Screen(0, 0, 1280, 800);

template<typename T = QWidget> T* Named(const QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

int CountLog(const QString& level, const QString& text)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Level == level && entry.Message == text ? 1 : 0;
    return count;
}

QBrush ThemeBrush(const char* key)
{
    const auto& resolver = Ostrane::Themes::ThemeResolver::Instance();
    return resolver.ResolveBrush(QString::fromLatin1(key), resolver.ActualVariant()).value_or(QBrush());
}

// Delayed steps that the test runs itself.
struct ManualScheduler
{
    QList<std::pair<int, std::function<void()>>> Pending;

    RecordOverlayWindow::Scheduler Make()
    {
        return [this](int delayMs, std::function<void()> callback) { Pending.append({delayMs, std::move(callback)}); };
    }
    // Runs the steps due after delayMs, in order.
    int Run(int delayMs)
    {
        int ran = 0;
        for (qsizetype i = 0; i < Pending.size();) {
            if (Pending.at(i).first == delayMs) {
                const auto callback = Pending.takeAt(i).second;
                callback();
                ++ran;
            } else {
                ++i;
            }
        }
        return ran;
    }
};

} // namespace

class tst_RecordOverlayWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithTheTreeHiddenAndClickThrough();
    void selDipFollowsTheScale_data();
    void selDipFollowsTheScale();
    void frameColourFollowsTheState();
    void countdownCountsDownAndFinishes();
    void countdownNumberPopsAndSettles();
    void escapeCancelsTheCountdown();
    void badgeIsReplacedWhenTheTimeGrows();
    void degradeNoticeShowsWarningAndToast();
    void pausingTurnsFrameAndDotAmber();
    void enterRecordingShowsTheBar();
    void failingSettingsRestoreIsLoggedAndCreationGoesOn();
    void prepareForRestartResetsTheBadgeAndBar();
    void closeOverlayClosesTheBar();
    void toolRequestsToggleAndRegionTakesInput();
    void cursorFollowsTheTool();
    void drawingAnArrowAndUndoingIt();
    void pressWithoutToolDoesNothing();
    void escapeLeavesTheTool();
    void typingFollowsTheFocusInsideTheWindow();
    void mosaicBreaksUpTheScreenUnderIt_data();
    void mosaicBreaksUpTheScreenUnderIt();
    void hitTestEdges_data();
    void hitTestEdges();
    void hostMembersMapPoints();
    void previewMaskOutsidePreviewWarns();
    void previewMaskFollowsTheCard();

private:
    void MakeOverlay(const QRect& selection = Region, const QRect& screen = Screen, double scale = 1.0);

    std::unique_ptr<RecordOverlayWindow> m_overlay;
    ManualScheduler m_scheduler;
};

void tst_RecordOverlayWindow::init()
{
    m_scheduler.Pending.clear();
    MakeOverlay();
}

void tst_RecordOverlayWindow::cleanup()
{
    if (m_overlay)
        m_overlay->CloseOverlay();
    m_overlay.reset();
}

void tst_RecordOverlayWindow::MakeOverlay(const QRect& selection, const QRect& screen, double scale)
{
    m_overlay = std::make_unique<RecordOverlayWindow>();
    m_overlay->SetScheduler(m_scheduler.Make());
    m_overlay->Setup(selection, screen, scale);
}

void tst_RecordOverlayWindow::startsWithTheTreeHiddenAndClickThrough()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    QCOMPARE(o.windowTitle(), u"Tamrix 录屏覆盖层"_qs);
    for (const char* hidden : {"SelectionMask", "CountdownPill", "BadgePanel", "DegradeToast",
                               "SpotlightRadiusPillHost", "CounterPillHost", "TxtBadgePaused", "BadgeWarn"}) {
        QVERIFY2(Named(o, hidden), hidden);
        QVERIFY2(!Named(o, hidden)->isVisibleTo(&o), hidden);
    }
    for (const char* shown : {"AnnotationLayer", "TextHost", "SelectionBorder", "EffectsLayer"}) {
        QVERIFY2(Named(o, shown), shown);
        QVERIFY2(Named(o, shown)->isVisibleTo(&o), shown);
    }
    for (const char* passive : {"SelectionBorder", "BadgePanel", "DegradeToast", "CountdownPill", "AnnotationLayer"})
        QVERIFY2(Named(o, passive)->testAttribute(Qt::WA_TransparentForMouseEvents), passive);
    QCOMPARE(Named<Ostrane::Controls::TextBlock>(o, "TxtBadgeTime")->text(), u"REC 00:00"_qs);
    QCOMPARE(o.ActiveMode(), 0);
    QCOMPARE(o.LastBadgeLength(), -1);
    QVERIFY(o.InputRegion().isEmpty());
    QCOMPARE(o.size(), Screen.size());
    QCOMPARE(Named(o, "SelectionBorder")->geometry(), QRect(97, 97, 406, 306));
}

void tst_RecordOverlayWindow::selDipFollowsTheScale_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("scale 1") << QRect(100, 100, 200, 100) << QRect(0, 0, 1280, 800) << 1.0
                             << QRectF(100, 100, 200, 100);
    QTest::newRow("scale 1.5") << QRect(150, 150, 300, 150) << QRect(0, 0, 1920, 1200) << 1.5
                               << QRectF(100, 100, 200, 100);
    QTest::newRow("screen left of the origin")
        << QRect(-1770, 150, 300, 150) << QRect(-1920, 0, 3840, 1200) << 1.5 << QRectF(100, 100, 200, 100);
    QTest::newRow("scale 0 counts as 1") << QRect(100, 100, 200, 100) << QRect(0, 0, 1280, 800) << 0.0
                                         << QRectF(100, 100, 200, 100);
}

void tst_RecordOverlayWindow::selDipFollowsTheScale()
{
    QFETCH(QRect, selection);
    QFETCH(QRect, screen);
    QFETCH(double, scale);
    QFETCH(QRectF, expected);
    MakeOverlay(selection, screen, scale);
    QCOMPARE(m_overlay->SelDip(), expected);
    QCOMPARE(Named(*m_overlay, "SelectionBorder")->geometry(), QRect(97, 97, 206, 106));
}

void tst_RecordOverlayWindow::frameColourFollowsTheState()
{
    RecordOverlayWindow& o = *m_overlay;
    auto* frame = Named<Ostrane::Controls::ContinuousBorder>(o, "SelectionBorder");
    o.show();
    QCOMPARE(o.SelectionBrushKey(), u"OztRecRedBrush"_qs);
    o.StartCountdown(3);
    QCOMPARE(o.SelectionBrushKey(), u"OztAccentBrush"_qs);
    QCOMPARE(frame->BorderBrush().color(), ThemeBrush("OztAccentBrush").color());
    o.EnterRecording(true, false, false);
    QCOMPARE(o.SelectionBrushKey(), u"OztRecRedBrush"_qs);
    QCOMPARE(frame->BorderBrush().color(), ThemeBrush("OztRecRedBrush").color());
    o.SetPaused(true);
    QCOMPARE(o.SelectionBrushKey(), u"OztRecAmberBrush"_qs);
    // A tool keeps the accent even while paused.
    o.RequestAnnotationTool(u"arrow"_qs);
    QCOMPARE(o.SelectionBrushKey(), u"OztAccentBrush"_qs);
    o.RequestAnnotationTool(u"arrow"_qs);
    QCOMPARE(o.SelectionBrushKey(), u"OztRecAmberBrush"_qs);
}

void tst_RecordOverlayWindow::countdownCountsDownAndFinishes()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.StartCountdown(0);
    QCOMPARE(o.CountdownTotalMs(), 1000);
    o.StartCountdown(15);
    QCOMPARE(o.CountdownTotalMs(), 10000);

    QSignalSpy finished(&o, &RecordOverlayWindow::CountdownFinished);
    o.StartCountdown(3);
    o.CountdownTimer()->stop(); // the test ticks it
    auto* arc = Named<Ostrane::Controls::StyledPath>(o, "CountdownArc");
    QVERIFY(Named(o, "CountdownPill")->isVisible());
    QCOMPARE(o.CountdownNumber()->Text(), u"3"_qs);
    QVERIFY(!arc->Data().isEmpty());
    QStringList shown{o.CountdownNumber()->Text()};
    for (int tick = 1; tick < 60; ++tick) {
        o.OnCountdownTick();
        if (shown.last() != o.CountdownNumber()->Text())
            shown.append(o.CountdownNumber()->Text());
    }
    QCOMPARE(shown, QStringList({u"3"_qs, u"2"_qs, u"1"_qs}));
    QCOMPARE(finished.count(), 0);
    o.OnCountdownTick();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!Named(o, "CountdownPill")->isVisible());
    o.EnterRecording(true, false, false);
    QCOMPARE(o.SelectionBrushKey(), u"OztRecRedBrush"_qs);
}

void tst_RecordOverlayWindow::countdownNumberPopsAndSettles()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.StartCountdown(2);
    o.CountdownTimer()->stop();
    Ostrane::Windows::RecordCountdownNumber* number = o.CountdownNumber();
    QCOMPARE(number->NumberScale(), 1.15);
    QCOMPARE(number->NumberOpacity(), 0.35);
    QCOMPARE(m_scheduler.Run(RecordOverlayWindow::NumberSettleMs), 1);
    QCOMPARE(number->TargetScale(), 1.0);
    QCOMPARE(number->TargetOpacity(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(number->NumberScale(), 1.0, 20000);
    // The same number does not pop again.
    o.OnCountdownTick();
    QCOMPARE(m_scheduler.Run(RecordOverlayWindow::NumberSettleMs), 0);
    // A settle due after the pill hid leaves the number alone.
    for (int i = 0; i < 19; ++i)
        o.OnCountdownTick();
    QCOMPARE(number->Text(), u"1"_qs);
    o.RequestCountdownCancel();
    QCOMPARE(m_scheduler.Run(RecordOverlayWindow::NumberSettleMs), 1);
    QCOMPARE(number->TargetScale(), 1.15);
}

void tst_RecordOverlayWindow::escapeCancelsTheCountdown()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    QSignalSpy cancelled(&o, &RecordOverlayWindow::CountdownCancelRequested);
    QTest::keyClick(&o, Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 0);
    o.StartCountdown(3);
    QTest::keyClick(&o, Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!o.CountdownTimer()->isActive());
    QVERIFY(!Named(o, "CountdownPill")->isVisible());
}

void tst_RecordOverlayWindow::badgeIsReplacedWhenTheTimeGrows()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    QWidget* badge = Named(o, "BadgePanel");
    QVERIFY(badge->isVisible());
    o.SetElapsed(59min + 59s);
    QCOMPARE(Named<Ostrane::Controls::TextBlock>(o, "TxtBadgeTime")->text(), u"REC 59:59"_qs);
    QCOMPARE(o.LastBadgeLength(), 9);
    const QRect before = badge->geometry();
    QCOMPARE(before.right() + 1, 100 + 400 + 1);
    QCOMPARE(before.bottom() + 1, 100 - 8);
    o.SetElapsed(1h);
    QCOMPARE(Named<Ostrane::Controls::TextBlock>(o, "TxtBadgeTime")->text(), u"REC 1:00:00"_qs);
    QCOMPARE(o.LastBadgeLength(), 11);
    const QRect after = badge->geometry();
    QVERIFY2(after.width() > before.width(), qPrintable(QStringLiteral("%1 -> %2 text %3")
                                                            .arg(before.width())
                                                            .arg(after.width())
                                                            .arg(Named(o, "TxtBadgeTime")->sizeHint().width())));
    QCOMPARE(after.right() + 1, 100 + 400 + 1);
    QCOMPARE(o.ControlBar()->findChild<Ostrane::Controls::TextBlock*>(u"TxtBarTime"_qs)->text(), u"1:00:00"_qs);
}

void tst_RecordOverlayWindow::degradeNoticeShowsWarningAndToast()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    o.NotifyDegrade(u"麦克风断开"_qs);
    QVERIFY(Named(o, "BadgeWarn")->isVisible());
    QCOMPARE(Named(o, "BadgePanel")->toolTip(), u"录制降级：\n麦克风断开"_qs);
    QWidget* toast = Named(o, "DegradeToast");
    QVERIFY(toast->isVisible());
    QCOMPARE(Named<Ostrane::Controls::TextBlock>(o, "TxtDegradeToast")->text(), u"麦克风断开"_qs);
    // Centred over the region's top edge.
    QVERIFY(qAbs(toast->geometry().center().x() - QRect(Region).center().x()) <= 1);
    QVERIFY(toast->geometry().bottom() < 100);
    QCOMPARE(m_scheduler.Run(RecordOverlayWindow::ToastHideMs), 1);
    QVERIFY(!toast->isVisible());
}

void tst_RecordOverlayWindow::pausingTurnsFrameAndDotAmber()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    auto* dot = Named<Ostrane::Windows::RecordDot>(o, "BadgeDot");
    o.SetPaused(true);
    QVERIFY(o.IsPaused());
    QVERIFY(Named(o, "TxtBadgePaused")->isVisible());
    QCOMPARE(dot->Fill().color(), ThemeBrush("OztRecAmberBrush").color());
    QCOMPARE(dot->Opacity(), 1.0);
    QVERIFY(o.ControlBar()->IsPaused());
    o.SetPaused(false);
    QCOMPARE(dot->Fill().color(), ThemeBrush("OztRecRedBrush").color());
    QVERIFY(!Named(o, "TxtBadgePaused")->isVisible());
}

void tst_RecordOverlayWindow::enterRecordingShowsTheBar()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    QSignalSpy fx(&o, &RecordOverlayWindow::FxChanged);
    QSignalSpy complete(&o, &RecordOverlayWindow::CompleteRequested);
    o.EnterRecording(false, true, false);
    QVERIFY(!Named(o, "BadgePanel")->isVisible());
    RecordControlBarWindow* bar = o.ControlBar();
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 20000);
    QVERIFY(!bar->IsWaiting());
    auto* keycap = bar->FxPopup()->Child()->findChild<Ostrane::Controls::StyledCheckBox*>(u"ChkKeycap"_qs);
    auto* ripple = bar->FxPopup()->Child()->findChild<Ostrane::Controls::StyledCheckBox*>(u"ChkRipple"_qs);
    QVERIFY(keycap->isChecked());
    QVERIFY(!ripple->isChecked());
    // The bar's events come out of the overlay.
    ripple->click();
    QVERIFY(!fx.isEmpty());
    QCOMPARE(fx.last(), QVariantList({true, true}));
    emit bar->CompleteRequested();
    QCOMPARE(complete.count(), 1);
    // Made once.
    o.EnterRecording(false, true, false);
    QCOMPARE(o.ControlBar(), bar);
}

void tst_RecordOverlayWindow::failingSettingsRestoreIsLoggedAndCreationGoesOn()
{
    RecordOverlayWindow& o = *m_overlay;
    o.SetSettingsLoader(
        []() -> std::shared_ptr<Ostrane::Core::AppSettings> { throw std::runtime_error("settings unreadable"); });
    o.show();
    const QString line = u"录屏标注恢复标注参数失败: settings unreadable"_qs;
    const int before = CountLog(u"WARN"_qs, line);
    o.EnterRecording(true, false, false);
    QCOMPARE(CountLog(u"WARN"_qs, line), before + 1);
    QVERIFY(o.ControlBar());
    QVERIFY(!o.ControlBar()->IsWaiting());
}

void tst_RecordOverlayWindow::prepareForRestartResetsTheBadgeAndBar()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    o.SetElapsed(75s);
    o.SetPaused(true);
    o.RequestAnnotationTool(u"rectangle"_qs);
    o.PrepareForRestart();
    QCOMPARE(o.ActiveMode(), 0);
    QVERIFY(!o.IsPaused());
    QVERIFY(!Named(o, "BadgePanel")->isVisible());
    QVERIFY(!Named(o, "TxtBadgePaused")->isVisibleTo(&o));
    QCOMPARE(Named<Ostrane::Controls::TextBlock>(o, "TxtBadgeTime")->text(), u"REC 00:00"_qs);
    QCOMPARE(o.LastBadgeLength(), -1);
    QCOMPARE(o.SelectionBrushKey(), u"OztRecRedBrush"_qs);
    QVERIFY(!o.ControlBar()->IsPaused());
    QVERIFY(o.ControlBar()->IsWaiting());
    QCOMPARE(o.ControlBar()->findChild<Ostrane::Controls::TextBlock*>(u"TxtBarTime"_qs)->text(), u"00:00"_qs);
}

void tst_RecordOverlayWindow::closeOverlayClosesTheBar()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.StartCountdown(3);
    o.EnterRecording(true, false, false);
    QPointer<RecordControlBarWindow> bar = o.ControlBar();
    QVERIFY(bar);
    o.CloseOverlay();
    QVERIFY(o.IsClosed());
    QVERIFY(!o.isVisible());
    QVERIFY(!o.ControlBar());
    QVERIFY(!o.BlinkTimer()->isActive());
    QVERIFY(!o.CountdownTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!bar, 20000);
    // Closing twice does nothing.
    o.CloseOverlay();
}

void tst_RecordOverlayWindow::toolRequestsToggleAndRegionTakesInput()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    QSignalSpy mode(&o, &RecordOverlayWindow::AnnotationModeChanged);
    o.RequestAnnotationTool(u"arrow"_qs);
    QCOMPARE(o.ActiveToolKey(), std::optional<QString>(u"arrow"_qs));
    QCOMPARE(o.ActiveMode(), 2);
    QCOMPARE(o.InputRegion(), QRegion(Region));
    QCOMPARE(o.ControlBar()->CurrentTool(), std::optional<QString>(u"arrow"_qs));
    o.RequestAnnotationTool(u"text"_qs);
    QCOMPARE(o.ActiveMode(), 3);
    QVERIFY(!Named(o, "TextHost")->testAttribute(Qt::WA_TransparentForMouseEvents));
    o.RequestAnnotationTool(u"text"_qs);
    QCOMPARE(o.ActiveMode(), 0);
    QVERIFY(Named(o, "TextHost")->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(o.InputRegion().isEmpty());
    QCOMPARE(o.ControlBar()->CurrentTool(), std::nullopt);
    QCOMPARE(mode.count(), 3);
}

void tst_RecordOverlayWindow::typingFollowsTheFocusInsideTheWindow()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    o.RequestAnnotationTool(u"text"_qs);
    o.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&o));
    QSignalSpy typing(&o, &RecordOverlayWindow::AnnotationTypingChanged);
    // A click in the region starts a text layer in edit mode: its editor
    // takes the focus without a mode switch.
    QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(200, 200));
    QTRY_VERIFY(o.IsTypingText());
    QTRY_COMPARE(typing.size(), 1);
    QCOMPARE(typing.last().first().toBool(), true);
}

void tst_RecordOverlayWindow::mosaicBreaksUpTheScreenUnderIt_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("the screen's pixels") << true << QColor(Qt::red);
    QTest::newRow("unreadable screen: an opaque block") << false << QColor(Qt::gray);
}

void tst_RecordOverlayWindow::mosaicBreaksUpTheScreenUnderIt()
{
    QFETCH(bool, readable);
    QFETCH(QColor, expected);
    RecordOverlayWindow& o = *m_overlay;
    QList<QRect> reads;
    o.SetScreenReader([&](const QRect& rect) {
        reads.append(rect);
        if (!readable)
            throw std::runtime_error("no screen");
        QImage screen(rect.size(), QImage::Format_RGB32);
        screen.fill(Qt::red);
        return screen;
    });
    o.show();
    o.EnterRecording(true, false, false);
    const Tamrix::Test::LogWatch log;
    o.RequestAnnotationTool(u"mosaic"_qs);
    QCOMPARE(reads, QList<QRect>{Region});
    QCOMPARE(log.Contains(u"WARN"_qs, u"RecordOverlayWindow: 马赛克底图读取失败：no screen"_qs), !readable);
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&o, QPoint(250, 220));
    QTest::mouseMove(&o, QPoint(300, 260));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(300, 260));
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 1);
    // Opaque: nothing under the mosaic shows through into the video.
    const QImage layer = o.AnnotationLayerWidget()->grab().toImage();
    QCOMPARE(layer.pixelColor(220, 200), expected);
}

void tst_RecordOverlayWindow::cursorFollowsTheTool()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    o.RequestAnnotationTool(u"brush"_qs);
    QCOMPARE(o.cursor().shape(), Qt::BlankCursor);
    // The footprint follows the pointer at the brush width.
    QTest::mouseMove(&o, QPoint(200, 200));
    QCOMPARE(o.FootprintPoint(), std::optional<QPointF>(QPointF(200, 200)));
    QVERIFY(o.AnnotationLayerWidget()->FootprintVisual());
    o.RequestAnnotationTool(u"rectangle"_qs);
    QCOMPARE(o.cursor().shape(), Qt::CrossCursor);
    QCOMPARE(o.FootprintPoint(), std::nullopt);
    Ostrane::Controls::AnnotationToolbar* toolbar = o.ControlBar()->AnnotationOptions();
    toolbar->SetEraserMode(Ostrane::Core::Capture::Annotations::EraserGestureMode::Brush);
    o.RequestAnnotationTool(u"eraser"_qs);
    QCOMPARE(o.cursor().shape(), Qt::BlankCursor);
    toolbar->SetEraserMode(Ostrane::Core::Capture::Annotations::EraserGestureMode::Rectangle);
    emit toolbar->ParametersChanged();
    QCOMPARE(o.cursor().shape(), Qt::CrossCursor);
    o.RequestAnnotationTool(u"eraser"_qs);
    QCOMPARE(o.cursor().shape(), Qt::ArrowCursor);
}

void tst_RecordOverlayWindow::drawingAnArrowAndUndoingIt()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    QSignalSpy history(&o, &RecordOverlayWindow::AnnotationHistoryChanged);
    auto* undo = o.ControlBar()->findChild<QWidget*>(u"BtnAnnoUndo"_qs);
    QVERIFY(!undo->isEnabled());
    o.RequestAnnotationTool(u"arrow"_qs);
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&o, QPoint(250, 220));
    QTest::mouseMove(&o, QPoint(300, 260));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(300, 260));
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 1);
    QVERIFY(undo->isEnabled());
    QTest::keyClick(&o, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 0);
    QVERIFY(history.count() >= 1);
    QVERIFY(!undo->isEnabled());
    // The bar's undo button goes the same way.
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&o, QPoint(300, 260));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(300, 260));
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 1);
    emit o.ControlBar()->AnnotationUndoRequested();
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 0);
    // "clearall" clears.
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&o, QPoint(300, 260));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(300, 260));
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 1);
    o.RequestAnnotationTool(u"clearall"_qs);
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 0);
    QCOMPARE(o.ActiveMode(), 2);
}

void tst_RecordOverlayWindow::pressWithoutToolDoesNothing()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&o, QPoint(300, 260));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(300, 260));
    QCOMPARE(o.AnnotationDocument()->Shapes().size(), 0);
}

void tst_RecordOverlayWindow::escapeLeavesTheTool()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.RequestAnnotationTool(u"rectangle"_qs);
    QTest::keyClick(&o, Qt::Key_Escape);
    QCOMPARE(o.ActiveMode(), 0);
    QVERIFY(o.InputRegion().isEmpty());
}

void tst_RecordOverlayWindow::hitTestEdges_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("withTool");
    QTest::addColumn<bool>("interactive");
    QTest::newRow("inside, no tool") << QPoint(200, 200) << false << false;
    QTest::newRow("inside") << QPoint(200, 200) << true << true;
    QTest::newRow("left-top edge") << QPoint(100, 100) << true << true;
    QTest::newRow("right edge is out") << QPoint(500, 200) << true << false;
    QTest::newRow("bottom edge is out") << QPoint(200, 400) << true << false;
    QTest::newRow("last pixel") << QPoint(499, 399) << true << true;
    QTest::newRow("outside") << QPoint(50, 50) << true << false;
}

void tst_RecordOverlayWindow::hitTestEdges()
{
    QFETCH(QPoint, point);
    QFETCH(bool, withTool);
    QFETCH(bool, interactive);
    MakeOverlay(Region, Screen.translated(-1280, 0), 1.0);
    m_overlay->Setup(Region.translated(-1280, 0), Screen.translated(-1280, 0), 1.0);
    if (withTool)
        m_overlay->RequestAnnotationTool(u"arrow"_qs);
    QCOMPARE(m_overlay->IsPointInteractive(point.x() - 1280, point.y()), interactive);
}

void tst_RecordOverlayWindow::hostMembersMapPoints()
{
    MakeOverlay(QRect(-1770, 150, 300, 150), QRect(-1920, 0, 3840, 1200), 1.5);
    RecordOverlayWindow& o = *m_overlay;
    // SelDip (100, 100, 200, 100): all edges inclusive.
    QVERIFY(o.TryGetAnnotationPoint(QPointF(100, 100)));
    QVERIFY(o.TryGetAnnotationPoint(QPointF(300, 200)));
    QVERIFY(!o.TryGetAnnotationPoint(QPointF(300.5, 200)));
    QVERIFY(!o.TryGetAnnotationPoint(QPointF(99.5, 150)));
    const auto content = o.TryGetAnnotationPoint(QPointF(100, 100));
    QCOMPARE(content->X, -1770.0f);
    QCOMPARE(content->Y, 150.0f);
    QCOMPARE(o.ToContentPoint(QPointF(10, 20)).X, -1905.0f);
    QCOMPARE(o.ToContentPoint(QPointF(10, 20)).Y, 30.0f);
    const QRectF erased = o.ErasureToTextCanvasRect(Ostrane::Core::Capture::Annotations::FloatRect(-1770, 150, 30, 15));
    QCOMPARE(erased, QRectF(100, 100, 20, 10));
    QCOMPARE(o.SpotlightContentBounds(), std::optional<QRect>(QRect(-1770, 150, 300, 150)));
    QCOMPARE(o.PillClampBounds(), QRectF(0, 0, 2560, 800));
    QCOMPARE(o.AnnotationLayerWidget()->ScreenOrigin(), QPoint(-1920, 0));
    QCOMPARE(o.AnnotationLayerWidget()->ScreenToDipScale(), 1 / 1.5);
}

void tst_RecordOverlayWindow::previewMaskOutsidePreviewWarns()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    const QString line =
        u"RecordOverlayWindow.SetPreviewMaskVisible: 未进预览态（_previewCard=null），暗纱不动，visible=False"_qs;
    const int before = CountLog(u"WARN"_qs, line);
    o.SetPreviewMaskVisible(false);
    QCOMPARE(CountLog(u"WARN"_qs, line), before + 1);
    QVERIFY(!o.MaskGate());
}

void tst_RecordOverlayWindow::previewMaskFollowsTheCard()
{
    RecordOverlayWindow& o = *m_overlay;
    o.show();
    o.EnterRecording(true, false, false);
    o.RequestAnnotationTool(u"arrow"_qs);
    QWidget card;
    card.setGeometry(300, 200, 400, 300);
    auto* plate = new QWidget(&card);
    plate->setGeometry(20, 30, 360, 240);
    card.show();
    o.EnterPreviewMask(&card, plate, 10);
    QCOMPARE(o.ActiveMode(), 0);
    QVERIFY(!o.ControlBar());
    auto* mask = Named<Ostrane::Controls::StyledPath>(o, "SelectionMask");
    QVERIFY(mask->isVisible());
    for (const char* hidden : {"SelectionBorder", "BadgePanel", "AnnotationLayer", "TextHost", "EffectsLayer"})
        QVERIFY2(!Named(o, hidden)->isVisible(), hidden);
    const QPoint origin = card.mapToGlobal(QPoint(0, 0));
    const auto holeOf = [&] {
        // The mask is the window with the hole cut out: its smallest outline.
        QRectF hole;
        for (const QPolygonF& outline : mask->Data().toSubpathPolygons()) {
            const QRectF bounds = outline.boundingRect();
            if (hole.isNull() || bounds.width() * bounds.height() < hole.width() * hole.height())
                hole = bounds;
        }
        return hole.toAlignedRect();
    };
    QCOMPARE(holeOf(), QRect(origin + QPoint(20, 30), QSize(360, 240)));
    card.move(card.pos() + QPoint(40, 20));
    const QPoint moved = card.mapToGlobal(QPoint(0, 0));
    QCOMPARE(holeOf(), QRect(moved + QPoint(20, 30), QSize(360, 240)));
    plate->resize(200, 100);
    QCOMPARE(holeOf(), QRect(moved + QPoint(20, 30), QSize(200, 100)));

    const QString away = u"RecordOverlayWindow: 预览暗纱已收起（闸=True）"_qs;
    const QString back = u"RecordOverlayWindow: 预览暗纱已放回（闸=False）"_qs;
    const int awayBefore = CountLog(u"INFO"_qs, away);
    const int backBefore = CountLog(u"INFO"_qs, back);
    o.SetPreviewMaskVisible(false);
    QVERIFY(!mask->isVisible());
    QVERIFY(!o.PreviewOrderTimer()->isActive());
    // Bounds changes while it is away show nothing.
    card.move(card.pos() + QPoint(10, 10));
    QVERIFY(!mask->isVisible());
    o.SetPreviewMaskVisible(true);
    QVERIFY(mask->isVisible());
    QVERIFY(o.PreviewOrderTimer()->isActive());
    QCOMPARE(CountLog(u"INFO"_qs, away), awayBefore + 1);
    QCOMPARE(CountLog(u"INFO"_qs, back), backBefore + 1);
    // A plate covering the whole overlay hides the mask.
    card.setGeometry(0, 0, 1280, 800);
    plate->setGeometry(0, 0, 1280, 800);
    QTRY_VERIFY_WITH_TIMEOUT(!mask->isVisible(), 20000);
}

QTEST_MAIN(tst_RecordOverlayWindow)
#include "tst_RecordOverlayWindow.moc"
