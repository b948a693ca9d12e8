// The settings window's own style list, offscreen, in both variants: small
// trees built with the layout toolkit inside a window that carries the
// workspace sheets and then the window's list, read through the controls
// and, where the look is painted, from pixels. A stepped animation driver
// moves the transitions; nothing sleeps.
#include "SettingsWindowFixture.h"
#include "controls/ContinuousBorder.h"
#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/PanelLook.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/StyledPath.h"
#include "controls/StyledRectangle.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "support/ManualAnimationDriver.h"
#include "themes/ControlResources.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/layout/SettingsWindowStyles.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QSet>
#include <QTest>
#include <QVariantAnimation>

#include <memory>

using namespace Ostrane;
using Controls::ContinuousBorder;
using Controls::LayoutProperties;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Themes::ThemeResolver;
using Themes::ThemeVariant;
using Windows::SettingsWindowStyles;

Q_DECLARE_METATYPE(Ostrane::Themes::ThemeVariant)

namespace {

QRgb Key(const QWidget* from, const QString& key)
{
    return ThemeResolver::Instance().BrushColorOr(from, key, Qt::red).rgba();
}

QRgb Rgba(const QBrush& brush)
{
    return brush.color().rgba();
}

// What a brush of this colour paints over opaque white.
QRgb OverWhite(QRgb top)
{
    const auto channel = [&](int value) { return (value * qAlpha(top) + 255 * (255 - qAlpha(top)) + 127) / 255; };
    return qRgb(channel(qRed(top)), channel(qGreen(top)), channel(qBlue(top)));
}

// The widget as it paints itself over white, at one point.
QRgb PaintedAt(QWidget* widget, const QPoint& at)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixel(at) | 0xFF000000u;
}

// No paint: no brush, or a clear one.
bool Clear(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush || brush.color().alpha() == 0;
}

bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

QRgb TextColour(const QWidget* text)
{
    if (const auto* block = qobject_cast<const TextBlock*>(text))
        return block->ResolvedForeground().rgba();
    return text->palette().color(QPalette::WindowText).rgba();
}

// The pointer state as the toolkit delivers it: the widget is under the
// pointer, then told so.
void Hover(QWidget* widget, bool on)
{
    widget->setAttribute(Qt::WA_UnderMouse, on);
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

void SetClasses(QWidget* widget, const QStringList& classes)
{
    for (const QString& one : classes)
        StyleClasses::Set(widget, one);
}

// The opacity a control is painted at: its own, else its dimming effect's.
double StyledOpacityOf(const QWidget* widget)
{
    if (const Controls::StyledOpacity* own = Controls::StyledOpacity::Find(widget))
        return own->Target();
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

// A window as the settings window holds its styles: the workspace sheets,
// then its own list.
struct StyledWindow
{
    StyledWindow()
    {
        window.resize(640, 480);
        Themes::Workspace::IncludeInto(&window);
        Themes::WorkspaceMenus::IncludeInto(&window);
        SettingsWindowStyles::IncludeInto(&window);
    }

    ContinuousBorder* Border(const QStringList& classes, QWidget* parent = nullptr)
    {
        auto* border = new ContinuousBorder(parent != nullptr ? parent : &window);
        SetClasses(border, classes);
        border->setGeometry(100, 100, 160, 40);
        return border;
    }

    StyledButton* Button(const QStringList& classes)
    {
        auto* button = new StyledButton(u"Button"_qs, &window);
        button->setText(u"键"_qs);
        SetClasses(button, classes);
        button->move(200, 200);
        return button;
    }

    // The stock button template instead of the workspace one.
    static void UseStockTemplate(StyledButton* button)
    {
        button->SetLocalValue(u"Template"_qs, Themes::StyleValue::Of(QVariant::fromValue(
                                                  Themes::ControlResources::DefaultButtonTemplate())));
    }

    void Show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
};

// A window that waits for nothing, keeps the theme and has motion on.
Windows::SettingsWindow::Environment QuietEnvironment()
{
    Windows::SettingsWindow::Environment environment;
    environment.Delay = [](int, QObject*, std::function<void()>) {};
    environment.SystemMotionEnabled = [] { return true; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

const std::pair<const char*, ThemeVariant> VariantNames[] = {{"light", ThemeVariant::Light},
                                                             {"dark", ThemeVariant::Dark}};

// Classes the page code sets at run time, each with the code that sets it;
// everything else the rows name the built window carries.
const QStringList& RunTimeClasses()
{
    static const QStringList classes{
        // the action list and the shortcut matrices
        u"conflict"_qs, u"keycap"_qs, u"hotkeyRow"_qs, u"groupLabel"_qs, u"hotkeyMatrix"_qs, u"hotkeyMatrixCol"_qs,
        u"hotkeyMatrixHead"_qs, u"hotkeyMatrixHeadText"_qs, u"hotkeyMatrixRow"_qs, u"last"_qs,
        // the translation key check
        u"ok"_qs, u"err"_qs,
        // the cloud sync page and the component row painter
        u"on"_qs, u"bad"_qs, u"busy"_qs,
        // the AI lists and the recording presets
        u"providerBadge"_qs, u"providerBadgeText"_qs, u"providerDetailIcon"_qs, u"providerDetailText"_qs,
        u"recPresetItem"_qs, u"recStatVal"_qs, u"recStatCap"_qs,
        // the toolbar editor
        u"toolbarItem"_qs, u"inactive"_qs, u"dragging"_qs, u"tbFill"_qs, u"tbStroke"_qs, u"tbDividerV"_qs,
        u"toolbarHit"_qs, u"simIcon"_qs, u"toolbarPreviewGroup"_qs, u"tbGroupCard"_qs, u"dropOver"_qs, u"off"_qs,
        u"over"_qs, u"tbGrip"_qs, u"tbGroupRow"_qs, u"tbChevron"_qs, u"dropHint"_qs, u"active"_qs,
        // the selection border colours
        u"colorTileFill"_qs,
        // the window: motion, the overview clock and painters, the status bar, the search
        u"reduceMotion"_qs, u"day"_qs, u"dusk"_qs, u"night"_qs, u"ready"_qs, u"error"_qs, u"overviewDependency"_qs,
        u"searchMatchFlash"_qs};
    return classes;
}

void CollectClasses(const QList<Themes::StyleStep>& steps, QSet<QString>& into)
{
    for (const Themes::StyleStep& step : steps) {
        for (const QString& one : step.Classes)
            into.insert(one);
        CollectClasses(step.Not, into);
    }
}

} // namespace

class tst_SettingsWindowStyles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new Themes::OztStyle); }
    void init()
    {
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        m_driver = std::make_unique<Tamrix::Test::ManualAnimationDriver>();
    }
    void cleanup()
    {
        m_driver.reset();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    }

    void everyRowParsesAndNamesWhatExists();
    void borderLooks_data();
    void borderLooks();
    void pillTextFollowsThePill_data();
    void pillTextFollowsThePill();
    void keycapLosingConflictTakesTheSharedLook();
    void keyButtonHoverUnderBothTemplates_data();
    void keyButtonHoverUnderBothTemplates();
    void validationLine_data();
    void validationLine();
    void poolItemsAndDragStates_data();
    void poolItemsAndDragStates();
    void newGroupTile();
    void disabledGripUnderBothTemplates_data();
    void disabledGripUnderBothTemplates();
    void colourTileRings_data();
    void colourTileRings();
    void hexField();
    void welcomeCardPeriods_data();
    void welcomeCardPeriods();
    void overviewDetailStates_data();
    void overviewDetailStates();
    void statusBarErrorTier();
    void searchFrameFollowsTheBoxFocus_data();
    void searchFrameFollowsTheBoxFocus();
    void flashedContainersTakeTheBadge_data();
    void flashedContainersTakeTheBadge();
    void fieldRowChildren();
    void cardRisesAndReducedMotionHoldsIt_data();
    void cardRisesAndReducedMotionHoldsIt();
    void statusBarFadesUnlessReducedMotion();
    void variantSwitchRecoloursInPlace();
    void windowHoldsItsRowsAfterTheSheets();

private:
    void Variants()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::newRow("light") << ThemeVariant::Light;
        QTest::newRow("dark") << ThemeVariant::Dark;
    }

    std::unique_ptr<Tamrix::Test::ManualAnimationDriver> m_driver;
};

