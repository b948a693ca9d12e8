#include "controls/ContinuousBorder.h"
#include "controls/ContinuousContentPresenter.h"
#include "controls/OpacityPulse.h"
#include "controls/StyleClasses.h"
#include "controls/ThemedContentControl.h"
#include "themes/ControlStyles.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::StyleRule;
using Ostrane::Themes::StyleValue;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeScope;
using Ostrane::Themes::ThemeStyles;
using Ostrane::Themes::ThemeVariant;

namespace {

StyleRule Rule(const QString& type, const QStringList& classes, const QString& property, const QVariant& value)
{
    StyleRule rule;
    rule.TypeKey = type;
    rule.Classes = classes;
    rule.Setters.append({property, StyleValue::Of(value)});
    return rule;
}

thread_local int t_painterWarnings = 0;

QColor PixelAt(QWidget& widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point);
}

// A shown top-level host, so that layouts and resize handling run as on screen.
struct Host
{
    QWidget Window;
    ContinuousBorder* Border;

    explicit Host(QSize size, QPoint at = {0, 0})
        : Border(new ContinuousBorder(&Window))
    {
        Window.resize(size + QSize(2 * at.x(), 2 * at.y()));
        Border->setGeometry(QRect(at, size));
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }
};

} // namespace

class tst_ContinuousBorder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void stylesForBorderApplyByTypeAndClass();
    void localValueWinsOverStyle();
    void contentPresenterIsStyledAsContentPresenter();
    void themedContentControlTakesItsThemeBelowTheRules();
    void resourceFollowsVariantAndScope();
    void variantSwitchRepaintsTheShownBorder();
    void variantSwitchTakesTheVariantsBrushesAndKeepsItsShape();
    void borderIsAFilledBand();
    void layoutAddsPaddingAndThickness();
    void childIsClippedToTheOuterOutline();
    void dimmedChildShowsInsideTheShadow_data();
    void dimmedChildShowsInsideTheShadow();
    void boxShadowLeavesTheBorderUnclippedAndPaintsOutside();
    void unchangedBorderRepaintsFromCache();
    void pointerRepaintsOnlyWhereARuleSelectsIt_data();
    void pointerRepaintsOnlyWhereARuleSelectsIt();
    void zeroSizeGivesEmptyClip();
    void cardLook_data();
    void cardLook();
    void skeletonPulsesOnlyWhileShown();
};

void tst_ContinuousBorder::cleanup()
{
    ThemeStyles::Application().Clear();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
}

void tst_ContinuousBorder::stylesForBorderApplyByTypeAndClass()
{
    ThemeStyles::Application().Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("Background"), QColor(Qt::green)));
    ThemeStyles::Application().Add(
        Rule(QStringLiteral("Border"), {QStringLiteral("card")}, QStringLiteral("Background"), QColor(Qt::red)));
    Host host(QSize(60, 40));
    QCOMPARE(PixelAt(*host.Border, {30, 20}), QColor(Qt::green));

    StyleClasses::Set(host.Border, QStringLiteral("card"));
    QCOMPARE(host.Border->Background().color(), QColor(Qt::red));
    QCOMPARE(PixelAt(*host.Border, {30, 20}), QColor(Qt::red));

    StyleClasses::Set(host.Border, QStringLiteral("card"), false);
    QCOMPARE(host.Border->Background().color(), QColor(Qt::green));

    StyleRule named;
    named.Name = QStringLiteral("Surface");
    named.Setters.append({QStringLiteral("Background"), StyleValue::Of(QColor(Qt::blue))});
    ThemeStyles::Application().Add(named);
    host.Border->setObjectName(QStringLiteral("Surface"));
    QCOMPARE(host.Border->Background().color(), QColor(Qt::blue));
}

void tst_ContinuousBorder::localValueWinsOverStyle()
{
    ThemeStyles::Application().Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("CornerRadius"), 6.0));
    Host host(QSize(60, 40));
    QCOMPARE(host.Border->CornerRadius(), CornerRadius(6));
    host.Border->SetCornerRadius(CornerRadius(1, 2, 3, 4));
    QCOMPARE(host.Border->CornerRadius(), CornerRadius(1, 2, 3, 4));
    host.Border->ClearLocalValue(QStringLiteral("CornerRadius"));
    QCOMPARE(host.Border->CornerRadius(), CornerRadius(6));
}

