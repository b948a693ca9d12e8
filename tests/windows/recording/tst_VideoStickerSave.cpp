#include "controls/MenuEntry.h"
#include "controls/StyleClasses.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/recording/TempSpace.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "windows/recording/VideoStickerWindow.h"
#include "windows/saved/SavedNotificationWindow.h"
#include "windows/sticker/StickerToastWindow.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using Ostrane::Controls::MenuEntry;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::RecordFormat;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::SavedNotificationWindow;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::VideoStickerWindow;
using namespace Qt::StringLiterals;

namespace {

constexpr int GenerousMs = 60000;
const QRect Region(300, 200, 320, 180);
const QDateTime Noon(QDate(2024, 1, 5), QTime(9, 30, 12));

void StageFfmpeg(bool present)
{
    const QString dir = Tamrix::Test::StagedPackageDir(u"ffmpeg"_s);
    QFile::remove(dir + u"/ffmpeg"_s);
    if (present)
        QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_s, u"ffmpeg"_s, Tamrix::Test::SystemFfmpeg(), true));
    else
        QVERIFY(QDir().mkpath(dir) && Tamrix::Test::StageComponent(u"ffmpeg"_s));
    FfmpegLocator::Invalidate();
}

QString Clip(double seconds)
{
    const QString path = Tamrix::Test::ScratchPath(u"clip-%1.mp4"_s.arg(seconds));
    if (!QFile::exists(path) && !Tamrix::Test::MakePatternClip(path, 320, 180, 30, seconds, 1000))
        return {};
    return path;
}

// A session folder holding a copy of the clip (or a broken file), as the recorder leaves it.
QString Session(const QString& clip, const QString& name)
{
    const QString folder = Ostrane::Core::TempSpace::Root() + u"/"_s + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString master = folder + u"/master.mp4"_s;
    if (!clip.isEmpty())
        QFile::copy(clip, master);
    else
        Tamrix::Test::WriteOwnerFile(master, "not a clip", false);
    return master;
}

std::unique_ptr<VideoStickerWindow> Sticker(const QString& master, double seconds = 2, bool windowsEngine = false)
{
    auto sticker = std::make_unique<VideoStickerWindow>();
    sticker->UseWindowsEngine(windowsEngine);
    sticker->SetClock([] { return Noon; });
    sticker->SetupPreview(master, QFileInfo(master).absolutePath(), Region, u"Standard"_s, seconds, 1.0,
                          QSize(320, 180));
    return sticker;
}

QString SaveDir()
{
    return Tamrix::Test::ScratchPath(u"recordings"_s);
}

template<class T = QWidget> T* Child(const QWidget& window, const QString& name)
{
    return window.findChild<T*>(name);
}

QString TextOf(const QWidget& window, const QString& name)
{
    auto* block = Child<TextBlock>(window, name);
    return block ? block->text() : u"<none>"_s;
}

void Click(const QWidget& window, const QString& name)
{
    auto* button = Child<QAbstractButton>(window, name);
    QVERIFY2(button && button->isVisibleTo(&window), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList ToastTexts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->isVisible())
            texts.append(toast->Text());
    return texts;
}

SavedNotificationWindow* Notification()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SavedNotificationWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

QByteArray ClipboardUris()
{
    // This process owns the selection: its event loop must answer xclip.
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, u"text/uri-list"_s});
    if (!finished.wait(GenerousMs))
        return {};
    return xclip.readAllStandardOutput().trimmed();
}

void Show(VideoStickerWindow& sticker)
{
    sticker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sticker));
    sticker.activateWindow();
}

// Keys through the X server, to the window that has the keyboard.
void PressKeys(VideoStickerWindow& sticker, const QString& keys)
{
    sticker.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(Ostrane::Platform::NativeMethods::GetForegroundWindow() == sticker.winId(), GenerousMs);
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_s, keys}));
}

} // namespace

