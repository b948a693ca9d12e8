// The workspace check box, list and AI circle looks, offscreen, in both
// variants: the state tables of the sets as the controls read them.
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "themes/AiVisionWindowStyles.h"
#include "themes/ListItemLook.h"
#include "themes/OztStyle.h"
#include "themes/ScrollBarLook.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceAi.h"
#include "themes/WorkspaceCheckBoxes.h"
#include "themes/WorkspaceLists.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Ostrane;
using Themes::ThemeResolver;
using Themes::ThemeScope;
using Themes::ThemeVariant;

Q_DECLARE_METATYPE(Qt::CheckState)

namespace {

QRgb BrushOf(const QWidget* from, const QString& key)
{
    return ThemeResolver::Instance().BrushColorOr(from, key, Qt::red).rgba();
}

QRgb ColourOf(const QBrush& brush)
{
    return brush.color().rgba();
}

// A workspace window with its check box and list sets, as the log window has them.
struct WorkspaceHost
{
    explicit WorkspaceHost(bool styled = true)
    {
        ThemeResolver::SetScope(&window, ThemeScope::Workspace);
        if (styled) {
            Themes::WorkspaceCheckBoxes::IncludeInto(&window);
            Themes::WorkspaceLists::IncludeInto(&window);
        }
        auto* layout = new QVBoxLayout(&window);
        check = new Controls::StyledCheckBox(u"滚动至最新"_qs);
        Controls::StyleClasses::Set(check, u"workspaceCheck"_qs);
        check->setTristate(true);
        layout->addWidget(check);
        plainCheck = new Controls::StyledCheckBox(u"plain"_qs);
        layout->addWidget(plainCheck);
        list = new QListWidget;
        Controls::StyleClasses::Set(list, u"oztList"_qs);
        list->addItems({u"a"_qs, u"b"_qs});
        layout->addWidget(list);
        plainList = new QListWidget;
        layout->addWidget(plainList);
        nested = new QListWidget(list->viewport());
        check->RefreshStyle();
        plainCheck->RefreshStyle();
    }

    QWidget window;
    Controls::StyledCheckBox* check = nullptr;
    Controls::StyledCheckBox* plainCheck = nullptr;
    QListWidget* list = nullptr;
    QListWidget* plainList = nullptr;
    QListWidget* nested = nullptr;
};

} // namespace

class tst_WorkspaceLooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new Themes::OztStyle); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void checkBoxStates_data();
    void checkBoxStates();
    void focusRingOnlyForTheKeyboard();
    void clickOnTheLabelToggles();
    void checkBoxWithoutTheClassKeepsTheStockLook();
    void listRows_data();
    void listRows();
    void listWithoutTheClassIsNotMatched();
    void circleButtonDrawsOnlyItsContent();
    void chatThumbsTakeTheThumbBrushes_data();
    void chatThumbsTakeTheThumbBrushes();
};

void tst_WorkspaceLooks::checkBoxStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<double>("opacity");

    for (const auto& [variant, suffix] :
         {std::pair(ThemeVariant::Light, "light"), std::pair(ThemeVariant::Dark, "dark")}) {
        const auto row = [&](const char* name, Qt::CheckState state, bool hovered, bool pressed, bool enabled,
                             const char* background, const char* border, const char* glyph, double opacity) {
            QTest::addRow("%s, %s", name, suffix)
                << variant << state << hovered << pressed << enabled << QString::fromLatin1(background)
                << QString::fromLatin1(border) << QString::fromLatin1(glyph) << opacity;
        };
        row("unchecked", Qt::Unchecked, false, false, true, "OztInputBgBrush", "OztTextMutedBrush", "", 1);
        row("unchecked hovered", Qt::Unchecked, true, false, true, "OztInputBgBrush", "OztAccentBrush", "", 1);
        row("unchecked hovered pressed", Qt::Unchecked, true, true, true, "OztButtonPressedBrush", "OztAccentBrush", "",
            1);
        row("checked", Qt::Checked, false, false, true, "OztSegmentedCheckedBgBrush", "OztSegmentedCheckedBgBrush",
            "PART_CheckGlyph", 1);
        // Style 4 comes after style 2: the hovered border stays the checked fill.
        row("checked hovered", Qt::Checked, true, false, true, "OztAccentHoverBrush", "OztSegmentedCheckedBgBrush",
            "PART_CheckGlyph", 1);
        row("checked pressed", Qt::Checked, true, true, true, "OztAccentPressedBrush", "OztSegmentedCheckedBgBrush",
            "PART_CheckGlyph", 1);
        row("indeterminate", Qt::PartiallyChecked, false, false, true, "OztSegmentedCheckedBgBrush",
            "OztSegmentedCheckedBgBrush", "PART_MixedGlyph", 1);
        row("indeterminate hovered", Qt::PartiallyChecked, true, false, true, "OztAccentHoverBrush",
            "OztSegmentedCheckedBgBrush", "PART_MixedGlyph", 1);
        row("disabled unchecked", Qt::Unchecked, false, false, false, "OztInputBgBrush", "OztTextMutedBrush", "", 0.45);
        row("disabled checked", Qt::Checked, false, false, false, "OztSegmentedCheckedBgBrush",
            "OztSegmentedCheckedBgBrush", "PART_CheckGlyph", 0.45);
    }
}

