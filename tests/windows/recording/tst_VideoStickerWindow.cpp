#include "base/util/ActionOnDispose.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/ToolbarLayoutView.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/recording/TempSpace.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "windows/recording/PreviewPlaybackControls.h"
#include "windows/recording/VideoStickerWindow.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::PreviewPlaybackControls;
using Ostrane::Windows::VideoStickerWindow;
using Tamrix::Test::RunXdotool;
using namespace Qt::StringLiterals;

namespace {

constexpr int GenerousMs = 20000;
const QRect Region(300, 200, 640, 360);

QString PatternClip(double seconds)
{
    const QString path = Tamrix::Test::ScratchPath(QStringLiteral("pattern-%1.mp4").arg(seconds));
    if (!QFile::exists(path) && !Tamrix::Test::MakePatternClip(path, 640, 360, 30, seconds, 1000))
        return {};
    return path;
}

// A session folder holding a copy of the clip, as the recorder leaves it.
QString SessionWith(const QString& clip, const QString& name)
{
    const QString folder = Ostrane::Core::TempSpace::Root() + u"/"_s + name;
    QDir().mkpath(folder);
    const QString master = folder + u"/master.mp4"_s;
    QFile::remove(master);
    if (!clip.isEmpty())
        QFile::copy(clip, master);
    else
        Tamrix::Test::WriteOwnerFile(master, "not a clip", false);
    return master;
}

std::unique_ptr<VideoStickerWindow> Sticker(const QString& master, double seconds = 5)
{
    auto sticker = std::make_unique<VideoStickerWindow>();
    sticker->SetupPreview(master, QFileInfo(master).absolutePath(), Region, u"standard"_s, seconds, 1.0,
                          QSize(640, 360));
    return sticker;
}

QPoint OnServer(const QWidget& window, const QWidget& child, const QPoint& local)
{
    QRect rect;
    if (!NativeMethods::GetWindowRect(window.winId(), rect))
        return {};
    return rect.topLeft() + child.mapTo(&window, local);
}

bool Xdo(const QStringList& arguments)
{
    return RunXdotool(arguments);
}

// Runs seen as each paint of the watched widget begins.
class PaintSpy final : public QObject
{
public:
    PaintSpy(QWidget* watched, std::function<void()> seen)
        : m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

QString Text(const QWidget* widget)
{
    return static_cast<const TextBlock*>(widget)->text();
}

} // namespace

class tst_VideoStickerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formatClock_data();
    void formatClock();
    void aNeverSetUpInstanceMakesNoPlayerAndNoTimer();
    void withoutAlphaOnlyTheToolbarCastsAShadow();
    void playsOverTheRegionAndRevealsOnTheFirstFrame();
    void withoutPlaybackTheReasonShows();
    void withoutPlaybackEveryFrameShowsTheToolbarLaidOut();
    void keysToggleAndClose_data();
    void keysToggleAndClose();
    void closingWhileThePlayerInitialisesDropsIt();
    void aCustomisedLayoutOrdersAndHidesTheTools();
    void showActionGroupKeepsThePlateStill();
    void aDragPreviewsAndSeeksOnRelease();
    void aLostCaptureSnapsBackWithoutSeeking();
    void afterTheEndThePlayIconStartsAtZero();
    void aPressOnThePlateMovesTheWindow();
    void minimisedToTheTaskbarComesBackTopmostWithTheMask();
    void aDialogSuspendsTopmostUntilDisposed();
    void setupLogsAMissingMasterAndABigRegion();
    void theFrameFollowsTheSelectionBorder_data();
    void theFrameFollowsTheSelectionBorder();
    void theFrameBlitsThePixelsOfItsStroke_data();
    void theFrameBlitsThePixelsOfItsStroke();
};

void tst_VideoStickerWindow::initTestCase()
{
    QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_s, u"ffmpeg"_s, Tamrix::Test::SystemFfmpeg(), true));
    FfmpegLocator::Invalidate();
    QVERIFY(!PatternClip(5).isEmpty());
    QVERIFY(!PatternClip(1).isEmpty());
}

void tst_VideoStickerWindow::init()
{
    const auto settings = AppSettings::Current();
    settings->RecPreviewLoop = true;
    settings->VideoPreviewToolbarLayout =
        Ostrane::Core::ToolbarScenes::Definition(Ostrane::Core::ToolbarScene::VideoPreview).DefaultLayout();
}

