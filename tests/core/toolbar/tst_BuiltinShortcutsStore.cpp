#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

using Ostrane::Core::ActionDefinition;
using Ostrane::Core::AppSettings;
using Ostrane::Core::BuiltinShortcutsStore;
using Shortcut = BuiltinShortcutsStore::BuiltinShortcut;

namespace {

const QByteArray HeaderLine =
    "# Tamrix shortcuts v1 — 内置快捷键绑定（截图/贴图窗口内生效，录屏那组在录制会话期内生效）。"
    "仅保存与默认不同的项，请勿手工编辑（锁死项写了也不认）。\r\n";

void WriteShortcutsFile(const QByteArray& body)
{
    QDir().mkpath(AppSettings::SettingsDirectory());
    QFile file(BuiltinShortcutsStore::ShortcutsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

QByteArray ReadShortcutsFile()
{
    QFile file(BuiltinShortcutsStore::ShortcutsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Shortcut Find(const QList<Shortcut>& list, const QString& id)
{
    for (const Shortcut& shortcut : list) {
        if (shortcut.Id == id)
            return shortcut;
    }
    return {};
}

Shortcut Binding(const QString& id, const QString& group, int modifiers, int key)
{
    Shortcut shortcut;
    shortcut.Id = id;
    shortcut.Group = group;
    shortcut.Modifiers = shortcut.DefaultModifiers = modifiers;
    shortcut.Key = shortcut.DefaultKey = key;
    return shortcut;
}

} // namespace

class tst_BuiltinShortcutsStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(BuiltinShortcutsStore::ShortcutsPath()); }

    void defaultsWithoutOrWithEmptyFile();
    void readsLines_data();
    void readsLines();
    void pickHoldCarriesThePickerKeys();
    void failedSaveKeepsVersion();
    void matches_data();
    void matches();
    void conflicts();
    void actionConflicts();
    void format_data();
    void format();
    void virtualKeys_data();
    void virtualKeys();
    void keyEvents_data();
    void keyEvents();
};

void tst_BuiltinShortcutsStore::defaultsWithoutOrWithEmptyFile()
{
    for (const bool headerOnly : {false, true}) {
        if (headerOnly)
            WriteShortcutsFile(HeaderLine);
        const QList<Shortcut> list = BuiltinShortcutsStore::Load();
        QCOMPARE(list.size(), 48);
        QCOMPARE(list.first().Id, u"capture.arrow"_qs);
        QCOMPARE(list.last().Id, u"record.cancel"_qs);
        for (const Shortcut& shortcut : list) {
            QCOMPARE(shortcut.Modifiers, shortcut.DefaultModifiers);
            QCOMPARE(shortcut.Key, shortcut.DefaultKey);
        }
        QVERIFY(Find(list, u"record.complete"_qs).Locked);
        QVERIFY(!Find(list, u"capture.undo"_qs).Locked);
        QCOMPARE(BuiltinShortcutsStore::LoadGroupMap(u"sticker"_qs).size(), 17);
        QCOMPARE(BuiltinShortcutsStore::LoadGroupMap(u"record"_qs).size(), 6);
        QVERIFY(BuiltinShortcutsStore::LoadGroupMap(u"Capture"_qs).isEmpty());
    }
}

void tst_BuiltinShortcutsStore::readsLines_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");

    QTest::newRow("rebound") << QByteArray("shortcut\tcapture.undo\t6\t69\n") << u"capture.undo"_qs << 6 << 69;
    QTest::newRow("byte-order mark and spaces")
        << QByteArray("\xEF\xBB\xBF# x\nshortcut\tcapture.undo\t +6 \t 69\n") << u"capture.undo"_qs << 6 << 69;
    QTest::newRow("five fields") << QByteArray("shortcut\tcapture.undo\t6\t69\textra\tmore\n") << u"capture.undo"_qs
                                 << 6 << 69;
    QTest::newRow("later line wins") << QByteArray("shortcut\tcapture.undo\t6\t69\nshortcut\tcapture.undo\t2\t68\n")
                                     << u"capture.undo"_qs << 2 << 68;
    QTest::newRow("bare prefix") << QByteArray("shortcut\t\nshortcut\n") << u"capture.undo"_qs << 2 << 69;
    QTest::newRow("two fields") << QByteArray("shortcut\tcapture.undo\t6\n") << u"capture.undo"_qs << 2 << 69;
    QTest::newRow("not a number") << QByteArray("shortcut\tcapture.undo\tsix\t69\n") << u"capture.undo"_qs << 2 << 69;
    QTest::newRow("id is case-sensitive")
        << QByteArray("shortcut\tCapture.Undo\t6\t69\n") << u"capture.undo"_qs << 2 << 69;
    QTest::newRow("locked ignored") << QByteArray("shortcut\trecord.cancel\t2\t44\n") << u"record.cancel"_qs << 0 << 13;
    QTest::newRow("fine zoom refuses Ctrl")
        << QByteArray("shortcut\tsticker.finezoom\t2\t0\n") << u"sticker.finezoom"_qs << 1 << 0;
    QTest::newRow("fine zoom refuses a key")
        << QByteArray("shortcut\tsticker.finezoom\t4\t44\n") << u"sticker.finezoom"_qs << 1 << 0;
    QTest::newRow("pick hold takes Ctrl")
        << QByteArray("shortcut\tsticker.pickhold\t2\t0\n") << u"sticker.pickhold"_qs << 2 << 0;
    QTest::newRow("picker follows pick hold")
        << QByteArray("shortcut\tsticker.pickhold\t1\t0\n") << u"sticker.pickformat"_qs << 1 << 67;
    QTest::newRow("picker stored at its table default follows pick hold")
        << QByteArray("shortcut\tsticker.pickhold\t1\t0\nshortcut\tsticker.pickcopy\t4\t46\n") << u"sticker.pickcopy"_qs
        << 1 << 46;
    QTest::newRow("not UTF-8: defaults") << QByteArray("shortcut\tcapture.undo\t6\t69\n\xff\xfe\n")
                                         << u"capture.undo"_qs << 2 << 69;
}

void tst_BuiltinShortcutsStore::readsLines()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, id);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    WriteShortcutsFile(HeaderLine + body);
    const Shortcut shortcut = Find(BuiltinShortcutsStore::Load(), id);
    QCOMPARE(shortcut.Modifiers, modifiers);
    QCOMPARE(shortcut.Key, key);
    QCOMPARE(BuiltinShortcutsStore::LoadGroupMap(shortcut.Group).value(id).Key, shortcut.Key);
}

