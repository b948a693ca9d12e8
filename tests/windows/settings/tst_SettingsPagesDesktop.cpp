#include "LayoutOutline.h"
#include "SettingsWindowFixture.h"
#include "support/FileChangeWait.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "controls/ContentControl.h"
#include "controls/StyleClasses.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Controls::ContentControl;
using Ostrane::Controls::NotchedSlider;
using Ostrane::Controls::SelectableMarkdownTextBlock;
using Ostrane::Controls::TextBlock;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

// The loaded value of each key the three pages edit, as the file writes it.
QString LoadedValue(const AppSettings& s, const QString& key)
{
    const auto flag = [](bool on) { return on ? u"True"_qs : u"False"_qs; };
    const QHash<QString, std::function<QString()>> readers{
        {u"ThemeMode"_qs, [&] { return s.ThemeMode; }},
        {u"RunOnStartup"_qs, [&] { return flag(s.RunOnStartup); }},
        {u"ShowSaveNotification"_qs, [&] { return flag(s.ShowSaveNotification); }},
        {u"ShowStartupNotification"_qs, [&] { return flag(s.ShowStartupNotification); }},
        {u"PlaySaveSound"_qs, [&] { return flag(s.PlaySaveSound); }},
        {u"SaveDirectory"_qs, [&] { return s.SaveDirectory; }},
        {u"RecSaveDirectory"_qs, [&] { return s.RecSaveDirectory; }},
        {u"FileNameTemplate"_qs, [&] { return s.FileNameTemplate; }},
        {u"CopyToClipboardAfterSave"_qs, [&] { return flag(s.CopyToClipboardAfterSave); }},
        {u"CaptureHistoryMode"_qs, [&] { return s.CaptureHistoryMode; }},
        {u"CaptureAutoOcr"_qs, [&] { return flag(s.CaptureAutoOcr); }},
        {u"AutoDetectMode"_qs, [&] { return s.AutoDetectMode; }},
        {u"ElementDwellMs"_qs, [&] { return QString::number(s.ElementDwellMs); }},
        {u"ElementDwellDeadbandPx"_qs, [&] { return QString::number(s.ElementDwellDeadbandPx); }},
        {u"GuidelineMode"_qs, [&] { return s.GuidelineMode; }},
        {u"CrosshairMode"_qs, [&] { return s.CrosshairMode; }},
        {u"ShowCaptureHints"_qs, [&] { return flag(s.ShowCaptureHints); }},
        {u"ShowLongScrollPreview"_qs, [&] { return flag(s.ShowLongScrollPreview); }},
        {u"StickerDoubleClickAction"_qs, [&] { return s.StickerDoubleClickAction; }},
        {u"StickerShadowMode"_qs, [&] { return s.StickerShadowMode; }},
        {u"StickerDefaultShadow"_qs, [&] { return flag(s.StickerDefaultShadow); }},
        {u"StickerTransparentCheckerboard"_qs, [&] { return flag(s.StickerTransparentCheckerboard); }},
        {u"StickerTextSelectable"_qs, [&] { return flag(s.StickerTextSelectable); }},
        {u"StickerSelectionToolbar"_qs, [&] { return flag(s.StickerSelectionToolbar); }},
        {u"StickerGrabSelectedText"_qs, [&] { return flag(s.StickerGrabSelectedText); }},
        {u"StickerResizeReflowsText"_qs, [&] { return flag(s.StickerResizeReflowsText); }},
        {u"StickerRestoreSortMode"_qs, [&] { return s.StickerRestoreSortMode; }},
        {u"StickerColorPickerEnabled"_qs, [&] { return flag(s.StickerColorPickerEnabled); }},
        {u"RecVisCursor"_qs, [&] { return flag(s.RecVisCursor); }},
        {u"RecCaptureSource"_qs, [&] { return s.RecCaptureSource; }},
        {u"RecEngine"_qs, [&] { return s.RecEngine; }},
        {u"RecMicVolume"_qs, [&] { return QString::number(s.RecMicVolume); }},
        {u"MattingDefaultModel"_qs, [&] { return s.MattingDefaultModel; }},
        {u"MattingResultDestination"_qs, [&] { return s.MattingResultDestination; }},
        {u"ReuseLastAnnotationTool"_qs, [&] { return flag(s.ReuseLastAnnotationTool); }},
        {u"CounterRenumberOnDelete"_qs, [&] { return flag(s.CounterRenumberOnDelete); }},
        {u"CounterRememberStyle"_qs, [&] { return flag(s.CounterRememberStyle); }},
        {u"CloudSyncProvider"_qs, [&] { return s.CloudSyncProvider; }},
        {u"CloudSyncSecrets"_qs, [&] { return flag(s.CloudSyncSecrets); }},
        {u"CloudAutoSync"_qs, [&] { return flag(s.CloudAutoSync); }},
        {u"WebDavUrl"_qs, [&] { return s.WebDavUrl; }},
        {u"WebDavUsername"_qs, [&] { return s.WebDavUsername; }},
        {u"WebDavPassword"_qs, [&] { return s.WebDavPassword; }},
        {u"WebDavFileName"_qs, [&] { return s.WebDavFileName; }},
        {u"CheckUpdateOnStartup"_qs, [&] { return flag(s.CheckUpdateOnStartup); }},
    };
    const auto reader = readers.constFind(key);
    return reader == readers.cend() ? u"<unknown key>"_qs : (*reader)();
}

