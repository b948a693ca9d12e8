#include "CloudSyncDevice.h"
#include "CloudSyncTestSupport.h"
#include "WebDavStore.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSyncEngine.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/settings/SecretProtector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Ostrane::Core::CloudSync;
using Ostrane::Core::SecretProtector;
using Tamrix::Test::CloudSync::Device;
using Tamrix::Test::CloudSync::MakeRevision;
using Tamrix::Test::CloudSync::NewRevisionId;
using Tamrix::Test::CloudSync::ReadText;
using Tamrix::Test::CloudSync::Run;
using Tamrix::Test::CloudSync::Store;
using Tamrix::Test::CloudSync::WriteBytes;

namespace {

const QString SettingsA = u"ThemeMode=暗色\nHistoryLimit=20\nSaveDirectory=/home/a\n"_qs;
const QString SettingsB = u"ThemeMode=暗色\nHistoryLimit=20\nSaveDirectory=/home/b\n"_qs;

QString RevisionFileName(const Store& store, const QString& id)
{
    return store.Transport->RevisionPrefix() + id + QStringLiteral(".json");
}

void PutRevision(const Store& store, const CloudRevision& revision)
{
    QVERIFY(WriteBytes(store.PathOf(RevisionFileName(store, revision.Id())), revision.ToJson().toUtf8()));
}

} // namespace

class tst_CloudSyncEngine : public QObject
{
    Q_OBJECT

private slots:
    void twoDevicesSyncThroughOneFolder();
    void bothDevicesChangedAskForAChoice();
    void legacyFileIsTheFirstHead();
    void brokenGraphsRefuseTheRun_data();
    void brokenGraphsRefuseTheRun();
    void twoHeadsWithEqualContentAreNotDivergent();
    void secretsOffReplacesHeadsThatCarrySecrets();
    void refusedApplyIsStagedUntilAllowed();
    void cachedRevisionsAreNotDownloadedAgain();
    void damagedBaselineFailsEveryRun();
    void deviceIdKeptOrReplaced_data();
    void deviceIdKeptOrReplaced();
    void historyReadDuringALocalChangeFails();
};

void tst_CloudSyncEngine::twoDevicesSyncThroughOneFolder()
{
    Store store;
    REQUIRE_STORE(store);
    Device a(SettingsA);
    Device b(SettingsB);
    QVERIFY(a.Engine->DeviceId() != b.Engine->DeviceId());

    auto first = a.Sync(*store.Connect({}));
    QVERIFY2(first.Value, qPrintable(first.ErrorText()));
    QCOMPARE(first.Value->State, CloudSyncState::Synced);
    QCOMPARE(first.Value->Message, u"本机配置已发布。"_qs);
    const std::optional<CloudSyncEngine::Baseline> baselineA =
        CloudSyncEngine::LoadBaseline(a.StorePath(*store.Transport));
    QVERIFY(baselineA);
    QCOMPARE(baselineA->LocalHash, a.Capture().Hash());
    QCOMPARE(baselineA->Heads.size(), 1);

    auto joined = b.Sync(*store.Connect({}));
    QVERIFY2(joined.Value, qPrintable(joined.ErrorText()));
    QCOMPARE(joined.Value->Message, u"配置已同步。"_qs);
    QVERIFY(b.Applies.isEmpty());
    QCOMPARE(CloudSyncEngine::LoadBaseline(b.StorePath(*store.Transport))->Heads, baselineA->Heads);

    a.WriteSettings(u"ThemeMode=浅色\nHistoryLimit=20\nSaveDirectory=/home/a\n"_qs);
    QCOMPARE(a.Sync(*store.Connect({})).Value->Message, u"本机配置已发布。"_qs);

    auto applied = b.Sync(*store.Connect({}));
    QVERIFY2(applied.Value, qPrintable(applied.ErrorText()));
    QCOMPARE(applied.Value->State, CloudSyncState::Synced);
    QCOMPARE(applied.Value->Message, u"云端配置已应用。"_qs);
    QCOMPARE(b.Applies, QList<bool>{false});
    const QString settingsB = b.Settings();
    QVERIFY2(settingsB.contains(u"thememode=浅色"_qs, Qt::CaseInsensitive), qPrintable(settingsB));
    QVERIFY2(settingsB.contains(u"SaveDirectory=/home/b"_qs, Qt::CaseInsensitive), qPrintable(settingsB));
    QCOMPARE(CloudSyncEngine::LoadBaseline(b.StorePath(*store.Transport))->Heads,
             CloudSyncEngine::LoadBaseline(a.StorePath(*store.Transport))->Heads);
}

