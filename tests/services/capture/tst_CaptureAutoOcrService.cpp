#include "core/capture/ocr/PaddleOcrService.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureAutoOcrService.h"
#include "services/capture/CaptureSession.h"
#include "support/ComponentStaging.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::PaddleOcrService;
using Ostrane::Services::CaptureAutoOcrService;
using Ostrane::Services::CaptureSession;
using Tamrix::Test::LogWatch;

Q_DECLARE_METATYPE(CaptureHistorySource)

namespace {

const QString Prefix = u"CaptureAutoOcr: "_qs;

// The real engine, watched: what it was given and how many runs overlapped.
class WatchedEngine final : public OcrLineRecognizer
{
public:
    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) override
    {
        Seen.append(bitmap.size());
        MostInFlight = std::max(MostInFlight.load(), ++InFlight);
        if (OnRun)
            OnRun();
        return Real->ExtractLinesWithBoxesAsync(bitmap).then(QtFuture::Launch::Sync,
                                                             [this](const QList<OcrLineRegion>& lines) {
                                                                 --InFlight;
                                                                 return lines;
                                                             });
    }
    void Dispose() override { Real->Dispose(); }

    std::shared_ptr<PaddleOcrService> Real = std::make_shared<PaddleOcrService>();
    QList<QSize> Seen;
    std::atomic<int> InFlight{0};
    std::atomic<int> MostInFlight{0};
    std::function<void()> OnRun;
};

struct DrawnLine
{
    int Top = 0;
    QString Text;
};

// Black lines on white, each in a 40-pixel row from its top.
QImage Page(QSize size, const QList<DrawnLine>& lines)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"Noto Sans CJK SC"_qs);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const DrawnLine& line : lines)
        painter.drawText(QRect(40, line.Top, size.width() - 80, 40), Qt::AlignLeft | Qt::AlignVCenter, line.Text);
    return page;
}

QString Spaceless(QString text)
{
    return text.remove(u' ');
}

bool Unstage()
{
    const QString folder = Tamrix::Test::StagedPackageDir(u"ocr"_qs);
    return QDir(folder).removeRecursively() && QDir().mkpath(folder) && Tamrix::Test::StageComponent(u"ocr"_qs);
}

QString TextOf(const QString& id)
{
    for (const Ostrane::Core::CaptureHistoryItemPtr& item : CaptureHistoryStore::LoadAll())
        if (item->Id() == id)
            return item->Text();
    return u"<missing>"_qs;
}

// The log's lines of this service, as written.
QStringList ServiceLines(const LogWatch& log)
{
    QStringList lines;
    for (const QString& line : log.Lines())
        if (line.contains(Prefix))
            lines.append(line);
    return lines;
}

// Waits until the worker has ended with a line that starts so.
bool Logged(const LogWatch& log, const QString& level, const QString& start)
{
    return QTest::qWaitFor([&] { return log.Contains(level, start) && !CaptureAutoOcrService::IsWorkerRunning(); },
                           300000);
}

} // namespace