// An outline with what the window fills in and switches taken out: states,
// the texts of boxes and of the lines the window writes.
QString Normalised(const QString& outline)
{
    QString text = outline;
    static const QRegularExpression states(u" (checked|disabled|hidden)(?= |$)"_qs,
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression boxText(u" text=\"[^\"]*\""_qs);
    // The window's font reaches its boxes.
    static const QRegularExpression boxFont(u"^(\\s*TextBox .*) size=\\d+"_qs, QRegularExpression::MultilineOption);
    static const QRegularExpression filled(
        u"(#(TxtElevationHint|TxtHistoryUsage|TxtCloudConfigPath|TxtDepsStore|TxtAboutVersion|TxtDep\\w+Err) "
        u"\\.fieldHint) \"[^\"]*\""_qs);
    // The components' rows as the painter left them: pill text and state, the action's caption and look.
    static const QRegularExpression pillText(u"(#TxtDep\\w+Pill) \"[^\"]*\""_qs);
    static const QRegularExpression pillState(u"(#PillDep\\w+ \\.statusPill)( \\.(ok|bad|busy))"_qs);
    static const QRegularExpression action(u"(#BtnDep(Ocr|Matting|Ffmpeg)) \\.(primary|secondary) \"[^\"]*\""_qs);
    static const QRegularExpression recordingWatermark(u"(#TxtRecSaveDir) watermark=\"[^\"]*\""_qs);
    // The recording presets' rows and the add button's tooltip come from the presets file.
    static const QRegularExpression presetRows(u"^(\\s*)StackPanel #RecPresetListPanel spacing=4\n((\\1\\s+.*\n)*)"_qs,
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression presetTip(u"(#BtnRecPresetAdd [^\n]*) tooltip=\"[^\"]*\""_qs);
    text.replace(states, QString());
    text.replace(boxText, QString());
    text.replace(boxFont, u"\\1"_qs);
    text.replace(filled, u"\\1"_qs);
    text.replace(pillText, u"\\1"_qs);
    text.replace(pillState, u"\\1"_qs);
    text.replace(action, u"\\1 .primary \"下载\""_qs);
    text.replace(recordingWatermark, u"\\1"_qs);
    text.replace(presetRows, u"\\1StackPanel #RecPresetListPanel spacing=4\n"_qs);
    text.replace(presetTip, u"\\1"_qs);
    return text;
}

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    return environment;
}

QStringList Lines(const QString& lines)
{
    return lines.split(u'|');
}

} // namespace

