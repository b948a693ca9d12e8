#include "SettingsWindowFixture.h"
#include "support/FileChangeWait.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "app/AdminModeCoordinator.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/annotations/NotchedSlider.h"
#include "core/actions/ActionsStore.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/recording/RecordPresets.h"
#include "windows/recording/RecordPresetEditWindow.h"
#include "windows/settings/SettingsBasicTexts.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Controls::NotchedSlider;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::RecordPreset;
using Ostrane::Core::RecordPresets;
using Ostrane::Windows::RecordPresetEditWindow;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

template<class T> T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

// The basic, interaction and about pages' own actions in the real window on
// a desktop with a window manager, driven by the X pointer and keyboard.
class tst_SettingsBasicActionsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numberBoxesFilterAndCommit();
    void foldersOpenAndPick();
    void elementDwellPanelFollowsTheMode();
    void historyLineAndConfirmedClear();
    void adminModeFailsBackToOff();
    void elevationHints_data();
    void elevationHints();
    void restoreDefaultsAfterConfirming();
    void recordingPresetList();
    void ninthUserPresetIsRefused();

private:
    bool Open(SettingsPage page, SettingsWindow::Environment environment = {});
    bool Click(QWidget* target, int count = 1);
    bool Click(const QString& name) { return Click(m_window->Control(name)); }
    QString Status() const { return m_window->StatusShown() ? m_window->Ui().TxtStatusBar->text() : QString(); }
    QAbstractButton* ButtonBeside(const QString& box, const QString& text = u"打开"_qs) const;

    std::unique_ptr<SettingsWindow> m_window;
    QStringList m_opened;
};

void tst_SettingsBasicActionsDesktop::init()
{
    SeedSettings();
    m_opened.clear();
}

void tst_SettingsBasicActionsDesktop::cleanup()
{
    m_window.reset();
}

bool tst_SettingsBasicActionsDesktop::Open(SettingsPage page, SettingsWindow::Environment environment)
{
    environment.ApplyThemeVariant = [] {};
    environment.SystemMotionEnabled = [] { return false; };
    if (!environment.ToggleAdminMode)
        environment.ToggleAdminMode = &Ostrane::App::AdminModeCoordinator::ToggleAsync;
    environment.OpenFolder = [this](const QString& folder) {
        m_opened << folder;
        return true;
    };
    m_window = std::make_unique<SettingsWindow>(false, page, true, std::move(environment));
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    m_window->activateWindow();
    return QTest::qWaitFor(
        [this] { return QApplication::activeWindow() == m_window.get() && !m_window->ProgrammaticScroll(); }, 10000);
}

bool tst_SettingsBasicActionsDesktop::Click(QWidget* target, int count)
{
    // The status bar lies over the page's foot.
    m_window->HideStatus();
    return ClickInWindow(*m_window, target, count);
}

QAbstractButton* tst_SettingsBasicActionsDesktop::ButtonBeside(const QString& box, const QString& text) const
{
    QWidget* grid = m_window->Control(box)->parentWidget();
    for (QAbstractButton* button : grid->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void tst_SettingsBasicActionsDesktop::numberBoxesFilterAndCommit()
{
    SeedSettings([](AppSettings& settings) { settings.RecMicVolume = 80; });
    QVERIFY(Open(SettingsPage::Interact));
    const QString file = AppSettings::SettingsPath();
    auto* box = m_window->Control<QLineEdit>(u"TxtDwellMs"_qs);
    auto* slider = m_window->Control<NotchedSlider>(u"NsdElementDwellMs"_qs);
    QVERIFY(Click(u"RadAutoDetectElement"_qs));
    QTRY_VERIFY(box->isVisible());

    QVERIFY(Click(box));
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    QTRY_COMPARE(box->text(), QString());
    // "0" would make 750, the letters are no number.
    QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, u"75x0a"_qs}));
    QVERIFY(RunXdotool({u"key"_qs, u"End"_qs}));
    QTRY_COMPARE(box->text(), u"75"_qs);
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(slider->Value(), 75.0);
    QVERIFY(HasLine(u"ElementDwellMs=75"_qs));

    // An emptied box shows the slider's value again once it is left.
    QVERIFY(Click(box));
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    QTRY_COMPARE(box->text(), QString());
    QVERIFY(Click(u"TxtPageBreadcrumb"_qs));
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), u"75"_qs);

    // A digit string too long for 32 bits passes the filter; the commit clamps it.
    QVERIFY(Click(box));
    QTRY_VERIFY(box->hasFocus());
    box->setText(u"99999999999"_qs);
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QCOMPARE(box->text(), u"100"_qs);
    QVERIFY(HasLine(u"ElementDwellMs=100"_qs));

    // The microphone's range starts at 40.
    QVERIFY(Click(u"RadInteractTabRecord"_qs));
    auto* mic = m_window->Control<QLineEdit>(u"TxtRecMicVol"_qs);
    QTRY_VERIFY(mic->isVisible());
    QVERIFY(Click(mic));
    QTRY_VERIFY(mic->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, u"20"_qs}));
    QTRY_COMPARE(mic->text(), u"20"_qs);
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QCOMPARE(mic->text(), u"40"_qs);
    QCOMPARE(m_window->Control<NotchedSlider>(u"NsdRecMicVol"_qs)->Value(), 40.0);
    QVERIFY(HasLine(u"RecMicVolume=40"_qs));
}

