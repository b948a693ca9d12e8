// The workspace style list, offscreen, in both variants: buttons, navigation,
// theme tiles, search results, cards and the weather picker card on small
// trees inside a window that includes the workspace set and then its menus.
// A stepped animation driver moves the transitions; nothing sleeps.
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/TitleCloseButton.h"
#include "support/ManualAnimationDriver.h"
#include "themes/ComboBoxLook.h"
#include "themes/ControlResources.h"
#include "themes/ListItemLook.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextLayout>
#include <QVariantAnimation>

using namespace Ostrane;
using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Themes::ThemeResolver;
using Themes::ThemeVariant;

Q_DECLARE_METATYPE(Ostrane::Themes::ThemeVariant)

namespace {

QRgb Workspace(const QWidget* from, const char* key)
{
    return ThemeResolver::Instance().BrushColorOr(from, QString::fromLatin1(key), Qt::red).rgba();
}

QRgb Rgba(const QBrush& brush)
{
    return brush.color().rgba();
}

void Hover(QWidget* widget, bool on)
{
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

void Press(StyledButton* button, bool down)
{
    button->setDown(down);
    button->RefreshStyle();
}

// A workspace window as the landed ones build it: the workspace set, then
// its menus.
struct WorkspaceWindow
{
    WorkspaceWindow()
    {
        window.resize(640, 480);
        Themes::Workspace::IncludeInto(&window);
        Themes::WorkspaceMenus::IncludeInto(&window);
    }

    StyledButton* Button(const QStringList& classes, QWidget* parent = nullptr, const QString& key = u"Button"_qs)
    {
        auto* button = new StyledButton(key, parent != nullptr ? parent : &window);
        button->setText(u"操作"_qs);
        for (const QString& one : classes)
            StyleClasses::Set(button, one);
        button->resize(button->sizeHint().expandedTo(QSize(120, 40)));
        // Away from the corner where the offscreen pointer rests.
        button->move(200, 200);
        return button;
    }

    QWidget window;
};

// A navigation button as the settings sidebar builds it.
struct NavButton
{
    explicit NavButton(WorkspaceWindow& host)
    {
        button = host.Button({u"nav"_qs});
        auto* grid = new Controls::Grid(button, {}, u"16,10,1*,10,3"_qs);
        icon = new StyledPath(grid);
        icon->SetData(u"M 0,0 L 8,8"_qs);
        StyleClasses::Set(icon, u"workspaceIcon"_qs);
        grid->Add(icon);
        label = new Controls::TextBlock(u"常规"_qs, grid);
        grid->Add(label, 0, 2);
        indicator = new ContinuousBorder(grid);
        StyleClasses::Set(indicator, u"navIndicator"_qs);
        grid->Add(indicator, 0, 4);
        button->ContentRow()->addWidget(grid, 1);
        button->RefreshStyle();
    }

    StyledButton* button = nullptr;
    StyledPath* icon = nullptr;
    Controls::TextBlock* label = nullptr;
    ContinuousBorder* indicator = nullptr;
};

const std::pair<const char*, ThemeVariant> VariantNames[] = {{"light", ThemeVariant::Light},
                                                             {"dark", ThemeVariant::Dark}};

} // namespace

class tst_WorkspaceStyles : public QObject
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

    void buttonsTakeTheWorkspaceTemplate_data();
    void buttonsTakeTheWorkspaceTemplate();
    void actionSurfaceStates_data();
    void actionSurfaceStates();
    void actionSurfaceFadesAndStopsUnderReducedMotion();
    void weatherActionFollowsTheButton_data();
    void weatherActionFollowsTheButton();
    void closeButtonRecoloursItsOwnIcon_data();
    void closeButtonRecoloursItsOwnIcon();
    void navigationStates_data();
    void navigationStates();
    void themeTileStates_data();
    void themeTileStates();
    void themeTileLiftsAndReducedMotionHoldsIt();
    void themeTilePaintsItsShadow_data();
    void themeTilePaintsItsShadow();
    void aDimmedTileDimsItsShadow();
    void titleAndFieldTexts_data();
    void titleAndFieldTexts();
    void lineBoxesSetTheHeightAndPlaceTheText();
    void searchRows_data();
    void searchRows();
    void searchListShowsOnlyTheRowSelection();
    void popupWidthAndCards_data();
    void popupWidthAndCards();
    void weatherPickerCard_data();
    void weatherPickerCard();

private:
    void Variants()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::newRow("light") << ThemeVariant::Light;
        QTest::newRow("dark") << ThemeVariant::Dark;
    }

    std::unique_ptr<Tamrix::Test::ManualAnimationDriver> m_driver;
};