void tst_ContinuousBorder::themedContentControlTakesItsThemeBelowTheRules()
{
    auto theme = std::make_shared<Ostrane::Themes::ControlTheme>();
    theme->TargetType = QStringLiteral("ContentControl");
    theme->Setters = {{QStringLiteral("Background"), StyleValue::Of(QColor(Qt::red))},
                      {QStringLiteral("Height"), StyleValue::Of(28.0)}};
    ThemeStyles::Application().Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("Background"), QColor(Qt::gray)));
    ThemeStyles::Application().Add(
        Rule(QStringLiteral("ContentPresenter"), {}, QStringLiteral("Background"), QColor(Qt::gray)));
    ThemeStyles::Application().Add(
        Rule(QStringLiteral("ContentControl"), {u"on"_qs}, QStringLiteral("Background"), QColor(Qt::green)));
    ThemedContentControl surface(theme);
    QCOMPARE(surface.Background().color(), QColor(Qt::red));
    QCOMPARE(surface.minimumHeight(), 28);
    QCOMPARE(surface.maximumHeight(), 28);
    StyleClasses::Set(&surface, u"on"_qs);
    QCOMPARE(surface.Background().color(), QColor(Qt::green));
    surface.SetBackground(QColor(Qt::blue));
    QCOMPARE(surface.Background().color(), QColor(Qt::blue));
    surface.ClearLocalValue(QStringLiteral("Background"));
    StyleClasses::Set(&surface, u"on"_qs, false);
    QCOMPARE(surface.Background().color(), QColor(Qt::red));
}

void tst_ContinuousBorder::contentPresenterIsStyledAsContentPresenter()
{
    ThemeStyles::Application().Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("Background"), QColor(Qt::red)));
    ThemeStyles::Application().Add(
        Rule(QStringLiteral("ContentPresenter"), {}, QStringLiteral("Background"), QColor(Qt::blue)));
    ContinuousContentPresenter presenter;
    QCOMPARE(presenter.Background().color(), QColor(Qt::blue));

    auto* label = new QLabel(QStringLiteral("x"));
    presenter.SetContent(label);
    presenter.SetForeground(QColor(Qt::magenta));
    QCOMPARE(label->parentWidget(), presenter.Presenter());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::magenta));
}

void tst_ContinuousBorder::resourceFollowsVariantAndScope()
{
    QWidget workspace;
    ThemeResolver::SetScope(&workspace, ThemeScope::Workspace);
    ContinuousBorder application;
    auto* inWorkspace = new ContinuousBorder(&workspace);
    application.SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    inWorkspace->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    QCOMPARE(application.Background().color(), QColor::fromRgba(0xFFEAEAEA));
    QCOMPARE(inWorkspace->Background().color(), QColor::fromRgba(0xFFFFFFFF));

    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(application.Background().color(), QColor::fromRgba(0xFF333333));
    QCOMPARE(inWorkspace->Background().color(), QColor::fromRgba(0xFF292632));

    // An unknown key falls back to no background.
    application.SetBackgroundResource(QStringLiteral("OztNoSuchBrush"));
    QCOMPARE(application.Background().style(), Qt::NoBrush);
}

void tst_ContinuousBorder::variantSwitchRepaintsTheShownBorder()
{
    Host host(QSize(40, 30));
    host.Border->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    // What the window shows on screen, not a fresh rendering.
    const auto shown = [&host] {
        return host.Window.screen()->grabWindow(host.Window.winId()).toImage().pixelColor(20, 15);
    };
    QTRY_COMPARE(shown(), QColor(Qt::white));
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QTRY_COMPARE(shown(), QColor::fromRgba(0xFF2B2B2B));
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QTRY_COMPARE(shown(), QColor(Qt::white));
}