void tst_CloudSyncEngine::bothDevicesChangedAskForAChoice()
{
    Store store;
    REQUIRE_STORE(store);
    Device a(SettingsA);
    Device b(SettingsB);
    QVERIFY(a.Sync(*store.Connect({})).Value);
    QVERIFY(b.Sync(*store.Connect({})).Value);
    a.WriteSettings(u"ThemeMode=浅色\nHistoryLimit=20\n"_qs);
    QCOMPARE(a.Sync(*store.Connect({})).Value->Message, u"本机配置已发布。"_qs);
    const QString headA = CloudSyncEngine::LoadBaseline(a.StorePath(*store.Transport))->Heads.constFirst();
    b.WriteSettings(u"ThemeMode=暗色\nHistoryLimit=50\nSaveDirectory=/home/b\n"_qs);

    auto conflict = b.Sync(*store.Connect({}));
    QVERIFY2(conflict.Value, qPrintable(conflict.ErrorText()));
    QCOMPARE(conflict.Value->State, CloudSyncState::Conflict);
    QCOMPARE(conflict.Value->Message, u"本机与云端存在不同修改，请选择保留的版本。"_qs);
    QVERIFY(conflict.Value->Choices);
    QCOMPARE(conflict.Value->Choices->size(), 1);
    QCOMPARE(conflict.Value->Choices->constFirst().Id(), headA);
    QVERIFY(!conflict.Value->ConflictToken.isEmpty());

    // The copies of both sides are protected for this user, owner-only.
    const QDir conflicts(QDir(b.StorePath(*store.Transport)).filePath(u"conflicts"_qs));
    const QString localCopy = conflicts.filePath(u"local-"_qs + b.Capture().Hash() + u".json"_qs);
    const QString headCopy = conflicts.filePath(headA + u".json"_qs);
    for (const QString& path : {localCopy, headCopy}) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray stored = file.readAll();
        QVERIFY(!stored.contains("ThemeMode") && !stored.contains("thememode"));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const SecretProtector::OpenBytesResult opened = SecretProtector().OpenBytes(stored);
        QCOMPARE(opened.Status, SecretProtector::OpenStatus::Opened);
        QCOMPARE(CloudRevision::Parse(QString::fromUtf8(opened.Bytes)).Snapshot().Hash().isEmpty(), false);
        // A setting's value never opens as a file.
        QCOMPARE(SecretProtector().Open(u"dp:"_qs + QString::fromLatin1(stored.toBase64())).Status,
                 SecretProtector::OpenStatus::Unreadable);
    }

    auto stale = b.Sync(*store.Connect({}), CloudSyncChoice{u"stale"_qs, headA});
    QCOMPARE(stale.Value->Message, u"配置已再次变化，请查看更新后的版本再选择。"_qs);

    auto chosen = b.Sync(*store.Connect({}), CloudSyncChoice{conflict.Value->ConflictToken, headA});
    QVERIFY2(chosen.Value, qPrintable(chosen.ErrorText()));
    QCOMPARE(chosen.Value->Message, u"已使用所选云端版本并发布新修订。"_qs);
    QCOMPARE(b.Applies.constLast(), true);
    QVERIFY(b.Settings().contains(u"thememode=浅色"_qs, Qt::CaseInsensitive));

    // One new revision over both heads of the conflict.
    QList<CloudRevision> revisions;
    QSet<QString> known;
    auto heads = Run(CloudSyncEngine::ReadHeadsAsync(*store.Connect({}), b.StorePath(*store.Transport), b.Capture(),
                                                     known, {}, &revisions, nullptr));
    QVERIFY2(heads.Value, qPrintable(heads.ErrorText()));
    QCOMPARE(heads.Value->size(), 1);
    QStringList parents = heads.Value->constFirst().Parents();
    QCOMPARE(parents, QStringList{headA});
    QCOMPARE(heads.Value->constFirst().Snapshot().Hash(), b.Capture().Hash());
}

