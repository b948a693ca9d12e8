#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "support/ImageDifference.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ToolbarCorners.h"
#include "themes/WorkspaceToggleButtons.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace Ostrane::Controls;
using Ostrane::Themes::ControlResources;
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
    void dialogButtonLooks_data();
    void dialogButtonLooks();
    void checkedSelectButton_data();
    void checkedSelectButton();
    void navigationButtonFadesToActive();
    void variantSwitchRecoloursInPlace();
    void hiddenControlsRecolourWhenShown();
    void textInsideTakesTheForeground_data();
    void textInsideTakesTheForeground();
    void textBlockKeepsItsOwnColour_data();
    void textBlockKeepsItsOwnColour();
    void segments_data();
    void segments();
    void textHintFollowsTextAndFont();
    void toolbarAndChoiceStates_data();
    void toolbarAndChoiceStates();
    void primaryToolIconStrokesItsIcon();
    void groupChevronIsNarrow();
    void keycapRecordingIsBold();
    void focusRingOnlyAfterKeyboardFocus_data();
    void focusRingOnlyAfterKeyboardFocus();
    void textSegmentMovesOnlyByItsClass();
    void segmentTemplateHoldsItsBox_data();
    void segmentTemplateHoldsItsBox();
    void workspaceToggleDrawsFromItsOwnValues();
    void workspaceButtonAndThemeTile();
};

namespace {

// A colour written "#AARRGGBB" (fixed) or a brush key of the dictionary.
QColor Expected(const QString& value, ThemeVariant variant)
{
    if (value.startsWith(QLatin1Char('#')))
        return QColor::fromRgba(value.mid(1).toUInt(nullptr, 16));
    return ThemeResolver::Instance().ResolveBrush(value, variant)->color();
}

bool Near(const QColor& actual, const QColor& expected)
{
    if (expected.alpha() == 0)
        return actual.alpha() == 0;
    const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    return close(actual.alpha(), expected.alpha()) && close(actual.red(), expected.red()) &&
           close(actual.green(), expected.green()) && close(actual.blue(), expected.blue());
}

// The button alone on a clear image, read at a point inside its fill and
// away from its text.
QColor FillAt(const StyledButton& button, QPoint point)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const_cast<StyledButton&>(button).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(point);
}

QColor FillAt(const StyledButton& button)
{
    return FillAt(button, QPoint(4, button.height() / 2));
}

// The still opacity the button is drawn at: its effect's, else its layers'.
double OpacityOf(const StyledButton& button)
{
    if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(button.graphicsEffect()))
        return effect->opacity();
    return StyledOpacity::Layered(&button);
}

} // namespace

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
    QCOMPARE(OpacityOf(button), 1.0);
    button.setEnabled(false);
    QCOMPARE(button.StillOpacity(), 0.35);
    QCOMPARE(OpacityOf(button), 0.35);
    button.setEnabled(true);
    QCOMPARE(OpacityOf(button), 1.0);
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

void tst_StyledButton::dialogButtonLooks_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<bool>("continuous"); // the continuous toolbar button theme
    QTest::addColumn<QString>("input");   // "none", "hover" or "press"
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<bool>("underlined");

    const QString white = u"#FFFFFFFF"_qs, clear = u"#00FFFFFF"_qs;
    const QStringList primary{u"primary"_qs}, ghost{u"danger"_qs, u"ghost"_qs}, danger{u"danger"_qs};
    const QStringList close{u"titleIcon"_qs, u"titleBarBtn"_qs, u"closeBtn"_qs};
    const QStringList caption{u"titleIcon"_qs, u"titleBarBtn"_qs};
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s %s", name, what); };
        row("primary") << variant << primary << false << u"none"_qs << u"#FF797EFE"_qs << white << false;
        row("primary hovered") << variant << primary << false << u"hover"_qs << u"#FF8E93FF"_qs << white << false;
        row("primary pressed") << variant << primary << false << u"press"_qs << u"#FF6267E6"_qs << white << false;
        row("danger ghost") << variant << ghost << false << u"none"_qs << clear << u"OztDangerBrush"_qs << false;
        row("danger ghost hovered") << variant << ghost << false << u"hover"_qs << u"OztDangerBgBrush"_qs
                                    << u"OztDangerBrush"_qs << false;
        row("danger") << variant << danger << false << u"none"_qs << u"OztDangerBgBrush"_qs << u"OztDangerBrush"_qs
                      << false;
        row("danger hovered") << variant << danger << false << u"hover"_qs << u"OztDangerBrush"_qs << white << false;
        row("link") << variant << QStringList{u"link"_qs} << false << u"none"_qs << clear << u"OztCardTitleBrush"_qs
                    << false;
        row("link hovered") << variant << QStringList{u"link"_qs} << false << u"hover"_qs << clear
                            << u"OztCardTitleBrush"_qs << true;
        row("close hovered") << variant << close << false << u"hover"_qs << u"#FFF95353"_qs << white << false;
        row("close pressed") << variant << close << false << u"press"_qs << u"#FFE04040"_qs << white << false;
        row("caption hovered") << variant << caption << false << u"hover"_qs << u"OztButtonHoverBrush"_qs
                               << u"OztTextPrimaryBrush"_qs << false;
        row("plain pressed") << variant << QStringList{} << false << u"press"_qs << u"OztButtonPressedBrush"_qs
                             << u"OztTextPrimaryBrush"_qs << false;
        row("continuous hovered") << variant << QStringList{} << true << u"hover"_qs << u"OztButtonHoverBrush"_qs
                                  << u"OztTextPrimaryBrush"_qs << false;
        row("continuous primary pressed")
            << variant << primary << true << u"press"_qs << u"#FF6267E6"_qs << white << false;
    }
}

