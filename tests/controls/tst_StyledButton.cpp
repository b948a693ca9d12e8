#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "themes/ThemeResolver.h"
#include "themes/ToolbarCorners.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Themes::ToolbarCorners;

class tst_StyledButton : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void looksByClass_data();
    void looksByClass();
    void variantChangeRestyles();
    void disabledToolIconIsDimmed();
    void toolbarCornersShapeTheButtonsInside();
};

void tst_StyledButton::looksByClass_data()
{
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("border");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<QSize>("size"); // with the margins

    QTest::newRow("idle tool icon") << QStringList{u"toolIcon"_qs} << 0x00000000u << 0x00000000u << 0.0
                                    << QSize(36, 28);
    QTest::newRow("active tool icon") << QStringList{u"toolIcon"_qs, u"active"_qs} << 0x14000000u << 0xFF797EFEu << 2.0
                                      << QSize(36, 28);
    QTest::newRow("outlined tool icon") << QStringList{u"toolIcon"_qs, u"outlined"_qs} << 0x00000000u << 0xFFDCDCDCu
                                        << 1.0 << QSize(36, 28);
    QTest::newRow("counter cell") << QStringList{u"counterCell"_qs} << 0xFF7A7A80u << 0x00000000u << 2.0
                                  << QSize(36, 28);
    QTest::newRow("chosen counter cell") << QStringList{u"counterCell"_qs, u"on"_qs} << 0xFF7A7A80u << 0xFF797EFEu
                                         << 2.0 << QSize(36, 28);
    QTest::newRow("swatch") << QStringList{u"swatch"_qs} << 0x00000000u << 0x00000000u << 0.0 << QSize(22, 24);
}

void tst_StyledButton::looksByClass()
{
    QFETCH(QStringList, classes);
    QFETCH(QRgb, background);
    QFETCH(QRgb, border);
    QFETCH(double, thickness);
    QFETCH(QSize, size);
    StyledButton button;
    for (const QString& name : classes)
        StyleClasses::Set(&button, name);
    QCOMPARE(qAlpha(background) == 0 ? 0u : button.Background().color().rgba(), background);
    QCOMPARE(qAlpha(border) == 0 ? 0u : button.BorderBrush().color().rgba(), border);
    QCOMPARE(button.BorderThickness().left(), thickness);
    QCOMPARE(button.size(), size);
}

void tst_StyledButton::variantChangeRestyles()
{
    StyledButton button;
    StyleClasses::Set(&button, u"toolIcon"_qs);
    StyleClasses::Set(&button, u"active"_qs);
    QCOMPARE(button.Background().color().rgba(), 0x14000000u);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(button.Background().color().rgba(), 0x20FFFFFFu);
    StyleClasses::Set(&button, u"active"_qs, false);
    QCOMPARE(button.BorderThickness().left(), 0.0);
}

void tst_StyledButton::disabledToolIconIsDimmed()
{
    StyledButton button;
    StyleClasses::Set(&button, u"toolIcon"_qs);
    QVERIFY(!button.graphicsEffect());
    button.setEnabled(false);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.35);
    button.setEnabled(true);
    QVERIFY(!button.graphicsEffect());
}

void tst_StyledButton::toolbarCornersShapeTheButtonsInside()
{
    QWidget bar;
    QWidget outside;
    ToolbarCorners::IncludeInto(&bar);
    auto* tool = new StyledButton(&bar);
    auto* swatch = new StyledButton(&bar);
    auto* elsewhere = new StyledButton(&outside);
    StyleClasses::Set(tool, u"tool"_qs);
    StyleClasses::Set(swatch, u"tool"_qs);
    StyleClasses::Set(swatch, u"swatch"_qs);
    StyleClasses::Set(elsewhere, u"tool"_qs);
    QCOMPARE(tool->CornerRadius().TopLeft, 14.0);
    QCOMPARE(swatch->CornerRadius().TopLeft, 4.0);
    QCOMPARE(elsewhere->CornerRadius().TopLeft, 6.0);
}

QTEST_MAIN(tst_StyledButton)
#include "tst_StyledButton.moc"