void tst_SettingsWindowStyles::everyRowParsesAndNamesWhatExists()
{
    Windows::SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    // Pages are built on their first visit.
    for (const Windows::SettingsPage page : Windows::SettingsPages::All())
        window.EnsurePageBuilt(page);
    QSet<QString> carried;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        for (const QString& one : StyleClasses::Of(widget))
            carried.insert(one);
    for (const QString& one : RunTimeClasses())
        carried.insert(one);

    const QList<Themes::StyleRule> rules = SettingsWindowStyles::Rules();
    QVERIFY(rules.size() > 100);
    for (const Themes::StyleRule& rule : rules) {
        QVERIFY2(rule.Selector.IsValid() && !rule.Selector.IsEmpty(), "a selector does not parse");
        QSet<QString> named;
        for (const QList<Themes::StyleStep>& steps : rule.Selector.Alternatives())
            CollectClasses(steps, named);
        for (const QString& one : named)
            QVERIFY2(carried.contains(one), qPrintable(u"no carrier sets class "_qs + one));
        for (const auto& [property, value] : rule.Setters) {
            if (!value.IsResource())
                continue;
            for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
                ThemeResolver::Instance().SetActualVariant(variant);
                QVERIFY2(ThemeResolver::Instance().Resolve(value.ResourceKey, Themes::ThemeScope::Workspace),
                         qPrintable(u"missing resource "_qs + value.ResourceKey));
            }
        }
    }
}

