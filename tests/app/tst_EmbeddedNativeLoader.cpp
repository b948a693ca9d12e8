#include "app/EmbeddedNativeLoader.h"
#include "base/logging/AppLogger.h"
#include "base/logging/LogPrivacy.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

using Ostrane::App::EmbeddedNativeLoader;
using Ostrane::Core::LogPrivacy;
using Tamrix::Test::LogWatch;

namespace {

// Packed into this test's resources as ":/Tamrix.Native.libtamrixprobe.so.1".
const QString Probe = u"libtamrixprobe.so.1"_qs;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The library as it was built, before packing.
QByteArray ProbeBytes()
{
    return ReadFile(qEnvironmentVariable("TAMRIX_NATIVE_PROBE"));
}

ino_t InodeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QString LoadedPathOf(void* handle)
{
    link_map* map = nullptr;
    return ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map ? QFile::decodeName(map->l_name) : QString();
}

int CallProbe(void* handle)
{
    using ProbeFunction = int (*)();
    auto* function = reinterpret_cast<ProbeFunction>(::dlsym(handle, "tamrix_native_probe"));
    return function ? function() : -1;
}

// Child scenario: the whole start with the probe as the packed library.
int RunScenario(const QString& scenario)
{
    if (scenario != u"initialize-packed"_qs)
        return 3;
    EmbeddedNativeLoader::Initialize({Probe, u"libabsent.so.1"_qs}, {Probe});
    // Looked up by soname, as a library linking against it would be.
    void* bySoname = ::dlopen(QFile::encodeName(Probe).constData(), RTLD_NOW | RTLD_NOLOAD);
    EmbeddedNativeLoader::Initialize({Probe}, {Probe});
    for (const auto& entry : Ostrane::Core::AppLogger::GetSnapshot())
        Tamrix::Test::EmitLine(entry.Level + u' ' + entry.Message);
    Tamrix::Test::EmitLine(u"loaded="_qs + (bySoname ? LoadedPathOf(bySoname) : QString()));
    Tamrix::Test::EmitLine(u"probe="_qs + QString::number(bySoname ? CallProbe(bySoname) : -1));
    return 0;
}

} // namespace

class tst_EmbeddedNativeLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildWithoutPackedFilesChangesNothing();
    void startWithAPackedLibraryExtractsAndLoadsIt();
    void absentResourceExtractsNothing();
    void refresh_data();
    void refresh();
    void loadedCopyIsFoundByItsSoname();
    void libraryLoadedFromElsewhereStaysInUse();
    void nothingToLoad_data();
    void nothingToLoad();

private:
    QString m_folder;
};

