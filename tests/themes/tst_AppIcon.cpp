// The window icon is the drawn icon, size for size and pixel for pixel,
// kept unpremultiplied: the form the window system takes, so that a window
// that shows sends it without converting it again.

#include "themes/AppIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

using Ostrane::Themes::AppIcon;

class tst_AppIcon : public QObject
{
    Q_OBJECT

private slots:
    void windowIconIsTheDrawnIcon_data();
    void windowIconIsTheDrawnIcon();
};

void tst_AppIcon::windowIconIsTheDrawnIcon_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_AppIcon::windowIconIsTheDrawnIcon()
{
    QFETCH(bool, dark);
    const QIcon drawn = AppIcon::Draw(dark);
    const QIcon window = AppIcon::ForWindow(dark);
    QCOMPARE(window.availableSizes(), drawn.availableSizes());
    QVERIFY(!window.availableSizes().isEmpty());
    for (const QSize& size : window.availableSizes()) {
        const QImage kept = window.pixmap(size).toImage();
        QCOMPARE(kept.size(), size);
        QCOMPARE(kept.format(), QImage::Format_ARGB32);
        QCOMPARE(kept, drawn.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(tst_AppIcon)
#include "tst_AppIcon.moc"
