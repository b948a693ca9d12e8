#include "support/TestSupport.h"

#include "core/capture/StickerImageAdjust.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::Capture::StickerImageAdjustState;
using Ostrane::Windows::StickerImageAdjustController;
using Ostrane::Windows::StickerMenuMarks;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;

namespace {

// Every pixel different, so a misplaced pixel shows.
QImage Distinct(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 & 255, y * 11 & 255, (x * y) & 255));
    }
    return image;
}

QPointer<StickerWindow> Make(const QImage& image)
{
    return new StickerWindow(image);
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->Text() == text)
            return true;
    }
    return false;
}

QImage Straight(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_StickerImageAdjustController : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void steps_data();
    void steps();
    void ignoredByStickersThatAreNotPictures();
    void refusedWhileBusy();
    void menuShowsTheState();
    void historyImageFollows();
    void replacedPictureKeepsTheScale();
    void externalReplaceDropsTheBaseline();
};

void tst_StickerImageAdjustController::cleanup()
{
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

void tst_StickerImageAdjustController::steps_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<StickerImageAdjustState>("state");
    QTest::addColumn<bool>("baseline");
    QTest::newRow("four right turns restore the start")
        << QStringList{u"rotR"_qs, u"rotR"_qs, u"rotR"_qs, u"rotR"_qs} << StickerImageAdjustState() << false;
    QTest::newRow("both mirrors are a half turn")
        << QStringList{u"flipH"_qs, u"flipV"_qs} << StickerImageAdjustState(0, true, true, false, false, 0) << true;
    QTest::newRow("mirror after a turn is the other source axis")
        << QStringList{u"rotR"_qs, u"flipH"_qs} << StickerImageAdjustState(90, false, true, false, false, 0) << true;
    QTest::newRow("reset all") << QStringList{u"rotL"_qs, u"gray"_qs, u"invert"_qs, u"resetAll"_qs}
                               << StickerImageAdjustState() << false;
    QTest::newRow("reset geometry keeps grey") << QStringList{u"rotL"_qs, u"gray"_qs, u"resetGeo"_qs}
                                               << StickerImageAdjustState(0, false, false, true, false, 0) << true;
    QTest::newRow("unknown tag") << QStringList{u"spin"_qs} << StickerImageAdjustState() << false;
}

void tst_StickerImageAdjustController::steps()
{
    QFETCH(QStringList, tags);
    QFETCH(StickerImageAdjustState, state);
    QFETCH(bool, baseline);
    const QImage start = Distinct(6, 4);
    const QPointer<StickerWindow> sticker = Make(start);
    for (const QString& tag : tags)
        sticker->ImageAdjust().OnImageAdjustClick(tag);
    QCOMPARE(sticker->ImageAdjust().ImageAdjustState(), state);
    QCOMPARE(sticker->ImageAdjust().HasBaseline(), baseline);
    const QImage expected = Ostrane::Core::Capture::StickerImageAdjust::Apply(start, state);
    QCOMPARE(Straight(sticker->Image()), expected);
    QCOMPARE(sticker->SourceWidth(), expected.width());
    QCOMPARE(sticker->SourceHeight(), expected.height());
    if (state.IsIdentity())
        QCOMPARE(Straight(sticker->Image()), Straight(start));
}

void tst_StickerImageAdjustController::ignoredByStickersThatAreNotPictures()
{
    const QImage start = Distinct(6, 4);
    const QPointer<StickerWindow> colour = new StickerWindow(start, u"#FF0000"_qs, std::nullopt, QImage(), {}, 0);
    colour->ImageAdjust().OnImageAdjustClick(u"rotR"_qs);
    QCOMPARE(colour->ImageAdjust().ImageAdjustState(), StickerImageAdjustState());

    const QPointer<StickerWindow> locked = Make(start);
    locked->ApplyArchiveState([] {
        Ostrane::Services::StickerArchive archive;
        archive.State.Locked = true;
        return archive;
    }());
    QVERIFY(locked->IsLocked());
    locked->ImageAdjust().OnImageAdjustClick(u"rotR"_qs);
    QCOMPARE(locked->SourceWidth(), 6);
    QVERIFY(!locked->ImageAdjust().HasBaseline());
}

void tst_StickerImageAdjustController::refusedWhileBusy()
{
    const QPointer<StickerWindow> sticker = Make(Distinct(6, 4));
    sticker->TranslateBusy().store(1);
    sticker->ImageAdjust().OnImageAdjustClick(u"rotR"_qs);
    QCOMPARE(sticker->SourceWidth(), 6);
    QVERIFY(ToastShown(u"正在处理中，请稍候…"_qs));
    sticker->TranslateBusy().store(0);
    // The same preset as now changes nothing either.
    sticker->ImageAdjust().OnBrightnessPresetClick(0);
    QCOMPARE(sticker->ImageAdjust().ImageAdjustState(), StickerImageAdjustState());
}

