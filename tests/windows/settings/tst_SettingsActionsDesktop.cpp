#include "SettingsWindowFixture.h"
#include "app/App.h"
#include "app/AppActionEditorShell.h"
#include "controls/TextBlock.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "support/TestSupport.h"
#include "windows/settings/SettingsActionsPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace SettingsWindowFixture;
using Ostrane::App::App;
using Ostrane::App::AppActionEditorShell;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Test::RunXdotool;

namespace {

QString ShortcutsText()
{
    QFile file(BuiltinShortcutsStore::ShortcutsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The binding the file holds for id.
QString StoredBinding(const QString& id)
{
    for (const auto& entry : BuiltinShortcutsStore::Load()) {
        if (entry.Id == id)
            return BuiltinShortcutsStore::Format(entry);
    }
    return {};
}

QAbstractButton* ChipOf(SettingsWindow& window, const QString& id)
{
    for (const char* panel : {"CaptureShortcutGroupPanel", "StickerShortcutGroupPanel", "RecordShortcutGroupPanel"}) {
        if (QWidget* row = SettingsWindow::FindControlByTag(window.Control(QString::fromLatin1(panel)), id))
            return row->findChild<QAbstractButton*>(u"BtnBuiltinShortcut"_qs);
    }
    return nullptr;
}

QString ChipText(SettingsWindow& window, const QString& id)
{
    QAbstractButton* chip = ChipOf(window, id);
    const auto* text = chip ? chip->findChild<Ostrane::Controls::TextBlock*>(u"KeycapText"_qs) : nullptr;
    return text ? text->text() : QString();
}

QString TipOf(SettingsWindow& window, const QString& id)
{
    const QString line = id.startsWith(u"capture")   ? u"TxtCaptureHotKeyTip"_qs
                         : id.startsWith(u"sticker") ? u"TxtStickerHotKeyTip"_qs
                                                     : u"TxtRecordHotKeyTip"_qs;
    return window.Control<QLabel>(line)->text();
}

QString NameOf(const QString& id)
{
    for (const auto& entry : BuiltinShortcutsStore::Load()) {
        if (entry.Id == id)
            return entry.Name;
    }
    return {};
}

// Clicks the chip on the X server, as the user's pointer does.
bool ClickChip(SettingsWindow& window, const QString& id)
{
    QAbstractButton* chip = ChipOf(window, id);
    if (!chip)
        return false;
    // A tab switch lays the page out on the next pass.
    if (!QTest::qWaitFor([chip] { return chip->isVisible(); }, 10000))
        return false;
    window.MainScrollViewer()->ensureWidgetVisible(chip);
    if (!QTest::qWaitFor([chip] { return chip->visibleRegion().boundingRect().contains(chip->rect().center()); },
                         10000))
        return false;
    const QPoint point = chip->mapToGlobal(chip->rect().center());
    // Away first: a synced move to where the pointer already is never ends.
    return RunXdotool({u"mousemove"_qs, QString::number(point.x() + 40), QString::number(point.y() + 40)}) &&
           RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(point.x()), QString::number(point.y()),
                       u"click"_qs, u"1"_qs});
}

} // namespace

// Key capture of the built-in shortcut matrices end to end: a pointer click
// on the chip, keys from the X server, the file afterwards and the
// application's global hotkeys meanwhile.
class tst_SettingsActionsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SeedSettings();
        QFile::remove(BuiltinShortcutsStore::ShortcutsPath());
    }
    void recordsKeys_data();
    void recordsKeys();
    void closingMidRecordingGivesTheHotkeysBack();

private:
    struct Desk
    {
        std::unique_ptr<App> Shell;
        std::unique_ptr<SettingsWindow> Window;
    };
    static Desk Open(const QString& tab);
};

tst_SettingsActionsDesktop::Desk tst_SettingsActionsDesktop::Open(const QString& tab)
{
    Desk desk;
    desk.Shell = std::make_unique<App>();
    desk.Shell->RegisterActionHotkeys();
    auto shell = std::make_shared<AppActionEditorShell>(*desk.Shell);
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    environment.ActionEditorShell = [shell]() -> std::shared_ptr<Ostrane::Services::IActionEditorShell> {
        return shell;
    };
    desk.Window = std::make_unique<SettingsWindow>(false, SettingsPage::Actions, true, std::move(environment));
    desk.Window->show();
    if (!QTest::qWaitForWindowExposed(desk.Window.get()))
        return {};
    desk.Window->EnsurePageLoaded(SettingsPage::Actions);
    desk.Window->activateWindow();
    // The window manager places the window before it gives it the focus.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == desk.Window.get(); }, 10000) ||
        !QTest::qWaitFor([&] { return !desk.Window->ProgrammaticScroll(); }, 10000))
        return {};
    desk.Window->Control<QAbstractButton>(u"RadActionTab"_qs + tab)->click();
    return desk;
}