void tst_SettingsBasicActionsDesktop::foldersOpenAndPick()
{
    QVERIFY(Open(SettingsPage::Basic));
    auto* capture = m_window->Control<QLineEdit>(u"TxtSaveDirectory"_qs);
    capture->setText(u"   "_qs);
    QVERIFY(Click(ButtonBeside(u"TxtSaveDirectory"_qs)));
    QTRY_COMPARE(Status(), u"保存目录为空。"_qs);
    QVERIFY(m_opened.isEmpty());

    QTemporaryDir scratch;
    QVERIFY(SetFolderReadOnly(scratch.path(), true));
    // Writable again however the test ends, so that the folder can go.
    const auto writable = qScopeGuard([&scratch] { SetFolderReadOnly(scratch.path(), false); });
    const QString unmakeable = scratch.path() + u"/inner/shots"_qs;
    capture->setText(unmakeable);
    QVERIFY(Click(ButtonBeside(u"TxtSaveDirectory"_qs)));
    QTRY_COMPARE(Status(), u"目录不存在："_qs + unmakeable);
    QVERIFY(SetFolderReadOnly(scratch.path(), false));
    QVERIFY(m_opened.isEmpty());

    // A blank recording folder is the Videos folder's "Tamrix 录屏", made when missing.
    m_window->Control<QLineEdit>(u"TxtRecSaveDir"_qs)->clear();
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + u"/Tamrix 录屏"_qs;
    QDir(videos).removeRecursively();
    QVERIFY(Click(ButtonBeside(u"TxtRecSaveDir"_qs)));
    QTRY_COMPARE(m_opened, QStringList{videos});
    QVERIFY(QDir(videos).exists());

    // The picker's folder lands in the box and in the file.
    QVERIFY(Click(ButtonBeside(u"TxtSaveDirectory"_qs, u"浏览…"_qs)));
    QFileDialog* picker = nullptr;
    QTRY_VERIFY((picker = TopLevel<QFileDialog>()) != nullptr);
    QCOMPARE(picker->windowTitle(), u"选择截图保存目录"_qs);
    const QString chosen = scratch.path();
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(), [&] {
        picker->setDirectory(QFileInfo(chosen).absolutePath());
        picker->selectFile(chosen);
        QMetaObject::invokeMethod(picker, &QDialog::accept);
    }));
    QCOMPARE(capture->text(), chosen);
    QCOMPARE(AppSettings::Load()->SaveDirectory, chosen);
}