void tst_ContinuousBorder::variantSwitchTakesTheVariantsBrushesAndKeepsItsShape()
{
    using namespace Ostrane::Themes::StyleRuleBuilders;
    ThemeStyles::Application().Add(
        StyleRule::Of(u"Border.framed", {{QStringLiteral("Background"), Key("OztCardFillBrush")},
                                         {QStringLiteral("BorderBrush"), Key("OztBorderBrush")},
                                         {QStringLiteral("BorderThickness"), Uniform(2)},
                                         {QStringLiteral("CornerRadius"), Radius(6)}}));
    Host host(QSize(60, 40));
    StyleClasses::Set(host.Border, QStringLiteral("framed"));
    const auto& resolver = ThemeResolver::Instance();
    const auto expect = [&](ThemeVariant variant) {
        QCOMPARE(host.Border->BorderThickness(), QMarginsF(2, 2, 2, 2));
        QCOMPARE(host.Border->Padding(), QMarginsF());
        QCOMPARE(host.Border->Background().color(),
                 resolver.ResolveBrush(QStringLiteral("OztCardFillBrush"), variant)->color());
        QCOMPARE(host.Border->BorderBrush().color(),
                 resolver.ResolveBrush(QStringLiteral("OztBorderBrush"), variant)->color());
        QCOMPARE(host.Border->CornerRadius(), CornerRadius(6));
        QCOMPARE(PixelAt(*host.Border, {30, 20}),
                 resolver.ResolveBrush(QStringLiteral("OztCardFillBrush"), variant)->color());
    };
    expect(ThemeVariant::Light);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    expect(ThemeVariant::Dark);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    expect(ThemeVariant::Light);
}

void tst_ContinuousBorder::pointerRepaintsOnlyWhereARuleSelectsIt_data()
{
    QTest::addColumn<bool>("hoverRule");
    QTest::newRow("rules ignore the pointer") << false;
    QTest::newRow("a rule selects the pointer state") << true;
}

void tst_ContinuousBorder::pointerRepaintsOnlyWhereARuleSelectsIt()
{
    QFETCH(bool, hoverRule);
    ThemeStyles::Application().Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("Background"), QColor(Qt::green)));
    if (hoverRule) {
        StyleRule hovered = Rule(QStringLiteral("Border"), {}, QStringLiteral("Background"), QColor(Qt::red));
        hovered.States = {QStringLiteral("pointerover")};
        ThemeStyles::Application().Add(hovered);
    }
    Host host(QSize(60, 40), QPoint(10, 10));
    auto* child = new QLabel(QStringLiteral("card text"));
    // Painted beside the card: once it is, every update asked for before has run.
    auto* sentinel = new QWidget(&host.Window);
    sentinel->setGeometry(0, 0, 5, 5);
    sentinel->show();
    struct PaintCounter : QObject
    {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Paints += event->type() == QEvent::Paint;
            return false;
        }
    } cardPaints, sentinelPaints;
    child->installEventFilter(&cardPaints);
    sentinel->installEventFilter(&sentinelPaints);
    host.Border->SetChild(child);
    QTRY_VERIFY(cardPaints.Paints > 0);
    const auto settle = [&] {
        sentinelPaints.Paints = 0;
        sentinel->update();
        QTRY_VERIFY(sentinelPaints.Paints > 0);
    };
    // Out, in and out again: the pointer may have started over the card.
    for (const QPoint at : {QPoint(2, 2), QPoint(40, 30), QPoint(2, 2)})
        QTest::mouseMove(&host.Window, at);
    settle();
    QCOMPARE(host.Border->Background().color(), QColor(Qt::green));
    cardPaints.Paints = 0;

    QTest::mouseMove(&host.Window, QPoint(40, 30));
    settle();
    QCOMPARE(host.Border->Background().color(), hoverRule ? QColor(Qt::red) : QColor(Qt::green));
    // The card's children repaint with it only when its look changed.
    QCOMPARE(cardPaints.Paints > 0, hoverRule);
}

void tst_ContinuousBorder::borderIsAFilledBand()
{
    Host host(QSize(50, 50));
    host.Border->SetBackground(QColor(Qt::white));
    host.Border->SetBorderBrush(QColor(Qt::black));
    host.Border->SetBorderThickness(QMarginsF(3, 1, 1, 1));
    QCOMPARE(PixelAt(*host.Border, {1, 25}), QColor(Qt::black));
    QCOMPARE(PixelAt(*host.Border, {4, 25}), QColor(Qt::white));
    QCOMPARE(PixelAt(*host.Border, {48, 25}), QColor(Qt::white));

    host.Border->SetBorderThickness(0);
    QCOMPARE(PixelAt(*host.Border, {1, 25}), QColor(Qt::white));
}