void tst_SettingsWindowStyles::borderLooks_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("background"); // empty: clear
    QTest::addColumn<QString>("border");     // empty: none drawn
    QTest::addColumn<QMarginsF>("thickness");
    const QMarginsF one(1, 1, 1, 1);
    const QMarginsF none;
    for (const auto& [variantName, variantValue] : VariantNames) {
        const char* const name = variantName;
        const ThemeVariant variant = variantValue;
        const auto row = [&](const char* what, const QStringList& classes, bool hovered) -> QTestData& {
            return QTest::addRow("%s %s", name, what) << variant << classes << hovered;
        };
        row("neutral pill", {u"statusPill"_qs}, false) << u"OztRowBgBrush"_qs << u"OztSoftBorderBrush"_qs << one;
        row("ok pill", {u"statusPill"_qs, u"ok"_qs}, false) << u"OztOkBgBrush"_qs << u"OztOkBorderBrush"_qs << one;
        row("bad pill", {u"statusPill"_qs, u"bad"_qs}, false) << u"OztDangerBgBrush"_qs << u"OztDangerBrush"_qs << one;
        row("busy pill", {u"statusPill"_qs, u"busy"_qs}, false) << u"OztAccentBrush"_qs << u"OztAccentBrush"_qs << one;
        row("download track", {u"dlTrack"_qs}, false) << u"OztRowBgBrush"_qs << QString() << none;
        row("download fill", {u"dlFill"_qs}, false) << u"OztAccentBrush"_qs << QString() << none;
        row("guide box", {u"guideBox"_qs}, false) << u"OztTitleBarBrush"_qs << u"OztSoftBorderBrush"_qs << one;
        row("action row", {u"hotkeyRow"_qs}, false) << u"OztRowBgBrush"_qs << u"OztSoftBorderBrush"_qs << one;
        row("action row hovered", {u"hotkeyRow"_qs}, true) << u"OztRowHoverBgBrush"_qs << u"OztBorderBrush"_qs << one;
        row("matrix row", {u"hotkeyMatrixRow"_qs}, false)
            << QString() << u"OztSoftBorderBrush"_qs << QMarginsF(0, 0, 0, 1);
        row("matrix row hovered", {u"hotkeyMatrixRow"_qs}, true)
            << u"OztRowHoverBgBrush"_qs << u"OztSoftBorderBrush"_qs << QMarginsF(0, 0, 0, 1);
        row("last matrix row", {u"hotkeyMatrixRow"_qs, u"last"_qs}, false)
            << QString() << u"OztSoftBorderBrush"_qs << none;
        row("last matrix row hovered", {u"hotkeyMatrixRow"_qs, u"last"_qs}, true)
            << u"OztRowHoverBgBrush"_qs << u"OztSoftBorderBrush"_qs << none;
        row("right matrix column", {u"hotkeyMatrixCol"_qs}, false)
            << QString() << u"OztSoftBorderBrush"_qs << QMarginsF(1, 0, 0, 0);
        row("left matrix column", {}, false) << QString() << QString() << none;
        row("matrix head", {u"hotkeyMatrixHead"_qs}, false)
            << u"OztRowBgBrush"_qs << u"OztSoftBorderBrush"_qs << QMarginsF(0, 0, 0, 1);
        row("preset row hovered", {u"recPresetItem"_qs}, true)
            << u"OztRowHoverBgBrush"_qs << u"OztBorderBrush"_qs << one;
        row("pool item", {u"toolbarItem"_qs}, false) << u"OztInputBgBrush"_qs << u"OztBorderBrush"_qs << one;
        row("pool item hovered", {u"toolbarItem"_qs}, true) << u"OztInputBgBrush"_qs << u"OztAccentBrush"_qs << one;
        row("group row hovered", {u"tbGroupRow"_qs}, true) << u"OztPanelBrush"_qs << u"OztAccentBrush"_qs << one;
        row("group row under a drag", {u"tbGroupRow"_qs, u"over"_qs}, false)
            << u"OztPanelBrush"_qs << u"OztAccentBrush"_qs << QMarginsF(2, 2, 2, 2);
        row("group card under a drag", {u"tbGroupCard"_qs, u"dropOver"_qs}, false)
            << u"OztInputBgBrush"_qs << u"OztAccentBrush"_qs << QMarginsF(1.5, 1.5, 1.5, 1.5);
        row("mock capture stage", {u"previewStage"_qs}, false)
            << u"OztPreviewStageBrush"_qs << u"OztSoftBorderBrush"_qs << one;
        row("search frame", {u"searchBox"_qs}, false) << u"OztInputBgBrush"_qs << u"OztSoftBorderBrush"_qs << none;
        row("search frame hovered", {u"searchBox"_qs}, true) << u"OztInputBgBrush"_qs << u"OztBorderBrush"_qs << none;
        row("sidebar", {u"settingsSidebar"_qs}, false)
            << u"OztWorkspaceSidebarBrush"_qs << u"OztSoftBorderBrush"_qs << one;
        row("confirmation card", {u"confirmCard"_qs}, false) << u"OztPanelBrush"_qs << u"OztBorderBrush"_qs << one;
    }
}

void tst_SettingsWindowStyles::borderLooks()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QStringList, classes);
    QFETCH(bool, hovered);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(QMarginsF, thickness);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    ContinuousBorder* carrier = host.Border(classes);
    if (hovered)
        Hover(carrier, true);
    if (background.isEmpty())
        QVERIFY(Clear(carrier->Background()));
    else
        QCOMPARE(Rgba(carrier->Background()), Key(carrier, background));
    if (!border.isEmpty())
        QCOMPARE(Rgba(carrier->BorderBrush()), Key(carrier, border));
    QCOMPARE(carrier->BorderThickness(), thickness);
}

void tst_SettingsWindowStyles::pillTextFollowsThePill_data()
{
    Variants();
}

void tst_SettingsWindowStyles::pillTextFollowsThePill()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    ContinuousBorder* pill = host.Border({u"statusPill"_qs});
    // The text sits deeper than a direct child.
    auto* stack = new Controls::StackPanel(pill, Qt::Horizontal);
    auto* text = new TextBlock(u"就绪"_qs, stack);
    stack->Add(text);
    pill->SetChild(stack);
    pill->setGeometry(100, 100, 160, 24);
    host.Show();
    QCOMPARE(TextColour(text), Key(text, u"OztTextSecondaryBrush"_qs));
    QCOMPARE(text->font().pixelSize(), 11);
    QCOMPARE(text->font().weight(), QFont::Medium);
    QCOMPARE(pill->Padding(), QMarginsF(9, 2, 9, 2));
    const auto painted = [&](const char16_t* key) {
        return Near(PaintedAt(pill, QPoint(pill->width() - 14, pill->height() / 2)),
                    OverWhite(Key(pill, QString::fromUtf16(key))));
    };
    QVERIFY(painted(u"OztRowBgBrush"));

    StyleClasses::Set(pill, u"busy"_qs);
    QCOMPARE(Rgba(pill->Background()), Key(pill, u"OztAccentBrush"_qs));
    QCOMPARE(TextColour(text), Key(text, u"OztStatusTextBrush"_qs));
    QVERIFY(painted(u"OztAccentBrush"));
    StyleClasses::Set(pill, u"busy"_qs, false);
    StyleClasses::Set(pill, u"ok"_qs);
    QCOMPARE(Rgba(pill->Background()), Key(pill, u"OztOkBgBrush"_qs));
    QCOMPARE(TextColour(text), Key(text, u"OztOkBrush"_qs));
    QVERIFY(painted(u"OztOkBgBrush"));
}

void tst_SettingsWindowStyles::keycapLosingConflictTakesTheSharedLook()
{
    StyledWindow host;
    StyledButton* plain = host.Button({u"keycap"_qs});
    StyledButton* chip = host.Button({u"keycap"_qs, u"conflict"_qs});
    QCOMPARE(Rgba(chip->Background()), Key(chip, u"OztDangerBgBrush"_qs));
    QCOMPARE(Rgba(chip->BorderBrush()), Key(chip, u"OztDangerBrush"_qs));
    QCOMPARE(Rgba(chip->Foreground()), Key(chip, u"OztDangerBrush"_qs));
    StyleClasses::Set(chip, u"conflict"_qs, false);
    QCOMPARE(Rgba(chip->Background()), Rgba(plain->Background()));
    QCOMPARE(Rgba(chip->BorderBrush()), Rgba(plain->BorderBrush()));
    QCOMPARE(Rgba(chip->Foreground()), Rgba(plain->Foreground()));
}