void tst_BuiltinShortcutsStore::pickHoldCarriesThePickerKeys()
{
    QList<Shortcut> list = BuiltinShortcutsStore::Load();
    for (Shortcut& shortcut : list) {
        if (shortcut.Id == u"sticker.pickhold")
            shortcut.Modifiers = 1;
    }
    BuiltinShortcutsStore::RefreshModifierDefaults(list);
    QCOMPARE(Find(list, u"sticker.pickcopy"_qs).Modifiers, 1);
    QCOMPARE(BuiltinShortcutsStore::Format(Find(list, u"sticker.pickformat"_qs)), u"Alt+X"_qs);

    const quint32 before = BuiltinShortcutsStore::ChangeVersion();
    QVERIFY(BuiltinShortcutsStore::Save(list));
    QCOMPARE(BuiltinShortcutsStore::ChangeVersion(), before + 1);
    QCOMPARE(ReadShortcutsFile(), HeaderLine + "shortcut\tsticker.pickhold\t1\t0\n");
    QCOMPARE(Find(BuiltinShortcutsStore::Load(), u"sticker.pickcopy"_qs).Modifiers, 1);

    Shortcut copy = Find(list, u"sticker.pickcopy"_qs);
    BuiltinShortcutsStore::ResetToDefault(copy);
    QCOMPARE(copy.Modifiers, 4);
    QCOMPARE(copy.DefaultModifiers, 4);
}

void tst_BuiltinShortcutsStore::failedSaveKeepsVersion()
{
    // A folder where the file should be: the replace cannot succeed.
    QVERIFY(QDir().mkpath(BuiltinShortcutsStore::ShortcutsPath() + u"/blocked"_qs));
    Tamrix::Test::LogWatch log;
    const quint32 before = BuiltinShortcutsStore::ChangeVersion();
    QList<Shortcut> list = BuiltinShortcutsStore::Load();
    list[9].Key = 44;
    QVERIFY(!BuiltinShortcutsStore::Save(list));
    QCOMPARE(BuiltinShortcutsStore::ChangeVersion(), before);
    QVERIFY(log.Contains(u"WARN"_qs, u"BuiltinShortcutsStore.Save 失败: "_qs));
    QVERIFY(QDir(AppSettings::SettingsDirectory()).removeRecursively());
}