void tst_ContinuousBorder::layoutAddsPaddingAndThickness()
{
    Host host(QSize(100, 60));
    auto* child = new QWidget;
    child->setMinimumSize(40, 20);
    host.Border->SetChild(child);
    host.Border->SetPadding(QMarginsF(2, 3, 4, 5));
    host.Border->SetBorderThickness(1);
    QTRY_COMPARE(host.Border->minimumSizeHint(), QSize(40 + 2 + 4 + 2, 20 + 3 + 5 + 2));
    QTRY_COMPARE(child->geometry(), QRect(3, 4, 100 - 8, 60 - 10));
}

void tst_ContinuousBorder::childIsClippedToTheOuterOutline()
{
    Host host(QSize(100, 60));
    auto* child = new QWidget;
    host.Border->SetChild(child);
    host.Border->SetCornerRadius(CornerRadius(20));
    QTRY_COMPARE(child->geometry(), QRect(0, 0, 100, 60));
    QVERIFY(!child->mask().contains(QPoint(1, 1)));
    QVERIFY(child->mask().contains(QPoint(50, 30)));

    // With padding the child's corner lies inside the outline; the clip is the border's own shape.
    host.Border->SetPadding(QMarginsF(10, 10, 10, 10));
    QTRY_COMPARE(child->geometry(), QRect(10, 10, 80, 40));
    QVERIFY(child->mask().contains(QPoint(0, 0)));
    QCOMPARE(child->mask(), host.Border->ChildClip());
    QVERIFY(!child->mask().contains(QPoint(-9, -9)));
    QVERIFY(child->mask().contains(QPoint(-9, 20)));
}

void tst_ContinuousBorder::boxShadowLeavesTheBorderUnclippedAndPaintsOutside()
{
    Host host(QSize(100, 60), QPoint(40, 40));
    host.Window.setPalette(QPalette(Qt::white));
    host.Window.setAutoFillBackground(true);
    auto* child = new QWidget;
    host.Border->SetChild(child);
    host.Border->SetCornerRadius(CornerRadius(12));
    host.Border->SetBackground(QColor(Qt::white));
    QVERIFY(!host.Border->ClipGeometry().isEmpty());
    const QColor before = PixelAt(host.Window, {90, 40 + 60 + 8});

    host.Border->SetBoxShadow({{0, 6, 20, 0, QColor::fromRgba(0x38000000)}});
    QVERIFY(host.Border->ClipGeometry().isEmpty());
    QVERIFY(host.Border->graphicsEffect() != nullptr);
    QVERIFY(!child->mask().isEmpty());
    const QColor below = PixelAt(host.Window, {90, 40 + 60 + 8});
    QCOMPARE(before, QColor(Qt::white));
    QVERIFY2(below.lightness() < before.lightness(), qPrintable(below.name()));
    // The box itself stays its own colour: the shadow does not show through.
    QCOMPARE(PixelAt(host.Window, {90, 70}), QColor(Qt::white));

    host.Border->SetBoxShadow({});
    QVERIFY(host.Border->graphicsEffect() == nullptr);
    QVERIFY(!host.Border->ClipGeometry().isEmpty());
}

// An effect inside the shadow's effect: the window's own paint (not a grab)
// must draw the dimmed child, and without a second painter on the surface.
// Even an effect at full opacity, or at none, would paint with a second
// painter if the shadowed border drew straight onto the window.
void tst_ContinuousBorder::dimmedChildShowsInsideTheShadow_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("half") << 0.5 << QColor(255, 128, 128);
    QTest::newRow("full") << 1.0 << QColor(Qt::red);
    QTest::newRow("none") << 0.0 << QColor(Qt::white);
}

