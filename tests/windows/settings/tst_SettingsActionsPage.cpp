#include "SettingsWindowFixture.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "core/actions/ActionsStore.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/input/KeyChord.h"
#include "windows/actions/ActionEditorWindow.h"
#include "windows/settings/SettingsActionsPage.h"

#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionsStore;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Platform::KeyChord;
using Ostrane::Windows::SettingsActionsPage;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

ActionDefinition Action(const QString& id, const QString& name, quint32 modifiers, quint32 key, bool enabled = true)
{
    ActionDefinition action;
    action.Id = id;
    action.Name = name;
    action.Script = u"Tamrix.screenShot();"_qs;
    action.Enabled = enabled;
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    return action;
}

void SeedActions(const QList<ActionDefinition>& actions)
{
    QFile::remove(ActionsStore::DefaultPath());
    ActionsStore::Save(actions, ActionsStore::DefaultPath());
}

// A tab's rows are built when it is first shown.
void ShowTab(SettingsWindow& window, const QString& tab)
{
    window.Control<QAbstractButton>(u"RadActionTab"_qs + tab)->click();
}

QWidget* RowOf(SettingsWindow& window, const QString& panel, const QString& id)
{
    return SettingsWindow::FindControlByTag(window.Control(panel), id);
}

QAbstractButton* Chip(QWidget* row, const QString& name)
{
    return row ? row->findChild<QAbstractButton*>(name) : nullptr;
}

QString ChipText(const QAbstractButton* chip)
{
    const auto* text = chip ? chip->findChild<Ostrane::Controls::TextBlock*>(u"KeycapText"_qs) : nullptr;
    return text ? text->text() : QString();
}

QStringList ClassesOf(const QWidget* widget)
{
    return widget->property("class").toStringList();
}

QString StatusText(SettingsWindow& window)
{
    const auto* text = window.Ui().TxtStatusBar;
    return text ? text->text() : QString();
}

QString ShortcutsText()
{
    QFile file(BuiltinShortcutsStore::ShortcutsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The actions page on real actions.ini and shortcuts.ini in the private
// config folder: its rows, texts, conflicts, tabs and resets.
class tst_SettingsActionsPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SeedSettings();
        QFile::remove(BuiltinShortcutsStore::ShortcutsPath());
    }
    void tabsShowTheirPanelAndResetWithoutAsking();
    void rowsShowChipsConflictsAndButtons();
    void deletingEveryActionLeavesTheHint();
    void editingFromTheRowKeepsItsPlace();
    void virtualKeyTexts_data();
    void virtualKeyTexts();
    void copiedCommandRunsTheScriptUnchanged();
    void matricesSplitTheGroups();
    void hiddenTabsAreBuiltWhenShown();
    void failedSaveShowsAnErrorAndKeepsTheDraft();
};

void tst_SettingsActionsPage::tabsShowTheirPanelAndResetWithoutAsking()
{
    QList<ActionDefinition> custom{Action(u"a1"_qs, u"One"_qs, KeyChord::Ctrl | KeyChord::Alt, 118)};
    SeedActions(custom);
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    const QStringList tabs{u"Capture"_qs, u"Sticker"_qs, u"Record"_qs, u"Global"_qs, u"Guide"_qs};
    const QStringList panels{u"PnlViewCapture"_qs, u"PnlViewSticker"_qs, u"PnlViewRecord"_qs,
                             u"PnlViewGlobalActions"_qs, u"PnlViewGuide"_qs};
    const QStringList resets{u"截图快捷键已恢复出厂默认。"_qs, u"贴图快捷键已恢复出厂默认。"_qs,
                             u"录屏快捷键已恢复出厂默认。"_qs, u"全局动作已恢复出厂默认。"_qs};
    for (int tab = 0; tab < tabs.size(); ++tab) {
        window.Control<QAbstractButton>(u"RadActionTab"_qs + tabs[tab])->click();
        for (int panel = 0; panel < panels.size(); ++panel)
            QCOMPARE(!window.Control(panels[panel])->isHidden(), panel == tab);
        QCOMPARE(!window.Control(u"BtnAddAction"_qs)->isHidden(), tabs[tab] == u"Global");
        QCOMPARE(!window.Control(u"BtnResetAllDefaults"_qs)->isHidden(), tabs[tab] != u"Guide");
        if (tab < resets.size()) {
            window.Control<QAbstractButton>(u"BtnResetAllDefaults"_qs)->click();
            QVERIFY(!window.ConfirmationShown());
            QCOMPARE(StatusText(window), resets[tab]);
        }
    }
    // The global reset put the default actions back, on screen and on disk.
    const QList<ActionDefinition> defaults = ActionsStore::CreateDefaults(nullptr);
    QCOMPARE(window.ActionsDraft().size(), defaults.size());
    QCOMPARE(ActionsStore::Load(ActionsStore::DefaultPath()).size(), defaults.size());
    QVERIFY(!RowOf(window, u"ActionListPanel"_qs, u"a1"_qs));
}

