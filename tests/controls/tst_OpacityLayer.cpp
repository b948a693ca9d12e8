#include "controls/OpacityLayer.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QScreen>
#include <QTest>

using namespace Ostrane::Controls;
using namespace Ostrane::Themes::StyleRuleBuilders;
using Ostrane::Themes::StyleRule;
using Ostrane::Themes::StyleValue;
using Ostrane::Themes::ThemeStyles;

namespace {

const QString Arrows = u"M6.99 11L3 15l3.99 4v-3H14v-2H6.99v-3zM21 9l-3.99-4v3H10v2h7.01v3L21 13z"_qs;

enum class Look
{
    ToolIcon,       // an icon alone
    OutlinedToggle, // a ring around an icon and a text block
    TextSegment,    // its own fill and text
    ShadowedIcon,   // a ring, a shadow and an icon
    FilledIcon,     // a fill under an icon: the icon overlaps it
};

StyledPath* Icon()
{
    auto* icon = new StyledPath;
    StyleClasses::Set(icon, u"icon"_qs);
    icon->SetData(Arrows);
    return icon;
}

StyledButton* Make(Look look, QWidget* parent)
{
    auto* button = new StyledButton(parent);
    switch (look) {
    case Look::ToolIcon:
        StyleClasses::Set(button, u"toolIcon"_qs);
        button->SetContent(Icon());
        break;
    case Look::OutlinedToggle: {
        StyleClasses::Set(button, u"dimTest"_qs);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(Icon(), 0, Qt::AlignVCenter);
        layout->addWidget(new TextBlock(u"对照查看 Ag"_qs), 0, Qt::AlignVCenter);
        button->SetContent(row);
        break;
    }
    case Look::TextSegment:
        StyleClasses::Set(button, u"textSegment"_qs);
        button->setText(u"分行 Ag"_qs);
        break;
    case Look::ShadowedIcon:
        StyleClasses::Set(button, u"dimTest"_qs);
        button->SetLocalValue(u"BoxShadow"_qs,
                              StyleValue::Of(QVariant::fromValue(BoxShadows{{0, 2, 8, 0, QColor(0, 0, 0, 90)}})));
        button->SetContent(Icon());
        break;
    case Look::FilledIcon:
        StyleClasses::Set(button, u"dimTest"_qs);
        button->SetLocalValue(u"Background"_qs, StyleValue::Of(QBrush(QColor(0xFF3A7BD5))));
        button->SetContent(Icon());
        break;
    }
    button->setEnabled(false);
    return button;
}

// Two buttons of one look side by side on a coloured window: the first as
// it dims itself, the second held on its opacity effect by a child that
// paints nothing but is not known to paint by layers.
struct Pair
{
    QWidget Window;
    StyledButton* Own;
    StyledButton* Effect;

