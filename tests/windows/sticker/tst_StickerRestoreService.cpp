#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerArchiveStore.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerRestoreService.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <limits>

using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Platform::NativeMethods;
using Ostrane::Services::StickerArchive;
using Ostrane::Services::StickerArchiveStore;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerRestoreService;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;

namespace {

QString Record(QSize size, QColor colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const std::optional<QString> id = CaptureHistoryStore::TryRecord(image, CaptureHistorySource::Sticker, std::nullopt,
                                                                     AppSettings::Current().get());
    CaptureHistoryStore::WaitForPendingWrites();
    return id.value_or(QString());
}

StickerArchive ArchiveAt(const QString& id, int x, int y, qint64 closedAtMs = 1767268800000LL)
{
    StickerArchive a;
    a.HistoryId = id;
    a.ClosedAt = QDateTime::fromMSecsSinceEpoch(closedAtMs);
    a.State.X = x;
    a.State.Y = y;
    a.State.W = 100;
    a.State.H = 80;
    return a;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void WriteSession(const QList<QByteArray>& elements)
{
    WriteFile(StickerArchiveStore::SessionPath(), '[' + elements.join(',') + ']');
}

StickerWindow* StickerOf(const QString& id)
{
    for (StickerWindow* sticker : StickerRegistry::Open()) {
        if (sticker->HistoryId() == id)
            return sticker;
    }
    return nullptr;
}

QPoint NativeCorner(StickerWindow* sticker)
{
    QRect rect;
    NativeMethods::GetWindowRect(sticker->winId(), rect);
    return rect.topLeft();
}

void CloseAll()
{
    for (StickerWindow* sticker : StickerRegistry::Open())
        sticker->close();
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
}

// A PNG whose header claims a picture far beyond the reader's allocation limit.
QByteArray HugePngHeader()
{
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    tiny.save(&buffer, "PNG");
    // Width and height sit at bytes 16..23, inside the IHDR chunk whose CRC
    // follows at 29.
    const quint32 side = qToBigEndian<quint32>(100000);
    memcpy(png.data() + 16, &side, 4);
    memcpy(png.data() + 20, &side, 4);
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    const quint32 sum = qToBigEndian<quint32>(~crc);
    memcpy(png.data() + 29, &sum, 4);
    return png;
}

} // namespace

class tst_StickerRestoreService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sessionComesBackWhereItWas();
    void damagedEntriesCostOnlyThemselves_data();
    void damagedEntriesCostOnlyThemselves();
    void restoreLastTakesTheNewestClosed_data();
    void restoreLastTakesTheNewestClosed();
    void restoreLastDropsArchivesWithoutImages();
    void oversizedStickerArchivesItsRealWindow();
    void replayedScaleStaysInRange_data();
    void replayedScaleStaysInRange();
};

void tst_StickerRestoreService::initTestCase()
{
    AppSettings settings = *AppSettings::Load();
    settings.CaptureHistoryMode = u"On"_qs;
    settings.CaptureHistoryMaxCount = 500;
    QVERIFY(settings.Save());
}

void tst_StickerRestoreService::cleanup()
{
    CloseAll();
    AppSettings settings = *AppSettings::Load();
    settings.StickerRestoreSortMode = u"ClosedAt"_qs;
    QVERIFY(settings.Save());
    StickerArchiveStore::ClearActiveSession();
    QDir(StickerArchiveStore::ArchiveDirectory()).removeRecursively();
}