void tst_SettingsWindowStyles::keyButtonHoverUnderBothTemplates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("stock");
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s workspace template", variantName) << variantValue << false;
        QTest::addRow("%s stock template", variantName) << variantValue << true;
    }
}

void tst_SettingsWindowStyles::keyButtonHoverUnderBothTemplates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, stock);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    StyledButton* key = host.Button({u"apiKeyEntry"_qs});
    if (stock)
        StyledWindow::UseStockTemplate(key);
    QFont big = key->font();
    big.setPixelSize(30);
    key->setFont(big);
    host.Show();
    QCOMPARE(Rgba(key->Background()), Key(key, u"OztBadgeBgBrush"_qs));
    QCOMPARE(Rgba(key->Foreground()), Key(key, u"OztBadgeTextBrush"_qs));
    QCOMPARE(key->height(), 28);
    Hover(key, true);
    m_driver->Advance(300);
    QCOMPARE(Rgba(key->Background()), Key(key, u"OztBadgeBgHoverBrush"_qs));
    QCOMPARE(key->cursor().shape(), Qt::PointingHandCursor);
}

void tst_SettingsWindowStyles::validationLine_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("state");  // empty: neither
    QTest::addColumn<QString>("colour"); // empty: the inherited text colour
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s unchecked", variantName) << variantValue << QString() << QString();
        QTest::addRow("%s valid", variantName) << variantValue << u"ok"_qs << u"OztBadgeTextBrush"_qs;
        QTest::addRow("%s invalid", variantName) << variantValue << u"err"_qs << u"OztDangerBrush"_qs;
    }
}

void tst_SettingsWindowStyles::validationLine()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, state);
    QFETCH(QString, colour);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    auto* line = new Controls::StackPanel(&host.window, Qt::Horizontal, 6);
    StyleClasses::Set(line, u"translateStatus"_qs);
    auto* icon = new StyledPath(line);
    icon->SetData(u"M 0,0 L 8,8 L 0,8 Z"_qs);
    icon->SetFillResource(u"OztOkBrush"_qs);
    line->Add(icon);
    auto* text = new TextBlock(u"校验通过"_qs, line);
    line->Add(text);
    const QRgb inherited = TextColour(text);
    if (!state.isEmpty()) {
        StyleClasses::Set(line, u"err"_qs, false);
        StyleClasses::Set(line, u"ok"_qs, false);
        StyleClasses::Set(line, state);
    }
    QCOMPARE(TextColour(text), colour.isEmpty() ? inherited : Key(text, colour));
    QCOMPARE(text->font().pixelSize(), 13);
    QCOMPARE(icon->BoxSize(), QSizeF(14, 14));
    // An icon keeps its own fill, whatever the line's state.
    QCOMPARE(Rgba(icon->Fill()), Key(icon, u"OztOkBrush"_qs));
}

void tst_SettingsWindowStyles::poolItemsAndDragStates_data()
{
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("cursor");
    QTest::newRow("pool item") << QStringList{u"toolbarItem"_qs} << 1.0 << int(Qt::SizeAllCursor);
    QTest::newRow("placed tool") << QStringList{u"toolbarItem"_qs, u"inactive"_qs} << 0.38 << int(Qt::ArrowCursor);
    QTest::newRow("dragged pool item") << QStringList{u"toolbarItem"_qs, u"dragging"_qs} << 0.4
                                       << int(Qt::SizeAllCursor);
    QTest::newRow("divider zone") << QStringList{u"toolbarHit"_qs} << 1.0 << int(Qt::SizeAllCursor);
    QTest::newRow("dragged divider zone")
        << QStringList{u"toolbarHit"_qs, u"dragging"_qs} << 0.35 << int(Qt::SizeAllCursor);
    QTest::newRow("group not placed") << QStringList{u"tbGroupCard"_qs, u"off"_qs} << 0.62 << int(Qt::ArrowCursor);
}

void tst_SettingsWindowStyles::poolItemsAndDragStates()
{
    QFETCH(QStringList, classes);
    QFETCH(double, opacity);
    QFETCH(int, cursor);
    StyledWindow host;
    ContinuousBorder* item = host.Border({});
    SetClasses(item, classes);
    QCOMPARE(item->Opacity(), opacity);
    QCOMPARE(int(item->cursor().shape()), cursor);
    // The drag's end takes the fade away again.
    StyleClasses::Set(item, u"dragging"_qs, false);
    if (!classes.contains(u"inactive"_qs) && !classes.contains(u"off"_qs))
        QCOMPARE(item->Opacity(), 1.0);
}

