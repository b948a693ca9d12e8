#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"
#include "support/LayoutRequests.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemeVariant.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

class tst_StyledTextBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void focusTurnsTheBorderToTheAccent();
    void frameStates_data();
    void frameStates();
    void watermarkIsMutedAndFaded();
    void workspaceFieldWatermarkHidesWhileComposing();
    void bigValueIsLargeBoldAndFrameless();
    void aSwitchRecoloursWithoutARelayout();
};

namespace {

QColor Brush(const QString& key, ThemeVariant variant)
{
    return ThemeResolver::Instance().ResolveBrush(key, variant)->color();
}

// A text box in a shown, active window, so that it can take the focus.
struct Host
{
    QWidget Window;
    StyledTextBox* Box = new StyledTextBox(u"12"_qs, &Window);
    StyledTextBox* Other = new StyledTextBox(u"34"_qs, &Window);

    Host()
    {
        Window.resize(200, 100);
        Box->setGeometry(4, 4, 120, 32);
        Other->setGeometry(4, 50, 120, 32);
        Window.show();
        QApplication::setActiveWindow(&Window);
    }

    bool Focus(bool focused)
    {
        (focused ? Box : Other)->setFocus();
        return QTest::qWaitFor([&] { return Box->hasFocus() == focused; });
    }

    void Hover(bool hovered)
    {
        Box->setAttribute(Qt::WA_UnderMouse, hovered);
        QEvent event(hovered ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(Box, &event);
    }

    QColor PixelInside() const
    {
        QImage image(Box->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        Box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(Box->width() - 6, Box->height() / 2);
    }
};

} // namespace

void tst_StyledTextBox::focusTurnsTheBorderToTheAccent()
{
    Host host;
    StyleClasses::Set(host.Box, u"toolVal"_qs);
    QVERIFY(host.Focus(false));
    QCOMPARE(host.Box->BorderBrush().color().rgba(), 0xFFDCDCDCu);
    QVERIFY(host.Focus(true));
    QCOMPARE(host.Box->BorderBrush().color().rgba(), 0xFF797EFEu);
    QVERIFY(host.Focus(false));
    QCOMPARE(host.Box->BorderBrush().color().rgba(), 0xFFDCDCDCu);
}

void tst_StyledTextBox::frameStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("background"); // a brush key, or "" for transparent
    QTest::addColumn<QString>("border");
    // Switched: made in the other variant, in its states, then switched.
    QTest::addColumn<bool>("switched");
    for (const auto& [variant, switched] :
         {std::pair{ThemeVariant::Light, false}, std::pair{ThemeVariant::Dark, false},
          std::pair{ThemeVariant::Light, true}, std::pair{ThemeVariant::Dark, true}}) {
        const char* v = variant == ThemeVariant::Light ? (switched ? "switched to light" : "light")
                                                       : (switched ? "switched to dark" : "dark");
        const auto addRow = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", v, name); };
        addRow("idle") << variant << QString() << false << false << u"OztInputBgBrush"_qs << u"OztBorderBrush"_qs
                       << switched;
        addRow("hovered") << variant << QString() << false << true << u"OztComboBoxHoverBrush"_qs
                          << u"OztBorderBrush"_qs << switched;
        addRow("focused") << variant << QString() << true << false << u"OztInputBgBrush"_qs << u"OztAccentBrush"_qs
                          << switched;
        addRow("focused and hovered") << variant << QString() << true << true << u"OztInputBgBrush"_qs
                                      << u"OztAccentBrush"_qs << switched;
        addRow("value box hovered") << variant << u"toolVal"_qs << false << true << QString() << u"OztBorderBrush"_qs
                                    << switched;
        addRow("value box focused") << variant << u"toolVal"_qs << true << false << QString() << u"OztAccentBrush"_qs
                                    << switched;
        addRow("value box focused and hovered")
            << variant << u"toolVal"_qs << true << true << QString() << u"OztAccentBrush"_qs << switched;
    }
}

void tst_StyledTextBox::frameStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, cls);
    QFETCH(bool, focused);
    QFETCH(bool, hovered);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(bool, switched);
    const ThemeVariant other = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
    ThemeResolver::Instance().SetActualVariant(switched ? other : variant);
    Host host;
    if (!cls.isEmpty())
        StyleClasses::Set(host.Box, cls);
    QVERIFY(host.Focus(focused));
    host.Hover(hovered);
    ThemeResolver::Instance().SetActualVariant(variant);
    QCOMPARE(host.Box->BorderBrush().color(), Brush(border, variant));
    QCOMPARE(host.Box->BorderThickness(), 1.0);
    if (background.isEmpty()) {
        QCOMPARE(host.Box->Background().color().alpha(), 0);
        QCOMPARE(host.PixelInside().alpha(), 0);
    } else {
        QCOMPARE(host.Box->Background().color(), Brush(background, variant));
        QCOMPARE(host.PixelInside(), Brush(background, variant));
    }
}