void tst_WorkspaceStyles::buttonsTakeTheWorkspaceTemplate_data()
{
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("templateKey"); // empty: the workspace button template
    QTest::addColumn<double>("radius");
    QTest::newRow("plain") << QStringList() << QString() << 12.0;
    QTest::newRow("primary") << QStringList{u"primary"_qs} << QString() << 12.0;
    QTest::newRow("secondary") << QStringList{u"secondary"_qs} << QString() << 12.0;
    QTest::newRow("nav") << QStringList{u"nav"_qs} << QString() << 12.0;
    QTest::newRow("titleIcon keeps its radius") << QStringList{u"titleIcon"_qs} << QString() << 6.0;
    QTest::newRow("tool keeps its radius") << QStringList{u"tool"_qs} << QString() << -1.0;
    QTest::newRow("grouped tool keeps its template")
        << QStringList{u"toolbarGroupedTool"_qs} << u"OztToolbarButtonTemplate"_qs << 14.0;
}

void tst_WorkspaceStyles::buttonsTakeTheWorkspaceTemplate()
{
    QFETCH(QStringList, classes);
    QFETCH(QString, templateKey);
    QFETCH(double, radius);
    WorkspaceWindow host;
    StyledButton* button = host.Button(classes);
    const Controls::StyleValues values(button, u"Button"_qs);
    const Themes::ControlTemplatePtr look = values.Template();
    QVERIFY(look);
    if (templateKey.isEmpty()) {
        QCOMPARE(look->Parts.size(), 1);
        QCOMPARE(look->Parts.front().Name, u"PART_ContinuousPresenter"_qs);
    } else {
        QCOMPARE(look, Themes::ControlResources::Instance().Template(templateKey));
    }
    // Outside the window the same classes keep the application's radius.
    StyledButton outside;
    for (const QString& one : classes)
        StyleClasses::Set(&outside, one);
    if (radius < 0)
        QCOMPARE(button->CornerRadius(), outside.CornerRadius());
    else
        QCOMPARE(button->CornerRadius(), Controls::CornerRadius(radius));
    if (classes.isEmpty())
        QVERIFY(!(outside.CornerRadius() == button->CornerRadius()));
}

void tst_WorkspaceStyles::actionSurfaceStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border"); // empty: no border
    for (const auto& [variantName, variantValue] : VariantNames) {
        const char* const name = variantName;
        const ThemeVariant variant = variantValue;
        const auto row = [&](const char* state) -> QTestData& {
            return QTest::addRow("%s %s", name, state) << variant;
        };
        row("rest") << u"rest"_qs << u"OztWorkspaceSelectedBrush"_qs << QString();
        row("hover") << u"hover"_qs << u"OztRowHoverBgBrush"_qs << u"OztAccentBrush"_qs;
        row("pressed") << u"pressed"_qs << u"OztChoiceSelectedPressedBrush"_qs << u"OztAccentBrush"_qs;
        row("keyboard focus") << u"focus"_qs << u"OztWorkspaceSelectedBrush"_qs << u"OztAccentBrush"_qs;
    }
}

void tst_WorkspaceStyles::actionSurfaceStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, state);
    QFETCH(QString, background);
    QFETCH(QString, border);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    StyledButton* action = host.Button({u"actionSurface"_qs});
    action->setFocusPolicy(Qt::StrongFocus);
    // Tall content does not make it taller.
    auto* tall = new QLabel(u"下载"_qs);
    tall->setMinimumHeight(30);
    action->SetContent(tall);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QCOMPARE(action->height(), 14);
    QCOMPARE(action->Foreground().color().rgba(), Workspace(action, "OztWorkspaceBrandTextBrush"));
    if (state == u"hover")
        Hover(action, true);
    else if (state == u"pressed")
        Press(action, true);
    else if (state == u"focus") {
        QApplication::setActiveWindow(&host.window);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // Activation may have focused it already, not by the keyboard.
        action->clearFocus();
        action->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(action->hasFocus());
    }
    m_driver->Advance(200);
    QCOMPARE(Rgba(action->Background()), Workspace(action, background.toLatin1()));
    if (border.isEmpty()) {
        QCOMPARE(action->BorderThickness(), QMarginsF());
    } else {
        QCOMPARE(Rgba(action->BorderBrush()), Workspace(action, border.toLatin1()));
        if (state == u"focus")
            QCOMPARE(action->BorderThickness(), QMarginsF(1, 1, 1, 1));
    }
    QCOMPARE(action->height(), 14);
    // Disabled, it is drawn at half opacity.
    action->setEnabled(false);
    auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(action->graphicsEffect());
    QVERIFY(dimmed);
    QCOMPARE(dimmed->opacity(), 0.5);
}