void tst_SettingsWindowStyles::newGroupTile()
{
    StyledWindow host;
    // The appended tile: its own dash and button take "active".
    auto* tile = new Controls::Grid(&host.window);
    auto* dash = new Controls::StyledRectangle(tile);
    StyleClasses::Set(dash, u"tbGroupDash"_qs);
    tile->Add(dash);
    QCOMPARE(dash->StrokeThickness(), 1.0);
    QCOMPARE(dash->StrokeDashArray(), (QList<qreal>{3, 2}));
    QCOMPARE(dash->Radius(), 8.0);
    QCOMPARE(Rgba(dash->Stroke()), Key(dash, u"OztAccentBrush"_qs));
    QVERIFY(dash->testAttribute(Qt::WA_TransparentForMouseEvents));
    StyleClasses::Set(dash, u"active"_qs);
    QCOMPARE(dash->StrokeThickness(), 2.0);
    StyledButton* button = host.Button({u"tbGroupNew"_qs});
    QCOMPARE(Rgba(button->Foreground()), Key(button, u"OztTextTertiaryBrush"_qs));
    StyleClasses::Set(button, u"active"_qs);
    QCOMPARE(Rgba(button->Foreground()), Key(button, u"OztAccentBrush"_qs));

    // The empty state: the area itself carries "active".
    auto* empty = new Controls::Grid(&host.window);
    empty->setObjectName(u"ToolbarGroupEmpty"_qs);
    auto* emptyDash = new Controls::StyledRectangle(empty);
    StyleClasses::Set(emptyDash, u"tbGroupDash"_qs);
    empty->Add(emptyDash);
    auto* title = new TextBlock(u"＋ 新建组"_qs, empty);
    empty->Add(title);
    const QRgb primary = TextColour(title);
    StyleClasses::Set(empty, u"active"_qs);
    QCOMPARE(emptyDash->StrokeThickness(), 2.0);
    QCOMPARE(TextColour(title), Key(title, u"OztAccentBrush"_qs));
    StyleClasses::Set(empty, u"active"_qs, false);
    QCOMPARE(emptyDash->StrokeThickness(), 1.0);
    QCOMPARE(TextColour(title), primary);

    // The groups area's hint recolours its border only.
    ContinuousBorder* area = host.Border({u"card"_qs});
    area->setObjectName(u"ToolbarGroupsArea"_qs);
    const QRgb rest = Rgba(area->BorderBrush());
    StyleClasses::Set(area, u"dropHint"_qs);
    QCOMPARE(Rgba(area->BorderBrush()), Key(area, u"OztAccentBrush"_qs));
    StyleClasses::Set(area, u"dropHint"_qs, false);
    QCOMPARE(Rgba(area->BorderBrush()), rest);
}

void tst_SettingsWindowStyles::disabledGripUnderBothTemplates_data()
{
    QTest::addColumn<bool>("stock");
    QTest::newRow("workspace template") << false;
    QTest::newRow("stock template") << true;
}

void tst_SettingsWindowStyles::disabledGripUnderBothTemplates()
{
    QFETCH(bool, stock);
    StyledWindow host;
    StyledButton* grip = host.Button({u"tbGrip"_qs});
    if (stock)
        StyledWindow::UseStockTemplate(grip);
    host.Show();
    QCOMPARE(grip->cursor().shape(), Qt::SizeAllCursor);
    QCOMPARE(grip->height(), 32);
    grip->setEnabled(false);
    QCOMPARE(Rgba(grip->Background()), Key(grip, u"OztPanelBrush"_qs));
    QCOMPARE(grip->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(StyledOpacityOf(grip), 0.45);
}

void tst_SettingsWindowStyles::colourTileRings_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("ring"); // empty: none
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s rest", variantName) << variantValue << false << false << QString();
        QTest::addRow("%s hovered", variantName) << variantValue << false << true << u"OztBorderBrush"_qs;
        QTest::addRow("%s chosen", variantName) << variantValue << true << false << u"OztAccentBrush"_qs;
        QTest::addRow("%s chosen hovered", variantName) << variantValue << true << true << u"OztAccentBrush"_qs;
    }
}

void tst_SettingsWindowStyles::colourTileRings()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, active);
    QFETCH(bool, hovered);
    QFETCH(QString, ring);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    StyledButton* tile = host.Button({u"colorTile"_qs});
    StyleClasses::Set(tile, u"active"_qs, active);
    host.Show();
    QCOMPARE(Controls::StyleValues(tile, u"Button"_qs).Template(),
             Themes::ControlResources::Instance().Template(u"OztToolbarButtonTemplate"_qs));
    QCOMPARE(tile->size(), QSize(32, 32));
    QCOMPARE(tile->focusPolicy(), Qt::NoFocus);
    if (hovered)
        Hover(tile, true);
    m_driver->Advance(300);
    QCOMPARE(tile->BorderThickness(), QMarginsF(2, 2, 2, 2));
    // The ring is painted on the tile's edge, midway along its top.
    const QRgb edge = PaintedAt(tile, QPoint(16, 1));
    if (ring.isEmpty()) {
        QVERIFY(Clear(tile->BorderBrush()));
        QCOMPARE(edge, qRgb(255, 255, 255));
    } else {
        QCOMPARE(Rgba(tile->BorderBrush()), Key(tile, ring));
        QVERIFY(Near(edge, OverWhite(Key(tile, ring))));
    }
}

void tst_SettingsWindowStyles::hexField()
{
    StyledWindow host;
    auto* hex = new Controls::StyledTextBox(u"#FF4219F2"_qs, &host.window);
    QFont big = hex->font();
    big.setPixelSize(40);
    hex->setFont(big);
    StyleClasses::Set(hex, u"hexInput"_qs);
    host.Show();
    QCOMPARE(hex->height(), 32);
    QCOMPARE(hex->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(hex->toolTip(), u"输入十六进制色值（#RRGGBB 或 #AARRGGBB），回车生效"_qs);
    QCOMPARE(hex->font().families().value(0), u"Consolas"_qs);
    QCOMPARE(hex->font().families().value(2), u"monospace"_qs);
    QVERIFY(qAbs(hex->font().pointSizeF() * hex->logicalDpiY() / 72.0 - 13.5) < 0.01);
    QVERIFY(hex->minimumWidth() >= 96);
    QCOMPARE(hex->palette().color(QPalette::Text).rgba(), Key(hex, u"OztTextSecondaryBrush"_qs));
    QCOMPARE(hex->palette().color(QPalette::Highlight).rgba(), 0x80797EFEu);
}

void tst_SettingsWindowStyles::welcomeCardPeriods_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("colour");
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s day", variantName) << variantValue << u"day"_qs << u"OztSkyDayTextBrush"_qs;
        QTest::addRow("%s dusk", variantName) << variantValue << u"dusk"_qs << u"OztSkyDuskTextBrush"_qs;
        QTest::addRow("%s night", variantName) << variantValue << u"night"_qs << u"OztSkyNightTextBrush"_qs;
    }
}

