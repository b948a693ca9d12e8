#include "core/deps/DepManifest.h"

#include <QTest>

using Ostrane::Core::DepManifest;
using Ostrane::Core::DepPackageDef;

namespace {

QByteArray Package(const QByteArray& id, const QByteArray& extra = {}, const QByteArray& files = {})
{
    const QByteArray list =
        files.isEmpty() ? QByteArrayLiteral(R"([{"name":"a.onnx","sha256":"aa","size":3}])") : files;
    return R"({"id":")" + id + R"(","version":"1.0","file":")" + id + R"(.zip","sha256":"ff","files":)" + list + extra +
           "}";
}

QByteArray Manifest(const QByteArray& deps, const QByteArray& head = QByteArrayLiteral(R"("schema":1)"))
{
    return "{" + head + R"(,"deps":[)" + deps + "]}";
}

std::shared_ptr<const DepManifest> Parse(const QByteArray& json)
{
    std::shared_ptr<const DepManifest> manifest;
    const bool parsed = DepManifest::TryParse(json, manifest);
    if (parsed != (manifest != nullptr))
        qFatal("TryParse disagrees with its result");
    return manifest;
}

} // namespace

class tst_DepManifest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryField();
    void rejectsTheWholeManifest_data();
    void rejectsTheWholeManifest();
    void dropsInvalidEntries_data();
    void dropsInvalidEntries();
    void archiveEntryFallsBackToTheName_data();
    void archiveEntryFallsBackToTheName();
    void sizeAsStringReadsZero();
    void findIgnoresCaseAndTakesTheFirst();
    void isFileName_data();
    void isFileName();
};

void tst_DepManifest::readsEveryField()
{
    const auto manifest = Parse(R"({"schema":1,"generated":"2025-03-01","extra":true,"deps":[
        {"id":"ffmpeg","version":"7.1","file":"ffmpeg-7.1.zip","sha256":"ABCD","download_url":"https://x/y",
         "size":9007199254740993,"files":[{"name":"ffmpeg","archive_entry":"bin/ffmpeg","sha256":"01","size":12}]}]})");
    QVERIFY(manifest);
    QCOMPARE(manifest->Schema, 1);
    QCOMPARE(manifest->Generated, u"2025-03-01"_qs);
    QCOMPARE(manifest->Packages.size(), 1);
    const DepPackageDef& package = manifest->Packages.first();
    QCOMPARE(package.Id, u"ffmpeg"_qs);
    QCOMPARE(package.Version, u"7.1"_qs);
    QCOMPARE(package.File, u"ffmpeg-7.1.zip"_qs);
    QCOMPARE(package.Sha256, u"ABCD"_qs);
    QCOMPARE(package.DownloadUrl, u"https://x/y"_qs);
    // Beyond a double's 53 bits.
    QCOMPARE(package.Size, Q_INT64_C(9007199254740993));
    QCOMPARE(package.DirName(), u"ffmpeg/7.1"_qs);
    QCOMPARE(package.Files.size(), 1);
    QCOMPARE(package.Files.first().Name, u"ffmpeg"_qs);
    QCOMPARE(package.Files.first().ArchiveEntry, u"bin/ffmpeg"_qs);
    QCOMPARE(package.Files.first().Sha256, u"01"_qs);
    QCOMPARE(package.Files.first().Size, 12);
}

void tst_DepManifest::rejectsTheWholeManifest_data()
{
    QTest::addColumn<QByteArray>("json");
    const QByteArray good = Package("ocr");
    QTest::newRow("schema 2") << Manifest(good, R"("schema":2)");
    QTest::newRow("schema as a string") << Manifest(good, R"("schema":"1")");
    QTest::newRow("schema 1.5") << Manifest(good, R"("schema":1.5)");
    QTest::newRow("schema 1.0") << Manifest(good, R"("schema":1.0)");
    QTest::newRow("schema beyond 32 bits") << Manifest(good, R"("schema":4294967297)");
    QTest::newRow("no schema") << QByteArray(R"({"deps":[)" + good + "]}");
    QTest::newRow("package size 12.5") << Manifest(Package("ocr", R"(,"size":12.5)") + "," + Package("matting"));
    QTest::newRow("file size 12.5") << Manifest(Package("ocr", {}, R"([{"name":"a","sha256":"aa","size":12.5}])"));
    QTest::newRow("generated is a number") << Manifest(good, R"("schema":1,"generated":5)");
    QTest::newRow("deps is an object") << QByteArray(R"({"schema":1,"deps":{}})");
    QTest::newRow("no deps") << QByteArray(R"({"schema":1})");
    QTest::newRow("root is an array") << QByteArray("[" + good + "]");
    QTest::newRow("trailing comma") << QByteArray(R"({"schema":1,"deps":[)" + good + ",]}");
    QTest::newRow("comment") << QByteArray(R"({"schema":1, /* x */ "deps":[)" + good + "]}");
    QTest::newRow("every package invalid") << Manifest(Package("..") + "," + Package("a/b"));
    QTest::newRow("no package") << Manifest({});
    QTest::newRow("not JSON") << QByteArray("<html>");
}

