#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "services/sticker/StickerTextBackfillService.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Services::StickerTextBackfillService;
using Tamrix::Test::LogWatch;
using Backfill = StickerTextBackfillService;
using std::chrono::milliseconds;

namespace {

void SetHistory(const QString& mode)
{
    AppSettings settings = *AppSettings::Load();
    settings.CaptureHistoryMode = mode;
    settings.CaptureHistoryMaxCount = 1000;
    QVERIFY(settings.Save());
}

QString Record(QColor colour, CaptureHistorySource source = CaptureHistorySource::Sticker)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    const std::optional<QString> id =
        CaptureHistoryStore::TryRecord(image, source, std::nullopt, AppSettings::Current().get());
    CaptureHistoryStore::WaitForPendingWrites();
    return id.value_or(QString());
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

QString TextOf(const QString& id)
{
    for (const auto& item : CaptureHistoryStore::LoadAll()) {
        if (item->Id() == id)
            return item->Text();
    }
    return u"<gone>"_qs;
}

// A clock that never sleeps and an engine that reads the picture's colour:
// red says "hello", green nothing, blue fails.
struct TestRun
{
    QList<milliseconds> Waits;
    int Recognitions = 0;
    int BusyReadings = 0; // readings of the request time that still change
    bool Ready = true;

    Backfill::Environment Environment()
    {
        Backfill::Environment environment;
        environment.Delay = [this](milliseconds span) -> QCoro::Task<void> {
            Waits.append(span);
            co_return;
        };
        environment.LastOcrRequestUtc = [this] {
            static qint64 tick = 0;
            if (BusyReadings > 0) {
                --BusyReadings;
                ++tick;
            }
            return QDateTime::fromMSecsSinceEpoch(tick, Qt::UTC);
        };
        environment.EngineReady = [this] { return Ready; };
        environment.Recognize = [this](QImage image) -> QCoro::Task<std::optional<QString>> {
            ++Recognitions;
            const QColor colour = image.pixelColor(0, 0);
            if (colour == Qt::blue)
                throw std::runtime_error("engine failed");
            co_return colour == Qt::red ? std::optional<QString>(u" hello "_qs) : std::nullopt;
        };
        return environment;
    }

    void Run() { QCoro::waitFor(Backfill::RunAsync(Environment())); }
};

} // namespace

class tst_StickerTextBackfillService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void historyOffReadsAndWritesNothing();
    void missingEngineMarksNothing();
    void eachPendingItemIsTriedOnce();
    void aRunTakesTheNewest200();
    void triedListIsRewrittenOnlyWhenPruned();
    void recognitionInUseKeepsItWaiting();
};

void tst_StickerTextBackfillService::init()
{
    CaptureHistoryStore::ClearAll();
    QFile::remove(Backfill::TriedPath());
    SetHistory(u"On"_qs);
}

void tst_StickerTextBackfillService::historyOffReadsAndWritesNothing()
{
    Record(Qt::red);
    SetHistory(u"Off"_qs);
    TestRun run;
    const LogWatch log;
    run.Run();
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerTextBackfill: 贴图历史未开启收集，跳过补识别。"_qs));
    QCOMPARE(run.Recognitions, 0);
    QVERIFY(!QFileInfo::exists(Backfill::TriedPath()));
    QCOMPARE(run.Waits, QList<milliseconds>{Backfill::StartDelay});
}

void tst_StickerTextBackfillService::missingEngineMarksNothing()
{
    const QString id = Record(Qt::red);
    TestRun run;
    run.Ready = false;
    const LogWatch log;
    run.Run();
    QCOMPARE(run.Recognitions, 0);
    QVERIFY(!QFileInfo::exists(Backfill::TriedPath()));
    QVERIFY(log.Messages(u"INFO"_qs).filter(u"StickerTextBackfill: 文字识别组件未安装"_qs).size() == 1);
    // Once the engine is there, the item is recognised after all.
    run.Ready = true;
    run.Run();
    QCOMPARE(TextOf(id), u"hello"_qs);
}

