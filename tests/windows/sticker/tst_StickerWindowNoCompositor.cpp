#include "StickerDesktop.h"

#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Windows::StickerWindow;

class tst_StickerWindowNoCompositor : public QObject
{
    Q_OBJECT

private slots:
    void boundingShapeIsTheCard();
    void idleStickerDrawsItselfAgainWhenExposed();
};

void tst_StickerWindowNoCompositor::boundingShapeIsTheCard()
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    auto* sticker = new StickerWindow(image);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    sticker->show();
    QVERIFY(opened.wait(5000));
    // Without a compositor the transparent margin would show black.
    const QString shape =
        StickerDesktop::Run(u"xwininfo"_qs, {u"-shape"_qs, u"-id"_qs, QString::number(sticker->winId())});
    QVERIFY2(shape.contains(u"Window shape extents:  300x200+16+16"_qs), qPrintable(shape));
    sticker->close();
}

void tst_StickerWindowNoCompositor::idleStickerDrawsItselfAgainWhenExposed()
{
    auto* sticker = new StickerWindow(StickerDesktop::Picture(300, 200));
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    sticker->show();
    QVERIFY(opened.wait(5000));
    const QPoint inside(16 + 150, 16 + 100);
    TAMRIX_WAIT_ROOT_COLOUR(sticker, inside, StickerDesktop::Ink);
    // Left alone, the sticker gives its window's frame of pixels back.
    QTRY_VERIFY_WITH_TIMEOUT(sticker->backingStore()->size().isEmpty(), 15000);

    // A server without a backing store wipes an uncovered window and asks
    // for it again: it is drawn from the picture.
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const quint32 blue = 0xFF0000FF;
    xcb_change_window_attributes(connection, sticker->winId(), XCB_CW_BACK_PIXEL, &blue);
    xcb_clear_area(connection, 1, sticker->winId(), 0, 0, 0, 0);
    xcb_flush(connection);
    TAMRIX_WAIT_ROOT_COLOUR(sticker, inside, StickerDesktop::Ink);
    QCOMPARE(sticker->backingStore()->size(), sticker->size());
    sticker->close();
}

QTEST_MAIN(tst_StickerWindowNoCompositor)
#include "tst_StickerWindowNoCompositor.moc"
