#include "controls/ThemedToolTip.h"

#include "themes/ThemeResolver.h"
#include "themes/WorkspaceToolTips.h"

#include <QImage>
#include <QTest>

#include <climits>

using Ostrane::Controls::CornerRadius;
using Ostrane::Controls::ThemedToolTip;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeScope;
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
    void workspaceWindowsRoundTheirTips_data();
    void workspaceWindowsRoundTheirTips();
    void openTipRecolours();
    void ownerGoingAwayClosesTheTip();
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
        QTest::addRow("%s 600 characters", name) << variant << u"abcde "_qs.repeated(100) << true;
        QTest::addRow("%s path", name) << variant << u"/home/someone/Pictures/Screenshots/2026/"_qs.repeated(4) << true;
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
    QVERIFY(!tip.ContinuousCorners());
    // Every character is laid out: nothing is cut at the right edge.
    const int lines = (tip.height() - 12) / tip.fontMetrics().lineSpacing();
    QVERIFY(lines * 342 >= tip.fontMetrics().horizontalAdvance(text));
    QCOMPARE(tip.BorderBrush().color(), resolver.ResolveBrush(u"OztTooltipBorderBrush"_qs, variant)->color());
    QCOMPARE(tip.Foreground().color(), resolver.ResolveBrush(u"OztTooltipFgBrush"_qs, variant)->color());

    QImage image(tip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tip.render(&image);
    // Inside the top padding, clear of the text and the corners.
    QCOMPARE(image.pixelColor(tip.width() / 2, 3), resolver.ResolveBrush(u"OztTooltipBgBrush"_qs, variant)->color());
    QCOMPARE(image.pixelColor(tip.width() / 2, 0), tip.BorderBrush().color());
}

void tst_ThemedToolTip::workspaceWindowsRoundTheirTips_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("background");
    QTest::newRow("light") << ThemeVariant::Light << QRgb(0xFFFFFFFF);
    QTest::newRow("dark") << ThemeVariant::Dark << QRgb(0xFF302C3B);
}

void tst_ThemedToolTip::workspaceWindowsRoundTheirTips()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, background);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget window;
    ThemeResolver::SetScope(&window, ThemeScope::Workspace);
    Ostrane::Themes::WorkspaceToolTips::IncludeInto(&window);
    auto* owner = new QWidget(&window);
    owner->resize(40, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString text = u"Copies the picture "_qs.repeated(30);
    ThemedToolTip::ShowText(owner->mapToGlobal(QPoint(5, 5)), text, owner, INT_MAX);
    ThemedToolTip& tip = ThemedToolTip::Instance();
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.CornerRadius(), CornerRadius(12));
    QVERIFY(tip.ContinuousCorners());
    QCOMPARE(tip.Padding(), QMarginsF(8, 5, 8, 5));
    QCOMPARE(tip.font().pixelSize(), 12);
    QVERIFY(tip.width() <= 360 && tip.width() > 300);
    QCOMPARE(tip.Background().color().rgba(), background);
    QImage image(tip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tip.render(&image);
    QCOMPARE(image.pixelColor(tip.width() / 2, 3).rgba(), background);
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);

    // The same text outside the window: the application's look.
    QWidget plain;
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    ThemedToolTip::ShowText(plain.mapToGlobal(QPoint(5, 5)), text, &plain, INT_MAX);
    QCOMPARE(ThemedToolTip::Instance().CornerRadius(), CornerRadius(6));
    QVERIFY(!ThemedToolTip::Instance().ContinuousCorners());
    QCOMPARE(ThemedToolTip::Instance().Background().color(),
             ThemeResolver::Instance().ResolveBrush(u"OztTooltipBgBrush"_qs, variant)->color());
}

void tst_ThemedToolTip::openTipRecolours()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ThemedToolTip::ShowText(owner.mapToGlobal(QPoint(5, 5)), u"保存"_qs, &owner, INT_MAX);
    ThemedToolTip& tip = ThemedToolTip::Instance();
    QCOMPARE(tip.Background().color().rgba(), 0xFFFAFAFAu);
    QCOMPARE(tip.Foreground().color().rgba(), 0xFF222222u);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.Background().color().rgba(), 0xFF3A3A3Au);
    QCOMPARE(tip.Foreground().color().rgba(), 0xFFF2F2F2u);
    QCOMPARE(tip.BorderBrush().color().rgba(), 0xFF4A4A4Au);
}

void tst_ThemedToolTip::ownerGoingAwayClosesTheTip()
{
    QWidget window;
    auto* owner = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ThemedToolTip::ShowText(owner->mapToGlobal(QPoint(5, 5)), u"保存"_qs, owner, INT_MAX);
    QVERIFY(ThemedToolTip::Instance().isVisible());
    delete owner;
    QVERIFY(!ThemedToolTip::Instance().isVisible());
    QVERIFY(!ThemedToolTip::Instance().Owner());
    ThemedToolTip::ShowText(window.mapToGlobal(QPoint(5, 5)), u"关闭"_qs, &window, INT_MAX);
    QVERIFY(ThemedToolTip::Instance().isVisible());
    QCOMPARE(ThemedToolTip::Instance().Text(), u"关闭"_qs);
}

QTEST_MAIN(tst_ThemedToolTip)
#include "tst_ThemedToolTip.moc"