void tst_StyledButton::dialogButtonLooks()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QStringList, classes);
    QFETCH(bool, continuous);
    QFETCH(QString, input);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    QFETCH(bool, underlined);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget window;
    window.resize(240, 80);
    auto* button = new StyledButton(&window);
    button->setText(u"Apply"_qs);
    if (continuous)
        button->SetTheme(ControlResources::Instance().Theme(u"OztContinuousToolbarButtonTheme"_qs));
    for (const QString& name : classes)
        StyleClasses::Set(button, name);
    button->setGeometry(QRect(QPoint(10, 10), button->sizeHint().expandedTo(QSize(80, 0))));
    // The pointer starts outside the window, wherever an earlier row left it.
    window.move(100, 100);
    QCursor::setPos(5, 5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint centre = button->rect().center();
    QVERIFY(!button->underMouse());
    if (input != QLatin1String("none")) {
        QTest::mouseMove(button, centre);
        QTRY_VERIFY(button->underMouse());
    }
    if (input == QLatin1String("press"))
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QVERIFY2(Near(FillAt(*button), Expected(background, variant)), qPrintable(FillAt(*button).name(QColor::HexArgb)));
    QCOMPARE(button->Foreground().color(), Expected(foreground, variant));
    QCOMPARE(button->Underlined(), underlined);
    if (input == QLatin1String("press"))
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    if (classes == QStringList{u"primary"_qs}) {
        QCOMPARE(button->height(), 32);
        QCOMPARE(button->minimumHeight(), 32);
        QCOMPARE(button->maximumHeight(), 32);
    }
}

void tst_StyledButton::checkedSelectButton_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("checked");
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        QTest::addRow("%s checked", variant == ThemeVariant::Light ? "light" : "dark") << variant << true;
        QTest::addRow("%s unchecked", variant == ThemeVariant::Light ? "light" : "dark") << variant << false;
    }
}

void tst_StyledButton::checkedSelectButton()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, checked);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledButton button(u"ToggleButton"_qs, nullptr);
    button.setCheckable(true);
    auto* icon = new StyledPath;
    icon->SetData(u"M 0,0 L 8,0 L 8,8 Z"_qs);
    StyleClasses::Set(icon, u"oztIcon"_qs);
    button.ContentRow()->addWidget(icon);
    StyleClasses::Set(&button, u"selectBtn"_qs);
    button.setChecked(checked);
    button.resize(120, 32);
    QCOMPARE(button.height(), 32);
    const QString fill = checked ? u"OztChoiceSelectedBrush"_qs : u"OztChoiceTrackBrush"_qs;
    QVERIFY(Near(FillAt(button, QPoint(12, 16)), Expected(fill, variant)));
    QCOMPARE(button.font().weight(), checked ? QFont::DemiBold : QFont::Normal);
    QCOMPARE(button.Foreground().color(),
             Expected(checked ? u"OztChoiceTextBrush"_qs : u"OztChoiceMutedBrush"_qs, variant));
    QCOMPARE(icon->Fill().color() == Expected(u"OztChoiceAccentBrush"_qs, variant), checked);
}

void tst_StyledButton::navigationButtonFadesToActive()
{
    QWidget window;
    window.resize(200, 60);
    auto* nav = new StyledButton(&window);
    nav->setText(u"General"_qs);
    StyleClasses::Set(nav, u"nav"_qs);
    nav->setGeometry(10, 10, 160, 38);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(FillAt(*nav).alpha(), 0);
    StyleClasses::Set(nav, u"active"_qs);
    const QVariantAnimation* fade = nav->BackgroundTransition();
    QVERIFY(fade);
    QCOMPARE(fade->duration(), 100);
    QVERIFY(!Near(FillAt(*nav), Expected(u"OztNavActiveBrush"_qs, ThemeVariant::Light)));
    QSignalSpy finished(fade, &QAbstractAnimation::finished);
    QVERIFY(finished.wait());
    QVERIFY(Near(FillAt(*nav), Expected(u"OztNavActiveBrush"_qs, ThemeVariant::Light)));
    QCOMPARE(nav->Foreground().color(), Expected(u"OztNavActiveTextBrush"_qs, ThemeVariant::Light));
}

void tst_StyledButton::variantSwitchRecoloursInPlace()
{
    StyledButton danger, primary;
    StyleClasses::Set(&danger, u"danger"_qs);
    StyleClasses::Set(&primary, u"primary"_qs);
    danger.resize(80, 32);
    primary.resize(80, 32);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QVERIFY(Near(FillAt(danger), Expected(u"OztDangerBgBrush"_qs, ThemeVariant::Dark)));
    QCOMPARE(danger.Foreground().color(), Expected(u"OztDangerBrush"_qs, ThemeVariant::Dark));
    QVERIFY(Near(FillAt(primary), QColor::fromRgba(0xFF797EFE)));
}

