#include "core/cloudsync/CloudSnapshot.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Ostrane::Core;
using Tamrix::Test::LogWatch;

Q_DECLARE_METATYPE(Ostrane::Core::RecordPreset)

namespace {

const QByteArray HeaderLines = QByteArrayLiteral(
    "# Tamrix record presets v1\r\n"
    "; \xE5\xBD\x95\xE5\xB1\x8F\xE7\x94\xBB\xE8\xB4\xA8\xE9\xA2\x84\xE8\xAE\xBE\xEF\xBC\x88\xE8\xAE\xBE\xE7\xBD\xAE "
    "\xE2\x86\x92 \xE4\xBA\xA4\xE4\xBA\x92\xE4\xB8\x8E\xE8\xA1\x8C\xE4\xB8\xBA \xE2\x86\x92 \xE5\xBD\x95\xE5\xB1\x8F "
    "\xE2\x86\x92 \xE7\x94\xBB\xE8\xB4\xA8\xE9\xA2\x84\xE8\xAE\xBE\xEF\xBC\x89\xE3\x80\x82\xE5\x86\x85\xE7\xBD\xAE"
    "\xE5\x9B\x9B\xE6\xA1\xA3\xE5\x8F\xAA\xE8\xAE\xB0\xE4\xB8\x8E\xE5\x87\xBA\xE5\x8E\x82\xE4\xB8\x8D\xE5\x90\x8C"
    "\xE7\x9A\x84\xE9\xA1\xB9\xE3\x80\x82\r\n");

void WriteFile(const QByteArray& bytes)
{
    QDir().mkpath(AppSettings::SettingsDirectory());
    QFile file(RecordPresets::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile()
{
    QFile file(RecordPresets::FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RecordPreset User(const QString& id, const QString& name, int fps = 24)
{
    RecordPreset preset;
    preset.Id = id;
    preset.Name = name;
    preset.Fps = fps;
    return preset;
}

QStringList Ids(const QList<RecordPreset>& presets)
{
    QStringList ids;
    for (const RecordPreset& preset : presets)
        ids << preset.Id;
    return ids;
}

} // namespace

class tst_RecordPresets : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void noFile();
    void read_data();
    void read();
    void unreadableFileGivesFactoryList();
    void loadHandsOutClones();
    void write_data();
    void write();
    void savedListReadsBack();
    void saveKeepsEightUserPresets();
    void failedSaveIsLogged();
    void changedFollowsSaveAndReload();
    void failingSubscriberIsLogged();
    void visibleList();
    void isFactoryDefault_data();
    void isFactoryDefault();
    void newUserId();
    void concurrentLoadAndSave();
};

void tst_RecordPresets::cleanup()
{
    QDir(RecordPresets::FilePath()).removeRecursively();
    QFile::remove(RecordPresets::FilePath());
    RecordPresets::Reload();
}

void tst_RecordPresets::noFile()
{
    QCOMPARE(RecordPresets::Load(), RecordPresets::FactoryList());
    QCOMPARE(Ids(RecordPresets::Load()), (QStringList{u"Saver"_qs, u"Standard"_qs, u"HighFps"_qs, u"Native"_qs}));
    QCOMPARE(RecordPresets::Resolve(u"u20250101000000000"_qs), *RecordPresets::FactoryDefault(u"Standard"_qs));
    QCOMPARE(RecordPresets::Resolve(u"highfps"_qs).Id, u"Standard"_qs);
}

void tst_RecordPresets::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("count");
    QTest::newRow("one key of a built-in")
        << QByteArray("[Standard]\r\nFps=30\r\n") << u"Standard"_qs << u"标准"_qs << 30 << 1080 << 6000 << true << 4;
    QTest::newRow("height up to the next allowed")
        << QByteArray("[Saver]\r\nMaxHeight=900\r\n") << u"Saver"_qs << u"省流"_qs << 15 << 1080 << 2000 << true << 4;
    QTest::newRow("height above 2160 is native")
        << QByteArray("[Saver]\r\nMaxHeight=5000\r\n") << u"Saver"_qs << u"省流"_qs << 15 << 0 << 2000 << true << 4;
    QTest::newRow("height not a number is native")
        << QByteArray("[Saver]\r\nMaxHeight=abc\r\n") << u"Saver"_qs << u"省流"_qs << 15 << 0 << 2000 << true << 4;
    QTest::newRow("fps not a number is 5")
        << QByteArray("[HighFps]\r\nFps=x\r\n") << u"HighFps"_qs << u"高帧"_qs << 5 << 1080 << 12000 << true << 4;
    QTest::newRow("bit rate at least 500")
        << QByteArray("[Native]\r\nBitrateKbps=100\r\n") << u"Native"_qs << u"原画"_qs << 30 << 0 << 500 << true << 4;
    QTest::newRow("only 0 hides") << QByteArray("[Native]\r\nVisible=false\r\n") << u"Native"_qs << u"原画"_qs << 30
                                  << 0 << 20000 << true << 4;
    QTest::newRow("0 hides") << QByteArray("[Native]\r\nVisible=0\r\n") << u"Native"_qs << u"原画"_qs << 30 << 0
                             << 20000 << false << 4;
    QTest::newRow("white space and a sign") << QByteArray("  [ Standard ]  \r\n  Fps = +30 \r\n") << u"Standard"_qs
                                            << u"标准"_qs << 30 << 1080 << 6000 << true << 4;
    QTest::newRow("a user section") << QByteArray("[u1]\nName=录课\nFps=60\nMaxHeight=1440\nBitrateKbps=8000\n")
                                    << u"u1"_qs << u"录课"_qs << 60 << 1440 << 8000 << true << 5;
    QTest::newRow("a user section without keys")
        << QByteArray("[mine]\r\n") << u"mine"_qs << u"自定义"_qs << 24 << 1080 << 6000 << true << 5;
    QTest::newRow("ten-character name keeps 8")
        << QByteArray("[u1]\r\nName=0123456789\r\n") << u"u1"_qs << u"01234567"_qs << 24 << 1080 << 6000 << true << 5;
    QTest::newRow("a later section of the same id updates it")
        << QByteArray("[u1]\r\nFps=30\r\n[Standard]\r\n[u1]\r\nMaxHeight=720\r\n") << u"u1"_qs << u"自定义"_qs << 30
        << 720 << 6000 << true << 5;
    QTest::newRow("an empty section id selects nothing")
        << QByteArray("[Standard]\r\n[ ]\r\nFps=40\r\n") << u"Standard"_qs << u"标准"_qs << 24 << 1080 << 6000 << true
        << 4;
    QTest::newRow("key lines before the first section")
        << QByteArray("Fps=40\r\n=1\r\n[Standard]\r\nName=常用\r\n=5\r\nFps\r\n") << u"Standard"_qs << u"常用"_qs << 24
        << 1080 << 6000 << true << 4;
    QTest::newRow("comments and blank lines") << QByteArray("# x\r\n\r\n; y\r\n[Standard]\r\n;Fps=40\r\n#Fps=40\r\n")
                                              << u"Standard"_qs << u"标准"_qs << 24 << 1080 << 6000 << true << 4;
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF[Standard]\r\nFps=30\r\n") << u"Standard"_qs
                                       << u"标准"_qs << 30 << 1080 << 6000 << true << 4;
    QTest::newRow("an empty name is the factory name")
        << QByteArray("[Saver]\r\nName=   \r\n") << u"Saver"_qs << u"省流"_qs << 15 << 720 << 2000 << true << 4;
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += "[u" + QByteArray::number(i) + "]\r\nFps=" + QByteArray::number(10 + i) + "\r\n";
    QTest::newRow("ten user sections keep 8, the eighth")
        << ten << u"u7"_qs << u"自定义"_qs << 17 << 1080 << 6000 << true << 12;
}

void tst_RecordPresets::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(int, fps);
    QFETCH(int, maxHeight);
    QFETCH(int, kbps);
    QFETCH(bool, visible);
    QFETCH(int, count);
    WriteFile(file);
    RecordPresets::Reload();
    const QList<RecordPreset> presets = RecordPresets::Load();
    QCOMPARE(presets.size(), count);
    QCOMPARE(Ids(presets).mid(0, 4), (QStringList{u"Saver"_qs, u"Standard"_qs, u"HighFps"_qs, u"Native"_qs}));
    const RecordPreset preset = RecordPresets::Resolve(id);
    QCOMPARE(preset.Id, id);
    QCOMPARE(preset.Name, name);
    QCOMPARE(preset.Fps, fps);
    QCOMPARE(preset.MaxHeight, maxHeight);
    QCOMPARE(preset.BitrateKbps, kbps);
    QCOMPARE(preset.Visible, visible);
}

void tst_RecordPresets::unreadableFileGivesFactoryList()
{
    QVERIFY(QDir().mkpath(RecordPresets::FilePath()));
    RecordPresets::Reload();
    const LogWatch log;
    QCOMPARE(RecordPresets::Load(), RecordPresets::FactoryList());
    const QStringList warnings = log.Messages(u"WARN"_qs);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(u"RecordPresets: 读取 record_presets.ini 失败，按出厂值："_qs),
             qPrintable(warnings[0]));
    QVERIFY(warnings[0].size() > u"RecordPresets: 读取 record_presets.ini 失败，按出厂值："_qs.size());
}

