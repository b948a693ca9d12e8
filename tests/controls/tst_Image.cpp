#include "controls/Image.h"
#include "support/LayoutRequests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>

using Ostrane::Controls::Image;

namespace {

// A ring of one colour on a clear ground, at the sizes a logo is drawn.
QIcon Ring(const QColor& color)
{
    QIcon icon;
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, side / 8.0));
        painter.drawEllipse(QRectF(pixmap.rect()).adjusted(side / 8.0, side / 8.0, -side / 8.0, -side / 8.0));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class tst_Image : public QObject
{
    Q_OBJECT

private slots:
    void anotherLookOfTheSameSizeIsDrawnWithoutARelayout_data();
    void anotherLookOfTheSameSizeIsDrawnWithoutARelayout();
};

void tst_Image::anotherLookOfTheSameSizeIsDrawnWithoutARelayout_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("box");
    QTest::addRow("enabled") << true << QSize(40, 30);
    QTest::addRow("disabled") << false << QSize(40, 30);
    QTest::addRow("square") << true << QSize(32, 32);
}

void tst_Image::anotherLookOfTheSameSizeIsDrawnWithoutARelayout()
{
    QFETCH(bool, enabled);
    QFETCH(QSize, box);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* image = new Image;
    image->setFixedSize(box);
    image->setEnabled(enabled);
    layout->addWidget(image);
    image->SetSource(Ring(Qt::black));
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCoreApplication::sendPostedEvents();

    LayoutRequests requests;
    row.installEventFilter(&requests);
    const QIcon white = Ring(Qt::white);
    image->SetSource(white);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(requests.Count, 0);

    // As a label showing the new picture draws it.
    QLabel label;
    label.setAlignment(Qt::AlignCenter);
    label.setFixedSize(box);
    label.setEnabled(enabled);
    label.setPixmap(white.pixmap(box, image->devicePixelRatioF()));
    const QImage drawn = Grab(*image);
    QCOMPARE(drawn, Grab(label));
    QVERIFY(drawn != QImage(drawn.size(), drawn.format()));
}

QTEST_MAIN(tst_Image)
#include "tst_Image.moc"