void tst_WorkspaceStyles::actionSurfaceFadesAndStopsUnderReducedMotion()
{
    WorkspaceWindow host;
    StyledButton* action = host.Button({u"actionSurface"_qs});
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const QRgb rest = Workspace(action, "OztWorkspaceSelectedBrush");
    const QRgb hover = Workspace(action, "OztRowHoverBgBrush");
    Hover(action, true);
    QVERIFY(action->BackgroundTransition() && action->BorderBrushTransition());
    QCOMPARE(action->BackgroundTransition()->duration(), 150);
    QCOMPARE(action->BorderBrushTransition()->duration(), 150);
    m_driver->Advance(75);
    QVERIFY(Rgba(action->Background()) != rest && Rgba(action->Background()) != hover);
    m_driver->Advance(100);
    QCOMPARE(Rgba(action->Background()), hover);

    // Under reduced motion a state change is immediate; removing the class
    // brings the fade back.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    Hover(action, false);
    QCOMPARE(Rgba(action->Background()), rest);
    QCOMPARE(action->BackgroundTransition()->state(), QAbstractAnimation::Stopped);
    StyleClasses::Set(&host.window, u"reduceMotion"_qs, false);
    Hover(action, true);
    QCOMPARE(action->BackgroundTransition()->state(), QAbstractAnimation::Running);
    m_driver->Advance(200);
    QCOMPARE(Rgba(action->Background()), hover);
}

void tst_WorkspaceStyles::weatherActionFollowsTheButton_data()
{
    Variants();
}

void tst_WorkspaceStyles::weatherActionFollowsTheButton()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    StyledButton* weather = host.Button({u"weatherAction"_qs});
    const QRgb fill = Workspace(weather, "OztSkyActionFillBrush");
    QCOMPARE(Rgba(weather->Background()), fill);
    Hover(weather, true);
    m_driver->Advance(200);
    QCOMPARE(Rgba(weather->Background()), Workspace(weather, "OztSkyActionHoverBrush"));
    Press(weather, true);
    m_driver->Advance(200);
    QCOMPARE(Rgba(weather->Background()), fill);
    // The text colour is the button's own, whatever sets it.
    QCOMPARE(Rgba(weather->Foreground()), Workspace(weather, "OztTextPrimaryBrush"));
    weather->SetLocalValue(u"Foreground"_qs, Themes::StyleValue::Of(QBrush(QColor::fromRgba(0xFF123456))));
    QCOMPARE(Rgba(weather->Foreground()), 0xFF123456u);
}

void tst_WorkspaceStyles::closeButtonRecoloursItsOwnIcon_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<bool>("recoloured");
    for (const auto& [variantName, variantValue] : VariantNames) {
        const char* const name = variantName;
        const ThemeVariant variant = variantValue;
        QTest::addRow("%s title bar close", name)
            << variant << QStringList{u"titleIcon"_qs, u"titleBarBtn"_qs, u"closeBtn"_qs} << true;
        QTest::addRow("%s close without title bar", name) << variant << QStringList{u"closeBtn"_qs} << false;
    }
}

void tst_WorkspaceStyles::closeButtonRecoloursItsOwnIcon()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QStringList, classes);
    QFETCH(bool, recoloured);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    StyledButton* close = host.Button(classes);
    StyledPath* own = Controls::MakeWorkspaceCloseIcon();
    close->ContentRow()->addWidget(own);
    // An icon further down is not the button's own.
    auto* holder = new QWidget;
    auto* nested = Controls::MakeWorkspaceCloseIcon();
    nested->setParent(holder);
    close->ContentRow()->addWidget(holder);
    const QRgb muted = Workspace(close, "OztTextMutedBrush");
    QCOMPARE(Rgba(own->Stroke()), muted);
    QCOMPARE(own->BoxSize(), QSizeF(16, 16));
    Hover(close, true);
    QCOMPARE(Rgba(own->Stroke()), recoloured ? Workspace(close, "OztTitleBarCloseTextBrush") : muted);
    QCOMPARE(Rgba(nested->Stroke()), muted);
    Hover(close, false);
    QCOMPARE(Rgba(own->Stroke()), muted);
}

