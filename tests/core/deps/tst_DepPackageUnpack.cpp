#include "core/deps/DepPackageUnpack.h"

#include "base/util/OperationCanceledError.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyFailedException.h"
#include "support/ZipFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyFailedException;
using Ostrane::Core::DepFileDef;
using Ostrane::Core::DepPackageDef;
using Ostrane::Core::DepPackageUnpack;
using Ostrane::Core::OperationCanceledError;
using Tamrix::Test::ZipEntrySpec;

namespace {

DepFileDef FileOf(const QString& name, const QString& entry, const QByteArray& content)
{
    return {name, entry, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()),
            content.size()};
}

DepPackageDef PackageOf(const QList<DepFileDef>& files)
{
    DepPackageDef package;
    package.Id = u"ffmpeg"_qs;
    package.Version = u"7.1"_qs;
    package.File = u"ffmpeg.zip"_qs;
    package.Sha256 = u"00"_qs;
    package.Files = files;
    return package;
}

QString ZipPath()
{
    return QDir(DependencyCatalog::ComponentsRoot()).filePath(u"test.zip"_qs);
}

QString Installed(const QString& name)
{
    return QDir(DependencyCatalog::ComponentsRoot()).filePath(u"ffmpeg/7.1/"_qs + name);
}

unsigned ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

class tst_DepPackageUnpack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void extractsByExactEntryName();
    void aMissingEntryFails_data();
    void aMissingEntryFails();
    void keepsOnlyTheOwnerExecuteBit_data();
    void keepsOnlyTheOwnerExecuteBit();
    void filesThatMatchAreLeftAlone();
    void stopsWhenCancelled();
};

void tst_DepPackageUnpack::init()
{
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    QVERIFY(QDir().mkpath(DependencyCatalog::ComponentsRoot()));
}

void tst_DepPackageUnpack::extractsByExactEntryName()
{
    const QByteArray program = "#!/bin/sh\necho unpacked\n";
    const QByteArray keys = QByteArray(300000, 'k');
    QVERIFY(Tamrix::Test::WriteZip(ZipPath(), {{u"bin/ffmpeg"_qs, program, {}, 0755u},
                                               {u"ffmpeg"_qs, "decoy", {}, 0644u},
                                               {u"keys.txt"_qs, keys, {}, std::nullopt}}));
    const DepPackageDef package =
        PackageOf({FileOf(u"ffmpeg"_qs, u"bin/ffmpeg"_qs, program), FileOf(u"keys.txt"_qs, u"keys.txt"_qs, keys)});
    DepPackageUnpack::Extract(package, ZipPath(), {});
    QVERIFY(DependencyCatalog::VerifyFilesByHash(package));
    // The unpacked executable runs.
    QProcess run;
    run.start(Installed(u"ffmpeg"_qs), {});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.readAllStandardOutput(), QByteArray("unpacked\n"));
    QCOMPARE(QDir(QFileInfo(Installed(u"ffmpeg"_qs)).absolutePath()).entryList(QDir::Files),
             (QStringList{u"ffmpeg"_qs, u"keys.txt"_qs}));
}

void tst_DepPackageUnpack::aMissingEntryFails_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("other case") << u"BIN/ffmpeg"_qs;
    QTest::newRow("without its folder") << u"ffmpeg2"_qs;
    QTest::newRow("a folder prefix only") << u"bin"_qs;
}

void tst_DepPackageUnpack::aMissingEntryFails()
{
    QFETCH(QString, entry);
    QVERIFY(Tamrix::Test::WriteZip(ZipPath(), {{u"bin/ffmpeg"_qs, "x", {}, 0755u}, {u"a.txt"_qs, "a", {}, {}}}));
    const DepPackageDef package = PackageOf({FileOf(u"a.txt"_qs, u"a.txt"_qs, "a"), FileOf(u"ffmpeg"_qs, entry, "x")});
    try {
        DepPackageUnpack::Extract(package, ZipPath(), {});
        QFAIL("a missing entry was not noticed");
    } catch (const DependencyFailedException& failure) {
        QCOMPARE(failure.Message(), u"组件包内缺少 ffmpeg"_qs);
    }
    // What came before the missing entry stays for the next run.
    QVERIFY(QFileInfo::exists(Installed(u"a.txt"_qs)));
}

