#include "core/deps/DependencyCatalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DepFileDef;
using Ostrane::Core::DepLockEntry;
using Ostrane::Core::DepLockTable;
using Ostrane::Core::DepPackageDef;
using Ostrane::Core::UtcTimestamp;

namespace {

UtcTimestamp At(const QString& text)
{
    return UtcTimestamp::Parse(text).value();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A package of two files placed in its folder.
DepPackageDef PlacedPackage()
{
    DepPackageDef package;
    package.Id = u"ocr"_qs;
    package.Version = u"v1.0"_qs;
    package.File = u"ocr-1.0.zip"_qs;
    package.Sha256 = u"abcdef"_qs;
    for (const QByteArray& content : {QByteArrayLiteral("first"), QByteArrayLiteral("second file")}) {
        DepFileDef file;
        file.Name = QString::fromLatin1(content.left(5)) + u".bin"_qs;
        file.ArchiveEntry = file.Name;
        file.Sha256 = Hex(content);
        file.Size = content.size();
        package.Files.append(file);
        WriteAll(QDir(DependencyCatalog::PackageDir(package)).filePath(file.Name), content);
    }
    return package;
}

} // namespace

class tst_DependencyCatalog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void foldersFollowTheSettingsFolder();
    void lockFileBytes();
    void writeLockRecordsAndReplaces();
    void loadLockReads_data();
    void loadLockReads();
    void removeLockWithoutAnEntryWritesNothing_data();
    void removeLockWithoutAnEntryWritesNothing();
    void isReady_data();
    void isReady();
    void hashes();
    void manifestCache();
};

void tst_DependencyCatalog::init()
{
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
}

void tst_DependencyCatalog::foldersFollowTheSettingsFolder()
{
    DepPackageDef package;
    package.Id = u"ffmpeg"_qs;
    package.Version = u"7.1"_qs;
    const QString root = DependencyCatalog::ComponentsRoot();
    QVERIFY(root.endsWith(u"/Tamrix/deps"_qs));
    QCOMPARE(DependencyCatalog::ManifestCachePath(), root + u"/deps.json"_qs);
    QCOMPARE(DependencyCatalog::LockPath(), root + u"/deps.lock.json"_qs);
    QCOMPARE(DependencyCatalog::DownloadDir(), root + u"/_download"_qs);
    QCOMPARE(DependencyCatalog::PackageDir(package), root + u"/ffmpeg/7.1"_qs);
}

void tst_DependencyCatalog::lockFileBytes()
{
    DepLockTable table;
    table.Put(u"ocr"_qs, {u"1.0"_qs, u"ABCD"_qs, u"download"_qs, At(u"2025-03-01T08:15:30.1234567Z"_qs)});
    table.Put(u"ffmpeg"_qs, {u"7.1"_qs, u"ef01"_qs, u"导入"_qs, UtcTimestamp::MinValue()});
    const QByteArray expected = "{\r\n"
                                "  \"schema\": 1,\r\n"
                                "  \"updatedAtUtc\": \"2026-12-16T10:00:00.0000001Z\",\r\n"
                                "  \"packages\": {\r\n"
                                "    \"ocr\": {\r\n"
                                "      \"version\": \"1.0\",\r\n"
                                "      \"sha256\": \"ABCD\",\r\n"
                                "      \"source\": \"download\",\r\n"
                                "      \"verifiedUtc\": \"2025-03-01T08:15:30.1234567Z\"\r\n"
                                "    },\r\n"
                                "    \"ffmpeg\": {\r\n"
                                "      \"version\": \"7.1\",\r\n"
                                "      \"sha256\": \"ef01\",\r\n"
                                "      \"source\": \"导入\",\r\n"
                                "      \"verifiedUtc\": \"0001-01-01T00:00:00.0000000Z\"\r\n"
                                "    }\r\n"
                                "  }\r\n"
                                "}";
    QCOMPARE(DependencyCatalog::LockFileBytes(table, At(u"2026-12-16T10:00:00.0000001Z"_qs)), expected);
    QCOMPARE(DependencyCatalog::LockFileBytes({}, UtcTimestamp::MinValue()),
             QByteArray("{\r\n  \"schema\": 1,\r\n  \"updatedAtUtc\": \"0001-01-01T00:00:00.0000000Z\",\r\n"
                        "  \"packages\": {}\r\n}"));
}