void tst_VideoStickerWindow::formatClock_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("75.4") << 75.4 << u"01:15"_s;
    QTest::newRow("3600") << 3600.0 << u"60:00"_s;
    QTest::newRow("half down to even") << 2.5 << u"00:02"_s;
    QTest::newRow("half up to even") << 3.5 << u"00:04"_s;
    QTest::newRow("negative") << -4.0 << u"00:00"_s;
}

void tst_VideoStickerWindow::formatClock()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PreviewPlaybackControls::FormatClock(seconds), text);
}

void tst_VideoStickerWindow::aNeverSetUpInstanceMakesNoPlayerAndNoTimer()
{
    VideoStickerWindow sticker;
    // The layout editor borrows these by name.
    for (const QString& name :
         {u"PlayGroup"_s, u"ExportGroup"_s, u"BtnCopy"_s, u"BtnQuickSave"_s, u"BtnSaveAs"_s, u"BtnClose"_s})
        QVERIFY2(sticker.findChild<QWidget*>(name), qPrintable(name));
    sticker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sticker));
    QTest::qWait(200);
    QVERIFY(sticker.Player() == nullptr);
    QVERIFY(sticker.Playback()->PollTimer() == nullptr);
    sticker.close();
}

void tst_VideoStickerWindow::withoutAlphaOnlyTheToolbarCastsAShadow()
{
    VideoStickerWindow sticker;
    // No compositor here: the window has no alpha. The plate's shadow would
    // lie on the window's black alone; the toolbar's still darkens the
    // plate's foot.
    QVERIFY(!sticker.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(sticker.VideoPlate()->graphicsEffect(), nullptr);
    QVERIFY(sticker.findChild<QWidget*>(u"ToolbarOuter"_s)->graphicsEffect() != nullptr);
}

void tst_VideoStickerWindow::playsOverTheRegionAndRevealsOnTheFirstFrame()
{
    Tamrix::Test::LogWatch log;
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"plays"_s));
    int reveals = 0;
    sticker->ArmRevealGate([&] { ++reveals; });
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 5, GenerousMs);
    QTRY_COMPARE_WITH_TIMEOUT(reveals, 1, GenerousMs);
    QVERIFY(log.Contains(u"INFO"_s, u"VideoStickerWindow: 内容就绪，距 Show "_s));
    QVERIFY(log.Contains(u"INFO"_s, u"VideoStickerWindow: 已揭开 cloak，距 Show "_s));
    QVERIFY(!sticker->UnavailablePanel()->isVisible());
    QVERIFY(sticker->Player()->IsPlaying());
    QVERIFY(sticker->Playback()->PollTimer()->isActive());
    QCOMPARE(sticker->Playback()->PollTimer()->interval(), 200);
    QCOMPARE(sticker->VideoPlate()->mapToGlobal(QPoint(0, 0)), Region.topLeft());
    QCOMPARE(sticker->VideoPlate()->size(), Region.size());
    sticker->Playback()->PollTick();
    QCOMPARE(Text(sticker->Playback()->DurationText()), u"00:05"_s);
}

void tst_VideoStickerWindow::withoutPlaybackTheReasonShows()
{
    Tamrix::Test::LogWatch log;
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith({}, u"garbage"_s));
    int reveals = 0;
    sticker->ArmRevealGate([&] { ++reveals; });
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsNoPlayback(), GenerousMs);
    QVERIFY(sticker->UnavailablePanel()->isVisible());
    QCOMPARE(sticker->UnavailableText()->text(), u"这条录屏文件读不出画面信息（文件仍在，可直接保存或复制）"_s);
    QVERIFY(log.Contains(u"WARN"_s, u"VideoStickerWindow: 预览不可用——这条录屏文件读不出画面信息"_s));
    QVERIFY(!sticker->Playback()->Group()->isVisible());
    QVERIFY(sticker->findChild<QWidget*>(u"BtnCopy"_s)->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(reveals, 1, GenerousMs);
    // Space does nothing without playback.
    QTest::keyClick(sticker.get(), Qt::Key_Space);
    QVERIFY(sticker->Playback()->PollTimer() == nullptr);
    QVERIFY(!sticker->IsClosed());
}