void tst_StyledButton::hiddenControlsRecolourWhenShown()
{
    QWidget window;
    window.resize(200, 80);
    auto* danger = new StyledButton(&window);
    StyleClasses::Set(danger, u"danger"_qs);
    danger->setGeometry(0, 0, 80, 32);
    auto* label = new QLabel(u"Label"_qs);
    danger->ContentRow()->addWidget(label);
    auto* retagged = new StyledButton(&window);
    StyleClasses::Set(retagged, u"danger"_qs);
    retagged->setGeometry(100, 0, 80, 32);
    auto* text = new TextBlock(u"Text"_qs, &window);
    text->setGeometry(0, 40, 80, 20);
    // Switched while hidden; a class changed after the switch takes its
    // rule in the new variant.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    StyleClasses::Set(retagged, u"danger"_qs, false);
    StyleClasses::Set(retagged, u"primary"_qs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor dangerText = Expected(u"OztDangerBrush"_qs, ThemeVariant::Dark);
    QCOMPARE(label->palette().color(QPalette::WindowText), dangerText);
    QCOMPARE(text->ResolvedForeground(), Expected(u"OztTextPrimaryBrush"_qs, ThemeVariant::Dark));
    QVERIFY(Near(FillAt(*danger), Expected(u"OztDangerBgBrush"_qs, ThemeVariant::Dark)));
    QVERIFY(Near(FillAt(*retagged), QColor::fromRgba(0xFF797EFE)));
    // Back while shown: at once.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(label->palette().color(QPalette::WindowText), Expected(u"OztDangerBrush"_qs, ThemeVariant::Light));
    QCOMPARE(text->ResolvedForeground(), Expected(u"OztTextPrimaryBrush"_qs, ThemeVariant::Light));
}

void tst_StyledButton::textInsideTakesTheForeground_data()
{
    QTest::addColumn<bool>("textBlock");
    QTest::addColumn<bool>("afterStyling");
    QTest::newRow("label in the row") << false << true;
    QTest::newRow("text block in the row") << true << true;
    QTest::newRow("text block as content") << true << false;
}

// Text inside a button paints in the button's foreground, in both
// variants, however it was put in; an icon beside it changes nothing.
void tst_StyledButton::textInsideTakesTheForeground()
{
    QFETCH(bool, textBlock);
    QFETCH(bool, afterStyling);
    QWidget window;
    window.resize(240, 80);
    auto* danger = new StyledButton(&window);
    StyleClasses::Set(danger, u"danger"_qs);
    danger->setGeometry(0, 0, 240, 80);
    QLabel* text = textBlock ? new TextBlock(u"删除"_qs) : new QLabel(u"删除"_qs);
    QFont large = text->font();
    large.setPixelSize(40);
    text->setFont(large);
    auto* icon = new StyledPath;
    icon->SetData(u"M0,0 L10,10"_qs);
    danger->ContentRow()->addWidget(icon);
    if (afterStyling)
        danger->ContentRow()->addWidget(text);
    else
        danger->SetContent(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Light first: the text is checked before any switch restyles it.
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        ThemeResolver::Instance().SetActualVariant(variant);
        const QColor foreground = Expected(u"OztDangerBrush"_qs, variant);
        QVERIFY2(Tamrix::Test::ShowsColour(text->grab().toImage(), foreground), qPrintable(foreground.name()));
    }
}

void tst_StyledButton::textBlockKeepsItsOwnColour_data()
{
    QTest::addColumn<QString>("colour");
    QTest::newRow("brush key") << u"OztTextMutedBrush"_qs;
    QTest::newRow("fixed colour") << u"#FF4ADE80"_qs;
}

// A text block given a colour of its own paints in it inside a button, in
// both variants; a plain one beside it still takes the button's.
void tst_StyledButton::textBlockKeepsItsOwnColour()
{
    QFETCH(QString, colour);
    QWidget window;
    window.resize(240, 80);
    auto* danger = new StyledButton(&window);
    StyleClasses::Set(danger, u"danger"_qs);
    danger->setGeometry(0, 0, 240, 80);
    QFont large = danger->font();
    large.setPixelSize(30);
    auto* own = new TextBlock(u"删除"_qs);
    auto* plain = new TextBlock(u"删除"_qs);
    for (TextBlock* text : {own, plain}) {
        text->setFont(large);
        danger->ContentRow()->addWidget(text);
    }
    if (colour.startsWith(QLatin1Char('#')))
        own->SetForeground(Expected(colour, ThemeVariant::Light));
    else
        own->SetForegroundResource(colour);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        ThemeResolver::Instance().SetActualVariant(variant);
        const QColor expected = Expected(colour, variant), foreground = Expected(u"OztDangerBrush"_qs, variant);
        QVERIFY2(Tamrix::Test::ShowsColour(own->grab().toImage(), expected), qPrintable(expected.name()));
        QVERIFY(!Tamrix::Test::ShowsColour(own->grab().toImage(), foreground));
        QVERIFY2(Tamrix::Test::ShowsColour(plain->grab().toImage(), foreground), qPrintable(foreground.name()));
    }
}