void tst_StickerRestoreService::sessionComesBackWhereItWas()
{
    const QString a = Record(QSize(120, 90));
    const QString b = Record(QSize(200, 60), Qt::darkRed);
    StickerArchive locked = ArchiveAt(a, 100, 120);
    locked.State.Locked = true;
    WriteSession({StickerArchiveStore::Serialize(locked), StickerArchiveStore::Serialize(ArchiveAt(b, 400, 300))});

    const LogWatch log;
    QCOMPARE(StickerRestoreService::RestoreActiveSession(), 2);
    QVERIFY(!QFileInfo::exists(StickerArchiveStore::SessionPath()));
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerRestore: 成功恢复会话贴图 2/2 张"_qs));
    StickerWindow* first = StickerOf(a);
    StickerWindow* second = StickerOf(b);
    QVERIFY(first && second);
    QTRY_VERIFY(log.Messages(u"INFO"_qs).filter(u"StickerRestore: 已回灌现场 "_qs).size() == 2);
    QCOMPARE(NativeCorner(first), QPoint(100, 120));
    QCOMPARE(NativeCorner(second), QPoint(400, 300));
    QVERIFY(first->IsLocked() && !second->IsLocked());
    QVERIFY(!first->CountsAsUse());
    QCOMPARE(first->Image().size(), QSize(120, 90));

    // Their snapshots give the same places back, and the exit's save lists both.
    StickerArchiveStore::SaveActiveSession();
    const QList<StickerArchive> saved = StickerArchiveStore::LoadActiveSession();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(QPoint(saved.at(0).State.X, saved.at(0).State.Y), QPoint(100, 120));
    QVERIFY(saved.at(0).State.Locked);
    QCOMPARE(QPoint(saved.at(1).State.X, saved.at(1).State.Y), QPoint(400, 300));

    // Closing both archives each and, after the coalescing wait, leaves no session.
    first->close();
    second->close();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(StickerArchiveStore::SessionPath()), 10000);
    const std::optional<StickerArchive> archived = StickerArchiveStore::TryRead(a);
    QVERIFY(archived && archived->State.Locked && archived->State.X == 100);
    QVERIFY(StickerArchiveStore::TryRead(b));
}

void tst_StickerRestoreService::damagedEntriesCostOnlyThemselves_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("restored");
    QTest::addColumn<int>("warnings"); // of the restore, naming the bad entry
    QTest::newRow("truncated history PNG") << u"truncated"_qs << 1 << 1;
    QTest::newRow("PNG header of 100000x100000") << u"huge"_qs << 1 << 1;
    QTest::newRow("sizes of 2147483647") << u"sizes"_qs << 2 << 1;
    QTest::newRow("image gone") << u"gone"_qs << 1 << 0;
}

void tst_StickerRestoreService::damagedEntriesCostOnlyThemselves()
{
    QFETCH(QString, damage);
    QFETCH(int, restored);
    QFETCH(int, warnings);
    const QString good = Record(QSize(50, 50));
    const QString bad = Record(QSize(60, 40), Qt::darkGreen);
    const std::optional<QString> badFound =
        CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(bad));
    QVERIFY2(badFound, qPrintable(bad + u" " + CaptureHistoryStore::FullImageCandidates(bad).join(u',')));
    const QString badImage = *badFound;
    StickerArchive badArchive = ArchiveAt(bad, 300, 300);
    if (damage == u"truncated") {
        QFile file(badImage);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == u"huge") {
        WriteFile(badImage, HugePngHeader());
    } else if (damage == u"sizes") {
        badArchive.State.X = badArchive.State.Y = std::numeric_limits<int>::max();
        badArchive.State.W = badArchive.State.H = std::numeric_limits<int>::max();
    } else {
        QVERIFY(QFile::remove(badImage));
    }
    WriteSession({StickerArchiveStore::Serialize(badArchive), StickerArchiveStore::Serialize(ArchiveAt(good, 80, 90))});

    const LogWatch log;
    QCOMPARE(StickerRestoreService::RestoreActiveSession(), restored);
    QTRY_COMPARE(log.Messages(u"INFO"_qs).filter(u"StickerRestore: 已回灌现场 "_qs).size(), restored);
    QVERIFY(StickerOf(good));
    QCOMPARE(NativeCorner(StickerOf(good)), QPoint(80, 90));
    const QStringList named = log.Messages(u"WARN"_qs).filter(u"StickerRestore"_qs).filter(bad);
    QCOMPARE(named.size(), warnings);
    if (damage == u"sizes") {
        const std::optional<StickerArchive> clamped = StickerOf(bad)->BuildArchiveSnapshot();
        QVERIFY(clamped && clamped->State.W <= StickerRestoreService::MaxWindowPx);
    }
}

void tst_StickerRestoreService::restoreLastTakesTheNewestClosed_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("earlyCaptureFirst");
    QTest::newRow("by close time") << u"ClosedAt"_qs << true;
    QTest::newRow("by capture time") << u"created"_qs << false;
}

