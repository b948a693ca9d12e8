#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "themes/ThemeResolver.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <stdexcept>

using namespace Ostrane::Controls;
using Ostrane::Core::Capture::Annotations::AnnotationShapeKind;

using OptionalKey = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalKey)

class tst_AnnotationToolButton : public QObject
{
    Q_OBJECT

private slots:
    void modeOfToolKey_data();
    void modeOfToolKey();
    void toolKeyOfShapeKind_data();
    void toolKeyOfShapeKind();
    void iconsByKey_data();
    void iconsByKey();
    void unknownKeysFail();
    void keyChangesRebuildTheContent();
    void iconsFollowTheTheme();
};

void tst_AnnotationToolButton::modeOfToolKey_data()
{
    QTest::addColumn<OptionalKey>("key");
    QTest::addColumn<int>("mode");
    const QList<std::pair<const char*, int>> rows{
        {"brush", 1},           {"arrow", 2},  {"text", 3},     {"rectangle", 4}, {"mosaic", 5}, {"spotlight", 6},
        {"counter", 7},         {"eraser", 8}, {"clearall", 0}, {"undo", 0},      {"redo", 0},   {"watermark", 0},
        {"eraserRectangle", 0}, {"Brush", 0},  {"", 0},         {"pen", 0},
    };
    for (const auto& [key, mode] : rows)
        QTest::newRow(*key ? key : "empty") << OptionalKey(QString::fromLatin1(key)) << mode;
    QTest::newRow("missing") << OptionalKey() << 0;
}

void tst_AnnotationToolButton::modeOfToolKey()
{
    QFETCH(OptionalKey, key);
    QFETCH(int, mode);
    QCOMPARE(AnnotationToolButton::ModeOfToolKey(key), mode);
}

void tst_AnnotationToolButton::toolKeyOfShapeKind_data()
{
    QTest::addColumn<AnnotationShapeKind>("kind");
    QTest::addColumn<OptionalKey>("key");
    QTest::newRow("stroke") << AnnotationShapeKind::Stroke << OptionalKey(u"brush"_qs);
    QTest::newRow("arrow") << AnnotationShapeKind::Arrow << OptionalKey(u"arrow"_qs);
    QTest::newRow("rectangle") << AnnotationShapeKind::Rectangle << OptionalKey(u"rectangle"_qs);
    QTest::newRow("blur") << AnnotationShapeKind::Blur << OptionalKey(u"mosaic"_qs);
    QTest::newRow("spotlight") << AnnotationShapeKind::Spotlight << OptionalKey(u"spotlight"_qs);
    QTest::newRow("counter") << AnnotationShapeKind::Counter << OptionalKey(u"counter"_qs);
    QTest::newRow("erasure") << AnnotationShapeKind::Erasure << OptionalKey();
    QTest::newRow("outside") << static_cast<AnnotationShapeKind>(42) << OptionalKey();
}

void tst_AnnotationToolButton::toolKeyOfShapeKind()
{
    QFETCH(AnnotationShapeKind, kind);
    QFETCH(OptionalKey, key);
    QCOMPARE(AnnotationToolButton::ToolKeyOfShapeKind(kind), key);
}

void tst_AnnotationToolButton::iconsByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("outlined");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<double>("side");
    for (const char* key :
         {"brush", "arrow", "text", "rectangle", "counter", "eraserRectangle", "watermark", "clearall", "undo", "redo"})
        QTest::newRow(key) << QString::fromLatin1(key) << true << false << 16.0;
    QTest::newRow("mosaic") << u"mosaic"_qs << true << true << 14.5;
    QTest::newRow("spotlight") << u"spotlight"_qs << false << true << 16.0;
    QTest::newRow("eraser") << u"eraser"_qs << false << true << 16.0;
}

void tst_AnnotationToolButton::iconsByKey()
{
    QFETCH(QString, key);
    QFETCH(bool, outlined);
    QFETCH(bool, filled);
    QFETCH(double, side);
    const auto icon = AnnotationToolButton::CreateIcon(key);
    QVERIFY(icon);
    QCOMPARE(StyleClasses::Has(icon.get(), u"icon"_qs), outlined);
    QCOMPARE(icon->BoxSize(), QSizeF(side, side));
    QCOMPARE(icon->StretchMode(), StyledPath::Stretch::Uniform);
    QCOMPARE(icon->Fill().style() != Qt::NoBrush && icon->Fill().color().alpha() > 0, filled);
    if (outlined)
        QCOMPARE(icon->StrokeThickness(), 1.8);
    // Stretched uniformly: the drawing fills its box on its larger side.
    icon->resize(icon->BoxSize().toSize());
    const QRectF drawn = icon->DrawnPath().boundingRect();
    const double inset = icon->StrokeThickness();
    QVERIFY(qMax(drawn.width(), drawn.height()) > side - inset - 1.0);
    QVERIFY(QRectF(0, 0, side, side).adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn));
}

void tst_AnnotationToolButton::unknownKeysFail()
{
    QVERIFY(!AnnotationToolButton::CreateIcon(QString()));
    try {
        AnnotationToolButton::CreateIcon(u"pen"_qs);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromStdString(error.what()), u"未知标注按钮：pen"_qs);
    }
    try {
        AnnotationToolButton::CreateIcon(std::nullopt);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromStdString(error.what()), u"未知标注按钮："_qs);
    }
    AnnotationToolButton button;
    button.SetToolKey(u"arrow"_qs);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, button.SetToolKey(u"Brush"_qs));
    QCOMPARE(button.ToolKey(), u"arrow"_qs);
}

void tst_AnnotationToolButton::keyChangesRebuildTheContent()
{
    AnnotationToolButton button;
    QCOMPARE(StyleClasses::Of(&button), QStringList{u"toolIcon"_qs});
    QCOMPARE(button.size(), QSize(36, 28)); // 28 wide with its margins
    button.SetToolKey(u"brush"_qs);
    QPointer<QWidget> first = button.Content();
    QVERIFY(first);
    button.SetToolKey(u"brush"_qs);
    QCOMPARE(button.Content(), first.data());
    button.SetToolKey(u"arrow"_qs);
    QVERIFY(!first);
    QVERIFY(qobject_cast<StyledPath*>(button.Content()));
    button.SetToolKey(QString());
    QVERIFY(!button.Content());
}

void tst_AnnotationToolButton::iconsFollowTheTheme()
{
    auto& theme = Ostrane::Themes::ThemeResolver::Instance();
    theme.SetActualVariant(Ostrane::Themes::ThemeVariant::Light);
    const auto outline = AnnotationToolButton::CreateIcon(u"arrow"_qs);
    const auto fill = AnnotationToolButton::CreateIcon(u"spotlight"_qs);
    QCOMPARE(outline->Stroke().color().rgba(), 0xFF222222u);
    QCOMPARE(fill->Fill().color().rgba(), 0xFF222222u);
    theme.SetActualVariant(Ostrane::Themes::ThemeVariant::Dark);
    QCOMPARE(outline->Stroke().color().rgba(), 0xFFFFFFFFu);
    QCOMPARE(fill->Fill().color().rgba(), 0xFFFFFFFFu);
    theme.SetActualVariant(Ostrane::Themes::ThemeVariant::Light);

    // The stroke really reaches the pixels.
    outline->resize(16, 16);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    outline->render(&image);
    int inked = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    QVERIFY(inked > 10);
}

QTEST_MAIN(tst_AnnotationToolButton)
#include "tst_AnnotationToolButton.moc"
