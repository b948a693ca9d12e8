// The capture toolbar sheet and the toolbar corners on real painted buttons:
// hover and pressed colours inside and outside an includer, the active and
// primary states, the shapes and templates, and the copies' own brushes.

#include "controls/CaptureSelectionToolbar.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledButton.h"
#include "themes/ControlResources.h"
#include "themes/ThemeDictionary.h"
#include "themes/ThemeResolver.h"
#include "themes/ToolbarCorners.h"
#include "themes/ToolbarStyleSheet.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace Ostrane::Themes;
using Ostrane::Controls::CaptureSelectionToolbar;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyleValues;

namespace {

enum class Pointer
{
    Idle,
    Hovered,
    Pressed,
};

// The painted fill in the middle of the button, on a transparent ground.
QColor FillOf(StyledButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(button.width() / 2, button.height() / 2);
}

bool Near(const QColor& a, const QColor& b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(a.alpha(), b.alpha()) && close(a.red(), b.red()) && close(a.green(), b.green()) &&
           close(a.blue(), b.blue());
}

// A window with a bar that includes the sheet and a sibling outside it.
struct BarHost
{
    QWidget Window;
    QWidget* Bar = new QWidget(&Window);
    QWidget* Sibling = new QWidget(&Window);

    BarHost()
    {
        ToolbarStyleSheet::IncludeInto(Bar);
        Bar->setGeometry(0, 0, 200, 60);
        Sibling->setGeometry(0, 60, 200, 60);
        Window.resize(200, 120);
        Window.show();
    }

    StyledButton* Button(QWidget* parent, const QStringList& classes, const QString& kind = QStringLiteral("Button"))
    {
        auto* button = new StyledButton(kind, parent);
        for (const QString& name : classes)
            StyleClasses::Set(button, name);
        button->setGeometry(10, 10, 60, 32);
        button->show();
        return button;
    }

    static void Bring(StyledButton* button, Pointer pointer)
    {
        if (pointer == Pointer::Idle)
            return;
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        if (pointer == Pointer::Pressed)
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
};

QColor Brush(const char* key, ThemeVariant variant)
{
    return ThemeResolver::Instance().ResolveBrush(QString::fromLatin1(key), variant)->color();
}

} // namespace

Q_DECLARE_METATYPE(Pointer)

class tst_ToolbarStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void hoverAndPressedColours_data();
    void hoverAndPressedColours();
    void activeAndPrimaryStates_data();
    void activeAndPrimaryStates();
    void shapesAndTemplates();
    void toolbarTemplateRecognizesAccessKeys();
    void eachCopyOwnsItsBrushes();
    void selectionSurfaceStaysDarkInALightApplication();
};

void tst_ToolbarStyleSheet::hoverAndPressedColours_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<Pointer>("pointer");
    QTest::addColumn<QRgb>("expected");
    const auto row = [](const char* name, ThemeVariant variant, bool inside, Pointer pointer, QRgb expected) {
        QTest::newRow(name) << variant << inside << pointer << expected;
    };
    row("inside light hover", ThemeVariant::Light, true, Pointer::Hovered, 0xFFF0EEF6);
    row("inside dark hover", ThemeVariant::Dark, true, Pointer::Hovered, 0xFF343040);
    row("inside light pressed", ThemeVariant::Light, true, Pointer::Pressed, 0xFFE9E7FF);
    row("inside dark pressed", ThemeVariant::Dark, true, Pointer::Pressed, 0xFF37334F);
    row("outside light hover", ThemeVariant::Light, false, Pointer::Hovered, 0x0A000000);
    row("outside dark hover", ThemeVariant::Dark, false, Pointer::Hovered, 0x14FFFFFF);
    row("outside light pressed", ThemeVariant::Light, false, Pointer::Pressed, 0x14000000);
    row("outside dark pressed", ThemeVariant::Dark, false, Pointer::Pressed, 0x20FFFFFF);
}

void tst_ToolbarStyleSheet::hoverAndPressedColours()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, inside);
    QFETCH(Pointer, pointer);
    QFETCH(QRgb, expected);
    ThemeResolver::Instance().SetActualVariant(variant);
    BarHost host;
    StyledButton* tool = host.Button(inside ? host.Bar : host.Sibling, {QStringLiteral("tool")});
    BarHost::Bring(tool, pointer);
    const QColor fill = FillOf(*tool);
    QVERIFY2(Near(fill, QColor::fromRgba(expected)), qPrintable(fill.name(QColor::HexArgb)));
    // A plain button in the bar takes the same background.
    if (inside && pointer == Pointer::Hovered) {
        StyledButton* plain = host.Button(host.Bar, {});
        BarHost::Bring(plain, pointer);
        QCOMPARE(plain->Background().color(), QColor::fromRgba(expected));
    }
    if (pointer == Pointer::Pressed)
        QTest::mouseRelease(tool, Qt::LeftButton, {}, QPoint(4, tool->height() / 2));
}

void tst_ToolbarStyleSheet::activeAndPrimaryStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<Pointer>("pointer");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QRgb>("expectedFixed");
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* v = variant == ThemeVariant::Light ? "light" : "dark";
        const QRgb selected = variant == ThemeVariant::Light ? 0xFFE9E7FF : 0xFF37334F;
        const QStringList active{QStringLiteral("tool"), QStringLiteral("active")};
        const QStringList activeIcon{QStringLiteral("toolIcon"), QStringLiteral("active")};
        const QStringList primary{QStringLiteral("tool"), QStringLiteral("active"), QStringLiteral("primary")};
        QTest::addRow("%s active hovered", v) << variant << active << Pointer::Hovered << QString() << selected;
        QTest::addRow("%s active pressed", v) << variant << active << Pointer::Pressed << QString() << selected;
        QTest::addRow("%s active icon hovered", v)
            << variant << activeIcon << Pointer::Hovered << QString() << selected;
        QTest::addRow("%s active primary hovered", v)
            << variant << primary << Pointer::Hovered << QStringLiteral("OztAccentHoverBrush") << QRgb(0);
        QTest::addRow("%s active primary pressed", v)
            << variant << primary << Pointer::Pressed << QStringLiteral("OztAccentPressedBrush") << QRgb(0);
    }
}