void tst_StyledButton::segments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sidePadding");
    QTest::newRow("radio") << u"RadioButton"_qs << 15;
    QTest::newRow("toggle") << u"ToggleButton"_qs << 13;
}

void tst_StyledButton::segments()
{
    QFETCH(QString, kind);
    QFETCH(int, sidePadding);
    StyledButton segment(kind, nullptr);
    segment.setCheckable(true);
    segment.setText(u"Region"_qs);
    StyleClasses::Set(&segment, u"segmented"_qs);
    QCOMPARE(segment.height(), 28);
    QCOMPARE(segment.CornerRadius(), Ostrane::Controls::CornerRadius(10));
    QCOMPARE(segment.BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(segment.BorderBrush().color().alpha(), 0);
    QCOMPARE(segment.sizeHint().width(),
             segment.fontMetrics().size(Qt::TextShowMnemonic, segment.text()).width() + 2 * (1 + sidePadding));
    segment.resize(segment.sizeHint());
    QCOMPARE(FillAt(segment).alpha(), 0);
    QCOMPARE(segment.Foreground().color(),
             ThemeResolver::Instance().ResolveBrush(u"OztChoiceMutedBrush"_qs, ThemeVariant::Light)->color());
}

void tst_StyledButton::textHintFollowsTextAndFont()
{
    StyledButton segment(u"RadioButton"_qs, nullptr);
    segment.setText(u"Region"_qs);
    StyleClasses::Set(&segment, u"segmented"_qs);
    const auto textWidth = [&] { return segment.fontMetrics().size(Qt::TextShowMnemonic, segment.text()).width(); };
    const int padding = segment.sizeHint().width() - textWidth();
    segment.setText(u"A much longer region"_qs);
    QCOMPARE(segment.sizeHint().width(), textWidth() + padding);
    QFont larger = segment.font();
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
    segment.setFont(larger);
    QCOMPARE(segment.sizeHint().width(), textWidth() + padding);
}

namespace {

enum class Pointer
{
    Idle,
    Hovered,
    Pressed,
    Disabled,
};

// A button of the given kind and classes in a shown window, brought into
// the pointer state.
struct StateHost
{
    QWidget Window;
    StyledButton* Button;

    StateHost(const QString& kind, const QStringList& classes, bool checked, Pointer pointer)
        : Button(new StyledButton(kind, &Window))
    {
        Button->setText(u"Aa"_qs);
        Button->setCheckable(kind != QLatin1String("Button"));
        Button->setChecked(checked);
        for (const QString& name : classes)
            StyleClasses::Set(Button, name);
        Button->move(10, 10);
        Button->resize(std::max(Button->width(), 60), Button->height());
        Window.resize(200, 80);
        Window.show();
        if (pointer == Pointer::Hovered || pointer == Pointer::Pressed) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(Button, &enter);
        }
        if (pointer == Pointer::Pressed)
            QTest::mousePress(Button, Qt::LeftButton, {}, QPoint(4, Button->height() / 2));
        if (pointer == Pointer::Disabled)
            Button->setEnabled(false);
    }

    ~StateHost()
    {
        if (Button->isDown())
            QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(4, Button->height() / 2));
    }
};

} // namespace

Q_DECLARE_METATYPE(Pointer)