void tst_SettingsActionsPage::rowsShowChipsConflictsAndButtons()
{
    ActionDefinition builtin = Action(u"b1"_qs, u"Builtin"_qs, 0, 0);
    builtin.IsBuiltin = true;
    ActionDefinition broken = Action(u"c5"_qs, u"Broken"_qs, 0, 0);
    broken.Script = u"not a command ((("_qs;
    SeedActions({builtin, Action(u"c1"_qs, u"Twin A"_qs, KeyChord::Ctrl | KeyChord::Alt, 118),
                 Action(u"c2"_qs, u"Twin B"_qs, KeyChord::Ctrl | KeyChord::Alt, 118),
                 Action(u"c3"_qs, u"Off"_qs, KeyChord::Ctrl | KeyChord::Shift, 118, false),
                 Action(u"c4"_qs, u"Undo clash"_qs, KeyChord::Ctrl | KeyChord::Alt, 'Z'), broken,
                 Action(u"c6"_qs, u"Off twin"_qs, KeyChord::Ctrl | KeyChord::Shift, 118)});
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    ShowTab(window, u"Global"_qs);
    QWidget* list = window.Control(u"ActionListPanel"_qs);

    // Headers in order, then the rows in draft order.
    QStringList headers;
    for (auto* text : list->findChildren<Ostrane::Controls::TextBlock*>()) {
        if (text->property("class").toStringList().contains(u"groupLabel"_qs))
            headers << text->text();
    }
    QCOMPARE(headers, (QStringList{u"预设动作"_qs, u"自定义动作"_qs}));
    QStringList columns;
    for (auto* text : list->findChildren<Ostrane::Controls::TextBlock*>()) {
        if (text->property("class").toStringList().contains(u"fieldHint"_qs) && text->objectName().isEmpty())
            columns << text->text();
    }
    QCOMPARE(columns.mid(0, 3), (QStringList{u"键盘快捷键"_qs, u"全局鼠标"_qs, u"操作"_qs}));

    QAbstractButton* unbound = Chip(RowOf(window, u"ActionListPanel"_qs, u"b1"_qs), u"BtnActionHotKey"_qs);
    QCOMPARE(ChipText(unbound), u"未绑定"_qs);
    QCOMPARE(ClassesOf(unbound), QStringList{u"keycap"_qs});

    for (const QString& twin : {u"c1"_qs, u"c2"_qs}) {
        QAbstractButton* chip = Chip(RowOf(window, u"ActionListPanel"_qs, twin), u"BtnActionHotKey"_qs);
        QCOMPARE(ChipText(chip), u"Ctrl+Alt+F7"_qs);
        QVERIFY(ClassesOf(chip).contains(u"conflict"_qs));
    }
    // A disabled action neither is in conflict nor causes one.
    for (const QString& id : {u"c3"_qs, u"c6"_qs})
        QVERIFY(
            !ClassesOf(Chip(RowOf(window, u"ActionListPanel"_qs, id), u"BtnActionHotKey"_qs)).contains(u"conflict"_qs));

    QAbstractButton* clash = Chip(RowOf(window, u"ActionListPanel"_qs, u"c4"_qs), u"BtnActionHotKey"_qs);
    QVERIFY(ClassesOf(clash).contains(u"conflict"_qs));
    QCOMPARE(clash->toolTip(), u"此组合已被截图快捷键「撤销」占用，点击重新录制"_qs);
    QCOMPARE(ChipText(Chip(RowOf(window, u"ActionListPanel"_qs, u"c5"_qs), u"BtnActionMouse"_qs)), u"暂不支持"_qs);

    QWidget* row = RowOf(window, u"ActionListPanel"_qs, u"c1"_qs);
    for (const auto& [name, text] :
         {std::pair{u"BtnActionEdit"_qs, u"编辑"_qs}, std::pair{u"BtnActionTest"_qs, u"测试"_qs},
          std::pair{u"BtnActionDelete"_qs, u"删除"_qs}}) {
        auto* button = Chip(row, name);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->width(), 58);
    }
    QVERIFY(ClassesOf(Chip(row, u"BtnActionDelete"_qs)).contains(u"danger"_qs));

    // Deleting one twin ends the other's conflict, on screen and on disk.
    Chip(row, u"BtnActionDelete"_qs)->click();
    QCOMPARE(StatusText(window), u"动作「Twin A」已删除。"_qs);
    QVERIFY(!ClassesOf(Chip(RowOf(window, u"ActionListPanel"_qs, u"c2"_qs), u"BtnActionHotKey"_qs))
                 .contains(u"conflict"_qs));
    QCOMPARE(ActionsStore::Load(ActionsStore::DefaultPath()).size(), 6);

    // A blank script is refused before it runs.
    window.ActionsPage().OnTestActionRowClick(
        Chip(RowOf(window, u"ActionListPanel"_qs, u"c2"_qs), u"BtnActionTest"_qs));
    QCOMPARE(StatusText(window), u"脚本测试运行失败: 程序外壳不可用"_qs);
    (void)window.ActionsPage().TestRunScript(u"  \n "_qs);
    QCOMPARE(StatusText(window), u"脚本内容为空。"_qs);
}