void tst_CloudSyncEngine::legacyFileIsTheFirstHead()
{
    Store store;
    REQUIRE_STORE(store);
    Device device(SettingsA);
    const CloudSnapshot local = device.Capture();
    const QString envelope = u"{\"app\":\"Tamrix\",\"version\":2,\"ini\":\""_qs +
                             QString::fromLatin1(local.Sections()[0].toUtf8().toBase64()) + u"\"}"_qs;
    QVERIFY(WriteBytes(store.PathOf(store.Transport->LegacyName()), envelope.toUtf8()));

    auto synced = device.Sync(*store.Connect({}));
    QVERIFY2(synced.Value, qPrintable(synced.ErrorText()));
    QCOMPARE(synced.Value->Message, u"配置已同步。"_qs);
    const QStringList heads = CloudSyncEngine::LoadBaseline(device.StorePath(*store.Transport))->Heads;
    QCOMPARE(heads.size(), 1);
    QVERIFY2(heads.constFirst().startsWith(u"legacy-"_qs), qPrintable(heads.constFirst()));

    Device other(u"ThemeMode=浅色\nHistoryLimit=99\n"_qs);
    auto differs = other.Sync(*store.Connect({}));
    QVERIFY2(differs.Value, qPrintable(differs.ErrorText()));
    QCOMPARE(differs.Value->State, CloudSyncState::Conflict);
    QCOMPARE(differs.Value->Message, u"云端已有不同配置，请选择首次同步使用的版本。"_qs);
}

void tst_CloudSyncEngine::brokenGraphsRefuseTheRun_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted parent") << u"missing"_qs << u"云端修订缺失祖先，请恢复被删除的修订文件。"_qs;
    QTest::newRow("cycle") << u"cycle"_qs << u"云端修订关系存在循环。"_qs;
    QTest::newRow("pruned head") << u"pruned"_qs << u"云端当前分支缺少配置正文，拒绝同步。"_qs;
}

void tst_CloudSyncEngine::brokenGraphsRefuseTheRun()
{
    QFETCH(QString, shape);
    QFETCH(QString, message);
    Store store;
    REQUIRE_STORE(store);
    const QString x = NewRevisionId();
    const QString y = NewRevisionId();
    if (shape == u"missing") {
        PutRevision(store, MakeRevision(x, {y}, 1));
    } else if (shape == u"cycle") {
        // A root and two revisions naming each other, so that every revision
        // has a child but one.
        const QString root = NewRevisionId();
        const QString head = NewRevisionId();
        PutRevision(store, MakeRevision(root, {}, 0));
        PutRevision(store, MakeRevision(x, {root, y}, 1));
        PutRevision(store, MakeRevision(y, {x}, 2));
        PutRevision(store, MakeRevision(head, {y}, 3));
    } else {
        PutRevision(store, MakeRevision(x, {}, 1).WithoutSnapshot());
    }
    Device device(SettingsA);
    auto outcome = device.Sync(*store.Connect({}));
    QVERIFY(!outcome.Value);
    QCOMPARE(outcome.ErrorText(), message);
    QVERIFY(!QFileInfo::exists(QDir(device.StorePath(*store.Transport)).filePath(u"baseline.json"_qs)));
}