void tst_RecordPresets::loadHandsOutClones()
{
    QList<RecordPreset> first = RecordPresets::Load();
    first[1].Fps = 60;
    first.removeFirst();
    QCOMPARE(RecordPresets::Load(), RecordPresets::FactoryList());
}

void tst_RecordPresets::write_data()
{
    QTest::addColumn<QList<RecordPreset>>("presets");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("factory values write the header alone") << RecordPresets::FactoryList() << HeaderLines;
    QTest::newRow("nothing given is the factory list") << QList<RecordPreset>{} << HeaderLines;

    QList<RecordPreset> hidden = RecordPresets::FactoryList();
    hidden[0].Visible = false;
    QTest::newRow("a hidden built-in writes its whole section")
        << hidden
        << HeaderLines + "[Saver]\r\nName=\xE7\x9C\x81\xE6\xB5\x81\r\nFps=15\r\nMaxHeight=720\r\nBitrateKbps=2000\r\n"
                         "Visible=0\r\n";

    RecordPreset standard = *RecordPresets::FactoryDefault(u"Standard"_qs);
    standard.Fps = 30;
    RecordPreset mine = User(u"u1"_qs, u"我的"_qs, 75);
    mine.MaxHeight = 1440;
    mine.BitrateKbps = 8000;
    QTest::newRow("user presets after the built-ins, normalised")
        << QList<RecordPreset>{mine, User(u" "_qs, u"blank"_qs), standard}
        << HeaderLines +
               "[Standard]\r\nName=\xE6\xA0\x87\xE5\x87\x86\r\nFps=30\r\nMaxHeight=1080\r\nBitrateKbps=6000\r\n"
               "Visible=1\r\n[u1]\r\nName=\xE6\x88\x91\xE7\x9A\x84\r\nFps=60\r\nMaxHeight=1440\r\n"
               "BitrateKbps=8000\r\nVisible=1\r\n";
}