void tst_SettingsBasicActionsDesktop::elementDwellPanelFollowsTheMode()
{
    QVERIFY(Open(SettingsPage::Interact));
    QWidget* dwell = m_window->Control(u"PnlElementDwell"_qs);
    for (const auto& [radio, shown] :
         {std::pair{u"RadAutoDetectElement"_qs, true}, std::pair{u"RadAutoDetectWindow"_qs, false},
          std::pair{u"RadAutoDetectElement"_qs, true}, std::pair{u"RadAutoDetectNone"_qs, false}}) {
        auto* button = m_window->Control<QAbstractButton>(radio);
        QVERIFY2(button, qPrintable(radio));
        QVERIFY(Click(button));
        QTRY_VERIFY(button->isChecked());
        QTRY_COMPARE(dwell->isVisible(), shown);
    }
    // Each interaction tab shows its one panel.
    for (const QString& tab : {u"Sticker"_qs, u"Record"_qs, u"Matting"_qs, u"Capture"_qs}) {
        QVERIFY(Click(u"RadInteractTab"_qs + tab));
        for (const QString& panel : {u"Capture"_qs, u"Sticker"_qs, u"Record"_qs, u"Matting"_qs})
            QTRY_COMPARE(m_window->Control(u"PnlInteract"_qs + panel)->isVisible(), panel == tab);
    }
}

void tst_SettingsBasicActionsDesktop::historyLineAndConfirmedClear()
{
    SeedSettings([](AppSettings& settings) { settings.CaptureHistoryMode = u"On"_qs; });
    CaptureHistoryStore::ClearAll();
    const auto settings = AppSettings::Load();
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int i = 0; i < 2; ++i)
        QVERIFY(CaptureHistoryStore::TryRecord(image, Ostrane::Core::CaptureHistorySource::Save, std::nullopt,
                                               settings.get()));
    QTRY_COMPARE(CaptureHistoryStore::Count(), 2);
    QTRY_VERIFY(CaptureHistoryStore::TotalBytes() > 0);

    QVERIFY(Open(SettingsPage::Basic));
    auto* usage = m_window->Control<QLabel>(u"TxtHistoryUsage"_qs);
    auto* clear = m_window->Control<QAbstractButton>(u"BtnHistoryClear"_qs);
    const QString line = usage->text();
    QVERIFY2(line.startsWith(u"共 2 张 · 占用 "_qs), qPrintable(line));
    QVERIFY(clear->isEnabled());

    // Declined: nothing goes.
    QVERIFY(Click(clear));
    QTRY_VERIFY(m_window->ConfirmationShown());
    QCOMPARE(m_window->Ui().TxtConfirmTitle->text(), u"清空历史？"_qs);
    QCOMPARE(m_window->Ui().TxtConfirmBody->text(), line);
    QCOMPARE(m_window->Ui().BtnConfirmOk->text(), u"清空历史"_qs);
    QVERIFY(Click(m_window->Ui().BtnConfirmCancel));
    QTRY_VERIFY(!m_window->ConfirmationShown());
    QCOMPARE(CaptureHistoryStore::Count(), 2);

    QVERIFY(Click(clear));
    QTRY_VERIFY(m_window->ConfirmationShown());
    QVERIFY(Click(m_window->Ui().BtnConfirmOk));
    QTRY_COMPARE(usage->text(), u"暂无历史记录 · 上限 200 张 / 800 MB"_qs);
    QCOMPARE(CaptureHistoryStore::Count(), 0);
    QVERIFY(!clear->isEnabled());
    QCOMPARE(Status(), u"已清空截图历史。"_qs);
}

void tst_SettingsBasicActionsDesktop::adminModeFailsBackToOff()
{
    QVERIFY(Open(SettingsPage::Basic));
    auto* on = m_window->Control<QAbstractButton>(u"RadAdminModeOn"_qs);
    auto* off = m_window->Control<QAbstractButton>(u"RadAdminModeOff"_qs);
    QVERIFY(off->isChecked());
    QVERIFY(Click(on));
    QTRY_COMPARE(Status(), u"切换管理员模式失败：当前桌面不支持管理员模式"_qs);
    QTRY_VERIFY(off->isChecked());
    QVERIFY(!m_window->AdminToggleBusy());
    QVERIFY(HasLine(u"RunAsAdmin=False"_qs));
    QVERIFY(!AppSettings::Load()->RunAsAdmin);
}

void tst_SettingsBasicActionsDesktop::elevationHints_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<bool>("runAsAdmin");
    for (const bool elevated : {false, true}) {
        for (const bool admin : {false, true})
            QTest::addRow("elevated %d, admin %d", elevated, admin) << elevated << admin;
    }
}