void tst_StyledButton::toolbarAndChoiceStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<Pointer>("pointer");
    QTest::addColumn<QString>("background"); // a brush key or "#AARRGGBB"
    QTest::addColumn<QString>("border");     // likewise, "" when not checked
    QTest::addColumn<double>("thickness");   // -1 when not checked
    QTest::addColumn<double>("opacity");
    const QString button = u"Button"_qs, toggle = u"ToggleButton"_qs, radio = u"RadioButton"_qs;
    const QStringList primaryIcon{u"toolIcon"_qs, u"primary"_qs};
    const QStringList activeIcon{u"toolIcon"_qs, u"active"_qs}, activeTool{u"tool"_qs, u"active"_qs};
    const QStringList segment{u"textSegment"_qs}, activeSegment{u"textSegment"_qs, u"active"_qs};
    const QStringList selectBtn{u"selectBtn"_qs}, segmented{u"segmented"_qs};
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* v = variant == ThemeVariant::Light ? "light" : "dark";
        const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", v, name) << variant; };
        // Its border has no width; the primary presenter's transparent one shows.
        row("primary icon") << button << primaryIcon << false << Pointer::Idle << u"OztSegmentedCheckedBgBrush"_qs
                            << QString() << 0.0 << 1.0;
        row("primary icon hovered") << button << primaryIcon << false << Pointer::Hovered << u"#FF8E93FF"_qs
                                    << QString() << -1.0 << 1.0;
        row("primary icon pressed") << button << primaryIcon << false << Pointer::Pressed << u"#FF6267E6"_qs
                                    << QString() << -1.0 << 1.0;
        for (const Pointer pointer : {Pointer::Idle, Pointer::Hovered, Pointer::Pressed}) {
            const char* state = pointer == Pointer::Idle ? "" : pointer == Pointer::Hovered ? " hovered" : " pressed";
            QTest::addRow("%s active icon%s", v, state)
                << variant << button << activeIcon << false << pointer << u"OztButtonPressedBrush"_qs
                << u"OztAccentBrush"_qs << 2.0 << 1.0;
            QTest::addRow("%s active tool%s", v, state)
                << variant << button << activeTool << false << pointer << u"OztButtonPressedBrush"_qs
                << u"OztAccentBrush"_qs << 2.0 << 1.0;
        }
        row("disabled icon") << button << QStringList{u"toolIcon"_qs} << false << Pointer::Disabled << u"#00000000"_qs
                             << QString() << -1.0 << 0.35;
        row("counter cell") << button << QStringList{u"counterCell"_qs} << false << Pointer::Idle
                            << u"OztPreviewStageBrush"_qs << u"#00FFFFFF"_qs << 2.0 << 1.0;
        row("chosen counter cell") << button << QStringList{u"counterCell"_qs, u"on"_qs} << false << Pointer::Idle
                                   << u"OztPreviewStageBrush"_qs << u"OztAccentBrush"_qs << 2.0 << 1.0;
        row("opened chevron") << button << QStringList{u"toolIcon"_qs, u"tbGroupChevron"_qs, u"opened"_qs} << false
                              << Pointer::Idle << u"OztButtonPressedBrush"_qs << QString() << -1.0 << 1.0;
        row("hovered key cap") << button << QStringList{u"keycap"_qs} << false << Pointer::Hovered
                               << u"OztButtonHoverBrush"_qs << u"#FF797EFE"_qs << 1.0 << 1.0;
        row("recording key cap") << button << QStringList{u"keycap"_qs, u"recording"_qs} << false << Pointer::Idle
                                 << u"#1F797EFE"_qs << u"#FF797EFE"_qs << 1.0 << 1.0;
        row("text segment") << button << segment << false << Pointer::Idle << u"OztChoiceTrackBrush"_qs
                            << u"OztChoiceTrackBorderBrush"_qs << 1.0 << 1.0;
        row("text segment hovered") << button << segment << false << Pointer::Hovered << u"OztChoiceHoverBrush"_qs
                                    << QString() << -1.0 << 1.0;
        row("text segment pressed") << button << segment << false << Pointer::Pressed << u"OztChoicePressedBrush"_qs
                                    << QString() << -1.0 << 1.0;
        row("active text segment") << button << activeSegment << false << Pointer::Idle << u"OztChoiceSelectedBrush"_qs
                                   << u"OztChoiceSelectedBorderBrush"_qs << 1.0 << 1.0;
        row("active text segment hovered") << button << activeSegment << false << Pointer::Hovered
                                           << u"OztChoiceSelectedHoverBrush"_qs << QString() << -1.0 << 1.0;
        row("active text segment pressed") << button << activeSegment << false << Pointer::Pressed
                                           << u"OztChoiceSelectedPressedBrush"_qs << QString() << -1.0 << 1.0;
        row("disabled text segment") << button << segment << false << Pointer::Disabled << u"OztChoiceTrackBrush"_qs
                                     << QString() << -1.0 << 0.45;
        row("checked select hovered") << toggle << selectBtn << true << Pointer::Hovered
                                      << u"OztChoiceSelectedHoverBrush"_qs << QString() << -1.0 << 1.0;
        row("disabled select") << toggle << selectBtn << false << Pointer::Disabled << u"OztChoiceTrackBrush"_qs
                               << QString() << -1.0 << 0.45;
        for (const QString& kind : {radio, toggle}) {
            const QByteArray k = kind.toLatin1();
            QTest::addRow("%s %s segment hovered", v, k.constData())
                << variant << kind << segmented << false << Pointer::Hovered << u"OztChoiceHoverBrush"_qs << QString()
                << -1.0 << 1.0;
            QTest::addRow("%s %s segment checked", v, k.constData())
                << variant << kind << segmented << true << Pointer::Idle << u"OztChoiceSelectedBrush"_qs
                << u"OztChoiceSelectedBorderBrush"_qs << 1.0 << 1.0;
            QTest::addRow("%s %s segment pressed", v, k.constData())
                << variant << kind << segmented << false << Pointer::Pressed << u"OztChoicePressedBrush"_qs << QString()
                << -1.0 << 1.0;
            QTest::addRow("%s %s segment checked and hovered", v, k.constData())
                << variant << kind << segmented << true << Pointer::Hovered << u"OztChoiceSelectedHoverBrush"_qs
                << QString() << -1.0 << 1.0;
            QTest::addRow("%s %s segment checked and disabled", v, k.constData())
                << variant << kind << segmented << true << Pointer::Disabled << u"OztChoiceSelectedBrush"_qs
                << u"OztChoiceSelectedBorderBrush"_qs << 1.0 << 0.45;
            QTest::addRow("%s %s segment checked and pressed", v, k.constData())
                << variant << kind << segmented << true << Pointer::Pressed << u"OztChoiceSelectedPressedBrush"_qs
                << QString() << -1.0 << 1.0;
            QTest::addRow("%s %s segment disabled", v, k.constData())
                << variant << kind << segmented << false << Pointer::Disabled << u"#00000000"_qs << QString() << -1.0
                << 0.45;
        }
    }
}