void tst_SettingsActionsDesktop::recordsKeys_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("id");
    // Each press is one xdotool command line; "+" joins keys held together.
    QTest::addColumn<QList<QStringList>>("presses");
    // The binding afterwards; empty: the default stays.
    QTest::addColumn<QString>("bound");
    // What the tip line shows afterwards (start of it).
    QTest::addColumn<QString>("tip");

    QTest::newRow("letter alone") << u"Capture"_qs << u"capture.arrow"_qs << QList<QStringList>{{u"key"_qs, u"a"_qs}}
                                  << u"A"_qs << u"「"_qs + NameOf(u"capture.arrow"_qs) + u"」已绑定为 A。"_qs;
    QTest::newRow("pick-hold takes Ctrl")
        << u"Sticker"_qs << u"sticker.pickhold"_qs << QList<QStringList>{{u"key"_qs, u"ctrl"_qs}} << u"Ctrl"_qs
        << u"「"_qs + NameOf(u"sticker.pickhold"_qs) + u"」已绑定为 Ctrl。"_qs;
    QTest::newRow("fine zoom refuses Ctrl")
        << u"Sticker"_qs << u"sticker.finezoom"_qs << QList<QStringList>{{u"key"_qs, u"ctrl"_qs}} << QString()
        << u"正在录制「"_qs + NameOf(u"sticker.finezoom"_qs) + u"」：单独按 Shift 或 Alt，滚轮固定（Esc 取消）。"_qs;
    QTest::newRow("fine zoom refuses Shift under Ctrl")
        << u"Sticker"_qs << u"sticker.finezoom"_qs
        << QList<QStringList>{{u"keydown"_qs, u"ctrl"_qs}, {u"key"_qs, u"shift"_qs}, {u"keyup"_qs, u"ctrl"_qs}}
        << QString() << u"正在录制「"_qs;
    QTest::newRow("pick-hold refuses a letter")
        << u"Sticker"_qs << u"sticker.pickhold"_qs << QList<QStringList>{{u"key"_qs, u"b"_qs}} << QString()
        << u"正在录制「"_qs + NameOf(u"sticker.pickhold"_qs) + u"」：单独按 Shift、Alt 或 Ctrl（Esc 取消）。"_qs;
    QTest::newRow("thumbnail collides with copy")
        << u"Sticker"_qs << u"sticker.thumbnail"_qs << QList<QStringList>{{u"key"_qs, u"ctrl+c"_qs}} << QString()
        << u"Ctrl+C 已被「复制贴图」占用，请重新录制（Esc 取消）。"_qs;
    QTest::newRow("toggle collides with pause")
        << u"Record"_qs << u"record.toggle"_qs << QList<QStringList>{{u"key"_qs, u"F10"_qs}} << QString()
        << u"F10 已被"_qs;
    QTest::newRow("toggle refuses the keypad")
        << u"Record"_qs << u"record.toggle"_qs << QList<QStringList>{{u"key"_qs, u"KP_5"_qs}} << QString()
        << u"此按键暂不支持录屏快速启停，请换一个快捷键（Esc 取消）。"_qs;
    QTest::newRow("toggle refuses Pause")
        << u"Record"_qs << u"record.toggle"_qs << QList<QStringList>{{u"key"_qs, u"Pause"_qs}} << QString()
        << u"此按键暂不支持录屏快速启停，请换一个快捷键（Esc 取消）。"_qs;
    QTest::newRow("record key waits for the next recording")
        << u"Record"_qs << u"record.toggle"_qs << QList<QStringList>{{u"key"_qs, u"ctrl+F7"_qs}} << u"Ctrl+F7"_qs
        << u"「"_qs + NameOf(u"record.toggle"_qs) + u"」已绑定为 Ctrl+F7。（下一次开始录制时起效）"_qs;
}

void tst_SettingsActionsDesktop::recordsKeys()
{
    QFETCH(QString, tab);
    QFETCH(QString, id);
    QFETCH(QList<QStringList>, presses);
    QFETCH(QString, bound);
    QFETCH(QString, tip);

    Desk desk = Open(tab);
    QVERIFY(desk.Window);
    SettingsWindow& window = *desk.Window;
    App& app = *desk.Shell;
    const QString before = StoredBinding(id);
    const QString fileBefore = ShortcutsText();
    const int idsBefore = app.NextHotkeyId();

    QVERIFY(ClickChip(window, id));
    QTRY_VERIFY(window.ActionsPage().IsRecording());
    QCOMPARE(ChipText(window, id), u"按下按键…"_qs);
    QVERIFY(app.HotkeysSuspended());

    for (const QStringList& press : presses)
        QVERIFY(RunXdotool(press));
    if (!bound.isEmpty()) {
        QTRY_VERIFY(!window.ActionsPage().IsRecording());
        QCOMPARE(StoredBinding(id), bound);
        QCOMPARE(ChipText(window, id), bound);
        QVERIFY(!app.HotkeysSuspended());
        // The resume registered the action hotkeys anew.
        QVERIFY(app.NextHotkeyId() > idsBefore);
        QTRY_VERIFY2(TipOf(window, id).startsWith(tip), qPrintable(TipOf(window, id)));
        if (id == u"sticker.pickhold") {
            QCOMPARE(ChipText(window, u"sticker.pickcopy"_qs), u"Ctrl+C"_qs);
            QCOMPARE(ChipText(window, u"sticker.pickformat"_qs), u"Ctrl+X"_qs);
        }
        return;
    }
    QTRY_VERIFY2(TipOf(window, id).startsWith(tip), qPrintable(TipOf(window, id)));
    QVERIFY(window.ActionsPage().IsRecording());
    QVERIFY(app.HotkeysSuspended());
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!window.ActionsPage().IsRecording());
    QVERIFY(!app.HotkeysSuspended());
    QCOMPARE(StoredBinding(id), before);
    QCOMPARE(ShortcutsText(), fileBefore);
    QCOMPARE(ChipText(window, id), before);
}