void tst_ToolbarStyleSheet::activeAndPrimaryStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QStringList, classes);
    QFETCH(Pointer, pointer);
    QFETCH(QString, expectedKey);
    QFETCH(QRgb, expectedFixed);
    ThemeResolver::Instance().SetActualVariant(variant);
    BarHost host;
    StyledButton* tool = host.Button(host.Bar, classes);
    BarHost::Bring(tool, pointer);
    const QColor expected =
        expectedKey.isEmpty() ? QColor::fromRgba(expectedFixed) : Brush(expectedKey.toLatin1().constData(), variant);
    const QColor fill = FillOf(*tool);
    QVERIFY2(Near(fill, expected), qPrintable(fill.name(QColor::HexArgb)));
    if (pointer == Pointer::Pressed)
        QTest::mouseRelease(tool, Qt::LeftButton, {}, QPoint(4, tool->height() / 2));
}

void tst_ToolbarStyleSheet::shapesAndTemplates()
{
    BarHost host;
    const auto templateOf = [](StyledButton* button) {
        return StyleValues(button, button->StyleKey(), button->States()).Template();
    };
    const ControlTemplatePtr toolbarTemplate =
        ControlResources::Instance().Template(QStringLiteral("OztToolbarButtonTemplate"));

    StyledButton* tool = host.Button(host.Bar, {QStringLiteral("tool")});
    QCOMPARE(tool->CornerRadius().TopLeft, 14.0);
    QCOMPARE(templateOf(tool), toolbarTemplate);
    StyledButton* swatch = host.Button(host.Bar, {QStringLiteral("tool"), QStringLiteral("swatch")});
    QCOMPARE(swatch->CornerRadius().TopLeft, 4.0);
    QCOMPARE(templateOf(swatch), toolbarTemplate);
    StyledButton* toggle = host.Button(host.Bar, {QStringLiteral("tool")}, QStringLiteral("ToggleButton"));
    QVERIFY(templateOf(toggle) != toolbarTemplate);
    QVERIFY(toggle->CornerRadius().TopLeft != 14.0);

    // Outside: the stock template, whose presenter takes the state looks.
    StyledButton* outside = host.Button(host.Sibling, {QStringLiteral("toolIcon")});
    QVERIFY(templateOf(outside) != toolbarTemplate);
    QVERIFY(outside->CornerRadius().TopLeft != 14.0);
    BarHost::Bring(outside, Pointer::Hovered);
    QVERIFY(Near(FillOf(*outside), Brush("OztButtonHoverBrush", ThemeVariant::Light)));
}

void tst_ToolbarStyleSheet::toolbarTemplateRecognizesAccessKeys()
{
    BarHost host;
    StyledButton* tool = host.Button(host.Bar, {QStringLiteral("tool")});
    tool->setText(QStringLiteral("_x"));
    QCOMPARE(tool->DisplayText(), QStringLiteral("&x"));
    tool->setText(QStringLiteral("a__b_c_d"));
    QCOMPARE(tool->DisplayText(), QStringLiteral("a_b&cd"));

    // The continuous button theme brings the same template.
    QWidget bare;
    auto* themed = new StyledButton(&bare);
    themed->SetTheme(ControlResources::Instance().Theme(QStringLiteral("OztContinuousToolbarButtonTheme")));
    themed->setText(QStringLiteral("_x"));
    QCOMPARE(themed->DisplayText(), QStringLiteral("&x"));
}

void tst_ToolbarStyleSheet::eachCopyOwnsItsBrushes()
{
    QWidget first;
    QWidget second;
    ThemeDictionary& own = ToolbarStyleSheet::IncludeInto(&first);
    ToolbarStyleSheet::IncludeInto(&second);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const QString key = QStringLiteral("OztPanelBrush");
    QCOMPARE(resolver.BrushColorOr(&first, key, Qt::red), QColor::fromRgba(0xFFFFFFFF));
    own.Define(key, FixedBrush{QColor::fromRgba(0xFF123456)});
    QCOMPARE(resolver.BrushColorOr(&first, key, Qt::red), QColor::fromRgba(0xFF123456));
    QCOMPARE(resolver.BrushColorOr(&second, key, Qt::red), QColor::fromRgba(0xFFFFFFFF));
    // The nested menus come along: their brushes resolve inside too.
    QCOMPARE(resolver.BrushColorOr(&second, QStringLiteral("OztMenuBorderBrush"), Qt::red),
             QColor::fromRgba(0xFFE3DFED));
}

void tst_ToolbarStyleSheet::selectionSurfaceStaysDarkInALightApplication()
{
    CaptureSelectionToolbar toolbar;
    QWidget* surface = toolbar.findChild<QWidget*>(QStringLiteral("SelectionSurface"));
    QVERIFY(surface);
    QCOMPARE(ThemeResolver::Instance().BrushColorOr(surface, QStringLiteral("OztPanelBrush"), Qt::red),
             QColor::fromRgba(0xFF292632));
}

QTEST_MAIN(tst_ToolbarStyleSheet)
#include "tst_ToolbarStyleSheet.moc"