void tst_RecordPresets::write()
{
    QFETCH(QList<RecordPreset>, presets);
    QFETCH(QByteArray, file);
    RecordPresets::Save(presets);
    QCOMPARE(ReadFile(), file);
    QVERIFY(!QFile::exists(RecordPresets::FilePath() + u".tmp"_qs));
}

void tst_RecordPresets::savedListReadsBack()
{
    QList<RecordPreset> presets = RecordPresets::FactoryList();
    presets[2].Visible = false;
    presets[3].Name = u"原画质"_qs;
    presets << User(u"u2"_qs, u"二"_qs, 5) << User(u"u1"_qs, u"一"_qs, 60);
    RecordPresets::Save(presets);
    QCOMPARE(RecordPresets::Load(), presets);
    RecordPresets::Reload();
    QCOMPARE(RecordPresets::Load(), presets);
}

void tst_RecordPresets::saveKeepsEightUserPresets()
{
    QList<RecordPreset> presets;
    for (int i = 0; i < 10; ++i)
        presets << User(u"u"_qs + QString::number(i), QString::number(i));
    RecordPresets::Save(presets);
    const QStringList expected{u"Saver"_qs, u"Standard"_qs, u"HighFps"_qs, u"Native"_qs, u"u0"_qs, u"u1"_qs,
                               u"u2"_qs,    u"u3"_qs,       u"u4"_qs,      u"u5"_qs,     u"u6"_qs, u"u7"_qs};
    QCOMPARE(Ids(RecordPresets::Load()), expected);
    RecordPresets::Reload();
    QCOMPARE(Ids(RecordPresets::Load()), expected);
}