void tst_SettingsBasicActionsDesktop::elevationHints()
{
    QFETCH(bool, elevated);
    QFETCH(bool, runAsAdmin);
    SeedSettings([&](AppSettings& settings) { settings.RunAsAdmin = runAsAdmin; });
    SettingsWindow::Environment environment;
    environment.IsElevated = [elevated] { return elevated; };
    QVERIFY(Open(SettingsPage::Basic, std::move(environment)));
    QCOMPARE(m_window->Control<QLabel>(u"TxtElevationHint"_qs)->text(),
             Ostrane::Windows::SettingsBasicTexts::ElevationHint(elevated, runAsAdmin));
    QCOMPARE(m_window->Control<QAbstractButton>(u"RadAdminModeOn"_qs)->isChecked(), runAsAdmin);
}

void tst_SettingsBasicActionsDesktop::restoreDefaultsAfterConfirming()
{
    SeedSettings([](AppSettings& settings) {
        settings.RunOnStartup = true;
        settings.PlaySaveSound = !AppSettings().PlaySaveSound;
        settings.ElementDwellMs = 7;
    });
    const QString folder = AppSettings::SettingsDirectory();
    WriteFile(folder + u"/shortcuts.ini"_qs, "# hand made\r\n[x]\r\nKey=Ctrl+Q\r\n");
    WriteFile(RecordPresets::FilePath(), "# Tamrix record presets v1\r\n[Saver]\r\nVisible=False\r\n");
    QList<Ostrane::Core::ActionDefinition> actions =
        Ostrane::Core::ActionsStore::CreateDefaults(AppSettings::Load().get());
    actions.removeLast();
    QVERIFY(Ostrane::Core::ActionsStore::Save(actions, Ostrane::Core::ActionsStore::DefaultPath()));
    const QByteArray shortcuts = FileBytes(folder + u"/shortcuts.ini"_qs);
    const QByteArray presets = FileBytes(RecordPresets::FilePath());

    QVERIFY(Open(SettingsPage::About));
    QSignalSpy actionsChanged(m_window.get(), &SettingsWindow::ActionsChanged);
    QAbstractButton* restore = nullptr;
    for (QAbstractButton* button : m_window->Control(u"PanelAbout"_qs)->findChildren<QAbstractButton*>())
        restore = button->text() == u"恢复默认设置" ? button : restore;
    QVERIFY(restore);

    // Declined first: nothing changes.
    QVERIFY(Click(restore));
    QTRY_VERIFY(m_window->ConfirmationShown());
    QCOMPARE(m_window->Ui().TxtConfirmTitle->text(), u"恢复默认设置？"_qs);
    QCOMPARE(m_window->Ui().TxtConfirmBody->text(), u"将各项设置恢复为初始状态。"_qs);
    QCOMPARE(m_window->Ui().BtnConfirmOk->text(), u"恢复默认设置"_qs);
    QVERIFY(Click(m_window->Ui().BtnConfirmCancel));
    QTRY_VERIFY(!m_window->ConfirmationShown());
    QVERIFY(HasLine(u"ElementDwellMs=7"_qs));

    QVERIFY(Click(restore));
    QTRY_VERIFY(m_window->ConfirmationShown());
    QVERIFY(Click(m_window->Ui().BtnConfirmOk));
    QTRY_COMPARE(Status(), u"已恢复默认设置，立即生效。"_qs);
    const auto loaded = AppSettings::Load();
    const AppSettings defaults;
    QVERIFY(loaded->RunOnStartup);
    QCOMPARE(loaded->PlaySaveSound, defaults.PlaySaveSound);
    QCOMPARE(loaded->ElementDwellMs, defaults.ElementDwellMs);
    QCOMPARE(Ostrane::Core::ActionsStore::Load(Ostrane::Core::ActionsStore::DefaultPath()).size(),
             Ostrane::Core::ActionsStore::CreateDefaults(loaded.get()).size());
    QCOMPARE(FileBytes(folder + u"/shortcuts.ini"_qs), shortcuts);
    QCOMPARE(FileBytes(RecordPresets::FilePath()), presets);
    QCOMPARE(actionsChanged.count(), 1);
}