void tst_SettingsWindowStyles::welcomeCardPeriods()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, period);
    QFETCH(QString, colour);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    ContinuousBorder* card = host.Border({u"overviewCard"_qs, u"overviewWelcome"_qs, u"day"_qs});
    // The layout's own padding and height win over the card rule.
    card->SetPadding(QMarginsF());
    LayoutProperties::SetHeight(card, 200);
    auto* grid = new Controls::Grid(card, {}, u"1*,Auto"_qs);
    auto* greeting = new Controls::StackPanel(grid);
    auto* hello = new TextBlock(u"下午好"_qs, greeting);
    greeting->Add(hello);
    grid->Add(greeting);
    auto* weather = new Controls::StackPanel(grid);
    auto* reading = new TextBlock(u"晴 24°"_qs, weather);
    weather->Add(reading);
    auto* region = new StyledButton(weather);
    auto* regionText = new TextBlock(u"杭州"_qs, region);
    region->SetContent(regionText);
    weather->Add(region);
    grid->Add(weather, 0, 1);
    card->SetChild(grid);
    StyleClasses::RestyleDescendants(card);
    const QRgb regionColour = TextColour(regionText);
    StyleClasses::Set(card, u"day"_qs, false);
    StyleClasses::Set(card, period);
    QCOMPARE(TextColour(hello), Key(hello, colour));
    QCOMPARE(TextColour(reading), Key(reading, colour));
    QCOMPARE(TextColour(regionText), regionColour);
    QCOMPARE(card->Padding(), QMarginsF());
    QCOMPARE(LayoutProperties::Number(card, "Height", 0), 200.0);
}

void tst_SettingsWindowStyles::overviewDetailStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("colour");
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s plain", variantName) << variantValue << QString() << u"OztTextSecondaryBrush"_qs;
        QTest::addRow("%s ready", variantName) << variantValue << u"ready"_qs << u"OztOkBrush"_qs;
        QTest::addRow("%s busy", variantName) << variantValue << u"busy"_qs << u"OztWorkspaceBrandTextBrush"_qs;
        QTest::addRow("%s error", variantName) << variantValue << u"error"_qs << u"OztDangerBrush"_qs;
    }
}

void tst_SettingsWindowStyles::overviewDetailStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, state);
    QFETCH(QString, colour);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    auto* detail = new TextBlock(u"已安装"_qs, &host.window);
    StyleClasses::Set(detail, u"overviewDetail"_qs);
    if (!state.isEmpty())
        StyleClasses::Set(detail, state);
    QCOMPARE(TextColour(detail), Key(detail, colour));
    QCOMPARE(detail->font().pixelSize(), 12);
    // A size the layout sets wins.
    auto* date = new TextBlock(u"12月17日"_qs, &host.window);
    date->SetFontSize(11);
    StyleClasses::Set(date, u"overviewDetail"_qs);
    QCOMPARE(date->font().pixelSize(), 11);
}

void tst_SettingsWindowStyles::statusBarErrorTier()
{
    for (const auto& [variantName, variant] : VariantNames) {
        ThemeResolver::Instance().SetActualVariant(variant);
        StyledWindow host;
        ContinuousBorder* bar = host.Border({u"statusBar"_qs});
        ContinuousBorder* surface = host.Border({u"statusSurface"_qs}, bar);
        auto* grid = new Controls::Grid(surface, {}, u"Auto,1*"_qs);
        auto* icon = new StyledPath(grid);
        icon->SetData(u"M 0,0 L 8,8 L 0,8 Z"_qs);
        StyleClasses::Set(icon, u"statusBarIcon"_qs);
        grid->Add(icon);
        surface->SetChild(grid);
        bar->SetChild(surface);
        const auto menuLook = [&] {
            QCOMPARE(Rgba(surface->Background()), Key(surface, u"OztMenuBackgroundBrush"_qs));
            QCOMPARE(Rgba(surface->BorderBrush()), Key(surface, u"OztMenuBorderBrush"_qs));
            QCOMPARE(Rgba(icon->Fill()), Key(icon, u"OztWorkspaceBrandTextBrush"_qs));
        };
        menuLook();
        QCOMPARE(icon->BoxSize(), QSizeF(16, 16));
        StyleClasses::Set(bar, u"error"_qs);
        QCOMPARE(Rgba(surface->Background()), Key(surface, u"OztDangerBgBrush"_qs));
        QCOMPARE(Rgba(surface->BorderBrush()), Key(surface, u"OztDangerBrush"_qs));
        QCOMPARE(Rgba(icon->Fill()), Key(icon, u"OztDangerBrush"_qs));
        // The next information message takes the tier away.
        StyleClasses::Set(bar, u"error"_qs, false);
        menuLook();
        QCOMPARE(Rgba(bar->Background()) >> 24, 0u);
        QVERIFY(!bar->BoxShadow().isEmpty());
    }
}

void tst_SettingsWindowStyles::searchFrameFollowsTheBoxFocus_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("frame");
    for (const auto& [variantName, variantValue] : VariantNames) {
        QTest::addRow("%s rest", variantName) << variantValue << false << false << u"OztSoftBorderBrush"_qs;
        QTest::addRow("%s hovered", variantName) << variantValue << false << true << u"OztBorderBrush"_qs;
        QTest::addRow("%s focused", variantName) << variantValue << true << false << u"OztAccentBrush"_qs;
        QTest::addRow("%s focused hovered", variantName) << variantValue << true << true << u"OztAccentBrush"_qs;
    }
}

void tst_SettingsWindowStyles::searchFrameFollowsTheBoxFocus()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, focused);
    QFETCH(bool, hovered);
    QFETCH(QString, frame);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    ContinuousBorder* field = host.Border({u"searchBox"_qs});
    field->SetBorderThickness(1);
    auto* box = new Controls::StyledTextBox(QString(), field);
    StyleClasses::Set(box, u"searchInput"_qs);
    field->SetChild(box);
    auto* elsewhere = new Controls::StyledTextBox(QString(), &host.window);
    elsewhere->move(10, 10);
    host.Show();
    QApplication::setActiveWindow(&host.window);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    elsewhere->setFocus();
    QTRY_VERIFY(elsewhere->hasFocus());
    if (hovered) {
        Hover(field, true);
        Hover(box, true);
    }
    if (focused) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
    }
    m_driver->Advance(200);
    QCOMPARE(Rgba(field->BorderBrush()), Key(field, frame));
    // Hovered or focused, the box draws no frame or background of its own
    // (the layout clears its frame at rest).
    if (hovered || focused) {
        QCOMPARE(box->BorderThickness(), 0.0);
        QVERIFY(Clear(box->Background()));
    }
    QCOMPARE(box->minimumHeight(), 0);
    // The focus leaving takes the accent away, fading.
    if (focused) {
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        QVERIFY(field->BorderBrushTransition());
        QCOMPARE(field->BorderBrushTransition()->duration(), 150);
        m_driver->Advance(200);
        QCOMPARE(Rgba(field->BorderBrush()), Key(field, hovered ? u"OztBorderBrush"_qs : u"OztSoftBorderBrush"_qs));
    }
}

