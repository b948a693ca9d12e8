#include "HistoryFixture.h"
#include "support/TestSupport.h"

#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/selection/SelectionEffects.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerArchiveStore.h"
#include "windows/history/HistoryItemActions.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QTest>

using namespace HistoryFixture;
using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::Capture::SelectionEffects;
using Ostrane::Platform::NativeMethods;
using Ostrane::Services::StickerArchive;
using Ostrane::Services::StickerArchiveStore;
using Ostrane::Services::TextLayerSnapshot;
using Ostrane::Windows::HistoryItemActions;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;

namespace {

Ostrane::Core::CaptureHistoryItemPtr ItemOf(const QString& id)
{
    for (const auto& item : Store::LoadAll()) {
        if (item->Id() == id)
            return item;
    }
    return nullptr;
}

StickerWindow* OnlySticker()
{
    const QList<StickerWindow*> open = StickerRegistry::Open();
    return open.size() == 1 ? open.constFirst() : nullptr;
}

QPoint NativeCorner(StickerWindow* sticker)
{
    QRect rect;
    NativeMethods::GetWindowRect(sticker->winId(), rect);
    return rect.topLeft();
}

} // namespace

class tst_HistoryItemActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pinRestoresTheStickerArchive();
    void pinWithoutArchiveAppliesTheProbedCard();
};

void tst_HistoryItemActions::init()
{
    ResetHistory();
}

void tst_HistoryItemActions::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
}

void tst_HistoryItemActions::pinRestoresTheStickerArchive()
{
    const QString id = Record(CaptureHistorySource::Save, {}, QSize(200, 150));
    const auto item = ItemOf(id);
    QVERIFY(item);
    StickerArchive archive;
    archive.HistoryId = id;
    archive.ClosedAt = QDateTime::currentDateTime();
    archive.State.X = 240;
    archive.State.Y = 180;
    archive.State.W = 332;
    archive.State.H = 257;
    archive.State.Scale = 1.5;
    archive.State.Locked = true;
    archive.Card.ContentRadiusPx = 12;
    archive.Card.StrokeWidthPx = 2;
    archive.Shapes = {std::make_shared<RectangleShape>(
        FloatRect(10, 10, 40, 30), 0xFFFF0000, 4, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0)};
    TextLayerSnapshot text;
    text.Text = u"note"_qs;
    text.Left = 20;
    text.Top = 60;
    archive.Texts = {text};
    StickerArchiveStore::TryWrite(archive);
    QVERIFY(StickerArchiveStore::TryRead(id));

    const LogWatch log;
    QCOMPARE(HistoryItemActions::PinAsSticker(*item, {}), HistoryItemActions::PinOutcome::Pinned);
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->HistoryId(), id);
    // The card effects the archive keeps, not a probe of the pixels.
    QVERIFY(sticker->HasBakedCaptureEffects());
    QCOMPARE(sticker->BakedCard(), (Ostrane::Core::Capture::CardGeometry{12, 2}));
    QVERIFY(!log.Contains(u"INFO"_qs, u"CaptureHistoryWindow: 历史贴图 外沿圆角="_qs));

    QTRY_VERIFY(log.Contains(u"INFO"_qs, u"StickerRestore: 已回灌现场 "_qs));
    QCOMPARE(sticker->Scale(), 1.5);
    QVERIFY(sticker->IsLocked());
    QTRY_COMPARE(NativeCorner(sticker), QPoint(240, 180));
    QCOMPARE(sticker->Annotation().CurrentShapes().size(), 1);
    QCOMPARE(sticker->Annotation().CurrentTexts().size(), 1);
    QCOMPARE(sticker->Annotation().CurrentTexts().constFirst().Text, u"note"_qs);
    QVERIFY(sticker->HasAnyAnnotationContent());
}

void tst_HistoryItemActions::pinWithoutArchiveAppliesTheProbedCard()
{
    // A capture with rounded corners baked in and no sticker archive.
    const QImage card = SelectionEffects::Create(Filled(QSize(200, 150), Qt::darkCyan), 20, false, 0, 0xFF0000FF);
    const AppSettings settings = HistoryOn();
    const std::optional<QString> id = Store::TryRecord(card, CaptureHistorySource::Save, std::nullopt, &settings);
    Store::WaitForPendingWrites();
    QVERIFY(id);
    const auto item = ItemOf(*id);
    QVERIFY(item);
    QVERIFY(!StickerArchiveStore::TryRead(*id));
    const LogWatch log;
    QCOMPARE(HistoryItemActions::PinAsSticker(*item, {}), HistoryItemActions::PinOutcome::Pinned);
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QVERIFY(sticker->HasBakedCaptureEffects());
    QVERIFY(sticker->BakedCard().RadiusPx > 0);
    QCOMPARE(sticker->BakedCard().StrokePx, 0.0f);
    QVERIFY(log.Contains(u"INFO"_qs, u"CaptureHistoryWindow: 历史贴图 外沿圆角="_qs));
    QCOMPARE(sticker->Scale(), 1.0);
    QVERIFY(!sticker->IsLocked());
    QVERIFY(!sticker->HasAnyAnnotationContent());
}

QTEST_MAIN(tst_HistoryItemActions)
#include "tst_HistoryItemActions.moc"
