#include "core/cloudsync/CloudRevision.h"

#include "core/cloudsync/CloudSyncErrors.h"

#include <QTest>

using Ostrane::Core::UtcTimestamp;
using Ostrane::Core::CloudSync::CloudInvalidDataError;
using Ostrane::Core::CloudSync::CloudJsonFormatError;
using Ostrane::Core::CloudSync::CloudRevision;
using Ostrane::Core::CloudSync::CloudSnapshot;

namespace {

const QString Id = u"0123456789abcdef0123456789abcdef"_qs;
const QString ParentA = u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_qs;
const QString ParentB = u"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"_qs;

CloudRevision Sample()
{
    const CloudSnapshot snapshot({u"ThemeMode=暗色\n"_qs, {}, {}, {}}, false);
    return CloudRevision(Id, {ParentA, ParentB}, u"书房 · 1234abcd"_qs,
                         *UtcTimestamp::ParseZoned(u"2026-03-01T08:15:30.1234567+08:00"_qs), snapshot);
}

// Sample's JSON with one replacement made.
QString SampleJson(const QString& from = {}, const QString& to = {})
{
    QString json = Sample().ToJson();
    if (!from.isEmpty()) {
        Q_ASSERT(json.contains(from));
        json.replace(from, to);
    }
    return json;
}

QString ErrorOf(const QString& json)
{
    try {
        CloudRevision::Parse(json);
    } catch (const CloudInvalidDataError& error) {
        return QString::fromUtf8(error.what());
    } catch (const CloudJsonFormatError&) {
        return u"<format>"_qs;
    }
    return u"<parsed>"_qs;
}

} // namespace

class tst_CloudRevision : public QObject
{
    Q_OBJECT

private slots:
    void placeholderHash();
    void jsonIsByteExact();
    void roundTrips_data();
    void roundTrips();
    void parseFailures_data();
    void parseFailures();
    void acceptedVariants();
    void withoutSnapshot();
};

void tst_CloudRevision::placeholderHash()
{
    QCOMPARE(CloudRevision::Placeholder().Hash(),
             u"47a9cc69393dea84555a76ee779a0e3dea3751f848f7e091a200ba385386185e"_qs);
    QVERIFY(!CloudRevision::Placeholder().IncludeSecrets());
}

void tst_CloudRevision::jsonIsByteExact()
{
    CloudRevision revision = Sample();
    const QString expected =
        u"{\"app\":\"Tamrix\",\"protocol\":1,\"id\":\"0123456789abcdef0123456789abcdef\","
        "\"device\":\"\\u4E66\\u623F \\u00B7 1234abcd\",\"publishedAt\":\"2026-03-01T08:15:30.1234567+08:00\","
        "\"parents\":[\"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\",\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"],\"hash\":\""_qs +
        revision.Snapshot().Hash() +
        u"\",\"snapshot\":{\"secrets\":false,\"ini\":\"dGhlbWVtb2RlPeaal+iJsgo=\","
        "\"actions\":\"IyBUYW1yaXggYWN0aW9ucyB2Ngo=\",\"shortcuts\":\"IyBUYW1yaXggc2hvcnRjdXRzIHYxCg==\","
        "\"recordPresets\":\"IyBUYW1yaXggcmVjb3JkIHByZXNldHMgdjEK\"}}"_qs;
    QCOMPARE(revision.ToJson(), expected);
}

void tst_CloudRevision::roundTrips_data()
{
    QTest::addColumn<QString>("publishedAt");
    QTest::addColumn<QStringList>("parents");
    QTest::newRow("seven digits, two parents")
        << u"2026-03-01T08:15:30.1234567+08:00"_qs << QStringList{ParentB, ParentA};
    QTest::newRow("short fraction, west") << u"2026-03-01T08:15:30.5-03:30"_qs << QStringList{};
    QTest::newRow("whole second, legacy parent")
        << u"2026-03-01T00:00:00+00:00"_qs << QStringList{u"legacy-"_qs + QString(64, u'F')};
}

void tst_CloudRevision::roundTrips()
{
    QFETCH(QString, publishedAt);
    QFETCH(QStringList, parents);
    const CloudRevision revision(Id, parents, u"设备"_qs, *UtcTimestamp::ParseZoned(publishedAt),
                                 CloudSnapshot({u"ThemeMode=暗色\nAiApiKey=sk\n"_qs, {}, {}, {}}, true));
    const QString json = revision.ToJson();
    QVERIFY(json.contains(u"\"publishedAt\":\""_qs + publishedAt + u'"'));
    const CloudRevision parsed = CloudRevision::Parse(json);
    QCOMPARE(parsed.ToJson(), json);
    QVERIFY(parsed == revision);
    QStringList sorted = parents;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(CloudRevision::Parse(json).Parents().join(u','), parents.join(u','));
    QVERIFY(json.contains(u"\"parents\":[" + (sorted.isEmpty() ? QString() : u'"' + sorted.join(u"\",\""_qs) + u'"') +
                          u']'));
}