// The general, interaction, annotation, cloud sync, components and about
// pages in the real window on a
// desktop with a window manager, driven by the X pointer and keyboard.
class tst_SettingsPagesDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void sidebarAndTabsShowThePagesAsBuilt();
    void realInputLandsInTheFile_data();
    void realInputLandsInTheFile();
    void oneAutoSyncPanelMovesBetweenTheCards();
    void fillStaysInsideItsTrack();
    void changelogScrollsInsideItsPanel();
    void aPageShownAgainKeepsItsWidth();

private:
    // Brings page (a sidebar button) and tab (a tab button, or none) into view.
    void Open(const QString& page, const QString& tab);
    // Scrolls the named element into view once the layout settled and
    // clicks its middle on the X server.
    bool Click(const QString& name);
    QWidget* Named(const QString& name) const { return m_window->Control(name); }

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsPagesDesktop::initTestCase()
{
    SeedSettings();
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, DesktopEnvironment());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
}

bool tst_SettingsPagesDesktop::Click(const QString& name)
{
    return ClickControl(*m_window, name);
}

void tst_SettingsPagesDesktop::Open(const QString& page, const QString& tab)
{
    OpenPage(*m_window, page, tab);
}

void tst_SettingsPagesDesktop::sidebarAndTabsShowThePagesAsBuilt()
{
    const QString file = AppSettings::SettingsPath();
    const auto matches = [this](const char* panel) {
        const QString expected = Normalised(LayoutOutline::Fixture(QString::fromLatin1(panel) + u".outline"_qs));
        const QString actual = Normalised(LayoutOutline::PrintPage(Named(QString::fromLatin1(panel))));
        return LayoutOutline::Diff(expected, actual);
    };
    QVERIFY(Click(u"BtnNavBasic"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Basic);
    QString diff = matches("PanelBasic");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(Click(u"BtnNavAnnot"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Annot);
    diff = matches("PanelAnnot");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    QVERIFY(Click(u"BtnNavInteract"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Interact);
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    const QByteArray before = SettingsText().toUtf8();
    const std::pair<const char*, const char*> tabs[] = {{"RadInteractTabSticker", "PnlInteractSticker"},
                                                        {"RadInteractTabRecord", "PnlInteractRecord"},
                                                        {"RadInteractTabMatting", "PnlInteractMatting"},
                                                        {"RadInteractTabCapture", "PnlInteractCapture"}};
    for (const auto& [tab, panel] : tabs) {
        QVERIFY(Click(QString::fromLatin1(tab)));
        QTRY_VERIFY2(!Named(QString::fromLatin1(panel))->isHidden(), tab);
        for (const auto& [otherTab, other] : tabs) {
            if (other != panel)
                QVERIFY2(Named(QString::fromLatin1(other))->isHidden(), other);
        }
        diff = matches("PanelInteract");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // The tab is no setting.
    QCOMPARE(SettingsText().toUtf8(), before);
    Q_UNUSED(file);

    for (const auto& [button, page, panel] : {std::tuple{"BtnNavCloudSync", SettingsPage::CloudSync, "PanelCloudSync"},
                                              std::tuple{"BtnNavDeps", SettingsPage::Deps, "PanelDeps"},
                                              std::tuple{"BtnNavAbout", SettingsPage::About, "PanelAbout"}}) {
        QVERIFY(Click(QString::fromLatin1(button)));
        QTRY_COMPARE(m_window->CurrentPage(), page);
        diff = matches(panel);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

void tst_SettingsPagesDesktop::oneAutoSyncPanelMovesBetweenTheCards()
{
    Open(u"BtnNavCloudSync"_qs, QString());
    QWidget* panel = Named(u"PnlCloudAuto"_qs);
    auto* gdriveHost = m_window->Control<ContentControl>(u"GDriveSyncHost"_qs);
    auto* webdavHost = m_window->Control<ContentControl>(u"WebDavSyncHost"_qs);
    QVERIFY(panel && gdriveHost && webdavHost);
    for (const auto& [radio, host, card] : {std::tuple{"RadCloudGDrive", gdriveHost, "GDriveCard"},
                                            std::tuple{"RadCloudWebDav", webdavHost, "WebDavCard"},
                                            std::tuple{"RadCloudGDrive", gdriveHost, "GDriveCard"}}) {
        QVERIFY(Click(QString::fromLatin1(radio)));
        QTRY_VERIFY2(!Named(QString::fromLatin1(card))->isHidden(), card);
        QCOMPARE(host->Content(), panel);
        QCOMPARE(panel->parentWidget(), host);
        QCOMPARE((host == gdriveHost ? webdavHost : gdriveHost)->Content(), nullptr);
        QVERIFY(panel->isVisible());
        // Exactly one panel exists, wherever it sits.
        QCOMPARE(m_window->findChildren<QWidget*>(u"PnlCloudAuto"_qs).size(), 1);
    }
    // The eye beside the password shows and masks it again.
    QVERIFY(Click(u"RadCloudWebDav"_qs));
    QTRY_VERIFY(!Named(u"WebDavCard"_qs)->isHidden());
    auto* password = m_window->Control<QLineEdit>(u"TxtWebDavPassword"_qs);
    QWidget* eye = nullptr;
    for (QWidget* child : password->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        eye = Ostrane::Controls::StyleClasses::Has(child, u"eyeToggle"_qs) ? child : eye;
    QVERIFY(eye);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(ClickAt(ScreenCentre(eye)));
    QTRY_COMPARE(password->echoMode(), QLineEdit::Normal);
    QVERIFY(ClickAt(ScreenCentre(eye) + QPoint(1, 0)));
    QTRY_COMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(Click(u"RadCloudGDrive"_qs));
    QTRY_VERIFY(!Named(u"GDriveCard"_qs)->isHidden());

    // A long address is cut in its line and whole in its tooltip.
    auto* email = m_window->Control<TextBlock>(u"TxtGDriveEmail"_qs);
    const QString address = QString(188, u'a') + u"@example.com"_qs;
    QCOMPARE(address.size(), 200);
    email->setText(address);
    QTRY_VERIFY(email->ShownText().endsWith(u'…'));
    QVERIFY(email->ShownText().size() < address.size());
    QVERIFY(email->geometry().right() <= email->parentWidget()->width());
    QCOMPARE(email->toolTip(), address);
}

void tst_SettingsPagesDesktop::fillStaysInsideItsTrack()
{
    Open(u"BtnNavDeps"_qs, QString());
    QTRY_VERIFY(m_window->DepsLoaded());
    QWidget* panel = Named(u"PnlDepMattingDl"_qs);
    QWidget* track = Named(u"TrackDepMatting"_qs);
    QWidget* fill = Named(u"FillDepMatting"_qs);
    panel->show();
    QTRY_VERIFY(track->width() > 100);
    m_window->ApplyTrackFill(u"matting"_qs, 1.5);
    QTRY_COMPARE(fill->width(), track->width());
    const QSize size = m_window->size();
    const int wide = track->width();
    m_window->resize(SettingsWindow::MinWidth, size.height());
    QTRY_VERIFY(track->width() < wide);
    QTRY_COMPARE(fill->width(), track->width());
    m_window->ApplyTrackFill(u"matting"_qs, 0.5);
    QTRY_COMPARE(fill->width(), track->width() / 2);
    m_window->resize(size);
    QTRY_COMPARE(track->width(), wide);
    QTRY_COMPARE(fill->width(), wide / 2);
    m_window->ApplyTrackFill(u"matting"_qs, 0);
    panel->hide();
}

void tst_SettingsPagesDesktop::changelogScrollsInsideItsPanel()
{
    Open(u"BtnNavAbout"_qs, QString());
    auto* toggle = m_window->Control<QAbstractButton>(u"BtnAboutToggleChangelog"_qs);
    QWidget* panel = Named(u"PnlAboutChangelog"_qs);
    QVERIFY(Click(u"BtnAboutToggleChangelog"_qs));
    QTRY_VERIFY(!panel->isHidden());
    QCOMPARE(toggle->text(), u"收起日志"_qs);
    auto* log = m_window->Control<SelectableMarkdownTextBlock>(u"TxtAboutChangelog"_qs);
    QVERIFY(!log->Markdown().isEmpty());
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << u"- 第 %1 条改动"_qs.arg(i);
    log->SetMarkdown(lines.join(u'\n'));
    QScrollArea* scroll = nullptr;
    for (QWidget* up = log->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->height() <= 260);
    QVERIFY(log->height() > 260);
    QVERIFY(Click(u"BtnAboutToggleChangelog"_qs));
    QTRY_VERIFY(panel->isHidden());
    QCOMPARE(toggle->text(), u"更新日志"_qs);
}

// A long page shown again after a short one (the scroll bar hidden) is laid
// out at its own width at once, not first at the short page's.
void tst_SettingsPagesDesktop::aPageShownAgainKeepsItsWidth()
{
    Open(u"BtnNavBasic"_qs, QString());
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    QScrollBar* bar = static_cast<QScrollArea*>(Named(u"MainScrollViewer"_qs))->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QWidget* panel = Named(u"PanelBasic"_qs);
    const int width = panel->width();
    Open(u"BtnNavAbout"_qs, QString());
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    QVERIFY(!bar->isVisible());

    // The slide in moves the page down by its top margin, so its height
    // changes unless it was left before its last slide ended, and a resize
    // held back while the page was hidden comes without the old size: only
    // a change of width counts.
    class WidthChanges : public QObject
    {
    public:
        int Count = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize) {
                const auto* resize = static_cast<QResizeEvent*>(event);
                const QSize before = resize->oldSize();
                Count += before.isValid() && resize->size().width() != before.width() ? 1 : 0;
            }
            return false;
        }
    } resizes;
    panel->installEventFilter(&resizes);
    QVERIFY(Click(u"BtnNavBasic"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Basic);
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    panel->removeEventFilter(&resizes);
    QVERIFY(bar->isVisible());
    QCOMPARE(panel->width(), width);
    QCOMPARE(resizes.Count, 0);
    QCOMPARE(m_window->GetPanelByPage(SettingsPage::Basic), panel);
}

void tst_SettingsPagesDesktop::realInputLandsInTheFile_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("lines");

    const auto radios = [](const char* page, const char* tab,
                           std::initializer_list<std::pair<const char*, const char*>> rows) {
        for (const auto& [radio, lines] : rows)
            QTest::newRow(radio) << QString::fromLatin1(page) << QString::fromLatin1(tab) << u"click"_qs
                                 << QString::fromLatin1(radio) << QString::fromUtf8(lines);
    };
    radios("BtnNavBasic", "",
           {{"RadThemeDark", "ThemeMode=暗色"},
            {"RadThemeLight", "ThemeMode=浅色"},
            {"RadThemeSystem", "ThemeMode=跟随系统"},
            {"RadRunOnStartupOn", "RunOnStartup=True"},
            {"RadRunOnStartupOff", "RunOnStartup=False"},
            {"RadShowSaveNotificationOff", "ShowSaveNotification=False"},
            {"RadShowSaveNotificationOn", "ShowSaveNotification=True"},
            {"RadShowStartupNotificationOff", "ShowStartupNotification=False"},
            {"RadShowStartupNotificationOn", "ShowStartupNotification=True"},
            {"RadPlaySaveSoundOn", "PlaySaveSound=True"},
            {"RadPlaySaveSoundOff", "PlaySaveSound=False"},
            {"RadCopyToClipboardOff", "CopyToClipboardAfterSave=False"},
            {"RadCopyToClipboardOn", "CopyToClipboardAfterSave=True"},
            {"RadHistoryOff", "CaptureHistoryMode=Off"},
            {"RadHistoryOn", "CaptureHistoryMode=On"},
            {"RadCaptureAutoOcrOn", "CaptureAutoOcr=True"},
            {"RadCaptureAutoOcrOff", "CaptureAutoOcr=False"}});
    for (const auto& [box, typed, line] :
         {std::tuple{"TxtSaveDirectory", "/tmp/shots", "SaveDirectory=/tmp/shots"},
          std::tuple{"TxtRecSaveDir", "/tmp/clips", "RecSaveDirectory=/tmp/clips"},
          std::tuple{"TxtFileNameTemplate", "Cap_{HHmm}", "FileNameTemplate=Cap_{HHmm}"}})
        QTest::newRow(box) << u"BtnNavBasic"_qs << QString() << u"type:"_qs + QString::fromLatin1(typed)
                           << QString::fromLatin1(box) << QString::fromLatin1(line);
    radios("BtnNavInteract", "RadInteractTabCapture",
           {{"RadAutoDetectNone", "AutoDetectMode=不检测"},
            {"RadAutoDetectWindow", "AutoDetectMode=仅窗口"},
            {"RadAutoDetectElement", "AutoDetectMode=检测元素"},
            {"RadGuidelineModeOff", "GuidelineMode=关闭"},
            {"RadGuidelineModeHoldAlt", "GuidelineMode=开启"},
            {"RadGuidelineModeAlways", "GuidelineMode=始终显示"},
            {"RadCrosshairModeAlways", "CrosshairMode=始终显示"},
            {"RadCrosshairModeOff", "CrosshairMode=关闭"},
            {"RadCrosshairModeHoldAlt", "CrosshairMode=开启"},
            {"RadShowCaptureHintsOff", "ShowCaptureHints=False"},
            {"RadShowCaptureHintsOn", "ShowCaptureHints=True"},
            {"RadShowLongScrollPreviewOff", "ShowLongScrollPreview=False"},
            {"RadShowLongScrollPreviewOn", "ShowLongScrollPreview=True"}});
    // "5" after "10" would read 105 and is refused; "0" gives 100.
    QTest::newRow("delay typed") << u"BtnNavInteract"_qs << u"RadInteractTabCapture"_qs << u"number:1050"_qs
                                 << u"TxtDwellMs"_qs << u"ElementDwellMs=100"_qs;
    QTest::newRow("distance dragged") << u"BtnNavInteract"_qs << u"RadInteractTabCapture"_qs << u"drag"_qs
                                      << u"NsdElementDwellDeadband"_qs << u"ElementDwellDeadbandPx="_qs;
    radios("BtnNavInteract", "RadInteractTabSticker",
           {{"RadStickerDblClickThumbnail", "StickerDoubleClickAction=Thumbnail"},
            {"RadStickerDblClickCopy", "StickerDoubleClickAction=Copy"},
            {"RadStickerDblClickNone", "StickerDoubleClickAction=None"},
            {"RadStickerDblClickClose", "StickerDoubleClickAction=Close"},
            {"RadStickerDefaultShadowOff", "StickerShadowMode=Off|StickerDefaultShadow=False"},
            {"RadStickerShadowAuto", "StickerShadowMode=Auto|StickerDefaultShadow=True"},
            {"RadStickerDefaultShadowOn", "StickerShadowMode=On|StickerDefaultShadow=True"},
            {"RadStickerCheckerboardOff", "StickerTransparentCheckerboard=False"},
            {"RadStickerCheckerboardOn", "StickerTransparentCheckerboard=True"},
            {"RadStickerTextSelectableOff", "StickerTextSelectable=False"},
            {"RadStickerTextSelectableOn", "StickerTextSelectable=True"},
            {"RadStickerSelectionToolbarOff", "StickerSelectionToolbar=False"},
            {"RadStickerSelectionToolbarOn", "StickerSelectionToolbar=True"},
            {"RadStickerGrabSelectedTextOn", "StickerGrabSelectedText=True"},
            {"RadStickerGrabSelectedTextOff", "StickerGrabSelectedText=False"},
            {"RadStickerResizeReflowsTextOff", "StickerResizeReflowsText=False"},
            {"RadStickerResizeReflowsTextOn", "StickerResizeReflowsText=True"},
            {"RadStickerRestoreByCreated", "StickerRestoreSortMode=Created"},
            {"RadStickerRestoreByClosed", "StickerRestoreSortMode=ClosedAt"},
            {"RadStickerColorPickerOff", "StickerColorPickerEnabled=False"},
            {"RadStickerColorPickerOn", "StickerColorPickerEnabled=True"}});
    radios("BtnNavInteract", "RadInteractTabRecord",
           {{"RadRecCursorOff", "RecVisCursor=False"},
            {"RadRecCursorOn", "RecVisCursor=True"},
            {"RadRecCapGdi", "RecCaptureSource=GdiOnly"},
            {"RadRecCapAuto", "RecCaptureSource=Auto"},
            {"RadRecEngineFfmpeg", "RecEngine=Ffmpeg"},
            {"RadRecEngineWindows", "RecEngine=Windows"},
            {"RadRecEngineAuto", "RecEngine=Auto"}});
    QTest::newRow("microphone dragged") << u"BtnNavInteract"_qs << u"RadInteractTabRecord"_qs << u"drag"_qs
                                        << u"NsdRecMicVol"_qs << u"RecMicVolume="_qs;
    // 3 is below the range: the commit on Enter sets the least, 40.
    QTest::newRow("microphone typed") << u"BtnNavInteract"_qs << u"RadInteractTabRecord"_qs << u"enter:3"_qs
                                      << u"TxtRecMicVol"_qs << u"RecMicVolume=40"_qs;
    radios("BtnNavInteract", "RadInteractTabMatting",
           {{"RadMattingModelPortrait", "MattingDefaultModel=Portrait"},
            {"RadMattingModelGeneral", "MattingDefaultModel=General"},
            {"RadMattingResultClipboard", "MattingResultDestination=Clipboard"},
            {"RadMattingResultSticker", "MattingResultDestination=Sticker"},
            {"RadMattingResultBoth", "MattingResultDestination=ClipboardAndSticker"}});
    radios("BtnNavAnnot", "",
           {{"RadReuseLastAnnotationToolOff", "ReuseLastAnnotationTool=False"},
            {"RadReuseLastAnnotationToolOn", "ReuseLastAnnotationTool=True"},
            {"RadCounterRenumberOn", "CounterRenumberOnDelete=True"},
            {"RadCounterRenumberOff", "CounterRenumberOnDelete=False"},
            {"RadCounterRememberOff", "CounterRememberStyle=False"},
            {"RadCounterRememberOn", "CounterRememberStyle=True"}});
    radios("BtnNavCloudSync", "",
           {{"RadCloudWebDav", "CloudSyncProvider=webdav"},
            {"RadCloudNone", "CloudSyncProvider=none"},
            {"RadCloudGDrive", "CloudSyncProvider=gdrive"},
            {"RadCloudSecretsOff", "CloudSyncSecrets=False"},
            {"RadCloudSecretsOn", "CloudSyncSecrets=True"},
            {"RadCloudAutoOn", "CloudAutoSync=True"},
            {"RadCloudAutoOff", "CloudAutoSync=False"}});
    // The WebDAV card shows once WebDAV is chosen.
    for (const auto& [box, typed, line] : {std::tuple{"TxtWebDavUrl", "https://dav.example.com/dav/tamrix",
                                                      "WebDavUrl=https://dav.example.com/dav/tamrix"},
                                           std::tuple{"TxtWebDavUsername", "reader", "WebDavUsername=reader"},
                                           std::tuple{"TxtWebDavFileName", "mine.json", "WebDavFileName=mine.json"}})
        QTest::newRow(box) << u"BtnNavCloudSync"_qs << u"RadCloudWebDav"_qs << u"type:"_qs + QString::fromLatin1(typed)
                           << QString::fromLatin1(box) << QString::fromLatin1(line);
    QTest::newRow("TxtWebDavPassword") << u"BtnNavCloudSync"_qs << u"RadCloudWebDav"_qs << u"secret:pa55word"_qs
                                       << u"TxtWebDavPassword"_qs << u"WebDavPassword=pa55word"_qs;
    radios("BtnNavAbout", "",
           {{"RadCheckUpdateOn", "CheckUpdateOnStartup=True"}, {"RadCheckUpdateOff", "CheckUpdateOnStartup=False"}});
}

void tst_SettingsPagesDesktop::realInputLandsInTheFile()
{
    QFETCH(QString, page);
    QFETCH(QString, tab);
    QFETCH(QString, input);
    QFETCH(QString, element);
    QFETCH(QString, lines);
    Open(page, tab);
    const QString file = AppSettings::SettingsPath();
    QStringList expected = Lines(lines);

    if (input == u"click") {
        auto* radio = m_window->Control<QAbstractButton>(element);
        QVERIFY(radio && radio->isEnabled());
        if (radio->isChecked()) {
            // Another choice of the row first, so that the click changes something.
            QAbstractButton* other = nullptr;
            for (QAbstractButton* sibling : radio->group()->buttons())
                other = sibling != radio ? sibling : other;
            QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(other->objectName())); }));
        }
        QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(element)); }));
        QVERIFY(radio->isChecked());
    } else if (input.startsWith(u"type:") || input.startsWith(u"number:") || input.startsWith(u"enter:") ||
               input.startsWith(u"secret:")) {
        auto* box = m_window->Control<QLineEdit>(element);
        const QString typed = input.section(u':', 1);
        QVERIFY(Click(element));
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
        QTRY_COMPARE(box->text(), QString());
        QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, typed}));
        if (input.startsWith(u"number:"))
            QTRY_COMPARE(box->text(), u"100"_qs);
        else
            QTRY_COMPARE(box->text(), typed);
        if (input.startsWith(u"enter:")) {
            QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
            QTRY_VERIFY(!box->hasFocus());
            QCOMPARE(box->text(), u"40"_qs);
        } else {
            // A press elsewhere takes the focus and commits.
            QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"TxtPageBreadcrumb"_qs)); }));
            QTRY_VERIFY(!box->hasFocus());
        }
    } else if (input == u"drag") {
        auto* slider = m_window->Control<NotchedSlider>(element);
        const double start = slider->Value();
        QVERIFY(Click(element));
        const QPoint left = slider->mapToGlobal(QPoint(2, slider->height() / 2));
        const QPoint right = slider->mapToGlobal(QPoint(slider->width() * 3 / 4, slider->height() / 2));
        QVERIFY(WaitForFileChange(file, [&] {
            QVERIFY(RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(left.x()), QString::number(left.y()),
                                u"mousedown"_qs, u"1"_qs}));
            for (int step = 1; step <= 8; ++step) {
                const int x = left.x() + (right.x() - left.x()) * step / 8;
                QVERIFY(RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(x), QString::number(left.y())}));
            }
            QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
        }));
        QTRY_VERIFY(slider->Value() > start + 10);
        const QString shown = QString::number(std::lround(slider->Value()));
        const QString box = element == u"NsdRecMicVol" ? u"TxtRecMicVol"_qs : u"TxtDwellDeadband"_qs;
        QTRY_COMPARE(m_window->Control<QLineEdit>(box)->text(), shown);
        expected = {lines + shown};
        QTRY_VERIFY2(HasLine(expected.first()), qPrintable(expected.first()));
    }

    const std::shared_ptr<AppSettings> loaded = AppSettings::Load();
    if (input.startsWith(u"secret:")) {
        // Stored, but never as typed.
        const QString typed = input.section(u':', 1);
        QVERIFY2(!SettingsText().contains(typed), qPrintable(SettingsText()));
        QVERIFY(SettingsText().contains(u"WebDavPassword="_qs));
        QCOMPARE(loaded->WebDavPassword, typed);
        return;
    }
    for (const QString& line : expected) {
        QVERIFY2(HasLine(line), qPrintable(line + u" in\n"_qs + SettingsText()));
        const QString key = line.section(u'=', 0, 0);
        QCOMPARE(LoadedValue(*loaded, key), line.section(u'=', 1));
    }
}

QTEST_MAIN(tst_SettingsPagesDesktop)
#include "tst_SettingsPagesDesktop.moc"
