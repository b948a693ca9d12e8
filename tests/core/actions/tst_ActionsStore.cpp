#include "core/actions/ActionFileFormat.h"
#include "core/actions/ActionsStore.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionFileFormat;
using Ostrane::Core::ActionMouseKey;
using Ostrane::Core::ActionsStore;

namespace {

QString PathFor(const char* name)
{
    return Tamrix::Test::ScratchPath(u"actions/"_qs + QString::fromLatin1(name) + u".ini"_qs);
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList Ids(const QList<ActionDefinition>& actions)
{
    QStringList ids;
    for (const ActionDefinition& action : actions)
        ids.append(action.Id);
    return ids;
}

} // namespace

class tst_ActionsStore : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesAndWritesTheDefaults();
    void roundTripKeepsTextsAndExtensions();
    void builtinRowsTakeThePresetScript();
    void olderFilesGainTheRecordAction();
    void freshFileIsWrittenExactly();
    void prefixKeyGoesToTheExtensionColumns();
    void duplicateIdsAreRenumberedAfterOneBackup();
    void unreadableFileIsKeptBeforeTheDefaults();
    void newerVersionIsReadAndNeverReplaced();
    void ensureUniqueIdentity();
    void groupsListEveryPreset();
    void killDuringSaveLeavesAWholeFile();
    void escape_data();
    void escape();
};

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ActionDefinition Custom(const QString& id, const QString& name = u"x"_qs)
{
    ActionDefinition action;
    action.Id = id;
    action.Name = name;
    action.Script = u"Tamrix.destroyAllPin();"_qs;
    return action;
}

} // namespace

void tst_ActionsStore::freshFileIsWrittenExactly()
{
    const QString path = PathFor("fresh");
    QFile::remove(path);
    ActionsStore::Load(path);
    const QByteArray bytes = ReadBytes(path);
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(QString::fromUtf8(lines[0]),
             u"# Tamrix actions v6 — 动作定义（快捷键/全局鼠标/外部调用）。请勿手工编辑，结构变动由程序维护。\r"_qs);
    QCOMPARE(lines.size(), 8); // header, six rows, nothing after the last LF
    QVERIFY(lines.last().isEmpty());
    for (int row = 1; row <= 6; ++row) {
        QCOMPARE(lines[row].split('\t').size(), 19);
        QVERIFY(!lines[row].endsWith('\r'));
    }
    QCOMPARE(QString::fromUtf8(lines[1]),
             u"action\tbuiltin.capture\t1\t1\t3\t65\t区域截图\tTamrix.screenShot();"_qs + u"\t0"_qs.repeated(11));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
}

void tst_ActionsStore::prefixKeyGoesToTheExtensionColumns()
{
    ActionDefinition mouse = Custom(u"custom.mouse"_qs, u"ends in \\"_qs);
    mouse.MouseModifiers = 2;
    mouse.MouseButton = 1;
    mouse.MousePrefixKey = ActionMouseKey{162, 29, false};
    const QString path = PathFor("prefix");
    ActionsStore::Save(QList<ActionDefinition>{mouse}, path);
    const QList<QByteArray> columns = ReadBytes(path).split('\n').value(1).split('\t');
    QCOMPARE(columns.size(), 19);
    QCOMPARE(columns.mid(8, 2), QList<QByteArray>({"0", "0"}));
    QCOMPARE(columns.mid(11, 6), QList<QByteArray>({"162", "1", "2", "1", "29", "0"}));
    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].Name, mouse.Name);
    QCOMPARE(loaded[0].MousePrefixKey, mouse.MousePrefixKey);
    QCOMPARE(loaded[0].MouseModifiers, 2u);
    QCOMPARE(loaded[0].MouseButton, 1);

    // 18 columns: the mouse extension is not whole, so no binding is left.
    QByteArray shorter = ReadBytes(path).split('\n').value(1);
    shorter.chop(shorter.size() - shorter.lastIndexOf('\t'));
    Write(PathFor("prefix18"), "# Tamrix actions v6\r\n" + shorter + "\n");
    const QList<ActionDefinition> cut = ActionsStore::Load(PathFor("prefix18"));
    QCOMPARE(cut.size(), 1);
    QVERIFY(!cut[0].HasMouseBinding());
}