void tst_SettingsActionsDesktop::closingMidRecordingGivesTheHotkeysBack()
{
    Desk desk = Open(u"Sticker"_qs);
    QVERIFY(desk.Window);
    SettingsWindow& window = *desk.Window;
    App& app = *desk.Shell;

    // Alt on pick-hold moves the unchanged picker keys with it; the group reset brings all back.
    QVERIFY(ClickChip(window, u"sticker.pickhold"_qs));
    QTRY_VERIFY(window.ActionsPage().IsRecording());
    QVERIFY(RunXdotool({u"key"_qs, u"alt"_qs}));
    QTRY_COMPARE(ChipText(window, u"sticker.pickcopy"_qs), u"Alt+C"_qs);
    QCOMPARE(ChipText(window, u"sticker.pickformat"_qs), u"Alt+X"_qs);
    QCOMPARE(StoredBinding(u"sticker.pickformat"_qs), u"Alt+X"_qs);
    QVERIFY(ClickChip(window, u"sticker.lock"_qs));
    QTRY_VERIFY(window.ActionsPage().IsRecording());
    window.Control<QAbstractButton>(u"BtnResetAllDefaults"_qs)->click();
    QVERIFY(!window.ActionsPage().IsRecording());
    QVERIFY(!app.HotkeysSuspended());
    QCOMPARE(StoredBinding(u"sticker.pickhold"_qs), u"Shift"_qs);
    QCOMPARE(StoredBinding(u"sticker.pickcopy"_qs), u"Shift+C"_qs);
    QCOMPARE(ChipText(window, u"sticker.pickformat"_qs), u"Shift+X"_qs);

    // A page switch ends a recording.
    QVERIFY(ClickChip(window, u"sticker.lock"_qs));
    QTRY_VERIFY(app.HotkeysSuspended());
    window.NavigateToPage(SettingsPage::Basic);
    QTRY_VERIFY(!app.HotkeysSuspended());
    QVERIFY(!window.ActionsPage().IsRecording());

    // The clear item of the record toggle ends it as well.
    window.NavigateToPage(SettingsPage::Actions);
    window.Control<QAbstractButton>(u"RadActionTabRecord"_qs)->click();
    QTRY_VERIFY(ChipOf(window, u"record.toggle"_qs) && ChipOf(window, u"record.toggle"_qs)->isVisible());
    QVERIFY(ClickChip(window, u"record.toggle"_qs));
    QTRY_VERIFY(app.HotkeysSuspended());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+F7"_qs}));
    QTRY_COMPARE(StoredBinding(u"record.toggle"_qs), u"Ctrl+F7"_qs);
    QVERIFY(ClickChip(window, u"record.toggle"_qs));
    QTRY_VERIFY(app.HotkeysSuspended());
    QAbstractButton* toggle = ChipOf(window, u"record.toggle"_qs);
    emit toggle->customContextMenuRequested(toggle->rect().center());
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = toggle->findChild<QMenu*>(u"MenuRecordToggle"_qs)) && menu->isVisible());
    QCOMPARE(menu->actions().first()->text(), u"清空（沿用区域截图）"_qs);
    menu->actions().first()->trigger();
    QTRY_VERIFY(!app.HotkeysSuspended());
    QVERIFY(!window.ActionsPage().IsRecording());
    QVERIFY(StoredBinding(u"record.toggle"_qs) != u"Ctrl+F7"_qs);
    QVERIFY(!ShortcutsText().contains(u"F7"_qs));

    // Closing the window mid-recording resumes the hotkeys.
    window.Control<QAbstractButton>(u"RadActionTabSticker"_qs)->click();
    QVERIFY(ClickChip(window, u"sticker.lock"_qs));
    QTRY_VERIFY(app.HotkeysSuspended());
    window.close();
    QVERIFY(!app.HotkeysSuspended());
    QVERIFY(!window.ActionsPage().IsRecording());
}

QTEST_MAIN(tst_SettingsActionsDesktop)
#include "tst_SettingsActionsDesktop.moc"