void tst_WorkspaceStyles::navigationStates_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    for (const auto& [variantName, variantValue] : VariantNames) {
        const char* const name = variantName;
        const ThemeVariant variant = variantValue;
        const auto row = [&](const char* what, bool active) -> QTestData& {
            return QTest::addRow("%s %s", name, what) << variant << active;
        };
        row("inactive", false) << u"rest"_qs << u"OztWorkspaceSidebarBrush"_qs << u"OztTextSecondaryBrush"_qs;
        row("inactive hovered", false) << u"hover"_qs << u"OztRowHoverBgBrush"_qs << u"OztTextPrimaryBrush"_qs;
        row("inactive pressed", false) << u"pressed"_qs << u"OztNavActiveBrush"_qs << u"OztTextSecondaryBrush"_qs;
        row("active", true) << u"rest"_qs << u"OztNavActiveBrush"_qs << u"OztNavActiveTextBrush"_qs;
        row("active hovered", true) << u"hover"_qs << u"OztNavActiveBrush"_qs << u"OztNavActiveTextBrush"_qs;
        row("active pressed", true) << u"pressed"_qs << u"OztNavActiveBrush"_qs << u"OztNavActiveTextBrush"_qs;
    }
}

void tst_WorkspaceStyles::navigationStates()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, active);
    QFETCH(QString, state);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    NavButton nav(host);
    StyleClasses::Set(nav.button, u"active"_qs, active);
    if (state == u"hover")
        Hover(nav.button, true);
    else if (state == u"pressed")
        Press(nav.button, true);
    m_driver->Advance(200);
    QCOMPARE(Rgba(nav.button->Background()), Workspace(nav.button, background.toLatin1()));
    QCOMPARE(Rgba(nav.button->Foreground()), Workspace(nav.button, foreground.toLatin1()));
    QCOMPARE(nav.button->CornerRadius(), Controls::CornerRadius(12));
    QVERIFY(nav.button->minimumHeight() >= 38);
    // Indicator, label and icon follow the active class alone.
    QCOMPARE(nav.indicator->Opacity(), active ? 1.0 : 0.0);
    const char* text = active ? "OztNavActiveTextBrush" : "OztTextSecondaryBrush";
    QCOMPARE(nav.label->ResolvedForeground().rgba(), Workspace(nav.label, text));
    QCOMPARE(Rgba(nav.icon->Stroke()), Workspace(nav.icon, active ? "OztNavActiveTextBrush" : "OztTextMutedBrush"));
}

void tst_WorkspaceStyles::themeTileStates_data()
{
    Variants();
}

void tst_WorkspaceStyles::themeTileStates()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    StyledButton* tile = host.Button({u"themeTile"_qs}, nullptr, u"RadioButton"_qs);
    tile->setCheckable(true);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->SetContent(new QLabel(u"浅色"_qs));
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QCOMPARE(Rgba(tile->Background()), Workspace(tile, "OztInputBgBrush"));
    QCOMPARE(Rgba(tile->BorderBrush()), Workspace(tile, "OztBorderBrush"));
    const QMargins content = tile->ContentRow()->contentsMargins();
    QCOMPARE(content, QMargins(11, 11, 11, 11));

    // Keyboard focus: a 2-pixel accent border, the content where it was.
    QApplication::setActiveWindow(&host.window);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    tile->clearFocus();
    tile->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tile->hasFocus());
    QCOMPARE(tile->BorderThickness(), QMarginsF(2, 2, 2, 2));
    QCOMPARE(tile->ContentRow()->contentsMargins(), content);
    m_driver->Advance(200);
    QCOMPARE(Rgba(tile->BorderBrush()), Workspace(tile, "OztAccentBrush"));
    tile->clearFocus();

    // Checked: the accent border and the selected fill.
    tile->setChecked(true);
    QCOMPARE(tile->BackgroundTransition()->duration(), 150);
    m_driver->Advance(200);
    QCOMPARE(Rgba(tile->Background()), Workspace(tile, "OztWorkspaceSelectedBrush"));
    QCOMPARE(Rgba(tile->BorderBrush()), Workspace(tile, "OztAccentBrush"));
}

