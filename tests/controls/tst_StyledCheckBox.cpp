#include "controls/StyleClasses.h"
#include "controls/StyledCheckBox.h"
#include "themes/ThemeResolver.h"

#include <QImage>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

QColor Expected(const QString& value, ThemeVariant variant)
{
    if (value.startsWith(QLatin1Char('#')))
        return QColor::fromRgba(value.mid(1).toUInt(nullptr, 16));
    return ThemeResolver::Instance().ResolveBrush(value, variant)->color();
}

bool Near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    if (expected.alpha() == 0)
        return actual.alpha() == 0;
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(actual.alpha(), expected.alpha()) && close(actual.red(), expected.red()) &&
           close(actual.green(), expected.green()) && close(actual.blue(), expected.blue());
}

QImage Rendered(StyledCheckBox& check)
{
    QImage image(check.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    check.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels of the box's inside that carry that colour.
int PixelsInBox(const QImage& image, const QRectF& box, const QColor& colour)
{
    int count = 0;
    for (int y = int(box.top()) + 2; y < int(box.bottom()) - 2; ++y) {
        for (int x = int(box.left()) + 2; x < int(box.right()) - 2; ++x)
            count += Near(image.pixelColor(x, y), colour, 40) ? 1 : 0;
    }
    return count;
}

} // namespace

class tst_StyledCheckBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void toolCheckLooks_data();
    void toolCheckLooks();
    void aClickAnywhereOnItToggles();
    void disabledIsDimmed();
    void indeterminateAndDisabledLooks_data();
    void indeterminateAndDisabledLooks();
    void withoutTheClassItIsAPlainCheckBox();
};

void tst_StyledCheckBox::toolCheckLooks_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("inside");
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s unchecked", name) << variant << false << false << u"OztBorderBrush"_qs << u"#00000000"_qs;
        QTest::addRow("%s unchecked hovered", name)
            << variant << false << true << u"OztTextMutedBrush"_qs << u"#00000000"_qs;
        QTest::addRow("%s checked", name)
            << variant << true << false << u"OztSegmentedCheckedBgBrush"_qs << u"OztSegmentedCheckedBgBrush"_qs;
        QTest::addRow("%s checked hovered", name) << variant << true << true << u"#FF8E93FF"_qs << u"#FF8E93FF"_qs;
    }
}

void tst_StyledCheckBox::toolCheckLooks()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, checked);
    QFETCH(bool, hovered);
    QFETCH(QString, border);
    QFETCH(QString, inside);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget window;
    window.resize(200, 60);
    auto* check = new StyledCheckBox(u"阴影 关"_qs, &window);
    StyleClasses::Set(check, u"toolCheck"_qs);
    check->setChecked(checked);
    check->setGeometry(QRect(QPoint(10, 10), check->sizeHint()));
    window.move(100, 100);
    QCursor::setPos(5, 5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(check->IsTemplated());
    QCOMPARE(check->height(), 20);
    QCOMPARE(check->focusPolicy(), Qt::NoFocus);
    QCOMPARE(check->cursor().shape(), Qt::PointingHandCursor);
    if (hovered) {
        QTest::mouseMove(check, check->rect().center());
        QTRY_VERIFY(check->underMouse());
    }

    const QImage image = Rendered(*check);
    const QRectF box = check->BoxRect();
    QCOMPARE(box.size(), QSizeF(16, 16));
    const QColor edge = image.pixelColor(int(box.left()), int(box.center().y()));
    QVERIFY2(Near(edge, Expected(border, variant)), qPrintable(edge.name(QColor::HexArgb)));
    // Inside the box, clear of the mark.
    const QColor fill = image.pixelColor(int(box.left()) + 2, int(box.top()) + 3);
    QVERIFY2(Near(fill, Expected(inside, variant)), qPrintable(fill.name(QColor::HexArgb)));
    // The mark shows only while checked.
    QCOMPARE(check->MarkVisible(), checked);
    const int markPixels = PixelsInBox(image, box, Expected(u"OztSegmentedCheckedTextBrush"_qs, variant));
    QVERIFY2(checked ? markPixels > 6 : markPixels == 0, qPrintable(QString::number(markPixels)));
    // The text stands past the box and its padding, in the primary text brush.
    bool textPainted = false;
    for (int x = int(box.right()) + 8; x < image.width() && !textPainted; ++x) {
        for (int y = 0; y < image.height() && !textPainted; ++y)
            textPainted = Near(image.pixelColor(x, y), Expected(u"OztTextPrimaryBrush"_qs, variant), 60);
    }
    QVERIFY(textPainted);
}