void tst_DepPackageUnpack::keepsOnlyTheOwnerExecuteBit_data()
{
    QTest::addColumn<std::optional<unsigned>>("entryMode");
    QTest::addColumn<unsigned>("installed");
    QTest::newRow("0755") << std::optional<unsigned>(0755) << 0755u;
    QTest::newRow("0700") << std::optional<unsigned>(0700) << 0755u;
    QTest::newRow("set-uid 04777") << std::optional<unsigned>(04777) << 0755u;
    QTest::newRow("0644") << std::optional<unsigned>(0644) << 0644u;
    QTest::newRow("0600") << std::optional<unsigned>(0600) << 0644u;
    QTest::newRow("group execute only 0654") << std::optional<unsigned>(0654) << 0644u;
    QTest::newRow("no Unix attributes") << std::optional<unsigned>() << 0644u;
}

void tst_DepPackageUnpack::keepsOnlyTheOwnerExecuteBit()
{
    QFETCH(std::optional<unsigned>, entryMode);
    QFETCH(unsigned, installed);
    QVERIFY(Tamrix::Test::WriteZip(ZipPath(), {{u"tool"_qs, "#!/bin/sh\n", {}, entryMode}}));
    DepPackageUnpack::Extract(PackageOf({FileOf(u"tool"_qs, u"tool"_qs, "#!/bin/sh\n")}), ZipPath(), {});
    QCOMPARE(ModeOf(Installed(u"tool"_qs)), installed);
}

void tst_DepPackageUnpack::filesThatMatchAreLeftAlone()
{
    QVERIFY(Tamrix::Test::WriteZip(ZipPath(), {{u"good"_qs, "good", {}, {}}, {u"bad"_qs, "fresh", {}, {}}}));
    const DepPackageDef package =
        PackageOf({FileOf(u"good"_qs, u"good"_qs, "good"), FileOf(u"bad"_qs, u"bad"_qs, "fresh")});
    QVERIFY(QDir().mkpath(QFileInfo(Installed(u"good"_qs)).absolutePath()));
    // A matching file is not written again: the link stays a link.
    const QString original = QDir(DependencyCatalog::ComponentsRoot()).filePath(u"good.original"_qs);
    QFile good(original);
    QVERIFY(good.open(QIODevice::WriteOnly) && good.write("good") == 4);
    good.close();
    QVERIFY(QFile::link(original, Installed(u"good"_qs)));
    QFile bad(Installed(u"bad"_qs));
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("stale") == 5);
    bad.close();
    QFile extra(Installed(u"unlisted"_qs));
    QVERIFY(extra.open(QIODevice::WriteOnly) && extra.write("mine") == 4);
    extra.close();

    DepPackageUnpack::Extract(package, ZipPath(), {});
    QVERIFY(QFileInfo(Installed(u"good"_qs)).isSymLink());
    QVERIFY(DependencyCatalog::VerifyFilesByHash(package));
    QVERIFY(QFileInfo::exists(Installed(u"unlisted"_qs)));
}

void tst_DepPackageUnpack::stopsWhenCancelled()
{
    QVERIFY(Tamrix::Test::WriteZip(ZipPath(), {{u"a"_qs, "a", {}, {}}}));
    std::stop_source cancel;
    cancel.request_stop();
    QVERIFY_THROWS_EXCEPTION(
        OperationCanceledError,
        DepPackageUnpack::Extract(PackageOf({FileOf(u"a"_qs, u"a"_qs, "a")}), ZipPath(), cancel.get_token()));
    QVERIFY(!QFileInfo::exists(Installed(u"a"_qs)));
}

QTEST_GUILESS_MAIN(tst_DepPackageUnpack)
#include "tst_DepPackageUnpack.moc"
