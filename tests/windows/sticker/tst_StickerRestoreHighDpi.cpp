#include "StickerDesktop.h"

#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerArchiveStore.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerRestoreService.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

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

class tst_StickerRestoreHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void outerCornerReturnsAtOneAndAHalf();
};

void tst_StickerRestoreHighDpi::outerCornerReturnsAtOneAndAHalf()
{
    AppSettings settings = *AppSettings::Load();
    settings.CaptureHistoryMode = u"On"_qs;
    QVERIFY(settings.Save());
    QImage image(90, 60, QImage::Format_ARGB32);
    image.fill(Qt::darkMagenta);
    const std::optional<QString> id = CaptureHistoryStore::TryRecord(image, CaptureHistorySource::Sticker, std::nullopt,
                                                                     AppSettings::Current().get());
    CaptureHistoryStore::WaitForPendingWrites();
    QVERIFY(id);
    StickerArchive archive;
    archive.HistoryId = *id;
    archive.State.X = 100;
    archive.State.Y = 100;
    archive.State.W = 183;
    archive.State.H = 138;
    archive.State.Scale = 1.5;
    QDir().mkpath(QFileInfo(StickerArchiveStore::SessionPath()).absolutePath());
    QFile session(StickerArchiveStore::SessionPath());
    QVERIFY(session.open(QIODevice::WriteOnly));
    session.write('[' + StickerArchiveStore::Serialize(archive) + ']');
    session.close();

    const LogWatch log;
    QCOMPARE(StickerRestoreService::RestoreActiveSession(), 1);
    QTRY_VERIFY(log.Contains(u"INFO"_qs, u"StickerRestore: 已回灌现场 "_qs + *id));
    StickerWindow* sticker = StickerRegistry::Open().value(0);
    QVERIFY(sticker);
    QCOMPARE(sticker->SafeScaling(), 1.5);
    QCOMPARE(sticker->Scale(), 1.5);
    // The content starts at (100 + 24, 100 + 24), so the outer corner is back.
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect.topLeft(), QPoint(100, 100));
    const std::optional<StickerArchive> again = sticker->BuildArchiveSnapshot();
    QVERIFY(again);
    QCOMPARE(QPoint(again->State.X, again->State.Y), QPoint(100, 100));
    delete sticker;
}

int main(int argc, char* argv[])
{
    StickerDesktop::SetXftDpi("Xft.dpi:\t144\n");
    QApplication app(argc, argv);
    tst_StickerRestoreHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StickerRestoreHighDpi.moc"