class tst_CaptureAutoOcrService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Subscribed as the application does.
        connect(&CaptureHistoryStore::Instance(), &CaptureHistoryStore::ItemRecorded, this,
                &CaptureAutoOcrService::OnItemRecorded, Qt::DirectConnection);
        CaptureAutoOcrService::SetDelay([this](std::chrono::milliseconds span) -> QCoro::Task<void> {
            m_waits.append(span);
            if (m_duringWait)
                std::exchange(m_duringWait, {})();
            co_return;
        });
        // Every request of the engine moves the clock on by a millisecond.
        CaptureSession::SetSharedOcrClock([] {
            static std::atomic<qint64> ticks{0};
            return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + ++ticks, Qt::UTC);
        });
    }

    void init()
    {
        QVERIFY(Tamrix::Test::StageOcrModels());
        m_engine = std::make_shared<WatchedEngine>();
        CaptureSession::SetSharedOcrService(m_engine);
        SetAutoOcr(true);
        m_waits.clear();
    }

    void cleanup()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!CaptureAutoOcrService::IsWorkerRunning(), 300000);
        CaptureSession::ShutdownSharedOcr();
        CaptureSession::SetSharedOcrService({});
    }

    void itemsThatNeedNoTextAreNotQueued_data()
    {
        QTest::addColumn<bool>("autoOcr");
        QTest::addColumn<CaptureHistorySource>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("setting off") << false << CaptureHistorySource::Save << QString();
        QTest::newRow("sticker") << true << CaptureHistorySource::Sticker << QString();
        QTest::newRow("text already set") << true << CaptureHistorySource::Clipboard << u"已有文字"_qs;
    }

    void itemsThatNeedNoTextAreNotQueued()
    {
        QFETCH(bool, autoOcr);
        QFETCH(CaptureHistorySource, source);
        QFETCH(QString, text);
        SetAutoOcr(autoOcr);
        const LogWatch log;
        QVERIFY(Record(Page(QSize(480, 120), {{40, u"Hello World"_qs}}), source,
                       text.isNull() ? std::nullopt : std::optional<QString>(text)));
        // The handler ran on the writer: a queued job would have started the worker.
        QVERIFY(!CaptureAutoOcrService::IsWorkerRunning());
        QVERIFY(ServiceLines(log).isEmpty());
        QVERIFY(m_engine->Seen.isEmpty());
    }

    void twoItemsAreReadOneAfterAnotherByOneWorker()
    {
        const LogWatch log;
        const std::optional<QString> first =
            Record(Page(QSize(480, 120), {{40, u"First capture"_qs}}), CaptureHistorySource::Save);
        const std::optional<QString> second =
            Record(Page(QSize(480, 120), {{40, u"Second capture"_qs}}), CaptureHistorySource::Clipboard);
        QVERIFY(first && second);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix + u"已写入可搜文本 "_qs + *second));
        const QStringList lines = ServiceLines(log);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression written(u"^INFO CaptureAutoOcr: 已写入可搜文本 (\\S+) 来源=(\\w+) 字数=(\\d+) "
                                         u"行框=1 耗时=\\d+ms$"_qs);
        const QStringList ids{*first, *second};
        const QStringList sources{u"Save"_qs, u"Clipboard"_qs};
        const QStringList texts{u"Firstcapture"_qs, u"Secondcapture"_qs};
        for (int i = 0; i < 2; ++i) {
            const QRegularExpressionMatch match = written.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QCOMPARE(match.captured(1), ids.at(i));
            QCOMPARE(match.captured(2), sources.at(i));
            QCOMPARE(Spaceless(TextOf(ids.at(i))), texts.at(i));
            QCOMPARE(match.captured(3).toInt(), TextOf(ids.at(i)).size());
            QVERIFY(QFile::exists(CaptureHistoryStore::GetOcrBoxPath(ids.at(i))));
        }
        QCOMPARE(m_engine->Seen.size(), 2);
        QCOMPARE(m_engine->MostInFlight.load(), 1);
    }

    void aMissingFileIsSkippedWithoutTheEngine()
    {
        const LogWatch log;
        const QDateTime requested = CaptureSession::LastOcrRequestUtc();
        CaptureAutoOcrService::OnItemRecorded(Item(u"20260101_000000_000_001"_qs));
        QVERIFY(Logged(log, u"INFO"_qs, Prefix));
        QCOMPARE(ServiceLines(log),
                 QStringList{u"INFO CaptureAutoOcr: 图片文件还没落地或已被裁剪，跳过 20260101_000000_000_001"_qs});
        QCOMPARE(CaptureSession::LastOcrRequestUtc(), requested);
    }

    void withoutTheRecognitionModelTheEngineIsNotAskedFor()
    {
        QVERIFY(Unstage());
        const LogWatch log;
        const QDateTime requested = CaptureSession::LastOcrRequestUtc();
        const std::optional<QString> id =
            Record(Page(QSize(480, 120), {{40, u"Hello World"_qs}}), CaptureHistorySource::Save);
        QVERIFY(id);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix));
        QCOMPARE(ServiceLines(log), QStringList{u"INFO CaptureAutoOcr: 文字识别组件未安装，跳过 "_qs + *id});
        QCOMPARE(CaptureSession::LastOcrRequestUtc(), requested);
        QVERIFY(m_engine->Seen.isEmpty());
    }

    void aFailingJobIsLoggedAndTheNextOneRuns()
    {
        const QString broken = u"20260101_000000_000_002"_qs;
        const QString file = CaptureHistoryStore::FullImageCandidates(broken).constFirst();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write("not a picture") > 0);
        garbage.close();
        const LogWatch log;
        CaptureAutoOcrService::OnItemRecorded(Item(broken));
        const std::optional<QString> next =
            Record(Page(QSize(480, 120), {{40, u"Next capture"_qs}}), CaptureHistorySource::Save);
        QVERIFY(next);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix + u"已写入可搜文本 "_qs + *next));
        const QRegularExpression failed(u"^WARN CaptureAutoOcr: 单条识别失败 "_qs + broken +
                                        u"（耗时=\\d+ms）— 图片读取失败$"_qs);
        QVERIFY2(failed.match(ServiceLines(log).value(0)).hasMatch(), qPrintable(ServiceLines(log).join(u'\n')));
        QCOMPARE(Spaceless(TextOf(*next)), u"Nextcapture"_qs);
    }

    void blankLinesOnlyStoreNothing()
    {
        const LogWatch log;
        const std::optional<QString> id = Record(Page(QSize(480, 120), {}), CaptureHistorySource::Save);
        QVERIFY(id);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix));
        const QRegularExpression none(u"^INFO CaptureAutoOcr: 未识别到文字 "_qs + *id + u" 480×120 耗时=\\d+ms$"_qs);
        QVERIFY2(none.match(ServiceLines(log).value(0)).hasMatch(), qPrintable(ServiceLines(log).join(u'\n')));
        QCOMPARE(ServiceLines(log).size(), 1);
        QCOMPARE(TextOf(*id), QString());
        QVERIFY(!QFile::exists(CaptureHistoryStore::GetOcrBoxPath(*id)));
    }

    void aTallLongScrollIsReadInOverlappingSegments()
    {
        // One line in each segment's own rows, and one whose top lies in the
        // last 80 rows of the first segment.
        const QImage page = Page(QSize(1000, 3000), {{100, u"Alpha segment"_qs},
                                                     {935, u"Overlap line"_qs},
                                                     {1500, u"Bravo segment"_qs},
                                                     {2200, u"Charlie segment"_qs},
                                                     {2850, u"Delta rows"_qs}});
        // Another feature asks for the engine during the first segment, and
        // once more during the first quiet step.
        m_engine->OnRun = [this] {
            m_engine->OnRun = {};
            (void)CaptureSession::GetSharedOcrService();
        };
        m_duringWait = [] { (void)CaptureSession::GetSharedOcrService(); };
        const LogWatch log;
        const std::optional<QString> id = Record(page, CaptureHistorySource::LongScroll);
        QVERIFY(id);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix + u"已写入可搜文本 "_qs));
        QCOMPARE(m_engine->Seen,
                 (QList<QSize>{QSize(1000, 1000), QSize(1000, 1000), QSize(1000, 1000), QSize(1000, 240)}));
        QCOMPARE(Spaceless(TextOf(*id)), u"Alphasegment\nOverlapline\nBravosegment\nCharliesegment\nDeltarows"_qs);
        QVERIFY(!QFile::exists(CaptureHistoryStore::GetOcrBoxPath(*id)));
        QCOMPARE(m_waits, (QList<std::chrono::milliseconds>{CaptureAutoOcrService::QuietStep,
                                                            CaptureAutoOcrService::QuietStep}));
        const QStringList lines = ServiceLines(log);
        QCOMPARE(lines.size(), 2);
        const int length = int(TextOf(*id).size());
        QCOMPARE(lines.at(0), u"INFO CaptureAutoOcr: 长截图分段完成 %1 1000×3000 段高=1000 重叠=80 用了 4 段 / 拼出 "
                              u"%2 字 / 行框 0"_qs.arg(*id)
                                  .arg(length));
        QVERIFY2(QRegularExpression(u"^INFO CaptureAutoOcr: 已写入可搜文本 %1 来源=LongScroll 字数=%2 行框=0 "
                                    u"耗时=\\d+ms$"_qs.arg(*id)
                                        .arg(length))
                     .match(lines.at(1))
                     .hasMatch(),
                 qPrintable(lines.at(1)));
    }

    void aLongScrollNoTallerThanItsSegmentIsReadInOnePass()
    {
        const LogWatch log;
        const std::optional<QString> id =
            Record(Page(QSize(1200, 1100), {{500, u"Single pass"_qs}}), CaptureHistorySource::LongScroll);
        QVERIFY(id);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix + u"已写入可搜文本 "_qs));
        QCOMPARE(m_engine->Seen, QList<QSize>{QSize(1200, 1100)});
        QVERIFY(QFile::exists(CaptureHistoryStore::GetOcrBoxPath(*id)));
        QCOMPARE(Spaceless(TextOf(*id)), u"Singlepass"_qs);
    }

    void aVeryTallLongScrollStopsAfterSixSegments()
    {
        QList<DrawnLine> lines;
        for (int i = 0; i < 9; ++i)
            lines.append({100 + 920 * i, u"Segment %1"_qs.arg(i + 1)});
        const LogWatch log;
        const std::optional<QString> id = Record(Page(QSize(1000, 8500), lines), CaptureHistorySource::LongScroll);
        QVERIFY(id);
        QVERIFY(Logged(log, u"INFO"_qs, Prefix + u"已写入可搜文本 "_qs));
        QCOMPARE(m_engine->Seen.size(), 6);
        QCOMPARE(ServiceLines(log).value(0), u"INFO CaptureAutoOcr: 长截图已达段数上限提前收手 "_qs + *id +
                                                 u" 段数=6 已覆盖高度=5600px / 总高=8500px"_qs);
        QCOMPARE(Spaceless(TextOf(*id)), u"Segment1\nSegment2\nSegment3\nSegment4\nSegment5\nSegment6"_qs);
    }

    void manyProducersNeverLeaveAJobBehind()
    {
        constexpr int Producers = 8;
        constexpr int Each = 25;
        const LogWatch log;
        QThreadPool producers;
        producers.setMaxThreadCount(Producers);
        for (int p = 0; p < Producers; ++p) {
            producers.start([p] {
                for (int i = 0; i < Each; ++i)
                    CaptureAutoOcrService::OnItemRecorded(Item(u"20260102_000000_%1_%2"_qs.arg(p).arg(i)));
            });
        }
        producers.waitForDone();
        QVERIFY(QTest::qWaitFor(
            [&] { return ServiceLines(log).size() == Producers * Each && !CaptureAutoOcrService::IsWorkerRunning(); },
            300000));
    }

    void aVeryTallPictureLoads()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"tall.png"_qs);
        QImage tall(1200, 30000, QImage::Format_RGB32);
        tall.fill(Qt::white);
        QVERIFY(tall.save(path, "PNG"));
        QCOMPARE(CaptureAutoOcrService::LoadBitmap(path).size(), QSize(1200, 30000));
    }

private:
    static void SetAutoOcr(bool on)
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        settings->CaptureAutoOcr = on;
        settings->CaptureHistoryMode = u"On"_qs;
        QVERIFY(settings->Save());
    }

    // Recorded into the history, its notification raised and handled.
    static std::optional<QString> Record(const QImage& image, CaptureHistorySource source,
                                         const std::optional<QString>& text = std::nullopt)
    {
        const std::optional<QString> id =
            CaptureHistoryStore::TryRecord(image, source, std::nullopt, AppSettings::Current().get(), text);
        CaptureHistoryStore::WaitForPendingWrites();
        return id;
    }

    static Ostrane::Core::CaptureHistoryItemPtr Item(const QString& id)
    {
        return std::make_shared<CaptureHistoryItem>(id, QDateTime::currentDateTime(), 10, 10,
                                                    CaptureHistorySource::Save, QString(), 0, QString());
    }

    std::shared_ptr<WatchedEngine> m_engine;
    QList<std::chrono::milliseconds> m_waits;
    std::function<void()> m_duringWait;
};

QTEST_MAIN(tst_CaptureAutoOcrService)
#include "tst_CaptureAutoOcrService.moc"