void tst_WorkspaceStyles::themeTileLiftsAndReducedMotionHoldsIt()
{
    WorkspaceWindow host;
    StyledButton* tile = host.Button({u"themeTile"_qs}, nullptr, u"RadioButton"_qs);
    tile->setCheckable(true);
    auto* label = new QLabel(u"深色"_qs);
    tile->SetContent(label);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const auto sidebar =
        ThemeResolver::Instance().ResolveBoxShadows(u"OztWorkspaceSidebarShadow"_qs, Themes::ThemeScope::Workspace);
    const auto card =
        ThemeResolver::Instance().ResolveBoxShadows(u"OztWorkspaceCardShadow"_qs, Themes::ThemeScope::Workspace);
    QVERIFY(sidebar && card);
    QCOMPARE(tile->BoxShadow(), *card);
    const int restY = label->y();

    Hover(tile, true);
    QCOMPARE(tile->BoxShadow(), *sidebar);
    QVERIFY(tile->RenderOffsetTransition());
    QCOMPARE(tile->RenderOffsetTransition()->duration(), 200);
    QCOMPARE(tile->RenderOffsetTransition()->easingCurve().type(), QEasingCurve::OutCubic);
    m_driver->Advance(100);
    // Cubic ease-out: seven eighths of the way at half time (a linear
    // glide would be half way).
    QVERIFY2(tile->RenderOffset().y() < -1.5 && tile->RenderOffset().y() > -2,
             qPrintable(QString::number(tile->RenderOffset().y())));
    m_driver->Advance(120);
    QCOMPARE(tile->RenderOffset(), QPointF(0, -2));
    QTRY_COMPARE(label->y(), restY - 2);

    // Reduced motion: back at rest while still hovered, and brush changes
    // are immediate.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs);
    QCOMPARE(tile->RenderOffset(), QPointF(0, 0));
    tile->setChecked(true);
    QCOMPARE(Rgba(tile->Background()), Workspace(tile, "OztWorkspaceSelectedBrush"));
    // Removing the class restores the lift and its glide.
    StyleClasses::Set(&host.window, u"reduceMotion"_qs, false);
    QCOMPARE(tile->RenderOffsetTransition()->state(), QAbstractAnimation::Running);
    m_driver->Advance(250);
    QCOMPARE(tile->RenderOffset(), QPointF(0, -2));
    Hover(tile, false);
    m_driver->Advance(250);
    QCOMPARE(tile->RenderOffset(), QPointF(0, 0));
}

void tst_WorkspaceStyles::themeTilePaintsItsShadow_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::newRow("at rest") << false;
    QTest::newRow("hovered") << true;
}

void tst_WorkspaceStyles::themeTilePaintsItsShadow()
{
    QFETCH(bool, hovered);
    WorkspaceWindow host;
    StyledButton* tile = host.Button({u"themeTile"_qs}, nullptr, u"RadioButton"_qs);
    tile->setCheckable(true);
    tile->SetContent(new QLabel(u"浅色"_qs));
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    Hover(tile, hovered);
    m_driver->Advance(250);
    QCOMPARE(tile->RenderOffset(), QPointF(0, hovered ? -2 : 0));

    // The same shadow on a border where the lifted box is: the two paint
    // the same pixels outside.
    WorkspaceWindow reference;
    auto* box = new ContinuousBorder(&reference.window);
    box->SetBoxShadow(tile->BoxShadow());
    box->SetCornerRadius(tile->CornerRadius());
    box->setGeometry(tile->geometry().translated(tile->RenderOffset().toPoint()));
    reference.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference.window));

    const QImage painted = host.window.grab().toImage();
    const QImage expected = reference.window.grab().toImage();
    const QRect below(tile->x() - 12, tile->geometry().bottom() + 1, tile->width() + 24, 24);
    QCOMPARE(painted.copy(below), expected.copy(below));
    // And it shows: the middle below the tile is darker than the window.
    const QPoint under(tile->geometry().center().x(), tile->geometry().bottom() + 2);
    QVERIFY2(qGray(painted.pixel(under)) < qGray(painted.pixel(5, 5)),
             qPrintable(QString::number(painted.pixel(under), 16)));
}

void tst_WorkspaceStyles::aDimmedTileDimsItsShadow()
{
    // A dark shadow, a black fill and half opacity for a disabled tile, so
    // that each shows.
    const Controls::BoxShadows dark{{0, 4, 8, 0, QColor::fromRgba(0xC0000000)}};
    const auto dimmed = [&](QWidget& window) {
        Themes::ThemeStyles::Of(&window).Add(
            {Themes::StyleRule::Of(u"RadioButton.themeTile:disabled", {{u"Opacity"_qs, Themes::StyleValue::Of(0.5)}}),
             Themes::StyleRule::Of(u"RadioButton.themeTile /template/ Border#PART_ThemeTile",
                                   {{u"BoxShadow"_qs, Themes::StyleValue::Of(QVariant::fromValue(dark))},
                                    {u"Background"_qs, Themes::StyleValue::Of(QBrush(Qt::black))}})});
    };
    WorkspaceWindow host;
    dimmed(host.window);
    StyledButton* tile = host.Button({u"themeTile"_qs}, nullptr, u"RadioButton"_qs);
    tile->setCheckable(true);
    tile->setEnabled(false);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QCOMPARE(tile->BoxShadow(), dark);

    // The same tile enabled shows both at full strength.
    WorkspaceWindow reference;
    dimmed(reference.window);
    StyledButton* full = reference.Button({u"themeTile"_qs}, nullptr, u"RadioButton"_qs);
    full->setCheckable(true);
    reference.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference.window));

    const QImage painted = host.window.grab().toImage();
    const QImage expected = reference.window.grab().toImage();
    const QRgb window = expected.pixel(5, 5);
    const auto halfway = [window](QRgb shown) {
        return qRgb((qRed(shown) + qRed(window)) / 2, (qGreen(shown) + qGreen(window)) / 2,
                    (qBlue(shown) + qBlue(window)) / 2);
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QPoint under(tile->geometry().center().x(), tile->geometry().bottom() + 3);
    const QPoint inside = tile->geometry().center() + QPoint(0, 12);
    QVERIFY(qGray(expected.pixel(under)) < qGray(window) - 40);
    QCOMPARE(expected.pixel(inside), qRgb(0, 0, 0));
    for (const QPoint& at : {under, inside}) {
        QVERIFY2(near(painted.pixel(at), halfway(expected.pixel(at))),
                 qPrintable(u"%1: %2 against %3"_qs.arg(QString::number(at.y()), QString::number(painted.pixel(at), 16),
                                                        QString::number(expected.pixel(at), 16))));
    }
}

