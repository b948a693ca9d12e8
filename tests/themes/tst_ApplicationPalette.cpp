#include "themes/ApplicationPalette.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QToolTip>

using namespace Ostrane::Themes;

class tst_ApplicationPalette : public QObject
{
    Q_OBJECT

private slots:
    void followsEveryVariantChange_data();
    void followsEveryVariantChange();
};

void tst_ApplicationPalette::followsEveryVariantChange_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("tooltipBase");
    QTest::addColumn<QRgb>("tooltipText");
    QTest::newRow("dark") << ThemeVariant::Dark << 0xFF3A3A3Au << 0xFFF2F2F2u;
    QTest::newRow("light") << ThemeVariant::Light << 0xFFFAFAFAu << 0xFF222222u;
    QTest::newRow("dark again") << ThemeVariant::Dark << 0xFF3A3A3Au << 0xFFF2F2F2u;
}

void tst_ApplicationPalette::followsEveryVariantChange()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, tooltipBase);
    QFETCH(QRgb, tooltipText);
    ApplicationPalette::Follow();
    ThemeResolver::Instance().SetActualVariant(variant);
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), QColor::fromRgba(0xFF797EFE));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor::fromRgba(0xFF797EFE));
    QCOMPARE(palette.color(QPalette::ToolTipBase), QColor::fromRgba(tooltipBase));
    QCOMPARE(palette.color(QPalette::ToolTipText), QColor::fromRgba(tooltipText));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor::fromRgba(tooltipBase));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor::fromRgba(tooltipText));
}

QTEST_MAIN(tst_ApplicationPalette)
#include "tst_ApplicationPalette.moc"