    explicit Pair(Look look)
    {
        ThemeStyles::Of(&Window).Add({StyleRule::Of(u"Button.dimTest", {{u"Height"_qs, Number(32)},
                                                                        {u"Width"_qs, Number(120)},
                                                                        {u"Padding"_qs, Margins(10, 0, 10, 0)},
                                                                        {u"Background"_qs, Transparent()},
                                                                        {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                                                        {u"BorderThickness"_qs, Uniform(1)},
                                                                        {u"CornerRadius"_qs, Radius(6)}}),
                                      StyleRule::Of(u"Button.dimTest:disabled", {{u"Opacity"_qs, Number(0.4)}})});
        Window.setPalette(QPalette(QColor(0xC8, 0x78, 0x28)));
        Window.setAutoFillBackground(true);
        Own = Make(look, &Window);
        Effect = Make(look, &Window);
        new QFrame(Effect);
        Own->move(30, 30);
        Effect->move(230, 30);
        Window.resize(420, 100);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }

    QImage Shown()
    {
        Window.repaint();
        return Window.screen()->grabWindow(Window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// What is done to a button that dims by layers.
enum class Change
{
    Fill,
    OtherWidget,
    ContentEffect,
    ContentBackground,
};

} // namespace

Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(Change)

class tst_OpacityLayer : public QObject
{
    Q_OBJECT

private slots:
    void dimmedButtonMatchesItsEffect_data();
    void dimmedButtonMatchesItsEffect();
    void whatKeepsTheEffect_data();
    void whatKeepsTheEffect();
    void enabledAgainPaintsWhole();
};

void tst_OpacityLayer::dimmedButtonMatchesItsEffect_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<bool>("layered");
    QTest::newRow("tool icon") << Look::ToolIcon << true;
    QTest::newRow("outlined toggle") << Look::OutlinedToggle << true;
    QTest::newRow("text segment") << Look::TextSegment << true;
    QTest::newRow("shadowed icon") << Look::ShadowedIcon << true;
    QTest::newRow("filled icon") << Look::FilledIcon << false;
}

void tst_OpacityLayer::dimmedButtonMatchesItsEffect()
{
    QFETCH(Look, look);
    QFETCH(bool, layered);
    Pair pair(look);
    QVERIFY(pair.Own->StillOpacity() < 1);
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(pair.Own->graphicsEffect());
    QCOMPARE(effect == nullptr, layered);
    const StyledOpacity* styled = StyledOpacity::Find(pair.Own);
    QCOMPARE(styled != nullptr && styled->IsLayered(), layered);
    if (layered)
        QCOMPARE(styled->Value(), pair.Own->StillOpacity());
    QVERIFY(StyledOpacity::Find(pair.Effect) == nullptr);

    const QImage shown = pair.Shown();
    // The shadow reaches past the button.
    const QRect area = pair.Own->geometry().adjusted(-24, -24, 24, 24);
    const QImage mine = shown.copy(area);
    QCOMPARE(mine, shown.copy(area.translated(pair.Effect->pos() - pair.Own->pos())));
    // Dimmed, not gone.
    QImage blank(mine.size(), mine.format());
    blank.fill(pair.Window.palette().color(QPalette::Window));
    QVERIFY(mine != blank);
}

void tst_OpacityLayer::whatKeepsTheEffect_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a fill under the content") << Change::Fill;
    QTest::newRow("a widget of another kind") << Change::OtherWidget;
    QTest::newRow("content with an effect") << Change::ContentEffect;
    QTest::newRow("content filling its background") << Change::ContentBackground;
}

void tst_OpacityLayer::whatKeepsTheEffect()
{
    QFETCH(Change, change);
    Pair pair(Look::OutlinedToggle);
    StyledButton& button = *pair.Own;
    QVERIFY(button.graphicsEffect() == nullptr);
    auto* text = button.findChild<TextBlock*>();
    QWidget* other = nullptr;
    switch (change) {
    case Change::Fill:
        button.SetLocalValue(u"Background"_qs, StyleValue::Of(QBrush(Qt::white)));
        break;
    case Change::OtherWidget:
        other = new QFrame(button.Content());
        other->show();
        break;
    case Change::ContentEffect:
        text->setGraphicsEffect(new QGraphicsOpacityEffect(text));
        break;
    case Change::ContentBackground:
        text->setAutoFillBackground(true);
        break;
    }
    // Nothing tells the button of these two: it looks again when its content moves.
    QApplication::postEvent(&button, new QEvent(QEvent::LayoutRequest));
    QTRY_VERIFY(qobject_cast<QGraphicsOpacityEffect*>(button.graphicsEffect()) != nullptr);
    QVERIFY(StyledOpacity::Find(&button) == nullptr);

    switch (change) {
    case Change::Fill:
        button.SetLocalValue(u"Background"_qs, Transparent());
        break;
    case Change::OtherWidget:
        delete other;
        break;
    case Change::ContentEffect:
        text->setGraphicsEffect(nullptr);
        break;
    case Change::ContentBackground:
        text->setAutoFillBackground(false);
        break;
    }
    QApplication::postEvent(&button, new QEvent(QEvent::LayoutRequest));
    QTRY_VERIFY(button.graphicsEffect() == nullptr);
    QVERIFY(StyledOpacity::Find(&button)->IsLayered());
}

void tst_OpacityLayer::enabledAgainPaintsWhole()
{
    Pair pair(Look::ToolIcon);
    pair.Own->setEnabled(true);
    pair.Effect->setEnabled(true);
    QCOMPARE(pair.Own->StillOpacity(), 1.0);
    QVERIFY(StyledOpacity::Find(pair.Own) == nullptr);
    QVERIFY(pair.Own->graphicsEffect() == nullptr);
    const QImage shown = pair.Shown();
    const QRect own = pair.Own->geometry();
    QCOMPARE(shown.copy(own), shown.copy(own.translated(pair.Effect->pos() - pair.Own->pos())));
}

QTEST_MAIN(tst_OpacityLayer)
#include "tst_OpacityLayer.moc"