void tst_RecordPresets::failedSaveIsLogged()
{
    QVERIFY(QDir().mkpath(RecordPresets::FilePath()));
    QSignalSpy changed(&RecordPresets::Instance(), &RecordPresets::Changed);
    const LogWatch log;
    RecordPresets::Save({User(u"u1"_qs, u"一"_qs)});
    QCOMPARE(changed.size(), 1);
    const QStringList warnings = log.Messages(u"WARN"_qs);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(u"RecordPresets.Save 失败："_qs), qPrintable(warnings[0]));
    QVERIFY(!QFile::exists(RecordPresets::FilePath() + u".tmp"_qs));
    // The choice stays in effect for this run.
    QCOMPARE(Ids(RecordPresets::Load()).last(), u"u1"_qs);
}

void tst_RecordPresets::changedFollowsSaveAndReload()
{
    QSignalSpy changed(&RecordPresets::Instance(), &RecordPresets::Changed);
    const int revision = RecordPresets::Instance().Revision();
    RecordPresets::Save(RecordPresets::FactoryList());
    QCOMPARE(changed.size(), 1);
    RecordPresets::Reload();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(RecordPresets::Instance().Revision(), revision + 2);
}

void tst_RecordPresets::failingSubscriberIsLogged()
{
    const QMetaObject::Connection connection = connect(&RecordPresets::Instance(), &RecordPresets::Changed, this,
                                                       [] { throw std::runtime_error("subscriber broke"); });
    const LogWatch log;
    RecordPresets::Save({User(u"u1"_qs, u"一"_qs)});
    RecordPresets::Reload();
    disconnect(connection);
    QCOMPARE(log.Messages(u"WARN"_qs), (QStringList{u"RecordPresets.Changed 回调异常：subscriber broke"_qs,
                                                    u"RecordPresets.Changed 回调异常：subscriber broke"_qs}));
    QCOMPARE(Ids(RecordPresets::Load()).last(), u"u1"_qs);
}

void tst_RecordPresets::visibleList()
{
    QList<RecordPreset> presets = RecordPresets::FactoryList();
    presets[0].Visible = false;
    presets[2].Visible = false;
    RecordPreset hiddenUser = User(u"u1"_qs, u"一"_qs);
    hiddenUser.Visible = false;
    presets << hiddenUser << User(u"u2"_qs, u"二"_qs);
    RecordPresets::Save(presets);
    QCOMPARE(Ids(RecordPresets::VisibleList()), (QStringList{u"Standard"_qs, u"Native"_qs, u"u2"_qs}));

    for (RecordPreset& preset : presets)
        preset.Visible = false;
    RecordPresets::Save(presets);
    const QList<RecordPreset> visible = RecordPresets::VisibleList();
    QCOMPARE(Ids(visible), QStringList{u"Standard"_qs});
    QCOMPARE(visible[0].Visible, false);
}

