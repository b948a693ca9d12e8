// The answer image card, built detached: its three layouts and the picture
// frame, the export scale, the light and dark looks, the empty body and a
// render too large to hold.

#include "windows/ai/AiAnswerImageCard.h"

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <stdexcept>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::SelectableMarkdownTextBlock;
using Ostrane::Controls::TextBlock;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiAnswerImageCard;

namespace {

AiAnswerImageCard::Input Input(QSize picture, bool dark = false, const QString& body = u"## 结论\n\n正文。"_qs)
{
    AiAnswerImageCard::Input input;
    input.Body = body;
    input.Model = u"gpt-4o"_qs;
    if (picture.isValid()) {
        input.Image = QImage(picture, QImage::Format_RGB32);
        input.Image.fill(Qt::darkCyan);
    }
    input.TextQuestion = !picture.isValid();
    input.Dark = dark;
    input.Date = QDate(2026, 3, 9);
    input.BrandIcon = std::make_unique<QLabel>();
    input.BrandIcon->setFixedSize(14, 14);
    return input;
}

QString TextOf(const AiAnswerImageCard& card, const QString& name)
{
    const auto* block = card.Outer()->findChild<TextBlock*>(name);
    return block != nullptr ? block->text() : QString();
}

} // namespace

class tst_AiAnswerImageCard : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void exportScale_data();
    void exportScale();
    void columns();
    void looks_data();
    void looks();
    void emptyBody();
    void renderAtScale();
    void tooLargeToHold();
};

void tst_AiAnswerImageCard::layouts_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outer");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("text") << QSize() << u"TextOnly"_qs << 604 << 0.0 << QSize();
    QTest::newRow("no width") << QSize(0, 50) << u"TextOnly"_qs << 604 << 0.0 << QSize();
    QTest::newRow("1600x900") << QSize(1600, 900) << u"TopBottom"_qs << 724 << 0.4 << QSize(640, 360);
    QTest::newRow("800x1600") << QSize(800, 1600) << u"LeftRight"_qs << 868 << 0.3 << QSize(240, 480);
    QTest::newRow("200x100 capped") << QSize(200, 100) << u"TopBottom"_qs << 724 << 1.5 << QSize(300, 150);
    QTest::newRow("square") << QSize(500, 500) << u"LeftRight"_qs << 868 << 0.64 << QSize(320, 320);
}

void tst_AiAnswerImageCard::layouts()
{
    QFETCH(QSize, picture);
    QFETCH(QString, name);
    QFETCH(int, outer);
    QFETCH(double, scale);
    QFETCH(QSize, frame);
    const AiAnswerImageCard::Layout layout = AiAnswerImageCard::ChooseLayout(picture.isValid() ? picture : QSize());
    QCOMPARE(layout.Name, name);
    QCOMPARE(layout.OuterWidth, outer);
    QCOMPARE(layout.CardWidth, outer - 36);
    QCOMPARE(layout.ImageScale, scale);
    QCOMPARE(layout.Frame, frame);

    // The built card has that width and frame.
    if (name == u"TextOnly" && picture.isValid())
        return;
    const AiAnswerImageCard card(Input(picture));
    QCOMPARE(card.Outer()->width(), outer);
    QCOMPARE(card.Outer()->findChild<ContinuousBorder*>(u"AnswerCard"_qs)->width(), outer - 36);
    const auto* shown = card.Outer()->findChild<ContinuousBorder*>(u"CardImageFrame"_qs);
    QCOMPARE(shown != nullptr, frame.isValid());
    if (shown != nullptr)
        QCOMPARE(shown->size(), frame);
    QCOMPARE(card.Outer()->findChild<SelectableMarkdownTextBlock*>(u"CardText"_qs)->width(), name == u"TextOnly" ? 520
                                                                                             : name == u"TopBottom"
                                                                                                 ? 640
                                                                                                 : 440);
    QCOMPARE(TextOf(card, u"CardTitle"_qs), picture.isValid() ? u"AI 识图分析"_qs : u"AI 文本解读"_qs);
    QVERIFY(card.CardHeight() > 100);
}

void tst_AiAnswerImageCard::exportScale_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixels");
    QTest::newRow("3000") << 3000 << 2.0 << 6000;
    QTest::newRow("4000") << 4000 << 2.0 << 8000;
    QTest::newRow("5000") << 5000 << 1.6 << 8000;
    QTest::newRow("9000") << 9000 << 1.0 << 9000;
}