void tst_SettingsActionsPage::deletingEveryActionLeavesTheHint()
{
    SeedActions({Action(u"c1"_qs, u"Only"_qs, 0, 0)});
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    ShowTab(window, u"Global"_qs);
    Chip(RowOf(window, u"ActionListPanel"_qs, u"c1"_qs), u"BtnActionDelete"_qs)->click();
    QWidget* list = window.Control(u"ActionListPanel"_qs);
    const QList<QWidget*> children = list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 1);
    QCOMPARE(qobject_cast<QLabel*>(children.first())->text(), u"暂无动作，点击右上角「＋ 新增动作」添加。"_qs);
}

void tst_SettingsActionsPage::editingFromTheRowKeepsItsPlace()
{
    SeedActions({Action(u"c1"_qs, u"First"_qs, 0, 0), Action(u"c2"_qs, u"Second"_qs, 0, 0)});
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    ShowTab(window, u"Global"_qs);
    // The edit button, the hotkey chip and the mouse chip each open the editor.
    for (const QString& button : {u"BtnActionEdit"_qs, u"BtnActionHotKey"_qs, u"BtnActionMouse"_qs}) {
        Chip(RowOf(window, u"ActionListPanel"_qs, u"c1"_qs), button)->click();
        Ostrane::Windows::ActionEditorWindow* editor = nullptr;
        QTRY_VERIFY((editor = window.findChild<Ostrane::Windows::ActionEditorWindow*>()) && editor->isVisible());
        QCOMPARE(editor->findChild<QLineEdit*>(u"TxtName"_qs)->text(), window.ActionsDraft().first().Name);
        editor->findChild<QLineEdit*>(u"TxtName"_qs)->setText(u"Renamed "_qs + button);
        editor->findChild<QAbstractButton*>(u"BtnSave"_qs)->click();
        QTRY_COMPARE(StatusText(window), u"已更新动作「Renamed "_qs + button + u"」。"_qs);
        QTRY_VERIFY(!window.findChild<Ostrane::Windows::ActionEditorWindow*>());
    }
    QCOMPARE(window.ActionsDraft().size(), 2);
    QCOMPARE(window.ActionsDraft().first().Id, u"c1"_qs);
    QCOMPARE(ActionsStore::Load(ActionsStore::DefaultPath()).first().Name, u"Renamed BtnActionMouse"_qs);
}

void tst_SettingsActionsPage::virtualKeyTexts_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << 65u << u"A"_qs;
    QTest::newRow("digit") << 55u << u"7"_qs;
    QTest::newRow("keypad 5") << 101u << u"Num5"_qs;
    QTest::newRow("F12") << 123u << u"F12"_qs;
    QTest::newRow("F13") << 124u << u"VK_7C"_qs;
    QTest::newRow("tab") << 9u << u"Tab"_qs;
    QTest::newRow("enter") << 13u << u"Enter"_qs;
    QTest::newRow("caps") << 20u << u"CapsLock"_qs;
    QTest::newRow("space") << 32u << u"Space"_qs;
    const char* punctuation[] = {";", "=", ",", "-", ".", "/", "`"};
    for (quint32 key = 186; key <= 192; ++key)
        QTest::addRow("oem %u", key) << key << QString::fromLatin1(punctuation[key - 186]);
    const char* brackets[] = {"[", "\\", "]", "'"};
    for (quint32 key = 219; key <= 222; ++key)
        QTest::addRow("oem %u", key) << key << QString::fromLatin1(brackets[key - 219]);
}