void tst_SettingsWindowStyles::flashedContainersTakeTheBadge_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("border") << u"Border"_qs;
    QTest::newRow("grid") << u"Grid"_qs;
    QTest::newRow("stack panel") << u"StackPanel"_qs;
}

void tst_SettingsWindowStyles::flashedContainersTakeTheBadge()
{
    QFETCH(QString, kind);
    StyledWindow host;
    QWidget* container = nullptr;
    if (kind == u"Border")
        container = host.Border({u"fieldRow"_qs});
    else if (kind == u"Grid")
        container = new Controls::Grid(&host.window);
    else
        container = new Controls::StackPanel(&host.window);
    StyleClasses::Set(container, u"fieldRow"_qs);
    container->setGeometry(20, 20, 200, 44);
    host.Show();
    const auto background = [&]() -> QBrush {
        if (auto* border = qobject_cast<ContinuousBorder*>(container))
            return border->Background();
        const Controls::PanelLook* look = Controls::PanelLook::Find(container);
        return look != nullptr ? look->Background() : QBrush();
    };
    QVERIFY(Clear(background()));
    StyleClasses::Set(container, u"searchMatchFlash"_qs);
    m_driver->Advance(125);
    const QRgb badge = Key(container, u"OztBadgeBgBrush"_qs);
    QVERIFY(Rgba(background()) != badge);
    // Reduced motion leaves the flash's fade alone.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    m_driver->Advance(150);
    QCOMPARE(Rgba(background()), badge);
    QVERIFY(Near(PaintedAt(container, QPoint(100, 22)), OverWhite(badge)));
    StyleClasses::Set(container, u"searchMatchFlash"_qs, false);
    m_driver->Advance(300);
    QVERIFY(Clear(background()));
}

void tst_SettingsWindowStyles::fieldRowChildren()
{
    StyledWindow host;
    auto* page = new Controls::StackPanel(&host.window);
    auto* row = new Controls::Grid(page, {}, u"1*,Auto"_qs);
    page->Add(row);
    StyleClasses::Set(row, u"fieldRow"_qs);
    auto* info = new Controls::StackPanel(row);
    StyleClasses::Set(info, u"fieldInfo"_qs);
    auto* nestedLabel = new TextBlock(u"截图后复制"_qs, info);
    StyleClasses::Set(nestedLabel, u"fieldLabel"_qs);
    info->Add(nestedLabel);
    row->Add(info);
    auto* other = new Controls::Grid(&host.window, {}, u"1*,Auto"_qs);
    StyleClasses::Set(other, u"fieldRow"_qs);
    auto* lone = new TextBlock(u"保存位置"_qs, other);
    StyleClasses::Set(lone, u"fieldLabel"_qs);
    other->Add(lone);
    LayoutProperties::ApplyStyledDeep(&host.window);
    QCOMPARE(LayoutProperties::Number(row, "MinHeight", 0), 44.0);
    QCOMPARE(LayoutProperties::Margin(info), QMarginsF(0, 0, 20, 0));
    QCOMPARE(LayoutProperties::VerticalAlignment(info), LayoutProperties::Alignment::Center);
    QCOMPARE(LayoutProperties::Margin(lone), QMarginsF(0, 0, 20, 0));
    QCOMPARE(LayoutProperties::Margin(nestedLabel), QMarginsF());
}

void tst_SettingsWindowStyles::cardRisesAndReducedMotionHoldsIt_data()
{
    Variants();
}

void tst_SettingsWindowStyles::cardRisesAndReducedMotionHoldsIt()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    StyledWindow host;
    ContinuousBorder* card = host.Border({u"overviewCard"_qs});
    card->setGeometry(100, 100, 200, 120);
    host.Show();
    const Controls::BoxShadows restShadow = card->BoxShadow();
    QVERIFY(!restShadow.isEmpty());
    const QRgb restBorder = Key(card, u"OztCardBorderBrush"_qs);
    const QRgb hoverBorder = Key(card, u"OztBorderBrush"_qs);
    const auto below = [&] { return host.window.grab().toImage().pixel(200, 100 + 120 + 6); };
    const QRgb restBelow = below();

    Hover(card, true);
    // The shadow changes at once; rise and border glide.
    QVERIFY(!(card->BoxShadow() == restShadow));
    QVERIFY(card->RenderOffsetTransition());
    QCOMPARE(card->RenderOffsetTransition()->duration(), 200);
    QCOMPARE(card->RenderOffsetTransition()->easingCurve().type(), QEasingCurve::OutCubic);
    // Where the two borders are one colour there is nothing to fade.
    const bool recoloured = restBorder != hoverBorder;
    if (recoloured) {
        QVERIFY(card->BorderBrushTransition());
        QCOMPARE(card->BorderBrushTransition()->duration(), 150);
    }
    m_driver->Advance(60);
    QVERIFY(card->RenderOffset().y() < 0 && card->RenderOffset().y() > -2);
    if (recoloured)
        QVERIFY(Rgba(card->BorderBrush()) != restBorder);
    m_driver->Advance(200);
    QCOMPARE(card->RenderOffset(), QPointF(0, -2));
    QCOMPARE(Rgba(card->BorderBrush()), hoverBorder);
    // The card keeps its place in the layout; the painted box moved.
    QCOMPARE(card->geometry(), QRect(100, 100, 200, 120));
    QVERIFY(below() != restBelow);
    Hover(card, false);
    m_driver->Advance(300);
    QCOMPARE(card->RenderOffset(), QPointF());
    QCOMPARE(below(), restBelow);

    // Under reduced motion the hovered card stays, its border and shadow at once.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    Hover(card, true);
    QCOMPARE(card->RenderOffset(), QPointF());
    QCOMPARE(Rgba(card->BorderBrush()), hoverBorder);
    QVERIFY(!(card->BoxShadow() == restShadow));
    QCOMPARE(card->RenderOffsetTransition()->state(), QAbstractAnimation::Stopped);
    Hover(card, false);
    QCOMPARE(Rgba(card->BorderBrush()), restBorder);
    // Taking the class away brings the motion back on the open window.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs, false);
    Hover(card, true);
    QCOMPARE(card->RenderOffsetTransition()->state(), QAbstractAnimation::Running);
    m_driver->Advance(300);
    QCOMPARE(card->RenderOffset(), QPointF(0, -2));
    // Added while hovered, it brings the card back down at once.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    QCOMPARE(card->RenderOffset(), QPointF());
}