class tst_VideoStickerSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!Clip(2).isEmpty());
        QVERIFY(!Clip(31).isEmpty());
    }

    void init()
    {
        const auto settings = AppSettings::Current();
        settings->RecSaveDirectory = SaveDir();
        settings->RecLastFormat = u"Mp4"_s;
        settings->RecBurnProgressBar = false;
        settings->RecPreviewLoop = true;
        QVERIFY(settings->Save());
        QDir(SaveDir()).removeRecursively();
        // The setting counts only for a folder that exists.
        QVERIFY(QDir().mkpath(SaveDir()));
        QDir(VideoStickerWindow::ClipboardDir()).removeRecursively();
        StageFfmpeg(true);
    }

    void cleanup()
    {
        Tamrix::Test::DeleteTopLevelWidgets<SavedNotificationWindow>();
        Tamrix::Test::DeleteTopLevelWidgets<StickerToastWindow>();
    }

    void names()
    {
        QCOMPARE(VideoStickerWindow::SuggestedName(RecordFormat::Mp4, Noon), u"录屏_20240105_093012.mp4"_s);
        QCOMPARE(VideoStickerWindow::SuggestedName(RecordFormat::Gif, Noon), u"录屏_20240105_093012.gif"_s);
        QCOMPARE(VideoStickerWindow::SuggestedName(RecordFormat::WebP, Noon), u"录屏_20240105_093012.webp"_s);
        const QString path = Tamrix::Test::ScratchPath(u"free/a.mp4"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QCOMPARE(VideoStickerWindow::FreePath(path), path);
        QVERIFY(Tamrix::Test::WriteOwnerFile(path, "x", false));
        QCOMPARE(VideoStickerWindow::FreePath(path), Tamrix::Test::ScratchPath(u"free/a_1.mp4"_s));
        QVERIFY(Tamrix::Test::WriteOwnerFile(Tamrix::Test::ScratchPath(u"free/a_1.mp4"_s), "x", false));
        QCOMPARE(VideoStickerWindow::FreePath(path), Tamrix::Test::ScratchPath(u"free/a_2.mp4"_s));
    }

    void texts_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("percent");
        QTest::newRow("0") << 0.0 << u"0%"_s;
        QTest::newRow("0.37") << 0.37 << u"37%"_s;
        QTest::newRow("12.5 to even") << 0.125 << u"12%"_s;
        QTest::newRow("37.5 to even") << 0.375 << u"38%"_s;
        QTest::newRow("1") << 1.0 << u"100%"_s;
    }
    void texts()
    {
        QFETCH(double, fraction);
        QFETCH(QString, percent);
        QCOMPARE(VideoStickerWindow::PercentText(fraction), percent);
        QCOMPARE(VideoStickerWindow::FailureText(QString(120, u'x')), u"转换失败："_s + QString(120, u'x'));
        QCOMPARE(VideoStickerWindow::FailureText(QString(200, u'y')), u"转换失败："_s + QString(120, u'y') + u"…"_s);
    }

    void formatChoiceShowsAndPersists_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("gifSub");
        QTest::addColumn<bool>("warn");
        QTest::newRow("30 s exactly") << 30.0 << u"≤30s · 无声"_s << false;
        QTest::newRow("31 s") << 31.0 << u"超30秒 · 建议裁剪"_s << true;
    }
    void formatChoiceShowsAndPersists()
    {
        QFETCH(double, seconds);
        QFETCH(QString, gifSub);
        QFETCH(bool, warn);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"format"_s), seconds);
        QCOMPARE(TextOf(*sticker, u"TxtFormat"_s), u"MP4"_s);
        auto* gif = sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtGif"_s);
        auto* mp4 = sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtMp4"_s);
        QVERIFY(gif && mp4);
        QCOMPARE(TextOf(*sticker->FormatMenu(), u"TxtFmtGifSub"_s), gifSub);
        QCOMPARE(StyleClasses::Has(gif, u"warn"_s), warn);
        QVERIFY(StyleClasses::Has(mp4, u"current"_s));
        const QStringList subs = [&] {
            QStringList found;
            for (auto* block : sticker->FormatMenu()->findChildren<TextBlock*>())
                if (StyleClasses::Has(block, u"menuSub"_s))
                    found.append(block->text());
            return found;
        }();
        QCOMPARE(subs, (QStringList{u"推荐 · 带声音"_s, gifSub, u"动图 · 无声"_s}));

        gif->Click();
        QCOMPARE(sticker->Format(), RecordFormat::Gif);
        QCOMPARE(TextOf(*sticker, u"TxtFormat"_s), u"GIF"_s);
        QVERIFY(StyleClasses::Has(gif, u"current"_s));
        QVERIFY(!StyleClasses::Has(mp4, u"current"_s));
        QCOMPARE(AppSettings::Load()->RecLastFormat, u"Gif"_s);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtWebP"_s)->Click();
        QCOMPARE(TextOf(*sticker, u"TxtFormat"_s), u"WebP"_s);
        QCOMPARE(AppSettings::Load()->RecLastFormat, u"WebP"_s);
        // The next preview starts with the last choice.
        std::unique_ptr<VideoStickerWindow> next = Sticker(Session(Clip(2), u"format2"_s), seconds);
        QCOMPARE(next->Format(), RecordFormat::WebP);
        // Its button opens the menu with that choice and the clip's length marked.
        Child<QAbstractButton>(*next, u"BtnFormat"_s)->click();
        QMenu* menu = next->FormatMenu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(StyleClasses::Has(menu->findChild<MenuEntry*>(u"MiFmtWebP"_s), u"current"_s));
        QVERIFY(!StyleClasses::Has(menu->findChild<MenuEntry*>(u"MiFmtMp4"_s), u"current"_s));
        QCOMPARE(StyleClasses::Has(menu->findChild<MenuEntry*>(u"MiFmtGif"_s), u"warn"_s), warn);
        QCOMPARE(TextOf(*menu, u"TxtFmtGifSub"_s), gifSub);
        menu->hide();
    }

    void burnToggleIsRemembered()
    {
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"burn"_s));
        auto* burn = Child<QAbstractButton>(*sticker, u"ChkBurn"_s);
        burn->click();
        QCOMPARE(AppSettings::Load()->RecBurnProgressBar, true);
        std::unique_ptr<VideoStickerWindow> next = Sticker(Session(Clip(2), u"burn2"_s));
        QVERIFY(Child<QAbstractButton>(*next, u"ChkBurn"_s)->isChecked());
        burn->click();
        QCOMPARE(AppSettings::Load()->RecBurnProgressBar, false);
    }

    // MP4 without the bar is a plain copy: no ffmpeg, no encoding row.
    void quickSaveCopiesTheMaster()
    {
        StageFfmpeg(false);
        Tamrix::Test::LogWatch log;
        const QString master = Session(Clip(2), u"quick"_s);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
        Show(*sticker);
        QSignalSpy closed(sticker.get(), &VideoStickerWindow::Closed);
        Click(*sticker, u"BtnQuickSave"_s);
        QVERIFY(!Child(*sticker, u"EncRow"_s)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, GenerousMs);
        const QString saved = SaveDir() + u"/录屏_20240105_093012.mp4"_s;
        QFile a(master), b(saved);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        // The log redacts the path itself.
        QCOMPARE(log.Messages(u"INFO"_s).filter(u"VideoStickerWindow: 已保存 "_s).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(Notification(), GenerousMs);
        QCOMPARE(Notification()->Content().TitleText(), u"视频已保存"_s);
        // The session folder stays for now and goes 30 s later.
        QVERIFY(QFile::exists(master));

        // A second preview saving in the same second keeps both files.
        std::unique_ptr<VideoStickerWindow> second = Sticker(Session(Clip(2), u"quick2"_s));
        Show(*second);
        PressKeys(*second, u"ctrl+s"_s);
        QTRY_VERIFY_WITH_TIMEOUT(second->IsSaved(), GenerousMs);
        QVERIFY(QFile::exists(SaveDir() + u"/录屏_20240105_093012_1.mp4"_s));
    }

    void aFailedCopyShowsAToast()
    {
        const QString master = Session(Clip(2), u"gone"_s);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
        Show(*sticker);
        QVERIFY(QFile::remove(master));
        QCoro::Task<> save = sticker->QuickSaveAsync();
        QCoro::waitFor(std::move(save));
        QTRY_VERIFY_WITH_TIMEOUT(!ToastTexts().isEmpty(), GenerousMs);
        QVERIFY2(ToastTexts().first().startsWith(u"保存失败："_s), qPrintable(ToastTexts().first()));
        QVERIFY(sticker->isVisible());
        QVERIFY(!sticker->IsSaved());
    }

    void copyPutsTheFileOnTheClipboard()
    {
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"copy"_s));
        Show(*sticker);
        Click(*sticker, u"BtnCopy"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs);
        const QString copied = VideoStickerWindow::ClipboardDir() + u"/录屏_20240105_093012.mp4"_s;
        QVERIFY(QFile::exists(copied));
        QVERIFY(ToastTexts().contains(u"视频文件已复制到剪贴板"_s));
        QVERIFY(!Notification());
        QCOMPARE(ClipboardUris(), QUrl::fromLocalFile(copied).toEncoded());
    }

    void aFailingClipboardKeepsTheWindow()
    {
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"badclip"_s));
        sticker->SetFileDropWriter([](const QStringList&) { throw std::runtime_error("剪贴板被占用"); });
        Show(*sticker);
        PressKeys(*sticker, u"ctrl+shift+c"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ToastTexts().contains(u"复制失败：剪贴板被占用"_s), GenerousMs);
        QVERIFY(sticker->isVisible());
        QVERIFY(!sticker->IsSaved());
    }

    // The in-process GIF needs no ffmpeg: none is looked for, none is offered.
    void gifOfAnInProcessClipNeedsNoFfmpeg()
    {
        StageFfmpeg(false);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"wingif"_s), 2, true);
        Show(*sticker);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtGif"_s)->Click();
        Click(*sticker, u"BtnQuickSave"_s);
        QCOMPARE(TextOf(*sticker, u"TxtEncLabel"_s), u"正在转换为 GIF…"_s);
        QVERIFY(sticker->IsEncoding());
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs);
        QFile gif(SaveDir() + u"/录屏_20240105_093012.gif"_s);
        QVERIFY(gif.open(QIODevice::ReadOnly));
        QVERIFY(gif.read(6) == "GIF89a");
    }

    void whileEncodingOnlySpaceAndMinimiseWork()
    {
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(31), u"webp"_s), 31);
        Show(*sticker);
        QTRY_VERIFY_WITH_TIMEOUT(sticker->Player() && sticker->Player()->IsPlaying(), GenerousMs);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtWebP"_s)->Click();
        Click(*sticker, u"BtnQuickSave"_s);
        QVERIFY(sticker->IsEncoding());
        QCOMPARE(TextOf(*sticker, u"TxtEncLabel"_s), u"正在转换为 WebP…"_s);
        QVERIFY(Child(*sticker, u"EncRow"_s)->isVisible());
        QVERIFY(!Child(*sticker, u"ActionGroup"_s)->isVisible());
        QVERIFY(!sticker->Player()->IsPlaying());
        QTest::keyClick(sticker.get(), Qt::Key_Escape);
        QTest::keyClick(sticker.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(sticker->isVisible());
        QVERIFY(!sticker->findChild<QFileDialog*>());
        QTest::keyClick(sticker.get(), Qt::Key_Space);
        QVERIFY(sticker->Player()->IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(TextOf(*sticker, u"TxtEncPct"_s) != u"0%"_s, GenerousMs);
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs * 3);
        QVERIFY(QFile::exists(SaveDir() + u"/录屏_20240105_093012.webp"_s));
    }

    // Minimised, then the conversion fails: back on top with the failure row;
    // retry after a failed copy saves into the clipboard folder and leaves the clipboard.
    void failureRowRetryAndMp4()
    {
        Tamrix::Test::LogWatch log;
        const QString master = Session({}, u"broken"_s);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
        bool clipboardWritten = false;
        sticker->SetFileDropWriter([&](const QStringList&) { clipboardWritten = true; });
        QList<bool> mask;
        sticker->SetPreviewMaskControl([&](bool visible) { mask.append(visible); });
        Show(*sticker);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtGif"_s)->Click();
        QCoro::Task<> copy = sticker->CopyAsync();
        Click(*sticker, u"BtnEncMinimize"_s);
        QVERIFY(sticker->IsMinimisedToTaskbar());
        QVERIFY(log.Contains(u"INFO"_s, u"VideoStickerWindow: 转码期已最小化到任务栏（hwnd=0x"_s));
        QCoro::waitFor(std::move(copy));
        QVERIFY(!sticker->IsMinimisedToTaskbar());
        QCOMPARE(mask, (QList<bool>{false, true}));
        QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
        QVERIFY(Child(*sticker, u"EncFailRow"_s)->isVisible());
        const QString error = TextOf(*sticker, u"TxtEncErr"_s);
        QVERIFY2(error.startsWith(u"转换失败：FFmpeg 退出码 "_s), qPrintable(error));
        QVERIFY(!sticker->IsEncoding());

        // Retry with a master that converts: the clipboard folder, no clipboard.
        QFile::remove(master);
        QVERIFY(QFile::copy(Clip(2), master));
        Click(*sticker, u"BtnEncRetry"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs);
        QVERIFY(QFile::exists(VideoStickerWindow::ClipboardDir() + u"/录屏_20240105_093012.gif"_s));
        QVERIFY(!clipboardWritten);
        QTRY_VERIFY_WITH_TIMEOUT(Notification(), GenerousMs);
    }

    void saveAsMp4AfterAFailure()
    {
        const QString master = Session({}, u"broken2"_s);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(master);
        Show(*sticker);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtWebP"_s)->Click();
        QCoro::Task<> save = sticker->QuickSaveAsync();
        QCoro::waitFor(std::move(save));
        QVERIFY(Child(*sticker, u"EncFailRow"_s)->isVisible());
        Click(*sticker, u"BtnEncMp4"_s);
        QCOMPARE(sticker->Format(), RecordFormat::Mp4);
        QCOMPARE(AppSettings::Load()->RecLastFormat, u"Mp4"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs);
        QVERIFY(QFile::exists(SaveDir() + u"/录屏_20240105_093012.mp4"_s));
    }

    // Without ffmpeg and without the component the toolbar comes back quietly.
    void noComponentBackToTheToolbar()
    {
        StageFfmpeg(false);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"nocomp"_s));
        Show(*sticker);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtWebP"_s)->Click();
        QCoro::Task<> save = sticker->QuickSaveAsync();
        QCoro::waitFor(std::move(save));
        QVERIFY(!sticker->IsEncoding());
        QVERIFY(!sticker->IsSaved());
        if (Child(*sticker, u"EncFailRow"_s)->isVisible())
            QVERIFY2(TextOf(*sticker, u"TxtEncErr"_s).startsWith(u"转换失败：FFmpeg 组件准备失败："_s),
                     qPrintable(TextOf(*sticker, u"TxtEncErr"_s)));
        else
            QVERIFY(Child(*sticker, u"ActionGroup"_s)->isVisible());
    }

    void saveAsReplacesTheExtensionAndAsks()
    {
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(Session(Clip(2), u"saveas"_s));
        Show(*sticker);
        QDir().mkpath(SaveDir());
        const QString chosen = SaveDir() + u"/mine.gif"_s;
        const QString written = SaveDir() + u"/mine.mp4"_s;
        QVERIFY(Tamrix::Test::WriteOwnerFile(written, "older", false));
        Click(*sticker, u"BtnSaveAs"_s);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = sticker->findChild<QFileDialog*>(u"SaveAsDialog"_s)) && dialog->isVisible(),
                                 GenerousMs);
        QCOMPARE(dialog->windowTitle(), u"录屏另存为"_s);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{u"MP4 视频 (*.mp4)"_s, u"GIF 动图 (*.gif)"_s, u"WebP 动图 (*.webp)"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
        // mine.mp4 exists: the question comes first; No keeps it.
        QMessageBox* question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (question = sticker->findChild<QMessageBox*>(u"ReplaceQuestion"_s)) && question->isVisible(), GenerousMs);
        question->button(QMessageBox::No)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::IsTopmost(sticker->winId()), GenerousMs);
        QFile older(written);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
        older.close();
        QVERIFY(!sticker->IsSaved());

        Click(*sticker, u"BtnSaveAs"_s);
        QTRY_VERIFY_WITH_TIMEOUT((dialog = sticker->findChild<QFileDialog*>(u"SaveAsDialog"_s)) && dialog->isVisible(),
                                 GenerousMs);
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY_WITH_TIMEOUT(
            (question = sticker->findChild<QMessageBox*>(u"ReplaceQuestion"_s)) && question->isVisible(), GenerousMs);
        question->button(QMessageBox::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsSaved(), GenerousMs);
        QVERIFY(QFileInfo(written).size() > 1000);
        QVERIFY(!QFile::exists(chosen));
    }

    void closingCancelsTheExport()
    {
        const QString master = Session(Clip(31), u"cancel"_s);
        std::unique_ptr<VideoStickerWindow> sticker = Sticker(master, 31);
        Show(*sticker);
        sticker->FormatMenu()->findChild<MenuEntry*>(u"MiFmtGif"_s)->Click();
        QCoro::Task<> save = sticker->QuickSaveAsync();
        QTRY_VERIFY_WITH_TIMEOUT(TextOf(*sticker, u"TxtEncPct"_s) != u"0%"_s, GenerousMs);
        sticker->close();
        QCoro::waitFor(std::move(save));
        QVERIFY(!sticker->IsSaved());
        QVERIFY(!QFile::exists(SaveDir() + u"/录屏_20240105_093012.gif"_s));
        QVERIFY(QDir(SaveDir()).entryList({u".tamrix-*"_s}, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!QFile::exists(master));
    }
};

QTEST_MAIN(tst_VideoStickerSave)
#include "tst_VideoStickerSave.moc"
