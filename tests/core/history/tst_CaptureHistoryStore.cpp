#include "core/history/CaptureHistoryStore.h"
#include "core/history/HistoryIndexFile.h"
#include "core/history/OcrBoxFile.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>

using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistoryItemPtr;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::HistoryIndexFile;
using Ostrane::Core::OcrBoxFile;
using Ostrane::Core::Capture::OcrLineRegion;
using Tamrix::Test::LogWatch;
using Store = CaptureHistoryStore;

namespace {

AppSettings HistoryOn(int maxCount = 200)
{
    AppSettings settings;
    settings.CaptureHistoryMode = u"On"_qs;
    settings.CaptureHistoryMaxCount = maxCount;
    return settings;
}

QImage Filled(QSize size, QColor colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QString IndexPath()
{
    return QDir(Store::HistoryDirectory()).filePath(u"index.ini"_qs);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString Record(const AppSettings& settings, CaptureHistorySource source = CaptureHistorySource::Save,
               QSize size = QSize(40, 30), const QString& text = {})
{
    const std::optional<QString> id = Store::TryRecord(Filled(size), source, std::nullopt, &settings, text);
    Store::WaitForPendingWrites();
    return id.value_or(QString());
}

const QByteArray Header =
    HistoryIndexFile::HeaderLine1().toUtf8() + '\n' + HistoryIndexFile::HeaderLine2().toUtf8() + '\n';

} // namespace

class tst_CaptureHistoryStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void indexLinesRoundTrip();
    void damagedLinesCostOnlyThemselves_data();
    void damagedLinesCostOnlyThemselves();
    void loadSortsAndMigrates();
    void unreadableIndexIsKeptAside();
    void recordsWriteEveryFile();
    void offModeRecordsNothing();
    void countLimitTrimsEveryFileOfTheOldest();
    void thumbnails_data();
    void thumbnails();
    void ocrBoxBytes();
    void textUpdates();
    void loadAllHealsAndDeleteIsExact();
    void unsafeIdsNameNoFile();
    void updateImageKeepsTheFileWhereItIs();
    void concurrentRecordsAndReads();
    void killedWriterLeavesWholeFiles();
    void aRecordJustBeforeTheEndIsKept();
};

void tst_CaptureHistoryStore::init()
{
    Store::ResetForTesting();
    QDir(Store::HistoryDirectory()).removeRecursively();
}

void tst_CaptureHistoryStore::indexLinesRoundTrip()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1709650800123).toLocalTime();
    const CaptureHistoryItem item(u"20240305_150000_123_001"_qs, time, 640, 480, CaptureHistorySource::LongScroll,
                                  u"C:\\pics\\a b.png"_qs, 12345, u"tab\tline\nreturn\rslash\\end"_qs);
    const QString line = HistoryIndexFile::FormatLine(item);
    QCOMPARE(line, u"item\t20240305_150000_123_001\t1709650800123\t640\t480\tLongScroll\tC:\\\\pics\\\\a b.png\t12345\t"
                   u"tab\\tline\\nreturn\\rslash\\\\end"_qs);
    const std::optional<CaptureHistoryItem> back = HistoryIndexFile::ParseLine(line);
    QVERIFY(back);
    QCOMPARE(back->Text(), item.Text());
    QCOMPARE(back->SourcePath(), item.SourcePath());
    QCOMPARE(back->Time(), time);
    QCOMPARE(back->Source(), CaptureHistorySource::LongScroll);

    QCOMPARE(HistoryIndexFile::Unescape(u"a\\qb\\"_qs), u"aqb\\"_qs);
    // A version 1 line has no text; the next save writes nine fields.
    const auto v1 = HistoryIndexFile::ParseLine(u"item\told_1\t1709650800000\t1\t2\tsticker\t\t9"_qs);
    QVERIFY(v1);
    QCOMPARE(v1->Source(), CaptureHistorySource::Sticker);
    QVERIFY(HistoryIndexFile::FormatLine(*v1).endsWith(u"\t9\t"_qs));
    // More than nine fields: the first nine count.
    QCOMPARE(HistoryIndexFile::ParseLine(u"item\tx\t0\t1\t2\tSave\t\t3\ttext\tmore"_qs)->Text(), u"text"_qs);
}