void tst_StickerRestoreService::restoreLastTakesTheNewestClosed()
{
    QFETCH(QString, mode);
    QFETCH(bool, earlyCaptureFirst);
    AppSettings settings = *AppSettings::Load();
    settings.StickerRestoreSortMode = mode;
    QVERIFY(settings.Save());
    const QString early = Record(QSize(40, 40));
    const QString late = Record(QSize(40, 40), Qt::darkYellow);
    // Captured early but closed last.
    StickerArchiveStore::TryWrite(ArchiveAt(early, 10, 10, 1767268900000LL));
    StickerArchiveStore::TryWrite(ArchiveAt(late, 20, 20, 1767268800000LL));

    StickerRestoreService::RestoreLast();
    const QString first = earlyCaptureFirst ? early : late;
    const QString second = earlyCaptureFirst ? late : early;
    QVERIFY(StickerOf(first) && !StickerOf(second));
    QVERIFY(StickerOf(first)->CountsAsUse());
    // The open one is skipped the next time.
    StickerRestoreService::RestoreLast();
    QVERIFY(StickerOf(second));
    const LogWatch log;
    StickerRestoreService::RestoreLast();
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerRestore: 没有可恢复的贴图存档"_qs));
    QCOMPARE(StickerRegistry::Open().size(), 2);
}

void tst_StickerRestoreService::restoreLastDropsArchivesWithoutImages()
{
    const QString kept = Record(QSize(30, 30));
    const QString gone = Record(QSize(30, 30), Qt::blue);
    StickerArchiveStore::TryWrite(ArchiveAt(kept, 10, 10, 1767268800000LL));
    StickerArchiveStore::TryWrite(ArchiveAt(gone, 10, 10, 1767268900000LL));
    QVERIFY(QFile::remove(*CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(gone))));
    // The newest has a picture that does not decode: it stays for another time.
    const QString broken = Record(QSize(30, 30), Qt::cyan);
    StickerArchiveStore::TryWrite(ArchiveAt(broken, 10, 10, 1767269000000LL));
    WriteFile(*CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(broken)), HugePngHeader());
    const LogWatch log;
    StickerRestoreService::RestoreLast();
    QVERIFY2(log.Contains(u"INFO"_qs, u"StickerRestore: 存档对应的历史图片已不存在，清档 "_qs + gone),
             qPrintable(log.Lines().join(u'\n')));
    QVERIFY(!QFileInfo::exists(StickerArchiveStore::PathOf(gone)));
    QVERIFY(StickerOf(kept));
    QVERIFY(!StickerOf(broken));
    QVERIFY(QFileInfo::exists(StickerArchiveStore::PathOf(broken)));
    QCOMPARE(log.Messages(u"WARN"_qs).filter(u"StickerRestore: 历史底图无法读取，保留存档 "_qs + broken).size(), 1);
}

void tst_StickerRestoreService::oversizedStickerArchivesItsRealWindow()
{
    QImage image(3000, 2400, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    auto* sticker = new StickerWindow(image);
    QVERIFY(!sticker->BuildArchiveSnapshot());
    sticker->SetHistoryId(u"oversized"_qs);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->show();
    QVERIFY(opened.wait(5000));
    QRect native;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), native));
    QVERIFY(native.width() < 3000);
    const std::optional<StickerArchive> archive = sticker->BuildArchiveSnapshot();
    QVERIFY(archive);
    QCOMPARE(QRect(archive->State.X, archive->State.Y, archive->State.W, archive->State.H), native);
    delete sticker;
}

void tst_StickerRestoreService::replayedScaleStaysInRange_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("replayed");
    QTest::newRow("0 gives 1") << QSize(40, 40) << 0.0 << 1.0;
    QTest::newRow("negative gives 1") << QSize(40, 40) << -3.0 << 1.0;
    QTest::newRow("0.1 gives 0.2") << QSize(40, 40) << 0.1 << 0.2;
    QTest::newRow("above the maximum") << QSize(40, 40) << 99.0 << 5.0;
    // 16000 / 100000: no scale of 0.2 or more fits.
    QTest::newRow("picture beyond 80000 px") << QSize(100000, 2) << 1.0 << 0.16;
}

void tst_StickerRestoreService::replayedScaleStaysInRange()
{
    QFETCH(QSize, source);
    QFETCH(double, stored);
    QFETCH(double, replayed);
    QImage image(source, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    auto* sticker = new StickerWindow(image);
    StickerArchive archive = ArchiveAt(QString(), 0, 0);
    archive.State.Scale = stored;
    sticker->ApplyArchiveState(archive);
    QCOMPARE(sticker->Scale(), replayed);
    delete sticker;
}

QTEST_MAIN(tst_StickerRestoreService)
#include "tst_StickerRestoreService.moc"
