#include "controls/StyleClasses.h"
#include "controls/StyledRectangle.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeVariant.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

class tst_StyledRectangle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void reorderPlaceholder_data();
    void reorderPlaceholder();
};

void tst_StyledRectangle::reorderPlaceholder_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::newRow("light") << ThemeVariant::Light;
    QTest::newRow("dark") << ThemeVariant::Dark;
}

void tst_StyledRectangle::reorderPlaceholder()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledRectangle placeholder;
    StyleClasses::Set(&placeholder, u"reorderPlaceholder"_qs);
    QVERIFY(placeholder.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(placeholder.StrokeThickness(), 1.5);
    QCOMPARE(placeholder.StrokeDashArray(), (QList<qreal>{3, 2}));
    const QColor accent = ThemeResolver::Instance().ResolveBrush(u"OztAccentBrush"_qs, variant)->color();
    const QColor soft = ThemeResolver::Instance().ResolveBrush(u"OztAccentSoftBrush"_qs, variant)->color();
    QCOMPARE(placeholder.Stroke().color(), accent);
    QCOMPARE(placeholder.Fill().color(), soft);

    placeholder.resize(60, 28);
    QImage image(placeholder.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    placeholder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor inside = image.pixelColor(30, 14);
    QCOMPARE(inside.alpha(), soft.alpha());
    QVERIFY(std::abs(inside.red() - soft.red()) <= 2 && std::abs(inside.blue() - soft.blue()) <= 2);
    // Along the top edge the dashes alternate with gaps over the fill.
    int dashes = 0, gaps = 0;
    for (int x = 2; x < 58; ++x) {
        const QColor edge = image.pixelColor(x, 0);
        (edge.alpha() > soft.alpha() + 40 ? dashes : gaps) += 1;
    }
    QVERIFY(dashes > 10);
    QVERIFY(gaps > 5);
    // Without the class it is an empty, clickable rectangle.
    StyleClasses::Set(&placeholder, u"reorderPlaceholder"_qs, false);
    QVERIFY(!placeholder.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(placeholder.Stroke().style(), Qt::NoBrush);
}

QTEST_MAIN(tst_StyledRectangle)
#include "tst_StyledRectangle.moc"