void tst_DepManifest::rejectsTheWholeManifest()
{
    QFETCH(QByteArray, json);
    QVERIFY(!Parse(json));
}

void tst_DepManifest::dropsInvalidEntries_data()
{
    QTest::addColumn<QByteArray>("invalid");
    QTest::newRow("id ..") << Package("..");
    QTest::newRow("id ending with a space") << Package("a ");
    QTest::newRow("id ending with a full stop") << Package("a.");
    QTest::newRow("id with a slash") << Package("a/b");
    QTest::newRow("id with a backslash") << Package(R"(a\\b)");
    QTest::newRow("id with a colon") << Package("c:");
    QTest::newRow("id with a control character") << Package(R"(a\u0001)");
    QTest::newRow("id not a string") << QByteArray(
        R"({"id":5,"version":"1","file":"f","sha256":"ff","files":[{"name":"a","sha256":"aa"}]})");
    QTest::newRow("no package hash") << QByteArray(
        R"({"id":"x","version":"1","file":"f","files":[{"name":"a","sha256":"aa"}]})");
    QTest::newRow("version with a question mark")
        << QByteArray(R"({"id":"x","version":"1?","file":"f","sha256":"ff","files":[{"name":"a","sha256":"aa"}]})");
    QTest::newRow("files not an array") << QByteArray(
        R"({"id":"x","version":"1","file":"f","sha256":"ff","files":{}})");
    QTest::newRow("every file without a hash") << Package("x", {}, R"([{"name":"a","sha256":""},{"name":"b"}])");
    QTest::newRow("every file with a bad name") << Package("x", {}, R"([{"name":"..","sha256":"aa"}])");
    QTest::newRow("not an object") << QByteArray("7");
}

void tst_DepManifest::dropsInvalidEntries()
{
    QFETCH(QByteArray, invalid);
    const auto manifest = Parse(Manifest(Package("ocr") + "," + invalid + "," + Package("matting")));
    QVERIFY(manifest);
    QCOMPARE(manifest->Packages.size(), 2);
    QCOMPARE(manifest->Packages.at(0).Id, u"ocr"_qs);
    QCOMPARE(manifest->Packages.at(1).Id, u"matting"_qs);
}

void tst_DepManifest::archiveEntryFallsBackToTheName_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("absent") << QByteArray();
    QTest::newRow("empty") << QByteArray(R"(,"archive_entry":"")");
    QTest::newRow("not a string") << QByteArray(R"(,"archive_entry":3)");
}

void tst_DepManifest::archiveEntryFallsBackToTheName()
{
    QFETCH(QByteArray, entry);
    const auto manifest = Parse(Manifest(Package("ocr", {}, R"([{"name":"keys.txt","sha256":"aa")" + entry + "}]")));
    QVERIFY(manifest);
    QCOMPARE(manifest->Packages.first().Files.first().ArchiveEntry, u"keys.txt"_qs);
}

void tst_DepManifest::sizeAsStringReadsZero()
{
    const auto manifest = Parse(Manifest(
        Package("ocr", R"(,"size":"12")", R"([{"name":"a","sha256":"aa","size":"3"},{"name":"b","sha256":"bb"}])")));
    QVERIFY(manifest);
    QCOMPARE(manifest->Packages.first().Size, 0);
    QCOMPARE(manifest->Packages.first().Files.at(0).Size, 0);
    QCOMPARE(manifest->Packages.first().Files.at(1).Size, 0);
    QCOMPARE(manifest->Generated, QString());
}

void tst_DepManifest::findIgnoresCaseAndTakesTheFirst()
{
    const auto manifest = Parse(Manifest(Package("ocr", R"(,"size":1)") + "," + Package("OCR", R"(,"size":2)")));
    QVERIFY(manifest);
    const DepPackageDef* found = manifest->Find(u"OCR"_qs);
    QVERIFY(found);
    QCOMPARE(found->Id, u"ocr"_qs);
    QCOMPARE(found->Size, 1);
    QCOMPARE(manifest->Find(u"matting"_qs), nullptr);
}

void tst_DepManifest::isFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << u"PP-OCRv6_small_det_infer.onnx"_qs << true;
    QTest::newRow("inner dots and spaces") << u"a b.c"_qs << true;
    QTest::newRow("Chinese") << u"模型"_qs << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow(".") << u"."_qs << false;
    for (const QChar c : u"\"<>|:*?\\/")
        QTest::newRow(qPrintable(u"with "_qs + c)) << (u"a"_qs + c + u"b"_qs) << false;
    QTest::newRow("tab") << u"a\tb"_qs << false;
    QTest::newRow("U+001F") << (u"a"_qs + QChar(0x1f)) << false;
    QTest::newRow("U+007F is allowed") << (u"a"_qs + QChar(0x7f)) << true;
}

void tst_DepManifest::isFileName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DepManifest::IsFileName(text), valid);
}

QTEST_APPLESS_MAIN(tst_DepManifest)
#include "tst_DepManifest.moc"