void tst_CaptureHistoryStore::damagedLinesCostOnlyThemselves_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("blank id") << u"item\t \t0\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("time not an integer") << u"item\tx\tsoon\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("time after 9999") << u"item\tx\t253402300800000\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("time before year 1") << u"item\tx\t-62135596800001\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("id with a slash") << u"item\t../../evil\t0\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("id with a backslash escape") << u"item\tev\\\\il\t0\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("id dot dot") << u"item\t..\t0\t1\t1\tSave\t\t1\t"_qs;
    QTest::newRow("too few fields") << u"item\tx\t0\t1\t1\tSave\t"_qs;
    QTest::newRow("other tag") << u"Item\tx\t0\t1\t1\tSave\t\t1\t"_qs;
}

void tst_CaptureHistoryStore::damagedLinesCostOnlyThemselves()
{
    QFETCH(QString, line);
    const QByteArray good = "item\tgood_1\t1709650800000\tabc\t20\tClipboard\t\t77\thello\n";
    WriteFile(IndexPath(), Header + line.toUtf8() + '\n' + good);
    QCOMPARE(Store::Count(), 1);
    QCOMPARE(Store::TotalBytes(), 77);
}

void tst_CaptureHistoryStore::loadSortsAndMigrates()
{
    // Out of time order, CRLF ends, a legacy flat image.
    WriteFile(IndexPath(),
              Header + "item\tlate\t2000\t1\t1\tSticker\t\t1\t\r\nitem\tearly\t1000\t1\t1\tSave\t\t1\t\r\n");
    const QString flat = QDir(Store::HistoryDirectory()).filePath(u"late.png"_qs);
    Filled(QSize(4, 4)).save(flat);
    WriteFile(QDir(Store::HistoryDirectory()).filePath(u"早.png"_qs), "unrelated");
    LogWatch log;
    const QList<CaptureHistoryItemPtr> all = Store::LoadAll();
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryStore: 已把 1 个历史图片文件搬进类型子目录。"_qs));
    QVERIFY(QFileInfo::exists(Store::GetFullImagePath(u"late"_qs, CaptureHistorySource::Sticker)));
    QVERIFY(!QFileInfo::exists(flat));
    // "early" has no image: dropped, once.
    QCOMPARE(all.size(), 1);
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryStore: 索引自愈，已剔除图片缺失的记录。"_qs));
    QCOMPARE(ReadFile(IndexPath()), Header + "item\tlate\t2000\t1\t1\tSticker\t\t1\t\n");
}

void tst_CaptureHistoryStore::unreadableIndexIsKeptAside()
{
    // A folder where the index should be cannot be read as a file.
    QVERIFY(QDir().mkpath(IndexPath() + u"/x"_qs));
    LogWatch log;
    QCOMPARE(Store::Count(), 0);
    QVERIFY(log.Contains(u"WARN"_qs, u"CaptureHistoryStore: 读取历史索引失败，按空表起算。"_qs));
    QVERIFY(QFileInfo(IndexPath() + u".unreadable"_qs).isDir());
    const AppSettings settings = HistoryOn();
    QVERIFY(!Record(settings).isEmpty());
    QVERIFY(QFileInfo(IndexPath()).isFile());
}

void tst_CaptureHistoryStore::recordsWriteEveryFile()
{
    const AppSettings settings = HistoryOn();
    QSignalSpy recorded(&Store::Instance(), &Store::ItemRecorded);
    LogWatch log;
    const QString id = Record(settings, CaptureHistorySource::Sticker, QSize(40, 30), u"  源文本  "_qs);
    QCOMPARE(id.size(), 23);
    QVERIFY(QRegularExpression(u"^\\d{8}_\\d{6}_\\d{3}_\\d{3}$"_qs).match(id).hasMatch());
    QCOMPARE(QImage(Store::GetFullImagePath(id, CaptureHistorySource::Sticker)).size(), QSize(40, 30));
    QCOMPARE(QImageReader(Store::GetThumbPath(id, CaptureHistorySource::Sticker)).format(), QByteArray("jpeg"));
    QCOMPARE(recorded.size(), 1);
    const auto item = recorded.first().first().value<CaptureHistoryItemPtr>();
    QCOMPARE(item->Id(), id);
    QCOMPARE(item->Text(), u"源文本"_qs);
    QCOMPARE(item->Bytes(), QFileInfo(Store::GetFullImagePath(id, CaptureHistorySource::Sticker)).size());
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryStore: 已记录历史（贴图）→ "_qs + id + u"（40×30，"_qs));
    QCOMPARE(ReadFile(IndexPath()), Header + HistoryIndexFile::FormatLine(*item).toUtf8() + '\n');

    // Two ids in a row differ in their sequence.
    QVERIFY(Store::NextId().right(3) != Store::NextId().right(3));
}