void tst_WorkspaceStyles::titleAndFieldTexts_data()
{
    QTest::addColumn<QString>("styleClass");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("letterSpacing");
    QTest::addColumn<double>("lineHeight");
    QTest::newRow("page title") << u"pageTitle"_qs << 24 << int(QFont::DemiBold) << -0.5 << 0.0;
    QTest::newRow("section title") << u"sectionTitle"_qs << -1 << int(QFont::DemiBold) << 0.0 << 0.0;
    QTest::newRow("field label") << u"fieldLabel"_qs << 13 << int(QFont::Medium) << 0.0 << 0.0;
    QTest::newRow("field hint") << u"fieldHint"_qs << 0 << 0 << 0.0 << 19.0;
}

void tst_WorkspaceStyles::titleAndFieldTexts()
{
    QFETCH(QString, styleClass);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(double, letterSpacing);
    QFETCH(double, lineHeight);
    WorkspaceWindow host;
    auto* text = new Controls::TextBlock(u"标题文字"_qs, &host.window);
    const QFont plain = text->font();
    StyleClasses::Set(text, styleClass);
    // 0: none of its own; -1: a fraction kept as a point size.
    if (pixelSize > 0)
        QCOMPARE(text->font().pixelSize(), pixelSize);
    QCOMPARE(text->font().weight(), weight > 0 ? QFont::Weight(weight) : plain.weight());
    QCOMPARE(text->font().letterSpacing(), letterSpacing);
    if (letterSpacing != 0)
        QCOMPARE(text->font().letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(text->LineHeight(), lineHeight);
    if (lineHeight > 0)
        QCOMPARE(text->sizeHint().height(), int(lineHeight));

    // Without the class the text is plain again.
    StyleClasses::Set(text, styleClass, false);
    QCOMPARE(text->font().letterSpacing(), 0.0);
    QCOMPARE(text->LineHeight(), 0.0);
    QCOMPARE(text->sizeHint().height(), text->QLabel::sizeHint().height());
}

void tst_WorkspaceStyles::lineBoxesSetTheHeightAndPlaceTheText()
{
    WorkspaceWindow host;
    auto* hint = new Controls::TextBlock(u"第一行\n第二行\n第三行"_qs, &host.window);
    StyleClasses::Set(hint, u"fieldHint"_qs);
    QCOMPARE(hint->sizeHint().height(), 3 * 19);
    hint->setWordWrap(true);
    const QString words = u"A hint long enough to wrap over several lines"_qs;
    hint->setText(words);
    QTextLayout measured(words, hint->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measured.setTextOption(wrap);
    int lines = 0;
    measured.beginLayout();
    for (QTextLine line = measured.createLine(); line.isValid(); line = measured.createLine(), ++lines)
        line.setLineWidth(90);
    measured.endLayout();
    QVERIFY(lines >= 3);
    QCOMPARE(hint->heightForWidth(90), lines * 19);

    // One line in its 19-pixel box: the ink sits in the middle.
    hint->setWordWrap(false);
    hint->setText(u"提示"_qs);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->SetForeground(Qt::black);
    hint->setGeometry(10, 10, 60, 19);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const QImage shown = hint->grab().toImage();
    int first = -1, last = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) < 128) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
    }
    QVERIFY(first >= 0);
    const QFontMetricsF metrics(hint->font());
    const double lineTop = (19 - metrics.height()) / 2;
    QVERIFY2(first >= std::floor(lineTop) && last < std::ceil(lineTop + metrics.height()),
             qPrintable(u"ink %1-%2, line from %3"_qs.arg(first).arg(last).arg(lineTop)));
}