void tst_WorkspaceLooks::checkBoxStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(Qt::CheckState, state);
    QFETCH(bool, hovered);
    QFETCH(bool, pressed);
    QFETCH(bool, enabled);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(QString, glyph);
    QFETCH(double, opacity);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceHost host;
    Controls::StyledCheckBox* check = host.check;
    check->setCheckState(state);
    check->setEnabled(enabled);
    check->setAttribute(Qt::WA_UnderMouse, hovered);
    check->setDown(pressed);
    check->RefreshStyle();

    QVERIFY(check->IsTemplated());
    QCOMPARE(ColourOf(check->BoxBackground()), BrushOf(check, background));
    QCOMPARE(ColourOf(check->BoxBorder()), BrushOf(check, border));
    QCOMPARE(check->VisibleParts(), glyph.isEmpty() ? QStringList() : QStringList{glyph});
    QCOMPARE(check->Opacity(), opacity);
    QCOMPARE(check->BoxRect().size(), QSizeF(20, 20));
    QCOMPARE(check->minimumSizeHint().height(), 32);
}

void tst_WorkspaceLooks::focusRingOnlyForTheKeyboard()
{
    WorkspaceHost host;
    host.window.show();
    QApplication::setActiveWindow(&host.window);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    host.check->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(host.check->hasFocus());
    QVERIFY(!host.check->VisibleParts().contains(u"PART_CheckFocus"_qs));
    host.list->setFocus(Qt::MouseFocusReason);
    host.check->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(host.check->hasFocus());
    QVERIFY(host.check->VisibleParts().contains(u"PART_CheckFocus"_qs));
    host.list->setFocus(Qt::MouseFocusReason);
    QVERIFY(!host.check->VisibleParts().contains(u"PART_CheckFocus"_qs));
}

void tst_WorkspaceLooks::clickOnTheLabelToggles()
{
    WorkspaceHost host;
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.check->setCheckState(Qt::Checked);
    const QPoint label(host.check->width() - 4, host.check->height() / 2);
    QTest::mouseClick(host.check, Qt::LeftButton, {}, label);
    QCOMPARE(host.check->checkState(), Qt::Unchecked);
}

void tst_WorkspaceLooks::checkBoxWithoutTheClassKeepsTheStockLook()
{
    WorkspaceHost host;
    QVERIFY(!host.plainCheck->IsTemplated());
    WorkspaceHost withoutSet(false);
    QVERIFY(!withoutSet.check->IsTemplated());
}

void tst_WorkspaceLooks::listRows_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("nested");

    for (const auto& [variant, suffix] :
         {std::pair(ThemeVariant::Light, "light"), std::pair(ThemeVariant::Dark, "dark")}) {
        const auto row = [&](const char* name, const QStringList& states, const char* key, bool nested = false) {
            QTest::addRow("%s, %s", name, suffix) << variant << states << QString::fromLatin1(key) << nested;
        };
        row("hovered", {u"pointerover"_qs}, "OztRowHoverBgBrush");
        row("selected", {u"selected"_qs}, "OztSubtleBrush");
        row("selected hovered", {u"pointerover"_qs, u"selected"_qs}, "OztSubtleBrush");
        row("pressed", {u"pointerover"_qs, u"pressed"_qs}, "OztButtonPressedBrush");
        row("pressed selected", {u"pointerover"_qs, u"selected"_qs, u"pressed"_qs}, "OztButtonPressedBrush");
        row("nested selected", {u"selected"_qs}, "OztSubtleBrush", true);
        row("nested hovered", {u"pointerover"_qs}, "OztRowHoverBgBrush", true);
    }
}