void tst_CaptureHistoryStore::offModeRecordsNothing()
{
    AppSettings off;
    off.CaptureHistoryMode = u"Off"_qs;
    const QString before = Store::NextId();
    QVERIFY(!Store::TryRecord(Filled(QSize(4, 4)), CaptureHistorySource::Save, std::nullopt, &off));
    QVERIFY(!Store::TryRecord(Filled(QSize(4, 4)), CaptureHistorySource::Save, std::nullopt, nullptr));
    const AppSettings on = HistoryOn();
    QVERIFY(!Store::TryRecord(QImage(), CaptureHistorySource::Save, std::nullopt, &on));
    // No id was consumed by the refusals.
    QCOMPARE(Store::NextId().right(3).toInt(), (before.right(3).toInt() + 1) % 1000);
    Store::TryImportFile(u"/etc/hostname"_qs, CaptureHistorySource::LongScroll, &off);
    Store::WaitForPendingWrites();
    QCOMPARE(Store::Count(), 0);
    // Not gated by the mode.
    QVERIFY(Store::SaveCleanImage(u"some_id"_qs, Filled(QSize(3, 3))));
}

void tst_CaptureHistoryStore::countLimitTrimsEveryFileOfTheOldest()
{
    const AppSettings settings = HistoryOn(20);
    const QString oldest = Record(settings, CaptureHistorySource::Save);
    const QDir history(Store::HistoryDirectory());
    const QStringList extras{u"贴图存档/"_qs + oldest + u".json"_qs, u"clean/"_qs + oldest + u".png"_qs,
                             u"ocr/"_qs + oldest + u".json"_qs,      oldest + u".png"_qs,
                             u"贴图/"_qs + oldest + u".png"_qs,      u"thumbs/"_qs + oldest + u".jpg"_qs};
    for (const QString& extra : extras)
        WriteFile(history.filePath(extra), "x");
    for (int i = 0; i < 19; ++i)
        Record(settings);
    QCOMPARE(Store::Count(), 20);
    LogWatch log;
    Record(settings);
    QCOMPARE(Store::Count(), 20);
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryStore: 历史超限，已裁剪最旧记录 "_qs + oldest));
    QVERIFY(!QFileInfo::exists(Store::GetFullImagePath(oldest, CaptureHistorySource::Save)));
    QVERIFY(!QFileInfo::exists(Store::GetThumbPath(oldest, CaptureHistorySource::Save)));
    for (const QString& extra : extras)
        QVERIFY2(!QFileInfo::exists(history.filePath(extra)), qPrintable(extra));
}

void tst_CaptureHistoryStore::thumbnails_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("1000x10") << QSize(1000, 10) << QSize(320, 3);
    QTest::newRow("100x50 kept") << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("2000x1") << QSize(2000, 1) << QSize(320, 1);
    QTest::newRow("10x1000") << QSize(10, 1000) << QSize(3, 320);
}

void tst_CaptureHistoryStore::thumbnails()
{
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    QCOMPARE(Store::MakeThumbnail(Filled(size)).size(), thumbnail);
    // Transparency lies on white.
    QCOMPARE(Store::MakeThumbnail(Filled(size, Qt::transparent)).pixel(0, 0), qRgb(255, 255, 255));
}