void tst_StickerTextBackfillService::eachPendingItemIsTriedOnce()
{
    const QString withText = Record(Qt::red);
    const QString empty = Record(Qt::green);
    const QString failing = Record(Qt::blue);
    const QString gone = Record(Qt::red);
    const QString triedBefore = Record(Qt::red);
    const QString notSticker = Record(Qt::red, CaptureHistorySource::Save);
    const QString hasText = Record(Qt::red);
    CaptureHistoryStore::TrySetText(hasText, u"known"_qs);
    WriteFile(Backfill::TriedPath(), triedBefore.toUtf8() + "\n");
    QVERIFY(QFile::remove(*CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(gone))));
    // The history drops a record whose picture is gone: nothing to try.

    TestRun run;
    const LogWatch log;
    run.Run();
    QCOMPARE(run.Recognitions, 3);
    QCOMPARE(TextOf(withText), u"hello"_qs);
    QCOMPARE(TextOf(empty), QString());
    QCOMPARE(TextOf(notSticker), QString());
    QCOMPARE(TextOf(hasText), u"known"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"StickerTextBackfill: 单条识别失败 "_qs + failing + u" — engine failed"_qs));
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerTextBackfill: 待补贴图 3 条，开始空闲补跑。"_qs));
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerTextBackfill: 本轮结束，补出文字 1 条 / 无文字或失败 2 条。"_qs));
    // A quiet span before and a pause after each picture.
    QCOMPARE(run.Waits.size(), 1 + 3 * 2);
    QStringList tried = QString::fromUtf8(ReadFile(Backfill::TriedPath())).split(u'\n', Qt::SkipEmptyParts);
    tried.sort();
    QStringList expected{triedBefore, empty, failing, withText};
    expected.sort();
    QCOMPARE(tried, expected);

    // The next start finds nothing left.
    const LogWatch again;
    TestRun next;
    next.Run();
    QCOMPARE(next.Recognitions, 0);
    QVERIFY(again.Contains(u"INFO"_qs, u"StickerTextBackfill: 没有待补识别的贴图记录。"_qs));
}

void tst_StickerTextBackfillService::aRunTakesTheNewest200()
{
    QStringList ids;
    for (int i = 0; i < 250; ++i)
        ids.prepend(Record(Qt::green));
    TestRun run;
    run.Run();
    QCOMPARE(run.Recognitions, 200);
    QStringList tried = QString::fromUtf8(ReadFile(Backfill::TriedPath())).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(tried, ids.mid(0, 200));
    TestRun next;
    next.Run();
    QCOMPARE(next.Recognitions, 50);
}

void tst_StickerTextBackfillService::triedListIsRewrittenOnlyWhenPruned()
{
    const QString a = Record(Qt::green);
    const QString b = Record(Qt::green);
    // Untidy but whole: left as it is.
    const QByteArray untidy = "  " + a.toUtf8() + "  \n\n" + b.toUtf8() + "\n";
    WriteFile(Backfill::TriedPath(), untidy);
    QCOMPARE(Backfill::LoadTriedIds(), (QStringList{a, b}));
    Backfill::PruneTried(Backfill::LoadTriedIds());
    QCOMPARE(ReadFile(Backfill::TriedPath()), untidy);

    WriteFile(Backfill::TriedPath(), untidy + "deleted_item\n" + a.toUtf8() + "\n");
    Backfill::PruneTried(Backfill::LoadTriedIds());
    QCOMPARE(ReadFile(Backfill::TriedPath()), a.toUtf8() + "\n" + b.toUtf8() + "\n" + a.toUtf8() + "\n");
    QCOMPARE(QDir(QFileInfo(Backfill::TriedPath()).absolutePath()).entryList({u"ocr_tried.txt*"_qs}, QDir::Files),
             QStringList{u"ocr_tried.txt"_qs});
}

void tst_StickerTextBackfillService::recognitionInUseKeepsItWaiting()
{
    Record(Qt::green);
    TestRun run;
    run.BusyReadings = 5;
    run.Run();
    QCOMPARE(run.Recognitions, 1);
    // Readings 1|2 and 3|4 differ, 5|6 agree: three quiet spans.
    QCOMPARE(run.Waits.count(Backfill::QuietSpan), 3);
}

QTEST_GUILESS_MAIN(tst_StickerTextBackfillService)
#include "tst_StickerTextBackfillService.moc"