void tst_StyledCheckBox::aClickAnywhereOnItToggles()
{
    StyledCheckBox check(u"记录键盘操作"_qs);
    StyleClasses::Set(&check, u"toolCheck"_qs);
    check.resize(check.sizeHint());
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    // On the text, far from the box.
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(check.width() - 3, check.height() / 2));
    QVERIFY(check.isChecked());
    QTest::mouseClick(&check, Qt::LeftButton, {}, check.BoxRect().center().toPoint());
    QVERIFY(!check.isChecked());
}

void tst_StyledCheckBox::disabledIsDimmed()
{
    StyledCheckBox check(u"麦克风"_qs);
    StyleClasses::Set(&check, u"toolCheck"_qs);
    check.setChecked(true);
    check.resize(check.sizeHint());
    const QRectF box = check.BoxRect();
    const QPoint inside(int(box.left()) + 2, int(box.top()) + 3);
    const QColor enabled = Rendered(check).pixelColor(inside);
    check.setEnabled(false);
    QCOMPARE(check.cursor().shape(), Qt::ArrowCursor);
    const QColor disabled = Rendered(check).pixelColor(inside);
    QVERIFY2(std::abs(disabled.alpha() - qRound(enabled.alpha() * 0.4)) <= 2,
             qPrintable(QString::number(disabled.alpha())));
}

void tst_StyledCheckBox::indeterminateAndDisabledLooks_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("inside");
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        // No rule matches the third state: it looks unchecked.
        QTest::addRow("%s indeterminate", name)
            << variant << Qt::PartiallyChecked << true << u"OztBorderBrush"_qs << u"#00000000"_qs;
        QTest::addRow("%s disabled unchecked", name)
            << variant << Qt::Unchecked << false << u"OztBorderBrush"_qs << u"#00000000"_qs;
        QTest::addRow("%s disabled checked", name)
            << variant << Qt::Checked << false << u"OztSegmentedCheckedBgBrush"_qs << u"OztSegmentedCheckedBgBrush"_qs;
    }
}

void tst_StyledCheckBox::indeterminateAndDisabledLooks()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(Qt::CheckState, state);
    QFETCH(bool, enabled);
    QFETCH(QString, border);
    QFETCH(QString, inside);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledCheckBox check(u"阴影 关"_qs);
    StyleClasses::Set(&check, u"toolCheck"_qs);
    check.setTristate(true);
    check.setCheckState(state);
    check.setEnabled(enabled);
    check.resize(check.sizeHint());
    QCOMPARE(check.cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(check.Opacity(), enabled ? 1.0 : 0.4);
    QCOMPARE(check.MarkVisible(), state == Qt::Checked);
    const QImage image = Rendered(check);
    const QRectF box = check.BoxRect();
    // Disabled, the look is the same at 40 %.
    const auto dimmed = [enabled](QColor colour) {
        if (!enabled)
            colour.setAlphaF(colour.alphaF() * 0.4);
        return colour;
    };
    const QColor edge = image.pixelColor(int(box.left()), int(box.center().y()));
    QVERIFY2(Near(edge, dimmed(Expected(border, variant)), 3), qPrintable(edge.name(QColor::HexArgb)));
    const QColor fill = image.pixelColor(int(box.left()) + 2, int(box.top()) + 3);
    QVERIFY2(Near(fill, dimmed(Expected(inside, variant)), 3), qPrintable(fill.name(QColor::HexArgb)));
    if (state != Qt::Checked)
        QCOMPARE(PixelsInBox(image, box, dimmed(Expected(u"OztSegmentedCheckedTextBrush"_qs, variant))), 0);
}

void tst_StyledCheckBox::withoutTheClassItIsAPlainCheckBox()
{
    StyledCheckBox styled(u"描边"_qs);
    const QCheckBox plain(u"描边"_qs);
    QVERIFY(!styled.IsTemplated());
    QCOMPARE(styled.sizeHint(), plain.sizeHint());
    StyleClasses::Set(&styled, u"toolCheck"_qs);
    QVERIFY(styled.IsTemplated());
    StyleClasses::Set(&styled, u"toolCheck"_qs, false);
    QVERIFY(!styled.IsTemplated());
}

QTEST_MAIN(tst_StyledCheckBox)
#include "tst_StyledCheckBox.moc"