void tst_CloudRevision::parseFailures_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    const QString hash = Sample().Snapshot().Hash();
    const QString ids = u"同步修订或父修订标识无效。"_qs;
    QTest::newRow("over 16 MB") << QString(CloudRevision::MaxTextLength + 1, u' ') << u"同步修订超过 16 MB 限制。"_qs;
    QTest::newRow("syntax") << SampleJson(u"}}"_qs, u"}"_qs) << u"<jsonsyntax>"_qs;
    QTest::newRow("other app") << SampleJson(u"\"Tamrix\""_qs, u"\"Other\""_qs)
                               << u"同步协议不受支持，请更新 Tamrix。"_qs;
    QTest::newRow("protocol 3") << SampleJson(u"\"protocol\":1"_qs, u"\"protocol\":3"_qs)
                                << u"同步协议不受支持，请更新 Tamrix。"_qs;
    QTest::newRow("protocol a string") << SampleJson(u"\"protocol\":1"_qs, u"\"protocol\":\"1\""_qs) << u"<format>"_qs;
    QTest::newRow("id too short") << SampleJson(Id, Id.left(31)) << ids;
    QTest::newRow("legacy id of its own") << SampleJson(u'"' + Id, u"\"legacy-"_qs + QString(64, u'a')) << ids;
    QTest::newRow("self as parent") << SampleJson(ParentA, Id) << ids;
    QTest::newRow("parent twice") << SampleJson(ParentB, ParentA) << ids;
    QTest::newRow("parent not an id") << SampleJson(ParentA, u"xyz"_qs) << ids;
    QTest::newRow("null parent") << SampleJson(u'"' + ParentA + u'"', u"null"_qs) << ids;
    QTest::newRow("hash of 63 digits") << SampleJson(hash, hash.left(63)) << u"同步内容摘要无效。"_qs;
    QTest::newRow("hash mismatch") << SampleJson(hash, QString(64, u'0')) << u"同步内容摘要校验失败。"_qs;
    QTest::newRow("protocol 2 not pruned") << SampleJson(u"\"protocol\":1"_qs, u"\"protocol\":2"_qs)
                                                  .replace(u",\"snapshot\":"_qs, u",\"pruned\":false,\"x\":"_qs)
                                           << u"同步内容摘要无效。"_qs;
    QTest::newRow("protocol 2 without pruned")
        << SampleJson(u"\"protocol\":1"_qs, u"\"protocol\":2"_qs) << u"<format>"_qs;
    QTest::newRow("protocol 1 needs its snapshot")
        << SampleJson(u",\"snapshot\":"_qs, u",\"pruned\":true,\"x\":"_qs) << u"<format>"_qs;
    QTest::newRow("missing device") << SampleJson(u"\"device\":"_qs, u"\"devices\":"_qs) << u"<format>"_qs;
    QTest::newRow("bad time") << SampleJson(u"2026-03-01T08"_qs, u"2026-13-01T08"_qs) << u"<format>"_qs;
    QTest::newRow("snapshot section refused")
        << SampleJson(u"\"ini\":\"dGhlbWVtb2RlPeaal+iJsgo=\""_qs, u"\"ini\":\"Q2xvdWRYPTEK\""_qs)
        << u"配置段没有可同步的设置，拒绝空配置。"_qs;
}

void tst_CloudRevision::parseFailures()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    if (message == u"<jsonsyntax>"_qs) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CloudRevision::Parse(json));
        return;
    }
    QCOMPARE(ErrorOf(json), message);
}

void tst_CloudRevision::acceptedVariants()
{
    // Pretty, out of order, "pruned" ignored in protocol 1, upper-case legacy parent, null device.
    const QString legacy = u"legacy-"_qs + QString(64, u'A');
    const QString json = SampleJson(u"\"device\":\"\\u4E66\\u623F \\u00B7 1234abcd\""_qs, u"\"device\":null"_qs)
                             .replace(ParentA, legacy)
                             .replace(u"\"hash\":"_qs, u"\"pruned\":true,\n  \"hash\" : "_qs);
    const CloudRevision parsed = CloudRevision::Parse(json);
    QCOMPARE(parsed.Device(), u"未知设备"_qs);
    QVERIFY(!parsed.IsPruned());
    QCOMPARE(parsed.Parents(), (QStringList{ParentB, legacy}));
    QCOMPARE(parsed.Snapshot().Hash(), Sample().Snapshot().Hash());
    QCOMPARE(parsed.PublishedAt().ToString(), u"2026-03-01T08:15:30.1234567+08:00"_qs);
    QVERIFY(CloudRevision::ValidId(legacy));
    QVERIFY(!CloudRevision::ValidId(legacy + u'0'));
}

void tst_CloudRevision::withoutSnapshot()
{
    const CloudRevision full = Sample();
    const CloudRevision pruned = full.WithoutSnapshot();
    QVERIFY(pruned.IsPruned());
    QCOMPARE(*pruned.PrunedHash(), full.Snapshot().Hash());
    QCOMPARE(pruned.Snapshot().Hash(), CloudRevision::Placeholder().Hash());
    const QString json = pruned.ToJson();
    QCOMPARE(json,
             u"{\"app\":\"Tamrix\",\"protocol\":2,\"id\":\"0123456789abcdef0123456789abcdef\","
             "\"device\":\"\\u4E66\\u623F \\u00B7 1234abcd\",\"publishedAt\":\"2026-03-01T08:15:30.1234567+08:00\","
             "\"parents\":[\"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\",\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"],\"hash\":\""_qs +
                 full.Snapshot().Hash() + u"\",\"pruned\":true}"_qs);
    QVERIFY(pruned.WithoutSnapshot() == pruned);
    const CloudRevision parsed = CloudRevision::Parse(json);
    QVERIFY(parsed == pruned);
    QCOMPARE(parsed.ToJson(), json);
}

QTEST_GUILESS_MAIN(tst_CloudRevision)
#include "tst_CloudRevision.moc"
