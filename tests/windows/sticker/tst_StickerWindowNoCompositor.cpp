#include "StickerDesktop.h"

#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Windows::StickerWindow;

class tst_StickerWindowNoCompositor : public QObject
{
    Q_OBJECT

private slots:
    void boundingShapeIsTheCard();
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

QTEST_MAIN(tst_StickerWindowNoCompositor)
#include "tst_StickerWindowNoCompositor.moc"
