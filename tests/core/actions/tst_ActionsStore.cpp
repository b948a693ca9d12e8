#include "core/actions/ActionFileFormat.h"
#include "core/actions/ActionsStore.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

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
    void escape_data();
    void escape();
};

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