void tst_DependencyCatalog::writeLockRecordsAndReplaces()
{
    DepPackageDef ocr;
    ocr.Id = u"ocr"_qs;
    ocr.Version = u"1.0"_qs;
    ocr.Sha256 = u"aa"_qs;
    DepPackageDef matting = ocr;
    matting.Id = u"matting"_qs;
    const UtcTimestamp before = UtcTimestamp::Now();
    DependencyCatalog::WriteLock(u"ocr"_qs, ocr, u"download"_qs);
    DependencyCatalog::WriteLock(u"matting"_qs, matting, u"adoption"_qs);
    const UtcTimestamp firstWrite = DependencyCatalog::LoadLock().Find(u"ocr"_qs)->VerifiedUtc;
    QVERIFY(firstWrite >= before && firstWrite <= UtcTimestamp::Now());

    ocr.Version = u"2.0"_qs;
    DependencyCatalog::WriteLock(u"OCR"_qs, ocr, u"redownload"_qs);
    const DepLockTable table = DependencyCatalog::LoadLock();
    QCOMPARE(table.Entries().size(), 2);
    // Replaced in its place: the file keeps its order.
    QCOMPARE(table.Entries().at(0).first, u"ocr"_qs);
    const DepLockEntry* entry = table.Find(u"ocr"_qs);
    QCOMPARE(entry->Version, u"2.0"_qs);
    QCOMPARE(entry->Sha256, u"aa"_qs);
    QCOMPARE(entry->Source, u"redownload"_qs);
    QVERIFY(entry->VerifiedUtc >= firstWrite);
    QCOMPARE(table.Find(u"matting"_qs)->Source, u"adoption"_qs);
    // Written whole, with CR LF line ends.
    const QByteArray bytes = ReadAll(DependencyCatalog::LockPath());
    QVERIFY(bytes.startsWith("{\r\n  \"schema\": 1,\r\n  \"updatedAtUtc\": \""));
    QVERIFY(!bytes.contains("\n\n") && bytes.count('\n') == bytes.count("\r\n"));
}

void tst_DependencyCatalog::loadLockReads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("verified");
    QTest::newRow("offset read back in UTC")
        << QByteArray(
               R"({"packages":{"ocr":{"version":"1","sha256":"a","source":"download","verifiedUtc":"2025-03-01T16:15:30.1234567+08:00"}}})")
        << QStringList{u"ocr"_qs} << u"2025-03-01T08:15:30.1234567Z"_qs;
    QTest::newRow("no offset counts as UTC")
        << QByteArray(R"({"packages":{"ocr":{"verifiedUtc":"2025-03-01T08:15:30"}}})") << QStringList{u"ocr"_qs}
        << u"2025-03-01T08:15:30.0000000Z"_qs;
    QTest::newRow("unreadable time is year 1") << QByteArray(R"({"packages":{"ocr":{"verifiedUtc":"soon"}}})")
                                               << QStringList{u"ocr"_qs} << u"0001-01-01T00:00:00.0000000Z"_qs;
    QTest::newRow("packages as an array")
        << QByteArray(R"({"packages":[{"version":"1"}]})") << QStringList{} << QString();
    QTest::newRow("no packages") << QByteArray(R"({"schema":1})") << QStringList{} << QString();
    QTest::newRow("not JSON") << QByteArray("{\"packages\":{\"ocr\":") << QStringList{} << QString();
    QTest::newRow("values that are not objects are skipped")
        << QByteArray(R"({"packages":{"ocr":"1.0","matting":{},"ffmpeg":[]}})") << QStringList{u"matting"_qs}
        << u"0001-01-01T00:00:00.0000000Z"_qs;
    QTest::newRow("a later duplicate replaces")
        << QByteArray(R"({"packages":{"ocr":{"verifiedUtc":"2020-01-01"},"OCR":{"verifiedUtc":"2021-01-01"}}})")
        << QStringList{u"ocr"_qs} << u"2021-01-01T00:00:00.0000000Z"_qs;
}

void tst_DependencyCatalog::loadLockReads()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, ids);
    QFETCH(QString, verified);
    QVERIFY(WriteAll(DependencyCatalog::LockPath(), file));
    const DepLockTable table = DependencyCatalog::LoadLock();
    QStringList read;
    for (const auto& entry : table.Entries())
        read.append(entry.first);
    QCOMPARE(read, ids);
    if (!ids.isEmpty())
        QCOMPARE(table.Find(ids.first())->VerifiedUtc.ToRoundTripString(), verified);
}

void tst_DependencyCatalog::removeLockWithoutAnEntryWritesNothing_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no lock file") << false;
    QTest::newRow("another id only") << true;
}