void tst_ActionsStore::duplicateIdsAreRenumberedAfterOneBackup()
{
    const QString path = PathFor("duplicates");
    const QString backup = path + u".duplicate-ids.bak"_qs;
    QFile::remove(backup);
    const QByteArray original = "# Tamrix actions v6\r\n"
                                "action\tbuiltin.pin\t1\t1\t0\t114\t快速贴图\tTamrix.pinFromClipboard();\n"
                                "action\tbuiltin.pin\t1\t1\t0\t0\tsecond\tTamrix.pinFromClipboard();\n";
    Write(path, original);
    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded[0].Id, u"builtin.pin"_qs);
    QVERIFY(loaded[1].Id.startsWith(u"custom."_qs));
    QVERIFY(!loaded[1].IsBuiltin);
    QCOMPARE(ReadBytes(backup), original);
    QCOMPARE(Ids(ActionsStore::Load(path)), Ids(loaded));

    // A later duplicate never writes over the first copy.
    Write(path, original + "action\tcustom.a\t0\t1\t0\t0\ta\tTamrix.destroyAllPin();\n");
    ActionsStore::Load(path);
    QCOMPARE(ReadBytes(backup), original);
}

void tst_ActionsStore::unreadableFileIsKeptBeforeTheDefaults()
{
    const QString path = PathFor("damaged");
    const QString backup = path + u".unreadable.bak"_qs;
    QFile::remove(backup);
    Write(path, "# Tamrix actions v6\r\ngarbage\n");
    QCOMPARE(ActionsStore::Load(path).size(), 6);
    QCOMPARE(ReadBytes(backup), QByteArray("# Tamrix actions v6\r\ngarbage\n"));
    QVERIFY(ReadBytes(path).contains("builtin.capture"));

    Write(path, "other damage\n");
    ActionsStore::Load(path);
    QCOMPARE(ReadBytes(backup), QByteArray("# Tamrix actions v6\r\ngarbage\n"));
}

void tst_ActionsStore::newerVersionIsReadAndNeverReplaced()
{
    const QString path = PathFor("v7");
    Write(path, "# Tamrix actions v7\r\n"
                "action\tcustom.x\t0\t1\t0\t0\tx\tTamrix.destroyAllPin();\t0\t0\t0\t0\t0\t0\t0\t0\t0\t65538\t65\n");
    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].HotKeyModifiers, 0x10002u);
    QCOMPARE(loaded[0].HotKeyVirtualKey, 65u);

    const QByteArray unknown = "# Tamrix actions v9\r\nthing\tof\tthe\tfuture\n";
    Write(path, unknown);
    QCOMPARE(ActionsStore::Load(path).size(), 6);
    QCOMPARE(ReadBytes(path), unknown);
}

void tst_ActionsStore::ensureUniqueIdentity()
{
    QList<ActionDefinition> list{Custom(u"builtin.capture"_qs), Custom(u"custom.b"_qs)};
    list[0].IsBuiltin = true;
    ActionDefinition edited = list[0];
    // Replacing its own entry keeps the id.
    ActionsStore::EnsureUniqueIdentity(edited, list, &list[0]);
    QCOMPARE(edited.Id, u"builtin.capture"_qs);
    QVERIFY(edited.IsBuiltin);
    ActionsStore::EnsureUniqueIdentity(edited, list, nullptr);
    QVERIFY(edited.Id.startsWith(u"custom."_qs));
    QVERIFY(!edited.IsBuiltin);
}

void tst_ActionsStore::groupsListEveryPreset()
{
    QStringList grouped;
    QStringList names;
    for (const auto& group : ActionsStore::Groups()) {
        names.append(group.Name);
        for (const auto& preset : group.Presets)
            grouped.append(preset.Id);
    }
    QCOMPARE(names, QStringList({u"截图"_qs, u"录屏"_qs, u"贴图"_qs, u"OCR 与识图"_qs, u"翻译"_qs}));
    QCOMPARE(grouped.size(), ActionsStore::Presets().size());
    QCOMPARE(grouped.mid(4, 2), QStringList({u"builtin.recordQuick"_qs, u"builtin.record"_qs}));
}

void tst_ActionsStore::killDuringSaveLeavesAWholeFile()
{
    const QString path = PathFor("killed");
    QList<ActionDefinition> small{Custom(u"custom.small"_qs)};
    QList<ActionDefinition> large;
    for (int index = 0; index < 400; ++index)
        large.append(Custom(u"custom.large"_qs + QString::number(index), u"名称"_qs.repeated(50)));
    ActionsStore::Save(small, path);
    const QByteArray smallBytes = ReadBytes(path);
    ActionsStore::Save(large, path);
    const QByteArray largeBytes = ReadBytes(path);

    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        for (int round = 0;; ++round) {
            ActionsStore::Save(round % 2 ? large : small, path);
            const char saved = 1;
            if (::write(ready[1], &saved, 1) != 1)
                ::_exit(1);
        }
    }
    ::close(ready[1]);
    // Killed in the middle of its saves, after a few whole ones.
    char saved = 0;
    for (int count = 0; count < 25; ++count)
        QCOMPARE(::read(ready[0], &saved, 1), ssize_t(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    const QByteArray left = ReadBytes(path);
    QVERIFY(left == smallBytes || left == largeBytes);
}

void tst_ActionsStore::missingFileGivesAndWritesTheDefaults()
{
    const QString path = PathFor("missing");
    const QList<ActionDefinition> actions = ActionsStore::Load(path);
    QCOMPARE(Ids(actions),
             QStringList({u"builtin.capture"_qs, u"builtin.pin"_qs, u"builtin.captureOcr"_qs,
                          u"builtin.translateImage"_qs, u"builtin.record"_qs, u"builtin.toggleStickers"_qs}));
    QCOMPARE(actions[0].HotKeyModifiers, 3u);
    QCOMPARE(actions[0].HotKeyVirtualKey, 0x41u);
    QVERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readLine().startsWith((ActionFileFormat::Header() + u" — "_qs).toUtf8()));
    QCOMPARE(Ids(ActionsStore::Load(path)), Ids(actions));
}