void tst_StyledButton::toolbarAndChoiceStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, kind);
    QFETCH(QStringList, classes);
    QFETCH(bool, checked);
    QFETCH(Pointer, pointer);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(double, thickness);
    QFETCH(double, opacity);
    ThemeResolver::Instance().SetActualVariant(variant);
    StateHost host(kind, classes, checked, pointer);
    const StyledButton& button = *host.Button;
    const QColor fill = Expected(background, variant);
    QVERIFY2(Near(button.Background().color(), fill), qPrintable(button.Background().color().name(QColor::HexArgb)));
    if (fill.alpha() == 255 && opacity == 1.0)
        QVERIFY(Near(FillAt(button, QPoint(button.width() / 2, 3)), fill));
    if (!border.isEmpty())
        QVERIFY2(Near(button.BorderBrush().color(), Expected(border, variant)),
                 qPrintable(button.BorderBrush().color().name(QColor::HexArgb)));
    if (thickness >= 0)
        QCOMPARE(button.BorderThickness().left(), thickness);
    QCOMPARE(OpacityOf(button), opacity);
    if (pointer == Pointer::Disabled && classes.contains(u"toolIcon"_qs))
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
}

void tst_StyledButton::primaryToolIconStrokesItsIcon()
{
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        ThemeResolver::Instance().SetActualVariant(variant);
        StyledButton button;
        auto* icon = new StyledPath;
        icon->SetData(u"M 0,0 L 8,8"_qs);
        StyleClasses::Set(icon, u"icon"_qs);
        button.SetContent(icon);
        StyleClasses::Set(&button, u"toolIcon"_qs);
        QCOMPARE(icon->Stroke().color(), Expected(u"OztIconBrush"_qs, variant));
        StyleClasses::Set(&button, u"primary"_qs);
        QCOMPARE(icon->Stroke().color(), Expected(u"OztSegmentedCheckedTextBrush"_qs, variant));
        QCOMPARE(button.Foreground().color(), Expected(u"OztSegmentedCheckedTextBrush"_qs, variant));
    }
}

void tst_StyledButton::groupChevronIsNarrow()
{
    StyledButton chevron;
    StyleClasses::Set(&chevron, u"toolIcon"_qs);
    QCOMPARE(chevron.width(), 28 + 8);
    StyleClasses::Set(&chevron, u"tbGroupChevron"_qs);
    QCOMPARE(chevron.width(), 12 + 2 + 4); // with its margins
    QCOMPARE(chevron.minimumWidth(), 12 + 2 + 4);
    // A counter cell's border keeps its place whether chosen or not.
    StyledButton cell;
    cell.SetContent(new QLabel(u"1"_qs));
    StyleClasses::Set(&cell, u"counterCell"_qs);
    const QMargins idle = cell.ContentRow()->contentsMargins();
    StyleClasses::Set(&cell, u"on"_qs);
    QCOMPARE(cell.ContentRow()->contentsMargins(), idle);
}

void tst_StyledButton::keycapRecordingIsBold()
{
    StyledButton keycap;
    keycap.setText(u"Ctrl+A"_qs);
    StyleClasses::Set(&keycap, u"keycap"_qs);
    QCOMPARE(keycap.font().weight(), QFont::Normal);
    QCOMPARE(keycap.height(), 32);
    QVERIFY(keycap.width() >= 84);
    StyleClasses::Set(&keycap, u"recording"_qs);
    QCOMPARE(keycap.font().weight(), QFont::Bold);
    QCOMPARE(keycap.Foreground().color().rgba(), 0xFF797EFEu);
}

void tst_StyledButton::focusRingOnlyAfterKeyboardFocus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cls");
    QTest::newRow("select toggle") << u"ToggleButton"_qs << u"selectBtn"_qs;
    QTest::newRow("radio segment") << u"RadioButton"_qs << u"segmented"_qs;
    QTest::newRow("toggle segment") << u"ToggleButton"_qs << u"segmented"_qs;
}

void tst_StyledButton::focusRingOnlyAfterKeyboardFocus()
{
    QFETCH(QString, kind);
    QFETCH(QString, cls);
    QWidget window;
    auto* first = new StyledButton(kind, &window);
    auto* choice = new StyledButton(kind, &window);
    for (StyledButton* button : {first, choice}) {
        button->setCheckable(true);
        button->setText(u"Aa"_qs);
        button->setFocusPolicy(Qt::StrongFocus);
        StyleClasses::Set(button, cls);
    }
    choice->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    const QColor ring = Expected(u"OztChoiceAccentBrush"_qs, ThemeVariant::Light);
    choice->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(choice->hasFocus());
    QVERIFY(choice->BorderBrush().color() != ring);
    first->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(first->hasFocus());
    choice->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(choice->hasFocus());
    QCOMPARE(choice->BorderBrush().color(), ring);
}