void tst_StyledTextBox::watermarkIsMutedAndFaded()
{
    StyledTextBox box;
    box.setPlaceholderText(u"搜索"_qs);
    QColor expected = Brush(u"OztTextMutedBrush"_qs, ThemeVariant::Light);
    expected.setAlphaF(expected.alphaF() * 0.6);
    QCOMPARE(box.WatermarkColor().rgba(), expected.rgba());
}

namespace {

// Pixels that differ from the field's fill over the right half of the box,
// where a long watermark reaches and a short entry does not.
int InkOnTheRight(StyledTextBox& box)
{
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    box.render(&image);
    const QColor fill = image.pixelColor(box.width() - 4, box.height() / 2);
    int ink = 0;
    for (int x = box.width() / 2; x < box.width() - 8; ++x) {
        for (int y = 4; y < box.height() - 4; ++y)
            ink += image.pixelColor(x, y) != fill ? 1 : 0;
    }
    return ink;
}

} // namespace

void tst_StyledTextBox::workspaceFieldWatermarkHidesWhileComposing()
{
    QWidget window;
    Ostrane::Themes::ThemeStyles::Of(&window).Add(Ostrane::Themes::StyleRule::Of(
        u"TextBox.workspaceField",
        {{u"Template"_qs, Ostrane::Themes::StyleValue::Of(
                              QVariant::fromValue(Ostrane::Themes::ControlResources::WorkspaceTextBoxTemplate()))}}));
    auto* box = new StyledTextBox({}, &window);
    StyleClasses::Set(box, u"workspaceField"_qs);
    box->setPlaceholderText(u"搜索日志内容搜索日志内容搜索日志内容"_qs);
    box->resize(320, 32);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QColor expected = Brush(u"OztTextMutedBrush"_qs, ThemeVariant::Light);
    expected.setAlphaF(expected.alphaF() * 0.5);
    QCOMPARE(box->WatermarkColor().rgba(), expected.rgba());
    QVERIFY(InkOnTheRight(*box) > 20);

    // A preedit before anything is committed hides it, the first character
    // too; clearing brings it back.
    QInputMethodEvent compose(u"z"_qs, {});
    QApplication::sendEvent(box, &compose);
    QCOMPARE(InkOnTheRight(*box), 0);
    QInputMethodEvent commit;
    commit.setCommitString(u"z"_qs);
    QApplication::sendEvent(box, &commit);
    QCOMPARE(box->text(), u"z"_qs);
    QCOMPARE(InkOnTheRight(*box), 0);
    box->clear();
    QVERIFY(InkOnTheRight(*box) > 20);
}

void tst_StyledTextBox::bigValueIsLargeBoldAndFrameless()
{
    Host host;
    StyleClasses::Set(host.Box, u"bigVal"_qs);
    QCOMPARE(host.Box->font().pixelSize(), 17);
    QCOMPARE(host.Box->font().weight(), QFont::Bold);
    QCOMPARE(host.Box->alignment(), Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(host.Box->palette().color(QPalette::Text), Brush(u"OztBadgeTextBrush"_qs, ThemeVariant::Light));
    for (const bool focused : {false, true}) {
        for (const bool hovered : {false, true}) {
            QVERIFY(host.Focus(focused));
            host.Hover(hovered);
            QCOMPARE(host.Box->BorderThickness(), 0.0);
            QCOMPARE(host.Box->Background().color().alpha(), 0);
        }
    }
}

void tst_StyledTextBox::aSwitchRecoloursWithoutARelayout()
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* box = new StyledTextBox(u"12"_qs);
    layout->addWidget(box);
    row.show();
    QCoreApplication::sendPostedEvents();
    const QColor light = box->palette().color(QPalette::Text);
    LayoutRequests requests;
    row.installEventFilter(&requests);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(requests.Count, 0);
    // The colours of a box made in the dark variant.
    const StyledTextBox made(u"34"_qs, &row);
    QVERIFY(box->palette().color(QPalette::Text) != light);
    QCOMPARE(box->palette().color(QPalette::Text), made.palette().color(QPalette::Text));
    QCOMPARE(box->palette().color(QPalette::PlaceholderText), made.palette().color(QPalette::PlaceholderText));
    QCOMPARE(box->palette().color(QPalette::Highlight), made.palette().color(QPalette::Highlight));
    QCOMPARE(box->BorderBrush(), made.BorderBrush());
    QCOMPARE(box->textMargins(), made.textMargins());
}

QTEST_MAIN(tst_StyledTextBox)
#include "tst_StyledTextBox.moc"