void tst_BuiltinShortcutsStore::matches_data()
{
    QTest::addColumn<int>("bindingModifiers");
    QTest::addColumn<int>("bindingKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Ctrl+Z") << 2 << 69 << 2 << 69 << true;
    QTest::newRow("Ctrl+Alt+Z on Ctrl+Z") << 2 << 69 << 3 << 69 << true;
    QTest::newRow("Ctrl+Shift+Z on Ctrl+Z") << 2 << 69 << 6 << 69 << false;
    QTest::newRow("Ctrl+Y on Ctrl+Z") << 2 << 69 << 2 << 68 << false;
    QTest::newRow("Backspace on Delete") << 0 << 32 << 0 << 2 << true;
    QTest::newRow("Alt binding needs Alt exactly") << 1 << 44 << 0 << 44 << false;
    QTest::newRow("Meta is never ignored") << 0 << 13 << 8 << 13 << false;
}

void tst_BuiltinShortcutsStore::matches()
{
    QFETCH(int, bindingModifiers);
    QFETCH(int, bindingKey);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(bool, expected);
    const Shortcut binding = Binding(u"capture.undo"_qs, u"capture"_qs, bindingModifiers, bindingKey);
    QCOMPARE(BuiltinShortcutsStore::Matches(binding, key, modifiers), expected);
}

void tst_BuiltinShortcutsStore::conflicts()
{
    const QList<Shortcut> list = BuiltinShortcutsStore::Load();
    QVERIFY(!BuiltinShortcutsStore::Conflicts(Find(list, u"capture.undo"_qs), Find(list, u"sticker.undo"_qs)));

    Shortcut toggle = Find(list, u"record.toggle"_qs);
    toggle.Modifiers = 4;
    toggle.Key = 44;
    QVERIFY(BuiltinShortcutsStore::Conflicts(toggle, Find(list, u"capture.arrow"_qs)));
    QCOMPARE(BuiltinShortcutsStore::FindConflict(toggle, list, {}).value_or(QString()), u"「箭头工具」"_qs);

    Shortcut thumbnail = Find(list, u"sticker.thumbnail"_qs);
    thumbnail.Key = 46;
    QVERIFY(!BuiltinShortcutsStore::Conflicts(Find(list, u"sticker.pickcopy"_qs), thumbnail));
    QCOMPARE(BuiltinShortcutsStore::ConflictKey(Binding(u"a"_qs, u"capture"_qs, 2, 2)), u"capture|key|2|32"_qs);
}

void tst_BuiltinShortcutsStore::actionConflicts()
{
    const QList<Shortcut> list = BuiltinShortcutsStore::Load();
    QCOMPARE(BuiltinShortcutsStore::FindActionConflict(3, 0x5A, {}, nullptr, list).value_or(QString()),
             u"截图快捷键「撤销」"_qs);
    // Lead-key chords never collide with built-in keys.
    QVERIFY(!BuiltinShortcutsStore::FindActionConflict(0x10000, 0x5A, {}, nullptr, list));

    ActionDefinition capture;
    capture.Name = u"截图"_qs;
    capture.HotKeyModifiers = 3;
    capture.HotKeyVirtualKey = 0x41;
    QList<ActionDefinition> actions{capture};
    QCOMPARE(BuiltinShortcutsStore::FindActionConflict(3, 0x41, actions, nullptr, list).value_or(QString()),
             u"全局动作「截图」"_qs);
    QVERIFY(!BuiltinShortcutsStore::FindActionConflict(3, 0x41, actions, &actions.first(), list));

    // Ctrl+Alt+Delete as a hotkey: Backspace counts as Delete too.
    Shortcut remove = Find(list, u"capture.delete"_qs);
    QVERIFY(BuiltinShortcutsStore::ConflictsWithAction(remove, 1, 8));
    capture.HotKeyModifiers = 0;
    capture.HotKeyVirtualKey = 0x2E;
    QCOMPARE(BuiltinShortcutsStore::FindConflict(remove, list, {capture}).value_or(QString()), u"全局动作「截图」"_qs);
}

void tst_BuiltinShortcutsStore::format_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("quick save") << u"capture.quicksave"_qs << 6 << 62 << u"Ctrl+Shift+S"_qs;
    QTest::newRow("all modifiers in order") << u"capture.x"_qs << 15 << 90 << u"Ctrl+Alt+Shift+Win+F1"_qs;
    QTest::newRow("unbound key") << u"capture.x"_qs << 2 << 0 << u"Ctrl+None"_qs;
    QTest::newRow("unset toggle") << u"record.toggle"_qs << 2 << 0 << u"未设置"_qs;
    QTest::newRow("lone modifier") << u"sticker.pickhold"_qs << 2 << 0 << u"Ctrl"_qs;
    QTest::newRow("lone modifier pair") << u"sticker.finezoom"_qs << 5 << 0 << u"未绑定"_qs;
    QTest::newRow("escape") << u"capture.x"_qs << 0 << 13 << u"Esc"_qs;
    QTest::newRow("digit") << u"capture.x"_qs << 0 << 41 << u"7"_qs;
    QTest::newRow("keypad") << u"capture.x"_qs << 0 << 77 << u"Num3"_qs;
    QTest::newRow("plus key") << u"capture.x"_qs << 2 << 141 << u"Ctrl+="_qs;
    QTest::newRow("pipe") << u"capture.x"_qs << 0 << 150 << u"\\"_qs;
    QTest::newRow("home") << u"capture.x"_qs << 0 << 22 << u"Home"_qs;
    QTest::newRow("sided shift") << u"capture.x"_qs << 0 << 116 << u"LeftShift"_qs;
}

