#include "controls/MenuEntry.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/ArrowHeadSwatch.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Core::Capture::Annotations::ArrowAnnotationStyle;

namespace {

QImage Rendered(const ArrowHeadSwatch& swatch)
{
    QImage image(swatch.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    swatch.Render(painter);
    return image;
}

int InkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class tst_ArrowHeadStyleMenu : public QObject
{
    Q_OBJECT

private slots:
    void displayNames_data();
    void displayNames();
    void pickingMarksTheEntryCurrent();
    void syncRepaintsOnlyWhatChanged();
    void smallSwatchesDrawNothing_data();
    void smallSwatchesDrawNothing();
    void tailMenuDrawsSingleGenericHeads();
};

void tst_ArrowHeadStyleMenu::displayNames_data()
{
    QTest::addColumn<ArrowAnnotationStyle>("style");
    QTest::addColumn<QString>("name");
    const QStringList names{u"设计箭头"_qs, u"尖锐箭头"_qs, u"凹口箭头"_qs, u"弧边燕尾"_qs,
                            u"笔锋箭头"_qs, u"开口 V"_qs,   u"空心三角"_qs, u"实心菱形"_qs,
                            u"空心菱形"_qs, u"实心圆点"_qs, u"空心圆"_qs};
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << ArrowHeadStyleMenu::Styles()[i] << names[i];
    QTest::newRow("outside the table") << static_cast<ArrowAnnotationStyle>(99) << u"99"_qs;
}

void tst_ArrowHeadStyleMenu::displayNames()
{
    QFETCH(ArrowAnnotationStyle, style);
    QFETCH(QString, name);
    QCOMPARE(ArrowHeadStyleMenu::DisplayName(style), name);
}

void tst_ArrowHeadStyleMenu::pickingMarksTheEntryCurrent()
{
    ArrowHeadStyleMenu menu(true, true);
    QCOMPARE(menu.Items().size(), 11);
    QSignalSpy picked(&menu, &ArrowHeadStyleMenu::Picked);
    bool currentWhenPicked = false;
    connect(&menu, &ArrowHeadStyleMenu::Picked, this, [&] { currentWhenPicked = menu.Swatches()[7]->IsCurrent(); });
    menu.Flyout()->popup(QPoint(20, 20));
    QTest::mouseClick(menu.Items()[7], Qt::LeftButton);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().value<ArrowAnnotationStyle>(), ArrowAnnotationStyle::Diamond);
    QVERIFY(currentWhenPicked);
    QVERIFY(!menu.Flyout()->isVisible());
    for (int i = 0; i < 11; ++i)
        QCOMPARE(menu.Swatches()[i]->IsCurrent(), i == 7);
    // The current entry is drawn in the accent colour.
    const QImage current = Rendered(*menu.Swatches()[7]);
    bool accent = false;
    for (int y = 0; y < current.height() && !accent; ++y)
        for (int x = 0; x < current.width() && !accent; ++x)
            accent = current.pixel(x, y) == 0xFF797EFE;
    QVERIFY(accent);
}

void tst_ArrowHeadStyleMenu::syncRepaintsOnlyWhatChanged()
{
    ArrowHeadStyleMenu menu(true, true);
    menu.Sync(ArrowAnnotationStyle::Notch);
    QList<int> before;
    for (ArrowHeadSwatch* swatch : menu.Swatches())
        before.append(swatch->RepaintRequests());
    menu.Sync(ArrowAnnotationStyle::Notch);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(menu.Swatches()[i]->RepaintRequests(), before[i]);
    menu.Sync(ArrowAnnotationStyle::Dot);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(menu.Swatches()[i]->RepaintRequests() - before[i], i == 2 || i == 9 ? 1 : 0);
    menu.Sync(static_cast<ArrowAnnotationStyle>(40));
    for (ArrowHeadSwatch* swatch : menu.Swatches())
        QVERIFY(!swatch->IsCurrent());
}

void tst_ArrowHeadStyleMenu::smallSwatchesDrawNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("13 wide") << QSize(13, 18) << false;
    QTest::newRow("5 high") << QSize(46, 5) << false;
    QTest::newRow("14 by 6") << QSize(14, 6) << true;
    QTest::newRow("toolbar swatch") << QSize(40, 16) << true;
}

void tst_ArrowHeadStyleMenu::smallSwatchesDrawNothing()
{
    QFETCH(QSize, size);
    QFETCH(bool, drawn);
    ArrowHeadSwatch swatch;
    swatch.SetHeadStyle(ArrowAnnotationStyle::Diamond);
    swatch.resize(size);
    QCOMPARE(InkedPixels(Rendered(swatch)) > 0, drawn);
}

void tst_ArrowHeadStyleMenu::tailMenuDrawsSingleGenericHeads()
{
    ArrowHeadStyleMenu tail(false, false);
    ArrowHeadStyleMenu toolbar(true, true);
    for (ArrowHeadSwatch* swatch : tail.Swatches()) {
        QVERIFY(!swatch->DesignedBody());
        QVERIFY(!swatch->DoubleHead());
        QCOMPARE(swatch->size(), QSize(46, 18));
    }
    // Notch with two heads draws on the left end too; the tail has none there.
    const QImage single = Rendered(*tail.Swatches()[2]);
    const QImage twoHeads = Rendered(*toolbar.Swatches()[2]);
    const auto leftInk = [](const QImage& image) { return InkedPixels(image.copy(0, 0, 12, image.height())); };
    QVERIFY(leftInk(twoHeads) > leftInk(single));
}

QTEST_MAIN(tst_ArrowHeadStyleMenu)
#include "tst_ArrowHeadStyleMenu.moc"