void tst_WorkspaceStyles::searchRows_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("background"); // empty: clear
    for (const auto& [variantName, variantValue] : VariantNames) {
        const char* const name = variantName;
        const ThemeVariant variant = variantValue;
        QTest::addRow("%s plain", name) << variant << false << false << QString();
        QTest::addRow("%s hovered", name) << variant << false << true << u"OztRowHoverBgBrush"_qs;
        QTest::addRow("%s selected", name) << variant << true << false << u"OztBadgeBgBrush"_qs;
        QTest::addRow("%s selected and hovered", name) << variant << true << true << u"OztBadgeBgBrush"_qs;
    }
}

void tst_WorkspaceStyles::searchRows()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(QString, background);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    auto* row = new ContinuousBorder(&host.window);
    StyleClasses::Set(row, u"searchResultRow"_qs);
    StyleClasses::Set(row, u"sel"_qs, selected);
    // The row reads its hover from the toolkit's state.
    if (hovered) {
        row->setProperty(Themes::StyleElement::StatesProperty, QStringList{u"pointerover"_qs});
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(row, &restyle);
    }
    if (background.isEmpty())
        QCOMPARE(row->Background().color().alpha(), 0);
    else
        QCOMPARE(Rgba(row->Background()), Workspace(row, background.toLatin1()));
    QCOMPARE(row->CornerRadius(), Controls::CornerRadius(12));
    QCOMPARE(row->Padding(), QMarginsF(10, 5, 10, 5));

    // A description outside any row looks like one inside.
    auto* hint = new Controls::TextBlock(u"未找到地区"_qs, &host.window);
    StyleClasses::Set(hint, u"searchRDesc"_qs);
    QCOMPARE(hint->ResolvedForeground().rgba(), Workspace(hint, "OztTextTertiaryBrush"));
    QCOMPARE(Controls::StyleValues(hint, u"TextBlock"_qs).NumberOr(u"FontSize"_qs, 0), 11.5);
}

void tst_WorkspaceStyles::searchListShowsOnlyTheRowSelection()
{
    WorkspaceWindow host;
    auto* list = new QListWidget(&host.window);
    StyleClasses::Set(list, u"searchResults"_qs);
    list->addItems({u"杭州"_qs, u"上海"_qs});
    for (const QStringList& states : {QStringList{u"selected"_qs}, QStringList{u"pointerover"_qs}, QStringList()}) {
        const auto look = Themes::ListItemLook::Of(list, states);
        QVERIFY(look);
        QCOMPARE(look->Background.color().alpha(), 0);
        QCOMPARE(look->Padding, QMarginsF());
        QCOMPARE(look->Margin, QMarginsF());
    }
    // The selection shows only through the row's class.
    auto* row = new ContinuousBorder(list->viewport());
    StyleClasses::Set(row, u"searchResultRow"_qs);
    QCOMPARE(row->Background().color().alpha(), 0);
    StyleClasses::Set(row, u"sel"_qs);
    QCOMPARE(Rgba(row->Background()), Workspace(row, "OztBadgeBgBrush"));
}

void tst_WorkspaceStyles::popupWidthAndCards_data()
{
    Variants();
}

void tst_WorkspaceStyles::popupWidthAndCards()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    auto* panel = new Controls::StackPanel(&host.window);
    auto* popup = new ContinuousBorder(panel);
    StyleClasses::Set(popup, u"searchResultPanel"_qs);
    auto* limited = new ContinuousBorder(panel);
    StyleClasses::Set(limited, u"searchResultPanel"_qs);
    Controls::LayoutProperties::SetMinWidth(limited, 200);
    Controls::LayoutProperties::SetMaxWidth(limited, 300);
    Controls::LayoutProperties::ApplyStyledDeep(&host.window);
    QCOMPARE(Controls::LayoutProperties::Number(popup, "MinWidth", 0), 380.0);
    QCOMPARE(Controls::LayoutProperties::Number(popup, "MaxWidth", 0), 520.0);
    QCOMPARE(Controls::LayoutProperties::Number(limited, "MinWidth", 0), 200.0);
    QCOMPARE(Controls::LayoutProperties::Number(limited, "MaxWidth", 0), 300.0);
    // The menu set comes after the workspace set: its surface brush wins.
    QCOMPARE(Rgba(popup->Background()),
             ThemeResolver::Instance()
                 .ResolveBrush(u"OztMenuBackgroundBrush"_qs, variant, Themes::ThemeScope::WorkspaceMenus)
                 ->color()
                 .rgba());
    QCOMPARE(Rgba(popup->Background()), variant == ThemeVariant::Dark ? 0xFF292632u : 0xFFFFFFFFu);
    QCOMPARE(popup->CornerRadius(), Controls::CornerRadius(28));

    auto* card = new ContinuousBorder(&host.window);
    StyleClasses::Set(card, u"card"_qs);
    QCOMPARE(Rgba(card->BorderBrush()), Workspace(card, "OztCardBorderBrush"));
    QCOMPARE(card->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(card->CornerRadius(), Controls::CornerRadius(28));
    QCOMPARE(card->BoxShadow(),
             *ThemeResolver::Instance().ResolveBoxShadows(u"OztWorkspaceCardShadow"_qs, Themes::ThemeScope::Workspace));
    const auto clip = Controls::StyleValues(card, u"Border"_qs).Literal(u"ClipToBounds"_qs);
    QVERIFY(clip && !clip->toBool());
}

