#include "controls/ThemedToolTip.h"

#include "themes/ThemeResolver.h"

#include <QImage>
#include <QTest>

#include <climits>

using Ostrane::Controls::CornerRadius;
using Ostrane::Controls::ThemedToolTip;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

class tst_ThemedToolTip : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ThemedToolTip::HideText();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    }
    void themedLook_data();
    void themedLook();
};

void tst_ThemedToolTip::themedLook_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    const QString sentence = u"Captures the window under the pointer and copies it to the clipboard "_qs.repeated(3);
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s short", name) << variant << u"保存"_qs << false;
        QTest::addRow("%s sentence", name) << variant << sentence << true;
        QTest::addRow("%s one long word", name) << variant << QString(200, u'x') << true;
    }
}

void tst_ThemedToolTip::themedLook()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    ThemeResolver::Instance().SetActualVariant(variant);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ThemedToolTip::ShowText(owner.mapToGlobal(QPoint(5, 5)), text, &owner, INT_MAX);
    ThemedToolTip& tip = ThemedToolTip::Instance();
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.BorderThickness(), 1.0);
    QCOMPARE(tip.CornerRadius(), CornerRadius(6));
    QCOMPARE(tip.Padding(), QMarginsF(8, 5, 8, 5));
    QCOMPARE(tip.font().pixelSize(), 12);
    QVERIFY(tip.width() <= 360);
    QCOMPARE(tip.height() >= 2 * tip.fontMetrics().height() + 5 + 5 + 2, wraps);
    QCOMPARE(tip.BorderBrush().color(), resolver.ResolveBrush(u"OztTooltipBorderBrush"_qs, variant)->color());
    QCOMPARE(tip.Foreground().color(), resolver.ResolveBrush(u"OztTooltipFgBrush"_qs, variant)->color());

    QImage image(tip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tip.render(&image);
    // Inside the top padding, clear of the text and the corners.
    QCOMPARE(image.pixelColor(tip.width() / 2, 3), resolver.ResolveBrush(u"OztTooltipBgBrush"_qs, variant)->color());
    QCOMPARE(image.pixelColor(tip.width() / 2, 0), tip.BorderBrush().color());
}

QTEST_MAIN(tst_ThemedToolTip)
#include "tst_ThemedToolTip.moc"