void tst_SettingsActionsPage::virtualKeyTexts()
{
    QFETCH(quint32, key);
    QFETCH(QString, text);
    QCOMPARE(SettingsActionsPage::VirtualKeyToText(key), text);
    QCOMPARE(SettingsActionsPage::FormatHotKey(KeyChord::Win | KeyChord::Ctrl | KeyChord::Space, key),
             u"Ctrl+Win+Space+"_qs + text);
}

void tst_SettingsActionsPage::copiedCommandRunsTheScriptUnchanged()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // A stand-in program that hands back its argument after -r.
    QFile stand(bin.filePath(u"tamrix"_qs));
    QVERIFY(stand.open(QIODevice::WriteOnly));
    stand.write("#!/bin/sh\nprintf '%s' \"$2\"\n");
    stand.close();
    stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString script = u"ocr.run(\"a b\") | translate.run('it''s') $HOME `id` \\n ; echo no"_qs;
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_qs, bin.path() + u":"_qs + environment.value(u"PATH"_qs));
    shell.setProcessEnvironment(environment);
    shell.start(u"sh"_qs, {u"-c"_qs, SettingsActionsPage::CommandLineOf(u"  "_qs + script + u"\n"_qs)});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), script);
}

void tst_SettingsActionsPage::matricesSplitTheGroups()
{
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    const auto heads = [&](const QString& panel) {
        QStringList texts;
        for (auto* text : window.Control(panel)->findChildren<Ostrane::Controls::TextBlock*>(u"TxtMatrixHead"_qs))
            texts << text->text();
        return texts;
    };
    QCOMPARE(heads(u"CaptureShortcutGroupPanel"_qs), (QStringList{u"标注工具 · 8 项"_qs, u"编辑与操作 · 17 项"_qs}));
    ShowTab(window, u"Sticker"_qs);
    QCOMPARE(heads(u"StickerShortcutGroupPanel"_qs), (QStringList{u"贴图状态 · 7 项"_qs, u"操作 · 10 项"_qs}));
    ShowTab(window, u"Record"_qs);
    const QStringList record = heads(u"RecordShortcutGroupPanel"_qs);
    QCOMPARE(record.size(), 2);
    QVERIFY(record[0].startsWith(u"录制控制 · "_qs));
    QCOMPARE(record[1], u"兜底键 · 2 项"_qs);

    for (const QString& id : {u"record.complete"_qs, u"record.cancel"_qs}) {
        QAbstractButton* chip = Chip(RowOf(window, u"RecordShortcutGroupPanel"_qs, id), u"BtnBuiltinShortcut"_qs);
        QVERIFY(!chip->isEnabled());
        QCOMPARE(chip->toolTip(), u"固定键位，不可修改（走键盘钩子的兜底路径）"_qs);
    }
    QAbstractButton* toggle =
        Chip(RowOf(window, u"RecordShortcutGroupPanel"_qs, u"record.toggle"_qs), u"BtnBuiltinShortcut"_qs);
    QCOMPARE(toggle->toolTip(), u"点击录制；留空时沿用区域截图快捷键，没有区域截图动作则不启用。右键可清空。"_qs);
    ShowTab(window, u"Capture"_qs);
    QAbstractButton* arrow =
        Chip(RowOf(window, u"CaptureShortcutGroupPanel"_qs, u"capture.arrow"_qs), u"BtnBuiltinShortcut"_qs);
    QVERIFY(ClassesOf(arrow).contains(u"keycapChip"_qs));
    QVERIFY(ClassesOf(arrow).contains(u"keycap"_qs));
    QVERIFY(arrow->findChild<QLabel*>()->font().families().contains(u"monospace"_qs));

    // A click starts a recording; Ctrl+K still goes to it, Escape ends it unchanged.
    const QString before = ShortcutsText();
    arrow->click();
    QCOMPARE(
        ChipText(Chip(RowOf(window, u"CaptureShortcutGroupPanel"_qs, u"capture.arrow"_qs), u"BtnBuiltinShortcut"_qs)),
        u"按下按键…"_qs);
    QVERIFY(
        ClassesOf(Chip(RowOf(window, u"CaptureShortcutGroupPanel"_qs, u"capture.arrow"_qs), u"BtnBuiltinShortcut"_qs))
            .contains(u"recording"_qs));
    const QString arrowName = BuiltinShortcutsStore::LoadGroupMap(u"capture"_qs).value(u"capture.arrow"_qs).Name;
    QCOMPARE(window.Control<QLabel>(u"TxtCaptureHotKeyTip"_qs)->text(),
             u"正在录制「"_qs + arrowName + u"」：请按下新快捷键（Esc 取消）。"_qs);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.ActionsPage().IsRecording());
    QVERIFY(window.Control<QLabel>(u"TxtCaptureHotKeyTip"_qs)->text().isEmpty());
    QCOMPARE(ShortcutsText(), before);

    // Outside a recording Ctrl+K and Ctrl+F go to the search box.
    window.Control(u"BtnResetAllDefaults"_qs)->setFocus();
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_F}) {
        window.Ui().TxtSearchBox->setText(u"abc"_qs);
        window.Ui().TxtSearchBox->deselect();
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(window.Control(u"BtnResetAllDefaults"_qs), &press);
        QVERIFY(press.isAccepted());
        QCOMPARE(window.Ui().TxtSearchBox->selectedText(), u"abc"_qs);
    }
}