void tst_StyledButton::textSegmentMovesOnlyByItsClass()
{
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        ThemeResolver::Instance().SetActualVariant(variant);
        QWidget window;
        auto* segment = new StyledButton(&window);
        auto* caption = new TextBlock(u"文字"_qs);
        caption->SetFontSize(12);
        segment->SetContent(caption);
        StyleClasses::Set(segment, u"textSegment"_qs);
        segment->move(60, 40); // clear of the resting pointer
        window.resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(segment->height(), 24);
        QVERIFY(segment->width() >= 44 + 4); // with its side margins
        QCOMPARE(segment->focusPolicy(), Qt::NoFocus);
        const QColor track = Expected(u"OztChoiceTrackBrush"_qs, variant);
        QVERIFY(Near(segment->Background().color(), track));
        QTest::mouseClick(segment, Qt::LeftButton);
        QVERIFY(!segment->hasFocus());
        QVERIFY(!StyleClasses::Has(segment, u"active"_qs));
        QVERIFY(Near(segment->Background().color(), track));
        StyleClasses::Set(segment, u"active"_qs);
        QCOMPARE(segment->Background().color().rgba(), variant == ThemeVariant::Light ? 0xFFFFFFFFu : 0xFF36313Fu);
        QCOMPARE(segment->BorderBrush().color().rgba(), variant == ThemeVariant::Light ? 0xFFDAD5E5u : 0xFF51495Fu);
        QCOMPARE(segment->font().weight(), QFont::DemiBold);
        QCOMPARE(caption->font().weight(), QFont::DemiBold);

        // Under the pointer only the choice border changes: the presenter
        // inside stays clear, square and borderless.
        const StyleValues hovered(segment, u"Button"_qs, {u"pointerover"_qs});
        const Ostrane::Themes::ControlTemplatePtr look = hovered.Template();
        QVERIFY(look && look->Part(u"PART_ContinuousChoice"_qs) && look->Part(u"PART_ContentPresenter"_qs));
        const StyleValues choice(hovered, *look->Part(u"PART_ContinuousChoice"_qs));
        const StyleValues presenter(hovered, *look->Part(u"PART_ContentPresenter"_qs));
        QCOMPARE(choice.Brush(u"Background"_qs)->color(), Expected(u"OztChoiceSelectedHoverBrush"_qs, variant));
        QCOMPARE(presenter.Brush(u"Background"_qs)->color().alpha(), 0);
        QCOMPARE(presenter.Brush(u"BorderBrush"_qs)->color().alpha(), 0);
        QCOMPARE(presenter.NumberOr(u"BorderThickness"_qs, -1), 0.0);
        QCOMPARE(presenter.Radius(u"CornerRadius"_qs), CornerRadius(0));
    }
}

void tst_StyledButton::segmentTemplateHoldsItsBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("radio") << u"RadioButton"_qs;
    QTest::newRow("toggle") << u"ToggleButton"_qs;
}