void tst_ContinuousBorder::dimmedChildShowsInsideTheShadow()
{
    QFETCH(double, opacity);
    QFETCH(QColor, expected);
    Host host(QSize(100, 60), QPoint(40, 40));
    host.Window.setPalette(QPalette(Qt::white));
    host.Window.setAutoFillBackground(true);
    auto* child = new QWidget;
    child->setPalette(QPalette(Qt::red));
    child->setAutoFillBackground(true);
    auto* dim = new QGraphicsOpacityEffect(child);
    dim->setOpacity(opacity);
    child->setGraphicsEffect(dim);
    host.Border->SetChild(child);
    host.Border->SetBackground(QColor(Qt::white));
    host.Border->SetBoxShadow({{0, 6, 20, 0, QColor::fromRgba(0x38000000)}});
    child->show();
    QTRY_COMPARE(child->size(), QSize(100, 60));
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.startsWith(u"QPainter"_qs))
                ++t_painterWarnings;
        });
    t_painterWarnings = 0;
    host.Window.repaint();
    qInstallMessageHandler(previous);
    QCOMPARE(t_painterWarnings, 0);
    const QImage shown = host.Window.screen()->grabWindow(host.Window.winId()).toImage();
    QCOMPARE(shown.pixelColor(90, 70), expected);
}

void tst_ContinuousBorder::unchangedBorderRepaintsFromCache()
{
    Host host(QSize(80, 30));
    host.Border->SetBackground(QColor(Qt::gray));
    host.Border->SetCornerRadius(CornerRadius(8));
    host.Border->grab();
    const int builds = host.Border->Renderer().BuildCount();
    host.Border->grab();
    host.Border->repaint();
    QCOMPARE(host.Border->Renderer().BuildCount(), builds);
    host.Border->resize(81, 30);
    host.Border->grab();
    QCOMPARE(host.Border->Renderer().BuildCount(), builds + 1);
}

void tst_ContinuousBorder::zeroSizeGivesEmptyClip()
{
    Host host(QSize(0, 40), QPoint(10, 10));
    host.Border->SetBackground(QColor(Qt::red));
    QVERIFY(host.Border->ClipGeometry().isEmpty());
}

void tst_ContinuousBorder::cardLook_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::newRow("light") << ThemeVariant::Light;
    QTest::newRow("dark") << ThemeVariant::Dark;
}

void tst_ContinuousBorder::cardLook()
{
    QFETCH(ThemeVariant, variant);
    ThemeStyles::Application().Add(Ostrane::Themes::ControlStyles::Rules());
    ThemeResolver::Instance().SetActualVariant(variant);
    Host host(QSize(120, 80), QPoint(20, 20));
    StyleClasses::Set(host.Border, QStringLiteral("card"));
    QCOMPARE(host.Border->CornerRadius(), CornerRadius(10));
    QCOMPARE(host.Border->Padding(), QMarginsF(24, 20, 24, 20));
    QCOMPARE(host.Border->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(host.Border->BoxShadow(), BoxShadows({{0, 2, 12, 0, QColor::fromRgba(0x08000000)}}));
    const auto& resolver = ThemeResolver::Instance();
    QCOMPARE(host.Border->BorderBrush().color(),
             resolver.ResolveBrush(QStringLiteral("OztSoftBorderBrush"), variant)->color());
    QCOMPARE(PixelAt(*host.Border, {60, 40}),
             resolver.ResolveBrush(QStringLiteral("OztCardFillBrush"), variant)->color());
}

void tst_ContinuousBorder::skeletonPulsesOnlyWhileShown()
{
    ThemeStyles::Application().Add(Ostrane::Themes::ControlStyles::Rules());
    QWidget window;
    auto* bar = new ContinuousBorder(&window);
    StyleClasses::Set(bar, u"skeleton"_qs);
    QCOMPARE(bar->height(), 11);
    QCOMPARE(bar->CornerRadius(), CornerRadius(5));
    const OpacityPulse* pulse = OpacityPulse::Of(bar);
    QVERIFY(pulse);
    QVERIFY(!pulse->IsRunning());
    window.show();
    QVERIFY(pulse->IsRunning());
    QTRY_VERIFY(pulse->Opacity() > 0.45 && pulse->Opacity() < 0.9);
    bar->hide();
    QVERIFY(!pulse->IsRunning());
    bar->show();
    QVERIFY(pulse->IsRunning());
    window.hide();
    QVERIFY(!pulse->IsRunning());
    StyleClasses::Set(bar, u"skeleton"_qs, false);
    QVERIFY(!OpacityPulse::Of(bar));
    QVERIFY(!bar->graphicsEffect());
}

QTEST_MAIN(tst_ContinuousBorder)
#include "tst_ContinuousBorder.moc"