void tst_CloudSyncEngine::twoHeadsWithEqualContentAreNotDivergent()
{
    Store store;
    REQUIRE_STORE(store);
    Device device(SettingsA);
    const CloudSnapshot local = device.Capture();
    const Ostrane::Core::UtcTimestamp::Zoned at{*Ostrane::Core::UtcTimestamp::Parse(u"2026-03-01T08:00:00Z"_qs), 0};
    const CloudRevision one(NewRevisionId(), {}, u"x · 1"_qs, at, local);
    const CloudRevision two(NewRevisionId(), {}, u"y · 2"_qs, at, local);
    PutRevision(store, one);
    PutRevision(store, two);
    auto outcome = device.Sync(*store.Connect({}));
    QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
    QCOMPARE(outcome.Value->Message, u"配置已同步。"_qs);
    QCOMPARE(CloudSyncEngine::LoadBaseline(device.StorePath(*store.Transport))->Heads.size(), 2);
}

void tst_CloudSyncEngine::secretsOffReplacesHeadsThatCarrySecrets()
{
    Store store;
    REQUIRE_STORE(store);
    const QString withSecret = SettingsA + u"AiApiKey=sk-shared\n"_qs;
    Device sharing(withSecret, true);
    QCOMPARE(sharing.Sync(*store.Connect({})).Value->Message, u"本机配置已发布。"_qs);
    // Equal but for the secret: the head that shares it is replaced once.
    Device keeping(withSecret, false);
    auto removed = keeping.Sync(*store.Connect({}));
    QVERIFY2(removed.Value, qPrintable(removed.ErrorText()));
    QCOMPARE(removed.Value->Message, u"当前修订已移除共享密钥。"_qs);
    auto outcome = keeping.Sync(*store.Connect({}));
    QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
    QCOMPARE(outcome.Value->Message, u"配置已同步。"_qs);
}

void tst_CloudSyncEngine::refusedApplyIsStagedUntilAllowed()
{
    Store store;
    REQUIRE_STORE(store);
    Device a(SettingsA);
    Device b(SettingsB);
    QVERIFY(a.Sync(*store.Connect({})).Value);
    QVERIFY(b.Sync(*store.Connect({})).Value);
    a.WriteSettings(u"ThemeMode=浅色\nHistoryLimit=20\n"_qs);
    QVERIFY(a.Sync(*store.Connect({})).Value);

    b.Refuse = true;
    auto staged = b.Sync(*store.Connect({}));
    QVERIFY2(staged.Value, qPrintable(staged.ErrorText()));
    QCOMPARE(staged.Value->State, CloudSyncState::PendingApply);
    QCOMPARE(staged.Value->Message, u"云端更新已暂存，等待关闭设置页并结束当前会话。"_qs);
    QVERIFY(b.Settings().contains(u"暗色"_qs));
    b.Refuse = false;
    QCOMPARE(b.Sync(*store.Connect({})).Value->Message, u"云端配置已应用。"_qs);
}

void tst_CloudSyncEngine::cachedRevisionsAreNotDownloadedAgain()
{
    Store store;
    REQUIRE_STORE(store);
    Device device(SettingsA);
    QVERIFY(device.Sync(*store.Connect({})).Value);
    QCOMPARE(device.Sync(*store.Connect({})).Value->Message, u"配置已同步。"_qs);
    const QDir cache(QDir(device.StorePath(*store.Transport)).filePath(u"revisions"_qs));
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
    // A copy that does not open is read from the store again and kept anew.
    const QString copy = cache.filePath(cache.entryList(QDir::Files).constFirst());
    QVERIFY(WriteBytes(copy, "damaged"));
    const auto reread = device.Sync(*store.Connect({}));
    QVERIFY2(reread.Value, qPrintable(reread.ErrorText()));
    QCOMPARE(reread.Value->Message, u"配置已同步。"_qs);
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() != "damaged");
    const QString stray = cache.filePath(u"stray.json"_qs);
    QVERIFY(WriteBytes(stray, "{}"));

    // A cached text is read in place of the server's: the file on the server
    // damaged since does not matter.
    QVERIFY(WriteBytes(store.PathOf(store.Files().constFirst()), "not json"));
    auto outcome = device.Sync(*store.Connect({}));
    QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
    QCOMPARE(outcome.Value->Message, u"配置已同步。"_qs);
    QVERIFY(!QFileInfo::exists(stray));
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
}