void tst_WorkspaceStyles::weatherPickerCard_data()
{
    Variants();
}

void tst_WorkspaceStyles::weatherPickerCard()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    WorkspaceWindow host;
    auto* card = new ContinuousBorder(&host.window);
    StyleClasses::Set(card, u"weatherPickerCard"_qs);
    QCOMPARE(Rgba(card->Background()), Workspace(card, "OztCardFillBrush"));
    QCOMPARE(card->CornerRadius(), Controls::CornerRadius(28));
    QCOMPARE(card->Padding(), QMarginsF(24, 24, 24, 24));
    auto* body = new QWidget;
    card->SetChild(body);

    // Fields and buttons lose the fixed heights of the shared styles.
    auto* search = new Controls::StyledTextBox({}, body);
    search->setPlaceholderText(u"搜索地区"_qs);
    QCOMPARE(search->minimumHeight(), 38);
    QCOMPARE(search->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(search->WatermarkColor().rgba(), Workspace(search, "OztTextMutedBrush"));
    StyledButton* apply = host.Button({}, body);
    QCOMPARE(apply->minimumHeight(), 36);
    QCOMPARE(apply->maximumHeight(), QWIDGETSIZE_MAX);
    StyledButton* fixed = host.Button({}, body);
    fixed->SetLocalValue(u"Height"_qs, Themes::StyleValue::Of(40.0));
    QCOMPARE(fixed->height(), 40);

    // A panel lays a drop-down out by its minimum, not by a fixed height.
    auto* fields = new Controls::StackPanel(body);
    auto* city = new QComboBox(fields);
    fields->Add(city);
    Controls::LayoutProperties::ApplyStyledDeep(&host.window);
    QVERIFY(!Controls::LayoutProperties::Value(city, "Height"));
    QCOMPARE(Controls::LayoutProperties::Number(city, "MinHeight", 0), 38.0);

    // Disabled: the field fill and soft border, muted text on buttons.
    apply->setEnabled(false);
    QCOMPARE(Rgba(apply->Background()), Workspace(apply, "OztInputBgBrush"));
    QCOMPARE(Rgba(apply->BorderBrush()), Workspace(apply, "OztSoftBorderBrush"));
    QCOMPARE(Rgba(apply->Foreground()), Workspace(apply, "OztTextMutedBrush"));
    auto* province = new QComboBox(body);
    province->setEnabled(false);
    const auto look = Themes::ComboBoxLook::Of(province, false);
    QVERIFY(look);
    QCOMPARE(Rgba(look->Background), Workspace(province, "OztInputBgBrush"));
    QCOMPARE(Rgba(look->BorderBrush), Workspace(province, "OztSoftBorderBrush"));
    // A disabled text box has no override of its own here.
    auto* plainBox = new Controls::StyledTextBox({}, &host.window);
    plainBox->setEnabled(false);
    search->setEnabled(false);
    QCOMPARE(Rgba(search->Background()), Rgba(plainBox->Background()));

    // The class on a panel that is not a border does nothing.
    auto* grid = new Controls::Grid(&host.window);
    StyleClasses::Set(grid, u"weatherPickerCard"_qs);
    StyledButton* outside = host.Button({}, grid);
    QCOMPARE(outside->height(), 32);
    auto* outsideBox = new Controls::StyledTextBox({}, grid);
    QCOMPARE(outsideBox->minimumHeight(), Controls::StyledTextBox({}, &host.window).minimumHeight());
}

QTEST_MAIN(tst_WorkspaceStyles)
#include "tst_WorkspaceStyles.moc"