void tst_SettingsWindowStyles::statusBarFadesUnlessReducedMotion()
{
    StyledWindow host;
    ContinuousBorder* bar = host.Border({u"statusBar"_qs});
    bar->SetOpacity(0);
    host.Show();
    QCOMPARE(bar->Opacity(), 0.0);
    bar->SetOpacity(1);
    m_driver->Advance(75);
    QVERIFY(bar->Opacity() > 0 && bar->Opacity() < 1);
    m_driver->Advance(100);
    QCOMPARE(bar->Opacity(), 1.0);
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    bar->SetOpacity(0);
    QCOMPARE(bar->Opacity(), 0.0);
    StyleClasses::Set(&host.window, u"reduceMotion"_qs, false);
    bar->SetOpacity(1);
    m_driver->Advance(75);
    QVERIFY(bar->Opacity() > 0 && bar->Opacity() < 1);
}

void tst_SettingsWindowStyles::variantSwitchRecoloursInPlace()
{
    StyledWindow host;
    ContinuousBorder* pill = host.Border({u"statusPill"_qs, u"ok"_qs});
    auto* text = new TextBlock(u"就绪"_qs, pill);
    pill->SetChild(text);
    ContinuousBorder* card = host.Border({u"overviewCard"_qs});
    ContinuousBorder* sidebar = host.Border({u"settingsSidebar"_qs});
    StyledButton* tile = host.Button({u"colorTile"_qs, u"active"_qs});
    auto* dot = new Controls::Ellipse(&host.window);
    StyleClasses::Set(dot, u"statusDot"_qs);
    host.Show();
    const Controls::BoxShadows cardShadow = card->BoxShadow();
    const Controls::BoxShadows sidebarShadow = sidebar->BoxShadow();
    const Themes::ControlTemplatePtr tileTemplate = Controls::StyleValues(tile, u"Button"_qs).Template();
    const QRgb lightPill = Rgba(pill->Background());

    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QVERIFY(Rgba(pill->Background()) != lightPill);
    QCOMPARE(Rgba(pill->Background()), Key(pill, u"OztOkBgBrush"_qs));
    QCOMPARE(TextColour(text), Key(text, u"OztOkBrush"_qs));
    QCOMPARE(Rgba(card->Background()), Key(card, u"OztCardFillBrush"_qs));
    QCOMPARE(Rgba(sidebar->Background()), Key(sidebar, u"OztWorkspaceSidebarBrush"_qs));
    QCOMPARE(Rgba(tile->BorderBrush()), Key(tile, u"OztAccentBrush"_qs));
    QCOMPARE(Rgba(dot->Fill()), Key(dot, u"OztTextTertiaryBrush"_qs));
    StyleClasses::Set(dot, u"on"_qs);
    QCOMPARE(Rgba(dot->Fill()), Key(dot, u"OztOkBrush"_qs));
    // The static references stay as the window was built.
    QCOMPARE(card->BoxShadow(), cardShadow);
    QCOMPARE(sidebar->BoxShadow(), sidebarShadow);
    QCOMPARE(Controls::StyleValues(tile, u"Button"_qs).Template(), tileTemplate);
}

void tst_SettingsWindowStyles::windowHoldsItsRowsAfterTheSheets()
{
    Windows::SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    // The overlay is hidden by its row; its own stacking wins over the row's.
    auto* overlay = window.findChild<ContinuousBorder*>(u"ConfirmOverlay"_qs);
    QVERIFY(overlay);
    QVERIFY(overlay->isHidden());
    QCOMPARE(LayoutProperties::ZIndex(overlay), 300);
    QCOMPARE(Rgba(overlay->Background()), 0x73000000u);
    // The window's rows come after the workspace sheets: the sidebar, the
    // nav captions and the status bar take their looks.
    ContinuousBorder* sidebar = nullptr;
    for (ContinuousBorder* border : window.findChildren<ContinuousBorder*>()) {
        if (StyleClasses::Has(border, u"settingsSidebar"_qs))
            sidebar = border;
    }
    QVERIFY(sidebar);
    QCOMPARE(Rgba(sidebar->Background()), Key(sidebar, u"OztWorkspaceSidebarBrush"_qs));
    QVERIFY(!sidebar->BoxShadow().isEmpty());
    for (TextBlock* caption : window.findChildren<TextBlock*>()) {
        if (StyleClasses::Has(caption, u"settingsNavGroup"_qs))
            QCOMPARE(TextColour(caption), Key(caption, u"OztTextMutedBrush"_qs));
    }
    auto* bar = window.findChild<ContinuousBorder*>(u"PnlStatusBar"_qs);
    QVERIFY(bar);
    QCOMPARE(bar->Opacity(), 0.0);
    QVERIFY(!StyleClasses::Has(&window, u"reduceMotion"_qs));
}

QTEST_MAIN(tst_SettingsWindowStyles)
#include "tst_SettingsWindowStyles.moc"