void tst_WorkspaceLooks::listRows()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QStringList, states);
    QFETCH(QString, background);
    QFETCH(bool, nested);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceHost host;
    const QListView* list = nested ? host.nested : host.list;
    const auto look = Themes::ListItemLook::Of(list, states);
    QVERIFY(look);
    QCOMPARE(ColourOf(look->Background), BrushOf(list, background));
    QVERIFY(look->Foreground);
    QCOMPARE(ColourOf(*look->Foreground), BrushOf(list, u"OztTextPrimaryBrush"_qs));
    QCOMPARE(look->Radius, 12.0);
    // A disabled item keeps the toolkit's text colour.
    const auto disabled = Themes::ListItemLook::Of(list, {u"disabled"_qs});
    QVERIFY(disabled);
    QVERIFY(!disabled->Foreground || ColourOf(*disabled->Foreground) != BrushOf(list, u"OztTextPrimaryBrush"_qs));
}

void tst_WorkspaceLooks::listWithoutTheClassIsNotMatched()
{
    WorkspaceHost host;
    QVERIFY(!Themes::ListItemLook::Of(host.plainList, {u"selected"_qs}));
    // Resting: the item's own clear background.
    const auto resting = Themes::ListItemLook::Of(host.list, {});
    QVERIFY(resting);
    QCOMPARE(resting->Background.color().alpha(), 0);
}

void tst_WorkspaceLooks::circleButtonDrawsOnlyItsContent()
{
    QWidget window;
    ThemeResolver::SetScope(&window, ThemeScope::Workspace);
    Themes::WorkspaceAi::IncludeInto(&window);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    auto* circle = new Controls::StyledButton(u"Button"_qs, &window);
    Controls::StyleClasses::Set(circle, u"workspaceCircle"_qs);
    circle->setFixedSize(28, 28);
    layout->addWidget(circle);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    circle->RefreshStyle();
    const auto applied =
        Themes::ThemeStyles::FindFor(circle, u"Button"_qs, {u"workspaceCircle"_qs}, {}, u"Template"_qs);
    QVERIFY(applied);
    QCOMPARE(applied->Literal.value<Themes::ControlTemplatePtr>(), Themes::WorkspaceAi::CircleButtonTemplate());
    // Inside the border the bound styles give, no fill.
    const QImage shot = window.grab(circle->geometry().adjusted(3, 3, -3, -3)).toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            QCOMPARE(shot.pixelColor(x, y).name(), QColor(0x12, 0x34, 0x56).name());
    }
}

void tst_WorkspaceLooks::chatThumbsTakeTheThumbBrushes_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QRgb>("thumb");
    // The muted colour at full alpha, drawn at the brush's 27 % or 56 %.
    QTest::newRow("light") << ThemeVariant::Light << false << QRgb(0x45716A7D);
    QTest::newRow("light hovered") << ThemeVariant::Light << true << QRgb(0x8F716A7D);
    QTest::newRow("dark") << ThemeVariant::Dark << false << QRgb(0x45AAA1BA);
    QTest::newRow("dark hovered") << ThemeVariant::Dark << true << QRgb(0x8FAAA1BA);
}

void tst_WorkspaceLooks::chatThumbsTakeTheThumbBrushes()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, hovered);
    QFETCH(QRgb, thumb);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget chat;
    ThemeResolver::SetScope(&chat, ThemeScope::Workspace);
    Themes::WorkspaceAi::IncludeInto(&chat);
    Themes::ThemeStyles::Of(&chat).Add(Themes::AiVisionWindowStyles::Rules());
    auto* bar = new QScrollBar(Qt::Vertical, &chat);
    const auto look = Themes::ScrollBarLook::Of(bar, hovered);
    QVERIFY(look && look->ThumbBackground);
    QCOMPARE(look->ThumbBackground->color().rgba(), thumb);
    // Elsewhere the thumb keeps the muted text colour.
    QWidget other;
    auto* plain = new QScrollBar(Qt::Vertical, &other);
    const auto plainLook = Themes::ScrollBarLook::Of(plain, hovered);
    QVERIFY(plainLook && !plainLook->ThumbBackground);
}

QTEST_MAIN(tst_WorkspaceLooks)
#include "tst_WorkspaceLooks.moc"