void tst_VideoStickerWindow::withoutPlaybackEveryFrameShowsTheToolbarLaidOut()
{
    // Without ffmpeg the player gives up before the first frame is painted.
    const QString staged = Tamrix::Test::StagedPackageDir(u"ffmpeg"_s) + u"/ffmpeg"_s;
    QVERIFY(QFile::remove(staged));
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_s));
    FfmpegLocator::Invalidate();
    const Ostrane::Core::ActionOnDispose restage([] {
        QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_s, u"ffmpeg"_s, Tamrix::Test::SystemFfmpeg(), true));
        FfmpegLocator::Invalidate();
    });
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"laid-out"_s));
    QWidget* toolbar = sticker->findChild<QWidget*>(u"ToolbarOuter"_s);
    QWidget* format = sticker->findChild<QWidget*>(u"BtnFormat"_s);
    // Each frame painted once the play group is gone has the toolbar at its
    // new width and the format button at its own, not stretched to fill the
    // old width.
    int frames = 0;
    QStringList wrong;
    const PaintSpy spy(toolbar, [&] {
        if (!sticker->IsNoPlayback())
            return;
        ++frames;
        if (toolbar->width() != toolbar->sizeHint().width() || format->width() != format->sizeHint().width())
            wrong.append(u"%1/%2"_s.arg(toolbar->width()).arg(format->width()));
    });
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsNoPlayback(), GenerousMs);
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, GenerousMs);
    QCOMPARE(sticker->UnavailableText()->text(), u"找不到 ffmpeg（文件仍在，可直接保存或复制）"_s);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
}

void tst_VideoStickerWindow::keysToggleAndClose_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("Escape") << u"Escape"_s;
    QTest::newRow("Ctrl+Delete") << u"ctrl+Delete"_s;
}