void tst_EmbeddedNativeLoader::initTestCase()
{
    QVERIFY(!ProbeBytes().isEmpty());
    QVERIFY(QFileInfo(EmbeddedNativeLoader::ResourcePath(Probe)).isFile());
    m_folder = EmbeddedNativeLoader::DefaultFolder();
    QCOMPARE(m_folder, qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Tamrix/native"_qs);
}

void tst_EmbeddedNativeLoader::buildWithoutPackedFilesChangesNothing()
{
    QCOMPARE(EmbeddedNativeLoader::CombineFileNames(), QStringList());
    QCOMPARE(EmbeddedNativeLoader::ExtractionFolder(), QString());
    const LogWatch log;
    EmbeddedNativeLoader::Initialize();
    QCOMPARE(log.Lines(), QStringList());
    QVERIFY(!QFileInfo::exists(m_folder));
    QCOMPARE(EmbeddedNativeLoader::ExtractionFolder(), m_folder);
}

void tst_EmbeddedNativeLoader::startWithAPackedLibraryExtractsAndLoadsIt()
{
    const QString configHome = Tamrix::Test::ScratchPath(u"packed-start"_qs);
    const auto child = Tamrix::Test::RunScenario(u"initialize-packed"_qs, {{u"XDG_CONFIG_HOME"_qs, configHome}});
    QCOMPARE(child.ExitCode, 0);
    const QString folder = configHome + u"/Tamrix/native"_qs;
    // One line: the second call does nothing.
    QCOMPARE(child.Lines,
             (QStringList{u"INFO "_qs + LogPrivacy::Redact(u"EmbeddedNativeLoader 初始化完成，释放目录="_qs + folder),
                          u"loaded="_qs + folder + u'/' + Probe, u"probe=4242"_qs}));
    QCOMPARE(ReadFile(folder + u'/' + Probe), ProbeBytes());
    QCOMPARE(QFileInfo(folder).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
             QFileDevice::Permissions());
}

void tst_EmbeddedNativeLoader::absentResourceExtractsNothing()
{
    const QString folder = Tamrix::Test::ScratchPath(u"absent/native"_qs);
    QCOMPARE(EmbeddedNativeLoader::ExtractAll({u"libabsent.so.1"_qs}, folder), QStringList());
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_EmbeddedNativeLoader::refresh_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("first start") << u"none"_qs << true;
    QTest::newRow("same executable") << u"intact"_qs << false;
    QTest::newRow("newer executable") << u"older than the executable"_qs << true;
    QTest::newRow("cut short") << u"truncated"_qs << true;
    QTest::newRow("grown") << u"longer"_qs << true;
}

void tst_EmbeddedNativeLoader::refresh()
{
    QFETCH(QString, copy);
    QFETCH(bool, rewritten);
    const QString target = m_folder + u'/' + Probe;
    const QList<QString> files{Probe};
    if (copy == u"none"_qs) {
        QDir(m_folder).removeRecursively();
    } else {
        QCOMPARE(EmbeddedNativeLoader::ExtractAll(files, m_folder), QStringList{target});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (copy == u"truncated"_qs)
            QVERIFY(file.resize(file.size() / 2));
        if (copy == u"longer"_qs)
            QVERIFY(file.seek(file.size()) && file.write("x", 1) == 1);
        // Newer than the executable in every case but this one.
        const QDateTime executableTime = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
        QVERIFY(file.setFileTime(copy == u"older than the executable"_qs ? executableTime.addSecs(-3600)
                                                                         : QDateTime::currentDateTime(),
                                 QFileDevice::FileModificationTime));
    }
    const ino_t before = InodeOf(target);

    const LogWatch log;
    QCOMPARE(EmbeddedNativeLoader::ExtractAll(files, m_folder), QStringList{target});
    QCOMPARE(log.Lines(), QStringList());
    QCOMPARE(InodeOf(target) != before, rewritten);
    QCOMPARE(ReadFile(target), ProbeBytes());
    // Written beside the target and renamed over it: no temporary file stays.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{Probe});
    QVERIFY(!EmbeddedNativeLoader::NeedsRefresh(EmbeddedNativeLoader::ResourcePath(Probe), target));
}

void tst_EmbeddedNativeLoader::loadedCopyIsFoundByItsSoname()
{
    const QString target = m_folder + u'/' + Probe;
    QCOMPARE(EmbeddedNativeLoader::ExtractAll({Probe}, m_folder), QStringList{target});
    const LogWatch log;
    void* handle = EmbeddedNativeLoader::PreLoadFromDisk(Probe);
    QVERIFY(handle);
    QCOMPARE(CallProbe(handle), 4242);
    QCOMPARE(LoadedPathOf(handle), target);
    QCOMPARE(::dlopen(QFile::encodeName(Probe).constData(), RTLD_NOW | RTLD_NOLOAD), handle);
    // Loading by name asks the folder first; a name without ".so" gets it.
    QCOMPARE(EmbeddedNativeLoader::ResolveDllImport(Probe), handle);
    QCOMPARE(EmbeddedNativeLoader::ResolveDllImport(u"libtamrixprobe"_qs), nullptr);
    QCOMPARE(log.Lines(), QStringList());
}

void tst_EmbeddedNativeLoader::libraryLoadedFromElsewhereStaysInUse()
{
    // The system's zlib is in this process already, loaded by soname.
    const QString soname = u"libz.so.1"_qs;
    void* system = ::dlopen(QFile::encodeName(soname).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(system);
    const QString systemPath = LoadedPathOf(system);
    QVERIFY(!systemPath.startsWith(m_folder));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(WriteFile(m_folder + u'/' + soname, ProbeBytes()));

    const LogWatch log;
    QCOMPARE(EmbeddedNativeLoader::PreLoadFromDisk(soname), system);
    QCOMPARE(log.Lines(),
             QStringList{u"WARN EmbeddedNativeLoader: libz.so.1 的 app-local 副本未生效，进程内已存在同名模块 "_qs +
                         systemPath});
    QCOMPARE(::dlsym(system, "tamrix_native_probe"), nullptr);
}

void tst_EmbeddedNativeLoader::nothingToLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not extracted") << u"libnothere.so.1"_qs << QByteArray() << QString();
    QTest::newRow("not a library") << u"libgarbage.so.1"_qs << QByteArray("not ELF")
                                   << u"WARN EmbeddedNativeLoader: dlopen 失败 libgarbage.so.1，"_qs;
    QTest::newRow("a path, not a name") << u"../Tamrix/native/libtamrixprobe.so.1"_qs << QByteArray() << QString();
}

void tst_EmbeddedNativeLoader::nothingToLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    QVERIFY(QDir().mkpath(m_folder));
    if (!content.isEmpty())
        QVERIFY(WriteFile(m_folder + u'/' + name, content));
    const LogWatch log;
    QCOMPARE(EmbeddedNativeLoader::PreLoadFromDisk(name), nullptr);
    QCOMPARE(EmbeddedNativeLoader::ResolveDllImport(name), nullptr);
    const QStringList lines = log.Lines();
    if (warning.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().startsWith(warning), qPrintable(lines.first()));
    }
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_EmbeddedNativeLoader, RunScenario)
#include "tst_EmbeddedNativeLoader.moc"