void tst_CaptureHistoryStore::ocrBoxBytes()
{
    OcrLineRegion first;
    first.Text = u"中文 \"quote\""_qs;
    first.Bounds = QRectF(12.5, 40, 0.1, 1e-3);
    OcrLineRegion second;
    second.Bounds = QRectF(1, 2, 3, 4);
    QCOMPARE(OcrBoxFile::Serialize({first, second}),
             QByteArray("{\"v\":1,\"lines\":[{\"t\":\"\\u4E2D\\u6587 \\\"quote\\\"\",\"x\":12.5,\"y\":40,"
                        "\"w\":0.1,\"h\":0.001},{\"t\":null,\"x\":1,\"y\":2,\"w\":3,\"h\":4}]}"));
    QVERIFY(Store::TrySetOcrBoxes(u"rec_1"_qs, {first, second}));
    const auto back = Store::TryGetOcrBoxes(u"rec_1"_qs);
    QVERIFY(back && back->size() == 2);
    QCOMPARE(back->at(0).Text, first.Text);
    QCOMPARE(back->at(0).Bounds, QRectF(12.5, 40, 0.1f, 1e-3f));
    QCOMPARE(back->at(1).Index, 1);
    QCOMPARE(back->at(1).Text, QString());
    for (const QByteArray& bad : {QByteArray("{"), QByteArray("{\"v\":1,\"lines\":[]}"), QByteArray("[]")}) {
        WriteFile(Store::GetOcrBoxPath(u"rec_2"_qs), bad);
        QVERIFY(!Store::TryGetOcrBoxes(u"rec_2"_qs));
    }
}

void tst_CaptureHistoryStore::textUpdates()
{
    const AppSettings settings = HistoryOn();
    const QString id = Record(settings);
    QSignalSpy updated(&Store::Instance(), &Store::ItemUpdated);
    QVERIFY(Store::TrySetText(id, u"识别文字"_qs));
    QCOMPARE(updated.size(), 1);
    const QByteArray index = ReadFile(IndexPath());
    QVERIFY(index.contains("识别文字"));
    // The same text again: no save, no event.
    QFile::remove(IndexPath());
    QVERIFY(Store::TrySetText(id, u"  识别文字 "_qs));
    QCOMPARE(updated.size(), 1);
    QVERIFY(!QFileInfo::exists(IndexPath()));
    LogWatch log;
    QVERIFY(!Store::TrySetText(u"unknown_id"_qs, u"x"_qs));
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryStore: 回写识别文字落空"_qs));
    QCOMPARE(Store::LoadAll().first()->SearchText(), u"识别文字"_qs);
}

void tst_CaptureHistoryStore::loadAllHealsAndDeleteIsExact()
{
    const AppSettings settings = HistoryOn();
    const QString a = Record(settings);
    const QString b = Record(settings, CaptureHistorySource::Clipboard);
    QCOMPARE(Store::LoadAll().first()->Id(), b);
    QVERIFY(!Store::Delete(u"not_there"_qs));
    QCOMPARE(Store::Count(), 2);
    QVERIFY(Store::Delete(a));
    QVERIFY(!QFileInfo::exists(Store::GetFullImagePath(a, CaptureHistorySource::Save)));
    QCOMPARE(Store::Count(), 1);
    Store::ClearAll();
    QCOMPARE(Store::Count(), 0);
    QVERIFY(!QFileInfo::exists(Store::GetFullImagePath(b, CaptureHistorySource::Clipboard)));
}

void tst_CaptureHistoryStore::unsafeIdsNameNoFile()
{
    const QString outside = QDir(Store::HistoryDirectory()).filePath(u"../outside.png"_qs);
    QVERIFY(!Store::SaveCleanImage(u"../outside"_qs, Filled(QSize(2, 2))));
    QVERIFY(!Store::TrySetOcrBoxes(u"../outside"_qs, {OcrLineRegion{}}));
    QVERIFY(!Store::TryUpdateImage(u"a/../../outside"_qs, Filled(QSize(2, 2))));
    QVERIFY(!Store::ResolveCleanImagePath(u".."_qs));
    Store::WaitForPendingWrites();
    QVERIFY(!QFileInfo::exists(outside));
}

void tst_CaptureHistoryStore::updateImageKeepsTheFileWhereItIs()
{
    WriteFile(IndexPath(), Header + "item\tflat_1\t1000\t1\t1\tSticker\t\t1\t\n");
    const QString flat = QDir(Store::HistoryDirectory()).filePath(u"flat_1.png"_qs);
    // The migration is done before the update looks: make a second flat image
    // the migration cannot move (its target exists).
    QCOMPARE(Store::Count(), 1);
    Filled(QSize(2, 2)).save(flat);
    QVERIFY(QFileInfo::exists(Store::GetFullImagePath(u"flat_1"_qs, CaptureHistorySource::Sticker)) == false);
    QSignalSpy updated(&Store::Instance(), &Store::ItemUpdated);
    QVERIFY(Store::TryUpdateImage(u"flat_1"_qs, Filled(QSize(8, 6))));
    Store::WaitForPendingWrites();
    QCOMPARE(QImage(flat).size(), QSize(8, 6));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(Store::LoadAll().first()->Width(), 8);
}