void tst_VideoStickerWindow::keysToggleAndClose()
{
    QFETCH(QString, keys);
    const QString master = SessionWith(PatternClip(5), u"keys"_s);
    const QString folder = QFileInfo(master).absolutePath();
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    sticker->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(NativeMethods::GetForegroundWindow() == sticker->winId(), GenerousMs);
    QVERIFY(Xdo({u"key"_s, u"space"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->Player()->IsPlaying(), GenerousMs);
    QVERIFY(Xdo({u"key"_s, u"space"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player()->IsPlaying(), GenerousMs);
    QVERIFY(Xdo({u"key"_s, keys}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsClosed(), GenerousMs);
    QVERIFY(!QDir(folder).exists());
    QVERIFY(sticker->Player() == nullptr);
    QVERIFY(sticker->Playback()->PollTimer() == nullptr);
}

void tst_VideoStickerWindow::closingWhileThePlayerInitialisesDropsIt()
{
    Tamrix::Test::LogWatch log;
    const QString master = SessionWith(PatternClip(5), u"early"_s);
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
    sticker->show();
    QVERIFY(sticker->Player() != nullptr);
    sticker->close();
    QVERIFY(sticker->Player() == nullptr);
    QVERIFY(!QDir(QFileInfo(master).absolutePath()).exists());
    // The probe's late answer finds the window closed: no panel, no timer.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!sticker->IsNoPlayback());
    QVERIFY(sticker->Playback()->PollTimer() == nullptr);
    QVERIFY(!log.Contains(u"WARN"_s, u"VideoStickerWindow: 预览不可用"_s));
}

void tst_VideoStickerWindow::aCustomisedLayoutOrdersAndHidesTheTools()
{
    {
        VideoStickerWindow fixed;
        QVERIFY(fixed.LayoutView() == nullptr);
        QLayout* row = fixed.ToolbarRow()->layout();
        QCOMPARE(row->itemAt(0)->widget()->objectName(), u"PlayGroup"_s);
        QCOMPARE(row->itemAt(1)->widget()->objectName(), u"ExportGroup"_s);
    }
    AppSettings::Current()->VideoPreviewToolbarLayout = u"close,copy,playback"_s;
    VideoStickerWindow custom;
    QVERIFY(custom.LayoutView() != nullptr);
    QStringList visible;
    QLayout* row = custom.ToolbarRow()->layout();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* item = row->itemAt(i)->widget(); item && item->isVisibleTo(&custom) &&
                                                      !item->objectName().isEmpty() &&
                                                      item->objectName() != u"ActionGroup"_s)
            visible.append(item->objectName());
    QCOMPARE(visible.mid(0, 3), (QStringList{u"BtnClose"_s, u"BtnCopy"_s, u"PlayGroup"_s}));
    QVERIFY(!custom.findChild<QWidget*>(u"BtnSaveAs"_s)->isVisibleTo(&custom));
    QVERIFY(!custom.findChild<QWidget*>(u"ExportGroup"_s)->isVisibleTo(&custom));
}

void tst_VideoStickerWindow::showActionGroupKeepsThePlateStill()
{
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"repin"_s));
    sticker->show();
    QVERIFY(QTest::qWaitForWindowExposed(sticker.get()));
    QTRY_COMPARE_WITH_TIMEOUT(sticker->VideoPlate()->mapToGlobal(QPoint(0, 0)), Region.topLeft(), GenerousMs);
    const int width = sticker->width();
    sticker->ShowActionGroup(false);
    QVERIFY(!sticker->findChild<QWidget*>(u"ActionGroup"_s)->isVisible());
    QVERIFY(!sticker->Playback()->Group()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(sticker->VideoPlate()->mapToGlobal(QPoint(0, 0)), Region.topLeft(), GenerousMs);
    sticker->ShowActionGroup(true);
    QVERIFY(sticker->Playback()->Group()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(sticker->width(), width, GenerousMs);
    QTRY_COMPARE_WITH_TIMEOUT(sticker->VideoPlate()->mapToGlobal(QPoint(0, 0)), Region.topLeft(), GenerousMs);
}

void tst_VideoStickerWindow::aDragPreviewsAndSeeksOnRelease()
{
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"drag"_s));
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    WindowHelper::WaitForServer();
    Ostrane::Core::FfmpegPlayerSurface* player = sticker->Player();
    QWidget* track = sticker->Playback()->SeekTrack();
    const int w = track->width();
    const QPoint middle = OnServer(*sticker, *track, QPoint(w / 2, track->height() / 2));
    const qint64 seeks = player->SeekGeneration();
    QVERIFY(Xdo({u"mousemove"_s, QString::number(middle.x()), QString::number(middle.y()), u"mousedown"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Playback()->IsSeekDragging(), GenerousMs);
    const QPoint quarter = OnServer(*sticker, *track, QPoint(w * 3 / 4, track->height() / 2));
    QVERIFY(Xdo({u"mousemove"_s, QString::number(quarter.x()), QString::number(quarter.y())}));
    // The time under the pointer shows; nothing seeks yet.
    const QString expected = PreviewPlaybackControls::FormatClock(5.0 * (w * 3 / 4) / w);
    QTRY_COMPARE_WITH_TIMEOUT(Text(sticker->Playback()->PositionText()), expected, GenerousMs);
    QCOMPARE(player->SeekGeneration(), seeks);
    QVERIFY(Xdo({u"mouseup"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(player->SeekGeneration() > seeks, GenerousMs);
    QVERIFY(std::abs(player->GetTimeMs() - 3750) < 1000);

    // A press at the very left seeks to 0 on its release.
    const QPoint left = OnServer(*sticker, *track, QPoint(0, track->height() / 2));
    QVERIFY(Xdo({u"mousemove"_s, QString::number(left.x()), QString::number(left.y()), u"click"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(player->SeekGeneration() > seeks + 1, GenerousMs);
    QVERIFY(player->GetTimeMs() < 800);

    // Released right of the track: the end, 50 ms short of it.
    const QPoint inside = OnServer(*sticker, *track, QPoint(w / 2, track->height() / 2));
    const QPoint beyond = OnServer(*sticker, *track, QPoint(w + 60, track->height() / 2));
    QVERIFY(Xdo({u"mousemove"_s, QString::number(inside.x()), QString::number(inside.y()), u"mousedown"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Playback()->IsSeekDragging(), GenerousMs);
    QVERIFY(Xdo({u"mousemove"_s, QString::number(beyond.x()), QString::number(beyond.y())}));
    QTRY_COMPARE_WITH_TIMEOUT(Text(sticker->Playback()->PositionText()), u"00:05"_s, GenerousMs);
    QVERIFY(Xdo({u"mouseup"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(player->SeekGeneration() > seeks + 2, GenerousMs);
    QVERIFY(player->GetTimeMs() >= 4900 || player->LastPresentedTime() < 1.0);
}

void tst_VideoStickerWindow::aLostCaptureSnapsBackWithoutSeeking()
{
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"lost"_s));
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    WindowHelper::WaitForServer();
    Ostrane::Core::FfmpegPlayerSurface* player = sticker->Player();
    QWidget* track = sticker->Playback()->SeekTrack();
    const QPoint end = OnServer(*sticker, *track, QPoint(track->width() - 2, track->height() / 2));
    const qint64 seeks = player->SeekGeneration();
    QVERIFY(Xdo({u"mousemove"_s, QString::number(end.x()), QString::number(end.y()), u"mousedown"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Playback()->IsSeekDragging(), GenerousMs);
    // Another window takes the focus and with it the pointer.
    QWidget other;
    other.setWindowTitle(u"Other"_s);
    other.setGeometry(50, 50, 100, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->Playback()->IsSeekDragging(), GenerousMs);
    QVERIFY(Xdo({u"mouseup"_s, u"1"_s}));
    QCOMPARE(player->SeekGeneration(), seeks);
    QVERIFY(Text(sticker->Playback()->PositionText()) != u"00:05"_s);
}

void tst_VideoStickerWindow::afterTheEndThePlayIconStartsAtZero()
{
    AppSettings::Current()->RecPreviewLoop = false;
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(1), u"end"_s), 1);
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->Player()->IsPlaying(), GenerousMs);
    sticker->Playback()->PollTick();
    QVERIFY(sticker->Playback()->PlayIcon()->isVisibleTo(sticker.get()));
    QVERIFY(!sticker->Playback()->PauseIcon()->isVisibleTo(sticker.get()));
    WindowHelper::WaitForServer();
    QWidget* button = sticker->Playback()->PlayButton();
    const QPoint at = OnServer(*sticker, *button, button->rect().center());
    QVERIFY(Xdo({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player()->IsPlaying(), GenerousMs);
    QCOMPARE(Text(sticker->Playback()->PositionText()), u"00:00"_s);
    QVERIFY(sticker->Player()->GetTimeMs() < 900);
}

void tst_VideoStickerWindow::aPressOnThePlateMovesTheWindow()
{
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"move"_s));
    sticker->show();
    QVERIFY(QTest::qWaitForWindowExposed(sticker.get()));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->FramesPresented() > 0, GenerousMs);
    WindowHelper::WaitForServer();
    QRect before;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), before));
    const QPoint from = OnServer(*sticker, *sticker->VideoPlate(), QPoint(100, 100));
    QVERIFY(Xdo({u"mousemove"_s, QString::number(from.x()), QString::number(from.y()), u"mousedown"_s, u"1"_s}));
    // The pointer goes on until the window manager, which took the move
    // over, has moved the window along.
    bool moved = false;
    for (int step = 1; step <= 100 && !moved; ++step) {
        QVERIFY(Xdo({u"mousemove"_s, QString::number(from.x() + 10 + step), QString::number(from.y() + 5 + step)}));
        QCoreApplication::processEvents();
        QRect now;
        moved = NativeMethods::GetWindowRect(sticker->winId(), now) && now.topLeft() != before.topLeft();
    }
    QVERIFY(Xdo({u"mouseup"_s, u"1"_s}));
    QVERIFY(moved);
}

void tst_VideoStickerWindow::minimisedToTheTaskbarComesBackTopmostWithTheMask()
{
    Tamrix::Test::LogWatch log;
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"minimise"_s));
    QList<bool> mask;
    sticker->SetPreviewMaskControl([&](bool visible) { mask.append(visible); });
    sticker->show();
    QVERIFY(QTest::qWaitForWindowExposed(sticker.get()));
    auto* minimize = sticker->findChild<QAbstractButton*>(u"BtnEncMinimize"_s);
    QVERIFY(minimize);
    minimize->click();
    QVERIFY(sticker->IsMinimisedToTaskbar());
    QTRY_VERIFY_WITH_TIMEOUT(sticker->isMinimized(), GenerousMs);
    QCOMPARE(mask, QList<bool>{false});
    QTRY_VERIFY_WITH_TIMEOUT(!WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
    QVERIFY(log.Contains(u"INFO"_s, u"VideoStickerWindow: 转码期已最小化到任务栏（hwnd=0x"_s));
    // The taskbar button restores it: the toolkit reports the state change.
    sticker->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->IsMinimisedToTaskbar(), GenerousMs);
    QCOMPARE(mask, (QList<bool>{false, true}));
    QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
    QVERIFY(log.Contains(u"INFO"_s, u"VideoStickerWindow: 已从任务栏回到台前"_s));
}

void tst_VideoStickerWindow::aDialogSuspendsTopmostUntilDisposed()
{
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"dialog"_s));
    sticker->show();
    QVERIFY(QTest::qWaitForWindowExposed(sticker.get()));
    QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
    std::unique_ptr<Ostrane::Core::ActionOnDispose> suspension = sticker->SuspendTopmostForDialog();
    // The window manager takes the state change in its own time.
    QTRY_VERIFY_WITH_TIMEOUT(!WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
    suspension->Dispose();
    QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
    // Closed meanwhile: nothing is put back.
    suspension = sticker->SuspendTopmostForDialog();
    sticker->close();
    suspension.reset();
}

void tst_VideoStickerWindow::setupLogsAMissingMasterAndABigRegion()
{
    Tamrix::Test::LogWatch log;
    VideoStickerWindow missing;
    missing.SetupPreview(u"/nowhere/master.mp4"_s, QString(), Region, QString(), 5, 1.0, QSize());
    QVERIFY(
        log.Contains(u"WARN"_s, u"VideoStickerWindow: 母带尺寸没探到，画面卡回落到选区尺寸（可能露出一条底色缝）"_s));
    QCOMPARE(missing.PlateSize(), QSizeF(Region.size()));
    const QRect work = Ostrane::Platform::MonitorHelper::GetMonitorAndWorkAreaForRegion(Region).WorkArea;
    VideoStickerWindow big;
    big.SetupPreview(u"/nowhere/master.mp4"_s, QString(), work, QString(), 5, 1.0, work.size());
    QVERIFY(
        log.Contains(u"INFO"_s, QStringLiteral("VideoStickerWindow: 选区 %1×%2 为大选区，预览缩到工作区中央，显示尺寸 ")
                                    .arg(work.width())
                                    .arg(work.height())));
    QVERIFY(big.PlateSize().width() <= work.width() * 0.85 + 0.5);
}

void tst_VideoStickerWindow::theFrameFollowsTheSelectionBorder_data()
{
    QTest::addColumn<int>("thickness");
    QTest::newRow("none") << 0;
    QTest::newRow("2") << 2;
}

void tst_VideoStickerWindow::theFrameFollowsTheSelectionBorder()
{
    QFETCH(int, thickness);
    AppSettings::Current()->SelectionBorderThickness = thickness;
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"frame"_s));
    AppSettings::Current()->SelectionBorderThickness = 2;
    QCOMPARE(sticker->FrameOverlay()->isVisibleTo(sticker.get()), thickness > 0);
}

void tst_VideoStickerWindow::theFrameBlitsThePixelsOfItsStroke_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<QRgb>("color");
    QTest::newRow("dashed 2") << u"Dashed"_s << 2 << QRgb(0xFF1E90FF);
    QTest::newRow("dashed 3, half pixels") << u"Dashed"_s << 3 << QRgb(0xFF1E90FF);
    QTest::newRow("solid 3, translucent") << u"Solid"_s << 3 << QRgb(0x80FF4000);
}

void tst_VideoStickerWindow::theFrameBlitsThePixelsOfItsStroke()
{
    QFETCH(QString, style);
    QFETCH(int, thickness);
    QFETCH(QRgb, color);
    const auto settings = AppSettings::Current();
    const QString keptStyle = settings->SelectionBorderStyle;
    const int keptThickness = settings->SelectionBorderThickness;
    const int keptColor = settings->SelectionBorderColorArgb;
    settings->SelectionBorderStyle = style;
    settings->SelectionBorderThickness = thickness;
    settings->SelectionBorderColorArgb = static_cast<int>(color);
    std::unique_ptr<VideoStickerWindow> sticker = Sticker(SessionWith(PatternClip(5), u"frame-pixels"_s));
    QWidget* frame = sticker->FrameOverlay();
    // On a premultiplied image the frame is blitted from its kept image; on
    // a straight one it is stroked as it is drawn. Over an opaque ground the
    // two must agree to the level, each time the look is drawn.
    const auto drawnOn = [frame](QImage::Format format) {
        QImage image(frame->size(), format);
        image.fill(QColor(0x33, 0x66, 0x99));
        frame->render(&image, QPoint(), QRegion(), {});
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage stroked = drawnOn(QImage::Format_ARGB32);
    QCOMPARE(drawnOn(QImage::Format_ARGB32_Premultiplied), stroked);
    QCOMPARE(drawnOn(QImage::Format_ARGB32_Premultiplied), stroked);
    settings->SelectionBorderStyle = keptStyle;
    settings->SelectionBorderThickness = keptThickness;
    settings->SelectionBorderColorArgb = keptColor;
}

QTEST_MAIN(tst_VideoStickerWindow)

#include "tst_VideoStickerWindow.moc"