void tst_CloudSyncEngine::damagedBaselineFailsEveryRun()
{
    Store store;
    REQUIRE_STORE(store);
    Device device(SettingsA);
    QVERIFY(device.Sync(*store.Connect({})).Value);
    const QString path = QDir(device.StorePath(*store.Transport)).filePath(u"baseline.json"_qs);
    QVERIFY(WriteBytes(path, "{\"localHash\":\"x\",\"heads\":[]}"));
    for (int run = 0; run < 2; ++run) {
        auto outcome = device.Sync(*store.Connect({}));
        QVERIFY(!outcome.Value);
        QVERIFY2(outcome.ErrorAs<CloudJsonFormatError>(), qPrintable(outcome.ErrorText()));
        QVERIFY2(outcome.ErrorText().contains(u"success"_qs), qPrintable(outcome.ErrorText()));
    }
    QCOMPARE(ReadText(path), u"{\"localHash\":\"x\",\"heads\":[]}"_qs);
}

void tst_CloudSyncEngine::deviceIdKeptOrReplaced_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("upper case") << QByteArray("0123456789ABCDEF0123456789ABCDEF") << true;
    QTest::newRow("trailing line feed") << QByteArray("0123456789abcdef0123456789abcdef\n") << true;
    QTest::newRow("too short") << QByteArray("0123456789abcdef") << false;
    QTest::newRow("with dashes") << QByteArray("01234567-89ab-cdef-0123-456789abcdef") << false;
}

void tst_CloudSyncEngine::deviceIdKeptOrReplaced()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, kept);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"cloud-sync/device-id"_qs);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(WriteBytes(path, stored));
    const CloudSyncEngine engine(folder.path(), u"OFFICE-PC"_qs);
    if (kept) {
        QCOMPARE(engine.DeviceId(), QString::fromLatin1(stored.trimmed()));
        QCOMPARE(ReadText(path).toLatin1(), stored);
        QCOMPARE(engine.DeviceLabel(), u"OFFICE-PC · "_qs + QString::fromLatin1(stored.left(8)));
    } else {
        QVERIFY(CloudRevision::IsGuidN(engine.DeviceId()));
        QCOMPARE(engine.DeviceId(), engine.DeviceId().toLower());
        QCOMPARE(ReadText(path), engine.DeviceId());
    }
}

void tst_CloudSyncEngine::historyReadDuringALocalChangeFails()
{
    Store store;
    REQUIRE_STORE(store);
    Device device(SettingsA);
    QVERIFY(device.Sync(*store.Connect({})).Value);

    auto history = Run(
        device.Engine->ReadHistoryAsync([&] { return device.Capture(); }, *store.Connect({}), [] { return true; }, {}));
    QVERIFY2(history.Value, qPrintable(history.ErrorText()));
    QCOMPARE(history.Value->Revisions.size(), 1);
    QCOMPARE(history.Value->Heads, QStringList{history.Value->Revisions.constFirst().Id()});

    int captures = 0;
    auto changed = Run(device.Engine->ReadHistoryAsync(
        [&] {
            if (++captures == 2)
                device.WriteSettings(u"ThemeMode=浅色\nHistoryLimit=1\n"_qs);
            return device.Capture();
        },
        *store.Connect({}), [] { return true; }, {}));
    QVERIFY(!changed.Value);
    QCOMPARE(changed.ErrorText(), u"同步目标或本机配置已变化，请刷新版本列表。"_qs);
}

QTEST_GUILESS_MAIN(tst_CloudSyncEngine)
#include "tst_CloudSyncEngine.moc"
