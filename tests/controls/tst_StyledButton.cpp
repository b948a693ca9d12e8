#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ToolbarCorners.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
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
    void segments_data();
    void segments();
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

QTEST_MAIN(tst_StyledButton)
#include "tst_StyledButton.moc"