void tst_DependencyCatalog::removeLockWithoutAnEntryWritesNothing()
{
    QFETCH(bool, fileExists);
    const QByteArray other = R"({"packages":{"matting":{"version":"1"}}})";
    if (fileExists)
        QVERIFY(WriteAll(DependencyCatalog::LockPath(), other));
    DependencyCatalog::RemoveLock(u"ocr"_qs);
    QCOMPARE(QFile::exists(DependencyCatalog::LockPath()), fileExists);
    if (fileExists)
        QCOMPARE(ReadAll(DependencyCatalog::LockPath()), other);
    QVERIFY(!QDir(DependencyCatalog::ComponentsRoot()).exists() || fileExists);

    if (fileExists) {
        DependencyCatalog::RemoveLock(u"MATTING"_qs);
        QVERIFY(DependencyCatalog::LoadLock().IsEmpty());
        QVERIFY(ReadAll(DependencyCatalog::LockPath()).contains("\"packages\": {}"));
    }
}

void tst_DependencyCatalog::isReady_data()
{
    QTest::addColumn<QString>("lockedVersion");
    QTest::addColumn<QString>("lockedHash");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("ready");
    QTest::newRow("as recorded") << u"v1.0"_qs << u"abcdef"_qs << QString() << true;
    QTest::newRow("hash in other case") << u"v1.0"_qs << u"ABCDEF"_qs << QString() << true;
    QTest::newRow("version in other case") << u"V1.0"_qs << u"abcdef"_qs << QString() << false;
    QTest::newRow("another hash") << u"v1.0"_qs << u"abcde0"_qs << QString() << false;
    QTest::newRow("no record") << QString() << QString() << QString() << false;
    QTest::newRow("a file deleted") << u"v1.0"_qs << u"abcdef"_qs << u"delete"_qs << false;
    QTest::newRow("a file truncated") << u"v1.0"_qs << u"abcdef"_qs << u"truncate"_qs << false;
    QTest::newRow("a file changed, same size") << u"v1.0"_qs << u"abcdef"_qs << u"same size"_qs << true;
}

void tst_DependencyCatalog::isReady()
{
    QFETCH(QString, lockedVersion);
    QFETCH(QString, lockedHash);
    QFETCH(QString, damage);
    QFETCH(bool, ready);
    const DepPackageDef package = PlacedPackage();
    if (!lockedVersion.isEmpty()) {
        DepPackageDef recorded = package;
        recorded.Version = lockedVersion;
        recorded.Sha256 = lockedHash;
        DependencyCatalog::WriteLock(u"ocr"_qs, recorded, u"download"_qs);
    }
    const QString second = QDir(DependencyCatalog::PackageDir(package)).filePath(package.Files.at(1).Name);
    if (damage == u"delete")
        QVERIFY(QFile::remove(second));
    else if (damage == u"truncate")
        QVERIFY(QFile::resize(second, 3));
    else if (damage == u"same size")
        QVERIFY(WriteAll(second, QByteArray(package.Files.at(1).Size, 'x')));
    QCOMPARE(DependencyCatalog::IsReady(DependencyCatalog::LoadLock(), package), ready);
    // Readiness reads the disk; the record stays whatever it finds.
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs) != nullptr, !lockedVersion.isEmpty());
    QCOMPARE(DependencyCatalog::VerifyFilesByHash(package), damage.isEmpty());
}

void tst_DependencyCatalog::hashes()
{
    const QString path = QDir(DependencyCatalog::ComponentsRoot()).filePath(u"big.bin"_qs);
    // Larger than the read buffer, so several reads are joined.
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 % 251);
    QVERIFY(WriteAll(path, content));
    QCOMPARE(DependencyCatalog::Sha256File(path), Hex(content));
    QVERIFY(WriteAll(path, {}));
    QCOMPARE(DependencyCatalog::Sha256File(path),
             u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_qs);
    QCOMPARE(DependencyCatalog::Sha256File(path + u".missing"_qs), QString());
    QCOMPARE(DependencyCatalog::Sha256File(DependencyCatalog::ComponentsRoot()), QString());
}

void tst_DependencyCatalog::manifestCache()
{
    QCOMPARE(DependencyCatalog::LoadCachedManifest(), nullptr);
    const QByteArray text = R"({"schema":1,"deps":[{"id":"ocr","version":"1","file":"o.zip","sha256":"ff",)"
                            R"("files":[{"name":"a","sha256":"aa","size":1}]}]})";
    DependencyCatalog::SaveManifestCache(text);
    QCOMPARE(ReadAll(DependencyCatalog::ManifestCachePath()), text);
    const auto manifest = DependencyCatalog::LoadCachedManifest();
    QVERIFY(manifest);
    QCOMPARE(manifest->Packages.first().Id, u"ocr"_qs);
    DependencyCatalog::SaveManifestCache(R"({"schema":2,"deps":[]})");
    QCOMPARE(DependencyCatalog::LoadCachedManifest(), nullptr);
}

QTEST_GUILESS_MAIN(tst_DependencyCatalog)
#include "tst_DependencyCatalog.moc"