void tst_AiAnswerImageCard::exportScale()
{
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(int, pixels);
    QCOMPARE(AiAnswerImageCard::ExportScale(height), scale);
    QCOMPARE(int(height * AiAnswerImageCard::ExportScale(height)), pixels);
}

void tst_AiAnswerImageCard::columns()
{
    QCOMPARE(AiAnswerImageCard::LeftRightColumnsText(), u"320,24,440"_qs);
}

void tst_AiAnswerImageCard::looks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("outer");
    QTest::addColumn<QColor>("card");
    QTest::addColumn<QColor>("title");
    QTest::newRow("light") << false << QColor(u"#F2F2F2"_qs) << QColor(u"#FFFFFF"_qs) << QColor(u"#797EFE"_qs);
    QTest::newRow("dark") << true << QColor(u"#282828"_qs) << QColor(u"#282828"_qs) << QColor(u"#A08BF8"_qs);
}

void tst_AiAnswerImageCard::looks()
{
    QFETCH(bool, dark);
    QFETCH(QColor, outer);
    QFETCH(QColor, card);
    QFETCH(QColor, title);
    AiAnswerImageCard::Input input = Input(QSize(1600, 900), dark);
    input.Model = u"  "_qs;
    const AiAnswerImageCard built(std::move(input));
    QCOMPARE(built.Outer()->palette().color(QPalette::Window), outer);
    QCOMPARE(built.Outer()->findChild<ContinuousBorder*>(u"AnswerCard"_qs)->Background().color(), card);
    QCOMPARE(built.Outer()->findChild<TextBlock*>(u"CardTitle"_qs)->Foreground(), title);
    QCOMPARE(built.Outer()->findChild<ContinuousBorder*>(u"CardModelBadge"_qs)->Background().color(),
             QColor(u"#797EFE"_qs));
    QCOMPARE(TextOf(built, u"CardModelName"_qs), u"AI"_qs);
    QCOMPARE(TextOf(built, u"CardDate"_qs), u"2026/03/09"_qs);
    QVERIFY(built.Outer()->findChild<QLabel*>(u"CardBrandIcon"_qs) != nullptr);
    QCOMPARE(built.Outer()->findChild<SelectableMarkdownTextBlock*>(u"CardText"_qs)->ThemeVariantOverride(),
             std::optional(dark ? ThemeVariant::Dark : ThemeVariant::Light));
    // Nothing of the card reaches the screen.
    QVERIFY(built.Outer()->testAttribute(Qt::WA_DontShowOnScreen));
}

void tst_AiAnswerImageCard::emptyBody()
{
    const AiAnswerImageCard card(Input(QSize(), false, u"  \n"_qs));
    QCOMPARE(card.Outer()->findChild<SelectableMarkdownTextBlock*>(u"CardText"_qs)->Markdown(), u"（无内容）"_qs);
}

void tst_AiAnswerImageCard::renderAtScale()
{
    const AiAnswerImageCard card(Input(QSize(800, 1600), true));
    const QImage image = card.Render(2);
    QCOMPARE(image.size(), QSize(2 * 868, 2 * card.CardHeight()));
    QCOMPARE(image.devicePixelRatio(), 2.0);
    // The dark outer frame at the corner, the picture inside its frame.
    QCOMPARE(image.pixelColor(2, 2), QColor(u"#282828"_qs));
    const auto* frame = card.Outer()->findChild<ContinuousBorder*>(u"CardImageFrame"_qs);
    const QPoint centre = frame->mapTo(card.Outer(), frame->rect().center()) * 2;
    QCOMPARE(image.pixelColor(centre), QColor(Qt::darkCyan));
    // The footer lies inside the card's height.
    const auto* footer = card.Outer()->findChild<QWidget*>(u"CardFooter"_qs);
    QVERIFY(footer->mapTo(card.Outer(), QPoint(0, footer->height())).y() <= card.CardHeight());
    if (qEnvironmentVariableIsSet("TAMRIX_TEST_SAVE_CARD"))
        image.save(qEnvironmentVariable("TAMRIX_TEST_SAVE_CARD"));
}

void tst_AiAnswerImageCard::tooLargeToHold()
{
    const AiAnswerImageCard card(Input(QSize()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, card.Render(1000));
}

QTEST_MAIN(tst_AiAnswerImageCard)
#include "tst_AiAnswerImageCard.moc"