void tst_SettingsBasicActionsDesktop::recordingPresetList()
{
    QFile::remove(RecordPresets::FilePath());
    RecordPresets::Reload();
    QVERIFY(Open(SettingsPage::Interact));
    QVERIFY(Click(u"RadInteractTabRecord"_qs));
    QWidget* list = m_window->Control(u"RecPresetListPanel"_qs);
    QTRY_VERIFY(list->isVisible());
    const auto rows = [list] {
        QList<QWidget*> shown;
        for (QWidget* row : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!row->isHidden())
                shown << row;
        return shown;
    };
    QTRY_COMPARE(rows().size(), 4);
    const auto checkOf = [&](int index) { return rows().at(index)->findChild<QCheckBox*>(u"RecPresetVisible"_qs); };

    // A double-click on the tick toggles it twice and opens no editor.
    const QString file = RecordPresets::FilePath();
    QVERIFY(Click(checkOf(0), 2));
    QTRY_VERIFY(checkOf(0)->isChecked());
    QVERIFY(!TopLevel<RecordPresetEditWindow>());

    // All but one go; the last keeps its tick.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(checkOf(i))); }));
        QTRY_VERIFY(!checkOf(i)->isChecked());
    }
    const QPointer<QCheckBox> last = checkOf(3);
    QVERIFY(Click(last));
    // Drawn again with the tick back on.
    QTRY_VERIFY(!last);
    QTRY_VERIFY(rows().size() == 4 && checkOf(3)->isChecked());
    QTRY_VERIFY(TopLevel<Ostrane::Windows::StickerToastWindow>());
    const QList<RecordPreset> stored = RecordPresets::Load();
    QCOMPARE(std::count_if(stored.cbegin(), stored.cend(), [](const RecordPreset& p) { return p.Visible; }), 1);
    QVERIFY(FileBytes(file).contains("Visible=0"));

    // A double-click on the name opens the editor.
    QVERIFY(Click(rows().at(1)->findChild<QLabel*>(u"RecPresetName"_qs), 2));
    RecordPresetEditWindow* editor = nullptr;
    QTRY_VERIFY((editor = TopLevel<RecordPresetEditWindow>()) != nullptr);
    editor->reject();
    QTRY_VERIFY(!TopLevel<RecordPresetEditWindow>());
    QCOMPARE(rows().at(1)->findChild<QLabel*>(u"RecPresetBadge"_qs)->text(), u"内置"_qs);

    // A saved edit reaches the list and the file.
    const QString id = RecordPresets::Load().at(1).Id;
    QVERIFY(Click(rows().at(1)->findChild<QLabel*>(u"RecPresetName"_qs), 2));
    QTRY_VERIFY((editor = TopLevel<RecordPresetEditWindow>()) != nullptr);
    editor->findChild<QLineEdit*>(u"TxtName"_qs)->setText(u"改过的一档"_qs);
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(editor->findChild<QWidget*>(u"BtnSave"_qs))); }));
    QTRY_VERIFY(!TopLevel<RecordPresetEditWindow>());
    const QList<RecordPreset> edited = RecordPresets::Load();
    const auto renamed =
        std::find_if(edited.cbegin(), edited.cend(), [&](const RecordPreset& p) { return p.Id == id; });
    QVERIFY(renamed != edited.cend());
    QCOMPARE(renamed->Name, u"改过的一档"_qs);
    QTRY_COMPARE(rows().at(1)->findChild<QLabel*>(u"RecPresetName"_qs)->text(), u"改过的一档"_qs);
}

void tst_SettingsBasicActionsDesktop::ninthUserPresetIsRefused()
{
    QList<RecordPreset> presets = RecordPresets::FactoryList();
    for (int i = 1; i <= RecordPresets::MaxUserPresets; ++i)
        presets << RecordPreset{u"u2026010100000000%1"_qs.arg(i), u"自定义%1"_qs.arg(i)};
    RecordPresets::Save(presets);
    QVERIFY(Open(SettingsPage::Interact));
    auto* add = m_window->Control<QAbstractButton>(u"BtnRecPresetAdd"_qs);
    QVERIFY(!add->isEnabled());
    QCOMPARE(add->toolTip(), u"自定义预设最多 8 个"_qs);
    QCOMPARE(m_window->RecPresetsDraft().size(), 12);
}

QTEST_MAIN(tst_SettingsBasicActionsDesktop)
#include "tst_SettingsBasicActionsDesktop.moc"