void tst_BuiltinShortcutsStore::format()
{
    QFETCH(QString, id);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(QString, text);
    QCOMPARE(BuiltinShortcutsStore::Format(Binding(id, u"capture"_qs, modifiers, key)), text);
}

void tst_BuiltinShortcutsStore::virtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("registrable");
    QTest::addColumn<uint>("conflict");
    QTest::newRow("Back") << 2 << 8u << 46u;
    QTest::newRow("Enter") << 6 << 13u << 13u;
    QTest::newRow("Down") << 26 << 40u << 40u;
    QTest::newRow("Select") << 27 << 0u << 41u;
    QTest::newRow("Insert") << 31 << 45u << 45u;
    QTest::newRow("Help") << 33 << 0u << 47u;
    QTest::newRow("A") << 44 << 65u << 65u;
    QTest::newRow("Z") << 69 << 90u << 90u;
    QTest::newRow("Escape") << 13 << 0u << 27u;
    QTest::newRow("NumPad0") << 74 << 0u << 96u;
    QTest::newRow("Divide") << 89 << 0u << 111u;
    QTest::newRow("F24") << 113 << 135u << 135u;
    QTest::newRow("LeftShift") << 116 << 0u << 0u;
    QTest::newRow("LaunchApplication2") << 139 << 0u << 183u;
    QTest::newRow("OemTilde") << 146 << 192u << 192u;
    QTest::newRow("AbntC2") << 148 << 0u << 194u;
    QTest::newRow("OemQuotes") << 152 << 222u << 222u;
    QTest::newRow("ImeProcessed") << 155 << 0u << 229u;
    QTest::newRow("OemClear") << 171 << 0u << 254u;
    QTest::newRow("System") << 156 << 0u << 0u;
    QTest::newRow("None") << 0 << 0u << 0u;
}

void tst_BuiltinShortcutsStore::virtualKeys()
{
    QFETCH(int, key);
    QFETCH(uint, registrable);
    QFETCH(uint, conflict);
    QCOMPARE(BuiltinShortcutsStore::VirtualKeyOf(key), registrable);
    QCOMPARE(BuiltinShortcutsStore::ConflictVirtualKeyOf(key), conflict);
}

void tst_BuiltinShortcutsStore::keyEvents_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("qtModifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << 69 << 2;
    QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 44 << 4;
    QTest::newRow("keypad 5 drops the keypad flag") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 79 << 0;
    QTest::newRow("Shift+= is the = key") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 141 << 4;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 85 << 0;
    QTest::newRow("Shift+1 is the 1 key") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 35 << 4;
    QTest::newRow("Shift+8 is not the keypad's *") << int(Qt::Key_Asterisk) << int(Qt::ShiftModifier) << 42 << 4;
    QTest::newRow("Shift+, is the comma key") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << 142 << 4;
    QTest::newRow("Shift+/ is the slash key") << int(Qt::Key_Question) << int(Qt::ShiftModifier) << 145 << 4;
    QTest::newRow("Ctrl+Shift+; is the semicolon key")
        << int(Qt::Key_Colon) << int(Qt::ControlModifier | Qt::ShiftModifier) << 140 << 6;
    QTest::newRow("the ISO < key alone is its own") << int(Qt::Key_Less) << 0 << 154 << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 13 << 0;
    QTest::newRow("Meta+Return") << int(Qt::Key_Return) << int(Qt::MetaModifier) << 6 << 8;
}

void tst_BuiltinShortcutsStore::keyEvents()
{
    QFETCH(int, qtKey);
    QFETCH(int, qtModifiers);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(qtModifiers));
    QCOMPARE(BuiltinShortcutsStore::KeyOfEvent(event), key);
    QCOMPARE(BuiltinShortcutsStore::ModifiersOfEvent(event), modifiers);
}

QTEST_GUILESS_MAIN(tst_BuiltinShortcutsStore)
#include "tst_BuiltinShortcutsStore.moc"