void tst_RecordPresets::isFactoryDefault_data()
{
    QTest::addColumn<RecordPreset>("preset");
    QTest::addColumn<bool>("factory");
    const RecordPreset standard = *RecordPresets::FactoryDefault(u"Standard"_qs);
    QTest::newRow("factory") << standard << true;
    RecordPreset hidden = standard;
    hidden.Visible = false;
    QTest::newRow("hidden is still factory") << hidden << true;
    for (const auto& [field, change] : std::vector<std::pair<const char*, void (*)(RecordPreset&)>>{
             {"name", [](RecordPreset& p) { p.Name = u"常用"_qs; }},
             {"fps", [](RecordPreset& p) { p.Fps = 25; }},
             {"height", [](RecordPreset& p) { p.MaxHeight = 720; }},
             {"bit rate", [](RecordPreset& p) { p.BitrateKbps = 6001; }}}) {
        RecordPreset changed = standard;
        change(changed);
        QTest::newRow(field) << changed << false;
    }
    RecordPreset user = standard;
    user.Id = u"u1"_qs;
    QTest::newRow("user preset") << user << false;
}

void tst_RecordPresets::isFactoryDefault()
{
    QFETCH(RecordPreset, preset);
    QFETCH(bool, factory);
    QCOMPARE(RecordPresets::IsFactoryDefault(preset), factory);
}

void tst_RecordPresets::newUserId()
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const QString id = RecordPresets::NewUserId();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    QVERIFY2(QRegularExpression(u"^u\\d{17}$"_qs).match(id).hasMatch(), qPrintable(id));
    const QDateTime time = QDateTime::fromString(id.mid(1), u"yyyyMMddHHmmsszzz"_qs);
    QVERIFY(time.isValid());
    QVERIFY(time >= before.addMSecs(-1) && time <= after);
    QVERIFY(!RecordPresets::IsBuiltInId(id));
}

void tst_RecordPresets::concurrentLoadAndSave()
{
    QList<RecordPreset> a = RecordPresets::FactoryList();
    a[1].Fps = 30;
    a << User(u"ua"_qs, u"甲"_qs, 40);
    QList<RecordPreset> b = RecordPresets::FactoryList();
    b[0].Visible = false;
    for (int i = 0; i < 8; ++i)
        b << User(u"ub"_qs + QString::number(i), u"乙"_qs, 10 + i);
    const QByteArray fileA = RecordPresets::FileText(a).toUtf8();
    const QByteArray fileB = RecordPresets::FileText(b).toUtf8();
    RecordPresets::Save(a);
    const LogWatch log;

    std::atomic_bool stop{false};
    std::atomic_int bad{0};
    std::atomic_int saves{0};
    std::vector<std::thread> threads;
    for (const QList<RecordPreset>* list : {&a, &b}) {
        threads.emplace_back([&, list] {
            for (int i = 0; i < 40; ++i) {
                RecordPresets::Save(*list);
                ++saves;
            }
        });
    }
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&, reader] {
            while (!stop) {
                const QList<RecordPreset> loaded = RecordPresets::Load();
                if (loaded != a && loaded != b)
                    ++bad;
                if (reader == 1)
                    RecordPresets::Reload();
            }
        });
    }
    threads.emplace_back([&] {
        // What a configuration snapshot sees: it reads under the file lock.
        while (!stop) {
            const QMutexLocker locker(&CloudSync::CloudSnapshot::ConfigLock());
            const QByteArray bytes = ReadFile();
            if (bytes != fileA && bytes != fileB)
                ++bad;
        }
    });
    threads[0].join();
    threads[1].join();
    stop = true;
    for (std::size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
    QCOMPARE(saves.load(), 80);
    QCOMPARE(log.Messages(u"WARN"_qs), QStringList());
    QCOMPARE(bad.load(), 0);
    // The list in use is the one on disk.
    const QByteArray last = ReadFile();
    QCOMPARE(RecordPresets::Load(), last == fileA ? a : b);
    RecordPresets::Reload();
    QCOMPARE(RecordPresets::Load(), last == fileA ? a : b);
}

QTEST_GUILESS_MAIN(tst_RecordPresets)
#include "tst_RecordPresets.moc"