void tst_CaptureHistoryStore::concurrentRecordsAndReads()
{
    const AppSettings settings = HistoryOn();
    QThread* reader = QThread::create([] {
        for (int i = 0; i < 200; ++i) {
            for (const CaptureHistoryItemPtr& item : Store::LoadAll())
                (void)item->SearchText().size();
            (void)Store::TotalBytes();
        }
    });
    reader->start();
    for (int i = 0; i < 30; ++i) {
        const auto id = Store::TryRecord(Filled(QSize(16, 16)), CaptureHistorySource::Save, std::nullopt, &settings);
        QVERIFY(id);
        Store::TrySetText(*id, u"文字 "_qs + QString::number(i));
    }
    QVERIFY(reader->wait(60000));
    delete reader;
    Store::WaitForPendingWrites();
    QCOMPARE(Store::Count(), 30);
}

void tst_CaptureHistoryStore::killedWriterLeavesWholeFiles()
{
    auto* generator = QRandomGenerator::global();
    for (int round = 0; round < 24; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAMRIX_TEST_SCENARIO"_qs, u"record-forever"_qs);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Killed after a random number of records, at a random point inside
        // the next one.
        const int records = static_cast<int>(generator->bounded(1, 4));
        int seen = 0;
        while (seen < records) {
            QVERIFY(child.waitForReadyRead(30000));
            seen += static_cast<int>(child.readAll().count('\n'));
        }
        QThread::usleep(generator->bounded(0, 3000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        QVERIFY2(QFileInfo(IndexPath()).isFile(), "the index went missing");
        QStringDecoder decoder(QStringConverter::Utf8);
        const QByteArray bytes = ReadFile(IndexPath());
        QVERIFY(bytes.startsWith(Header));
        QVERIFY(bytes.endsWith('\n'));
        const QList<CaptureHistoryItem> items = HistoryIndexFile::Parse(decoder.decode(bytes));
        QVERIFY(!items.isEmpty());
        for (const CaptureHistoryItem& item : items) {
            const QImage image(Store::GetFullImagePath(item.Id(), item.Source()));
            QVERIFY2(!image.isNull(), qPrintable(item.Id()));
        }
    }
}

void tst_CaptureHistoryStore::aRecordJustBeforeTheEndIsKept()
{
    // The child records a picture whose encoding takes a while and returns
    // from main at once, as the program does when it quits after a capture.
    const Tamrix::Test::ChildResult child = Tamrix::Test::RunScenario(u"record-and-quit"_qs);
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines.size(), 1);
    const QString id = child.Lines.first();
    Store::ResetForTesting();
    const QList<CaptureHistoryItemPtr> items = Store::LoadAll();
    QVERIFY(
        std::any_of(items.cbegin(), items.cend(), [&](const CaptureHistoryItemPtr& item) { return item->Id() == id; }));
    QImageReader reader(Store::GetFullImagePath(id, CaptureHistorySource::Save));
    QCOMPARE(reader.size(), QSize(2400, 1600));
    QVERIFY(!reader.read().isNull());
}

int RecordAndQuit()
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QImage noise(2400, 1600, QImage::Format_ARGB32);
    auto* generator = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y)
        generator->fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    const AppSettings settings = HistoryOn();
    const std::optional<QString> id = Store::TryRecord(noise, CaptureHistorySource::Save, std::nullopt, &settings);
    Tamrix::Test::EmitLine(id.value_or(QString()));
    return id ? 0 : 1;
}

int RunScenario(const QString& scenario)
{
    if (scenario == u"record-and-quit")
        return RecordAndQuit();
    if (scenario != u"record-forever")
        return 2;
    const AppSettings settings = HistoryOn(2000);
    for (int i = 0;; ++i) {
        QImage image(600, 400, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(i % 360, 200, 200));
        const auto id = Store::TryRecord(image, CaptureHistorySource::Save, std::nullopt, &settings);
        Store::WaitForPendingWrites();
        Store::TrySetText(id.value_or(QString()), u"round "_qs + QString::number(i));
        Tamrix::Test::EmitLine(id.value_or(QString()));
    }
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_CaptureHistoryStore, RunScenario)
#include "tst_CaptureHistoryStore.moc"
