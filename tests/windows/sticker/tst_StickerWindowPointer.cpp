#include "StickerDesktop.h"
#include "StickerTestWindows.h"

#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QPointer>
#include <QTest>

using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::Settle;
using Tamrix::Test::RunXdotool;

class tst_StickerWindowPointer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sidePress_data();
    void sidePress();
};

void tst_StickerWindowPointer::cleanup()
{
    RunXdotool({u"mouseup"_qs, u"1"_qs});
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

void tst_StickerWindowPointer::sidePress_data()
{
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("resizes");

    // Content at (100, 100) 600x400; the thumbnail of its bottom-right corner
    // shows (550, 350)-(700, 500). Both presses lie 2 px inside the right side.
    QTest::newRow("a sticker's side resizes") << false << QPoint(698, 300) << true;
    QTest::newRow("a thumbnail's side drags") << true << QPoint(698, 425) << false;
}

void tst_StickerWindowPointer::sidePress()
{
    QFETCH(bool, thumbnail);
    QFETCH(QPoint, press);
    QFETCH(bool, resizes);
    const QPointer<StickerWindow> sticker = OpenSticker(Picture(600, 400), QPoint(100, 100));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    if (thumbnail) {
        QVERIFY(MouseTo(700, 500));
        Settle();
        QVERIFY(RunXdotool({u"key"_qs, u"shift+r"_qs}));
        QTRY_VERIFY(sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
        QTRY_COMPARE(sticker->WindowRectPx(), QRect(534, 334, 182, 182));
    }
    const QRect before = sticker->WindowRectPx();
    QVERIFY(MouseTo(press.x(), press.y()));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsEdgeResizeActive() || sticker->IsWindowDragActive());
    QCOMPARE(sticker->IsEdgeResizeActive(), resizes);
    QCOMPARE(sticker->IsWindowDragActive(), !resizes);
    for (int dx = 10; dx <= 40; dx += 10)
        QVERIFY(MouseTo(press.x() + dx, press.y()));
    Settle();
    // A resize widens the window; a drag moves it whole.
    QTRY_VERIFY(sticker->WindowRectPx() != before);
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsEdgeResizeActive() && !sticker->IsWindowDragActive());
    const QRect after = sticker->WindowRectPx();
    if (resizes) {
        QCOMPARE(after.left(), before.left());
        QVERIFY(after.width() > before.width());
    } else {
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.topLeft(), before.topLeft() + QPoint(40, 0));
    }
}

QTEST_MAIN(tst_StickerWindowPointer)
#include "tst_StickerWindowPointer.moc"