void tst_SettingsActionsPage::hiddenTabsAreBuiltWhenShown()
{
    SeedActions({Action(u"c1"_qs, u"First"_qs, 0, 0)});
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    const auto filled = [&](const QString& panel) {
        return window.Control(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    };
    QVERIFY(filled(u"CaptureShortcutGroupPanel"_qs) > 0);
    for (const QString& panel :
         {u"StickerShortcutGroupPanel"_qs, u"RecordShortcutGroupPanel"_qs, u"ActionListPanel"_qs})
        QCOMPARE(filled(panel), 0);

    // What changed while a tab was hidden is on it when it shows.
    SeedActions({Action(u"c1"_qs, u"First"_qs, 0, 0), Action(u"c2"_qs, u"Second"_qs, 0, 0)});
    window.ReloadAllFromDisk(false, false);
    ShowTab(window, u"Global"_qs);
    QVERIFY(RowOf(window, u"ActionListPanel"_qs, u"c1"_qs));
    QVERIFY(RowOf(window, u"ActionListPanel"_qs, u"c2"_qs));
    ShowTab(window, u"Sticker"_qs);
    QVERIFY(RowOf(window, u"StickerShortcutGroupPanel"_qs, u"sticker.pickhold"_qs));
    ShowTab(window, u"Capture"_qs);
    QVERIFY(RowOf(window, u"CaptureShortcutGroupPanel"_qs, u"capture.arrow"_qs));
    // A built tab left alone keeps its rows until it is rendered again.
    QVERIFY(RowOf(window, u"ActionListPanel"_qs, u"c2"_qs));
}

void tst_SettingsActionsPage::failedSaveShowsAnErrorAndKeepsTheDraft()
{
    SeedActions({Action(u"c1"_qs, u"Keep"_qs, 0, 0)});
    SettingsWindow window(false, SettingsPage::Actions);
    window.EnsurePageLoaded(SettingsPage::Actions);
    ShowTab(window, u"Global"_qs);
    const QString folder = QFileInfo(ActionsStore::DefaultPath()).absolutePath();
    // The file itself refuses writes, and so does its folder.
    QFile::setPermissions(ActionsStore::DefaultPath(), QFile::ReadOwner);
    QVERIFY(SetFolderReadOnly(folder, true));
    Chip(RowOf(window, u"ActionListPanel"_qs, u"c1"_qs), u"BtnActionDelete"_qs)->click();
    const QString status = StatusText(window);
    QVERIFY(SetFolderReadOnly(folder, false));
    QFile::setPermissions(ActionsStore::DefaultPath(), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(status.contains(u"保存失败"_qs), qPrintable(status));
    QVERIFY(!status.contains(u"已删除。"_qs));
    QVERIFY(window.findChild<QWidget*>(u"PnlStatusBar"_qs)->property("class").toStringList().contains(u"error"_qs));
    QVERIFY(window.ActionsDraft().isEmpty());
    QCOMPARE(ActionsStore::Load(ActionsStore::DefaultPath()).size(), 1);
}

QTEST_MAIN(tst_SettingsActionsPage)
#include "tst_SettingsActionsPage.moc"