void tst_ActionsStore::roundTripKeepsTextsAndExtensions()
{
    ActionDefinition chord;
    chord.Id = u"custom.chord"_qs;
    chord.Name = u"tab\there\r\nback\\slash"_qs;
    chord.Script = u"Tamrix.destroyAllPin();"_qs;
    chord.HotKeyModifiers = 0x10002;
    chord.HotKeyVirtualKey = 65;
    ActionDefinition mouse;
    mouse.Id = u"custom.mouse"_qs;
    mouse.Name = u"mouse"_qs;
    mouse.Script = u"Tamrix.screenShot();"_qs;
    mouse.Enabled = false;
    mouse.MouseModifiers = 2;
    mouse.MouseButton = 1;
    mouse.MouseTrigger = ActionDefinition::TriggerDrag;
    mouse.MousePrefixKey = ActionMouseKey{162, 29, false};

    const QString path = PathFor("roundtrip");
    ActionsStore::Save({chord, mouse}, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(1).split('\t').size(), 19);
    QCOMPARE(lines.value(1).split('\t').mid(4, 2), QList<QByteArray>({"0", "0"}));
    QCOMPARE(lines.value(1).split('\t').mid(17, 2), QList<QByteArray>({"65538", "65"}));

    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded[0].Name, chord.Name);
    QCOMPARE(loaded[0].HotKeyModifiers, 0x10002u);
    QCOMPARE(loaded[0].HotKeyVirtualKey, 65u);
    QCOMPARE(loaded[1].Enabled, false);
    QCOMPARE(loaded[1].MousePrefixKey, mouse.MousePrefixKey);
    QCOMPARE(loaded[1].MouseModifiers, 2u);
    QCOMPARE(loaded[1].MouseButton, 1);
    QCOMPARE(loaded[1].MouseTrigger, ActionDefinition::TriggerDrag);

    // The same chord under a version-5 header has no hotkey.
    const QByteArray older = lines.value(1);
    Write(PathFor("v5"), "# Tamrix actions v5\r\n" + older + "\n");
    const QList<ActionDefinition> v5 = ActionsStore::Load(PathFor("v5"));
    QCOMPARE(v5.size(), 1);
    QCOMPARE(v5[0].HotKeyVirtualKey, 0u);
}

void tst_ActionsStore::builtinRowsTakeThePresetScript()
{
    const QString path = PathFor("builtin");
    Write(path, "# Tamrix actions v6\r\naction\tbuiltin.capture\t1\t1\t3\t65\t\tTamrix.directScreenShot(0,0,1,1);\n");
    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].Script, u"Tamrix.screenShot();"_qs);
    QCOMPARE(loaded[0].Name, u"区域截图"_qs);
    QVERIFY(loaded[0].IsBuiltin);
}

void tst_ActionsStore::olderFilesGainTheRecordAction()
{
    const QString path = PathFor("v2");
    Write(path, "# Tamrix actions v2\r\naction\tcustom.x\t0\t1\t0\t0\tx\tTamrix.destroyAllPin();\n");
    const QList<ActionDefinition> loaded = ActionsStore::Load(path);
    QCOMPARE(Ids(loaded), QStringList({u"custom.x"_qs, u"builtin.record"_qs}));
    QCOMPARE(loaded[1].HotKeyVirtualKey, 0x78u);
    QCOMPARE(Ids(ActionsStore::Load(path)), Ids(loaded));
}

void tst_ActionsStore::escape_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("controls") << u"a\tb\rc\nd\\e"_qs << u"a\\tb\\rc\\nd\\\\e"_qs;
}

void tst_ActionsStore::escape()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(ActionsStore::Escape(plain), escaped);
    QCOMPARE(ActionsStore::Unescape(escaped), plain);
    QCOMPARE(ActionsStore::Unescape(u"end\\"_qs), u"end\\"_qs);
    QCOMPARE(ActionsStore::Unescape(u"\\x"_qs), u"x"_qs);
}

QTEST_GUILESS_MAIN(tst_ActionsStore)
#include "tst_ActionsStore.moc"