void tst_StickerImageAdjustController::menuShowsTheState()
{
    const QPointer<StickerWindow> sticker = Make(Distinct(6, 4));
    sticker->ImageAdjust().OnBrightnessPresetClick(15);
    sticker->UpdateContextMenuState();
    QAction* brightness = sticker->MenuItem(u"MenuAdjustBrightness"_qs);
    QVERIFY(brightness && brightness->menu());
    QCOMPARE(brightness->text(), u"亮度(+15%)"_qs);
    QVERIFY(StickerMenuMarks::IsOn(brightness));
    QStringList marked, texts;
    for (QAction* item : brightness->menu()->actions()) {
        texts << item->text();
        if (StickerMenuMarks::IsOn(item))
            marked << item->text();
    }
    QCOMPARE(texts,
             (QStringList{u"-50%"_qs, u"-30%"_qs, u"-15%"_qs, u"0%（原始）"_qs, u"+15%"_qs, u"+30%"_qs, u"+50%"_qs}));
    QCOMPARE(marked, QStringList{u"+15%"_qs});
    QVERIFY(!sticker->MenuItem(u"MenuAdjustResetGeometry"_qs)->isEnabled());
    QVERIFY(sticker->MenuItem(u"MenuAdjustResetAll"_qs)->isEnabled());
    QVERIFY(!StickerMenuMarks::IsOn(sticker->MenuItem(u"MenuAdjustGray"_qs)));
    QCOMPARE(StickerImageAdjustController::FormatBrightness(-30), u"-30%"_qs);
    QCOMPARE(StickerImageAdjustController::FormatBrightness(0), u"0%"_qs);
}

void tst_StickerImageAdjustController::historyImageFollows()
{
    const QImage start = Distinct(6, 4);
    Ostrane::Core::AppSettings settings;
    settings.CaptureHistoryMode = u"On"_qs;
    const std::optional<QString> id =
        CaptureHistoryStore::TryRecord(start, CaptureHistorySource::Sticker, std::nullopt, &settings);
    QVERIFY(id);
    CaptureHistoryStore::WaitForPendingWrites();
    QVERIFY(CaptureHistoryStore::SaveCleanImage(*id, start));
    const QPointer<StickerWindow> sticker = Make(start);
    sticker->SetHistoryId(*id);
    sticker->ImageAdjust().OnImageAdjustClick(u"rotR"_qs);
    CaptureHistoryStore::WaitForPendingWrites();
    const std::optional<QString> clean = CaptureHistoryStore::ResolveCleanImagePath(*id);
    QVERIFY(clean);
    QTRY_COMPARE(QImage(*clean).size(), QSize(4, 6));
    const std::optional<QString> full =
        CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(*id));
    QVERIFY(full);
    QCOMPARE(QImage(*full).size(), QSize(4, 6));
}

void tst_StickerImageAdjustController::replacedPictureKeepsTheScale()
{
    const QPointer<StickerWindow> sticker =
        new StickerWindow(Distinct(40, 20), std::nullopt, std::nullopt, QImage(), {}, 0);
    sticker->ApplyStickerScaleAnchored(2.0, u"测试"_qs);
    QCOMPARE(sticker->Scale(), 2.0);
    const Tamrix::Test::LogWatch log;
    sticker->ReplaceImage(Distinct(10, 30), true);
    QCOMPARE(sticker->Scale(), 2.0);
    QCOMPARE(sticker->SourceWidth(), 10);
    QVERIFY(sticker->IsTransparentImage());
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 原地换图 源图 40x20→10x30"_qs));
}

void tst_StickerImageAdjustController::externalReplaceDropsTheBaseline()
{
    const QPointer<StickerWindow> sticker = Make(Distinct(6, 4));
    sticker->ImageAdjust().OnImageAdjustClick(u"gray"_qs);
    QVERIFY(sticker->ImageAdjust().HasBaseline());
    const QImage other = Distinct(3, 3);
    sticker->ReplaceImage(other, false);
    QVERIFY(!sticker->ImageAdjust().HasBaseline());
    QCOMPARE(sticker->ImageAdjust().ImageAdjustState(), StickerImageAdjustState());
    // The next change starts from the new picture.
    sticker->ImageAdjust().OnImageAdjustClick(u"invert"_qs);
    QCOMPARE(Straight(sticker->Image()),
             Ostrane::Core::Capture::StickerImageAdjust::Apply(other, StickerImageAdjustState().WithInvert(true)));
}

QTEST_MAIN(tst_StickerImageAdjustController)
#include "tst_StickerImageAdjustController.moc"