void tst_StyledButton::segmentTemplateHoldsItsBox()
{
    QFETCH(QString, kind);
    StyledButton segment(kind, nullptr);
    segment.setCheckable(true);
    segment.setText(u"Region"_qs);
    StyleClasses::Set(&segment, u"segmented"_qs);
    const int width = segment.sizeHint().width();
    QFont large = segment.font();
    large.setPixelSize(40);
    segment.setFont(large);
    QCOMPARE(segment.height(), 28);
    segment.SetLocalValue(u"BorderBrush"_qs, Ostrane::Themes::StyleValue::Of(QBrush(Qt::red)));
    segment.SetLocalValue(u"BorderThickness"_qs, Ostrane::Themes::StyleValue::Of(4.0));
    segment.SetLocalValue(u"CornerRadius"_qs, Ostrane::Themes::StyleValue::Of(QVariant::fromValue(CornerRadius(2))));
    segment.SetLocalValue(u"Padding"_qs, Ostrane::Themes::StyleValue::Of(QVariant::fromValue(QMarginsF(30, 0, 30, 0))));
    QCOMPARE(segment.height(), 28);
    QCOMPARE(segment.BorderBrush().color().alpha(), 0);
    QCOMPARE(segment.BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(segment.CornerRadius(), CornerRadius(10));
    QCOMPARE(segment.sizeHint().width(), width);

    // Other content shows as its text form.
    auto* icon = new StyledPath;
    icon->SetData(u"M 0,0 L 8,8"_qs);
    icon->setAccessibleName(u"Pin"_qs);
    segment.SetContent(icon);
    QVERIFY(icon->isHidden());
    QCOMPARE(segment.DisplayText(), u"Pin"_qs);

    // The class selects these templates on radio and toggle buttons only.
    StyledButton button;
    button.setText(u"Region"_qs);
    StyleClasses::Set(&button, u"segmented"_qs);
    QVERIFY(button.CornerRadius() != CornerRadius(10));
    QVERIFY(button.height() != 28 || button.BorderThickness() != QMarginsF(1, 1, 1, 1));
}

void tst_StyledButton::workspaceToggleDrawsFromItsOwnValues()
{
    QWidget window;
    Ostrane::Themes::WorkspaceToggleButtons::IncludeInto(&window);
    auto* toggle = new StyledButton(u"ToggleButton"_qs, &window);
    auto* plainToggle = new StyledButton(u"ToggleButton"_qs, &window);
    auto* button = new StyledButton(&window);
    for (StyledButton* each : {toggle, plainToggle, button}) {
        each->setText(u"✦"_qs);
        each->setCheckable(true);
        each->resize(32, 32);
    }
    StyleClasses::Set(toggle, u"workspaceToggle"_qs);
    StyleClasses::Set(button, u"workspaceToggle"_qs);
    QCOMPARE(toggle->CornerRadius(), CornerRadius(12));
    QVERIFY(button->CornerRadius() != CornerRadius(12));

    // No checked style of the window: checked looks as unchecked.
    const QColor unchecked = FillAt(*toggle, QPoint(16, 16));
    toggle->setChecked(true);
    QCOMPARE(FillAt(*toggle, QPoint(16, 16)), unchecked);

    // Its own values reach the presenter at once.
    toggle->SetLocalValue(u"Background"_qs, Ostrane::Themes::StyleValue::Of(QBrush(QColor(0xFF123456))));
    QCOMPARE(FillAt(*toggle, QPoint(16, 3)).rgba(), 0xFF123456u);
    toggle->SetLocalValue(u"Padding"_qs, Ostrane::Themes::StyleValue::Of(QVariant::fromValue(QMarginsF(9, 0, 9, 0))));
    QCOMPARE(toggle->ContentRow()->contentsMargins().left(), 9);

    // Without the class a toggle keeps the look it has outside the window.
    StyledButton outside(u"ToggleButton"_qs, nullptr);
    outside.setCheckable(true);
    QCOMPARE(plainToggle->CornerRadius(), outside.CornerRadius());
    QCOMPARE(plainToggle->Background(), outside.Background());
}

void tst_StyledButton::workspaceButtonAndThemeTile()
{
    using Ostrane::Themes::StyleRule;
    using Ostrane::Themes::StyleValue;
    QWidget window;
    ThemeResolver::SetScope(&window, Ostrane::Themes::ThemeScope::Workspace);
    Ostrane::Themes::ThemeStyles::Of(&window).Add(
        {StyleRule::Of(u"Button.wsButton", {{u"Template"_qs, StyleValue::Of(QVariant::fromValue(
                                                                 ControlResources::WorkspaceButtonTemplate()))},
                                            {u"CornerRadius"_qs, StyleValue::Resource(u"OztRadiusControl"_qs)}}),
         StyleRule::Of(u"Button.wsButton /template/ ContentPresenter#PART_ContentPresenter",
                       {{u"Background"_qs, StyleValue::Of(QBrush(Qt::red))}}),
         StyleRule::Of(u"RadioButton.wsTile",
                       {{u"Template"_qs, StyleValue::Of(QVariant::fromValue(ControlResources::ThemeTileTemplate()))},
                        {u"Background"_qs, StyleValue::Resource(u"OztCardFillBrush"_qs)}}),
         StyleRule::Of(u"RadioButton.wsTile:checked",
                       {{u"Background"_qs, StyleValue::Resource(u"OztWorkspaceSelectedBrush"_qs)}})});

    // The button draws from its own values; the rule on the stock
    // presenter's name does not reach it.
    auto* button = new StyledButton(&window);
    button->setText(u"_Save"_qs);
    StyleClasses::Set(button, u"wsButton"_qs);
    button->resize(96, 32);
    QVERIFY(button->Background().color() != QColor(Qt::red));
    button->SetLocalValue(u"Background"_qs, StyleValue::Of(QBrush(QColor(0xFF345678))));
    QCOMPARE(FillAt(*button, QPoint(48, 3)).rgba(), 0xFF345678u);
    QCOMPARE(button->CornerRadius(), CornerRadius(12));
    QCOMPARE(button->DisplayText(), u"&Save"_qs);

    // The tile: its content inside padding 10 and border 1, the control
    // radius, its brushes fading over 150 ms.
    auto* tile = new StyledButton(u"RadioButton"_qs, &window);
    tile->setCheckable(true);
    tile->SetContent(new QLabel(u"浅色"_qs));
    StyleClasses::Set(tile, u"wsTile"_qs);
    tile->resize(120, 90);
    QCOMPARE(tile->ContentRow()->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(tile->CornerRadius(), CornerRadius(12));
    QCOMPARE(tile->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QTRY_COMPARE(tile->Background().color().rgba(), 0xFFFFFFFFu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tile->setChecked(true);
    const QVariantAnimation* fade = tile->BackgroundTransition();
    QVERIFY(fade);
    QCOMPARE(fade->duration(), 150);
    QSignalSpy finished(fade, &QAbstractAnimation::finished);
    QVERIFY(finished.wait());
    QCOMPARE(tile->Background().color().rgba(), 0xFFE9E7FFu);
    // No glyph: the checked tile is its fill alone away from the content.
    QCOMPARE(FillAt(*tile, QPoint(6, 45)).rgba(), 0xFFE9E7FFu);
}

QTEST_MAIN(tst_StyledButton)
#include "tst_StyledButton.moc"
