#include "themes/ThemeResolver.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Themes;
using Ostrane::Controls::BoxShadow;
using Ostrane::Controls::CornerRadius;

class tst_ThemeResolver : public QObject
{
    Q_OBJECT

private slots:
    void brushes_data();
    void brushes();
    void missingOrOtherKindGivesNoValue();
    void measuresAreTheSameInEveryScope();
    void lookUpWalksOutwardThroughIncludedDictionaries();
    void brushResolvedAgainAfterASwitchHasTheNewColour();
    void variantChangeIsSignalledOnce();
    void toolbarRadii();
    void requestedVariantHoldsForTheSubtree();
    void requestedVariantAndIncludedDictionaryMeetAnywhere_data();
    void requestedVariantAndIncludedDictionaryMeetAnywhere();
};

void tst_ThemeResolver::brushes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ThemeScope>("scope");
    QTest::addColumn<QRgb>("light");
    QTest::addColumn<QRgb>("dark");

    const auto app = ThemeScope::Application;
    const auto ws = ThemeScope::Workspace;
    QTest::newRow("card fill") << QStringLiteral("OztCardFillBrush") << app << 0xFFEAEAEAu << 0xFF333333u;
    QTest::newRow("card fill, workspace") << QStringLiteral("OztCardFillBrush") << ws << 0xFFFFFFFFu << 0xFF292632u;
    QTest::newRow("soft border") << QStringLiteral("OztSoftBorderBrush") << app << 0xFFDCDCDCu << 0xFF444444u;
    QTest::newRow("soft border, workspace") << QStringLiteral("OztSoftBorderBrush") << ws << 0xFFEDEAF3u << 0xFF383242u;
    QTest::newRow("text primary") << QStringLiteral("OztTextPrimaryBrush") << app << 0xFF222222u << 0xFFFFFFFFu;
    QTest::newRow("text primary, workspace")
        << QStringLiteral("OztTextPrimaryBrush") << ws << 0xFF282533u << 0xFFF3F0FAu;
    QTest::newRow("text secondary, workspace")
        << QStringLiteral("OztTextSecondaryBrush") << ws << 0xFF595364u << 0xFFC7C1D2u;
    QTest::newRow("accent, workspace falls through")
        << QStringLiteral("OztAccentBrush") << ws << 0xFF797EFEu << 0xFF797EFEu;
    QTest::newRow("menu icon") << QStringLiteral("OztMenuIconBrush") << app << 0xFF555555u << 0xFFAAAAAAu;
    QTest::newRow("danger") << QStringLiteral("OztDangerBrush") << app << 0xFFDC2626u << 0xFFF87171u;
    QTest::newRow("icon follows the primary text")
        << QStringLiteral("OztIconBrush") << app << 0xFF222222u << 0xFFFFFFFFu;
    QTest::newRow("text muted") << QStringLiteral("OztTextMutedBrush") << app << 0xFF222222u << 0xFF9F9FA1u;
    QTest::newRow("separator") << QStringLiteral("OztSeparatorBrush") << app << 0x20000000u << 0x30FFFFFFu;
    QTest::newRow("bar outer") << QStringLiteral("OztControlBarOuterBrush") << app << 0x30000000u << 0x60000000u;
    QTest::newRow("notch empty") << QStringLiteral("OztNotchEmptyBrush") << app << 0xFFC9CBD3u << 0xFF52525Fu;
    QTest::newRow("button pressed") << QStringLiteral("OztButtonPressedBrush") << app << 0x14000000u << 0x20FFFFFFu;
    QTest::newRow("fixed: preview stage")
        << QStringLiteral("OztPreviewStageBrush") << app << 0xFF7A7A80u << 0xFF7A7A80u;
    const auto bar = ThemeScope::Toolbar;
    QTest::newRow("fixed glass") << QStringLiteral("OztSelectionToolbarGlassBrush") << app << 0xE6202020u
                                 << 0xE6202020u;
    QTest::newRow("fixed pressed, toolbar falls through")
        << QStringLiteral("OztSelectionToolbarPressedBrush") << bar << 0x2BFFFFFFu << 0x2BFFFFFFu;
    QTest::newRow("icon, toolbar") << QStringLiteral("OztIconBrush") << bar << 0xFF282533u << 0xFFF3F0FAu;
    QTest::newRow("separator, toolbar") << QStringLiteral("OztSeparatorBrush") << bar << 0xFFEDEAF3u << 0xFF383242u;
    QTest::newRow("button hover, toolbar")
        << QStringLiteral("OztButtonHoverBrush") << bar << 0xFFF0EEF6u << 0xFF343040u;
}

void tst_ThemeResolver::brushes()
{
    QFETCH(QString, key);
    QFETCH(ThemeScope, scope);
    QFETCH(QRgb, light);
    QFETCH(QRgb, dark);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QCOMPARE(resolver.ResolveBrush(key, ThemeVariant::Light, scope)->color(), QColor::fromRgba(light));
    QCOMPARE(resolver.ResolveBrush(key, ThemeVariant::Dark, scope)->color(), QColor::fromRgba(dark));
}

void tst_ThemeResolver::missingOrOtherKindGivesNoValue()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QVERIFY(!resolver.ResolveBrush(QStringLiteral("OztNoSuchBrush"), ThemeVariant::Light));
    QVERIFY(!resolver.ResolveColor(QStringLiteral("OztAccentBrush"), ThemeVariant::Light));
    QVERIFY(!resolver.ResolveBrush(QStringLiteral("OztAccentColor"), ThemeVariant::Light));
    QVERIFY(!resolver.ResolveCornerRadius(QStringLiteral("OztAccentBrush")));
    QCOMPARE(resolver.ResolveColor(QStringLiteral("OztAccentColor"), ThemeVariant::Dark), QColor::fromRgba(0xFF797EFE));
    QCOMPARE(resolver.BrushColorOr(nullptr, QStringLiteral("OztNoSuchBrush"), Qt::white), QColor(Qt::white));
}

void tst_ThemeResolver::measuresAreTheSameInEveryScope()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    for (const ThemeScope scope : {ThemeScope::Application, ThemeScope::Workspace}) {
        QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusCard"), scope), CornerRadius(28));
        QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusSidebar"), scope), CornerRadius(20));
        QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusToolButton"), scope), CornerRadius(14));
        QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusToolbarInner"), scope), CornerRadius(19));
        const auto shadows = resolver.ResolveBoxShadows(QStringLiteral("OztShadowOverlay"), scope);
        QVERIFY(shadows);
        QCOMPARE(shadows->size(), 1);
        QVERIFY(shadows->first() == (BoxShadow{0, 6, 20, 0, QColor::fromRgba(0x38000000)}));
    }
}

void tst_ThemeResolver::lookUpWalksOutwardThroughIncludedDictionaries()
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto colour = [&](const char* key) {
        return resolver.BrushColorOr(inner, QString::fromLatin1(key), Qt::red);
    };
    QCOMPARE(colour("OztCardFillBrush"), QColor::fromRgba(0xFFEAEAEA));

    ThemeResolver::SetScope(&window, ThemeScope::Workspace);
    QCOMPARE(ThemeResolver::IncludedBy(&window), QList<ThemeScope>{ThemeScope::Workspace});
    QCOMPARE(colour("OztCardFillBrush"), QColor(Qt::white));
    QCOMPARE(colour("OztPanelBrush"), QColor::fromRgba(0xFFF8F7FB));

    // The nearer element comes first.
    ThemeResolver::SetScope(panel, ThemeScope::Toolbar);
    QCOMPARE(colour("OztPanelBrush"), QColor(Qt::white));
    QCOMPARE(colour("OztCardFillBrush"), QColor(Qt::white));
    // Keys no included dictionary holds come from the application's.
    QCOMPARE(colour("OztAccentBrush"), QColor::fromRgba(0xFF797EFE));

    // At one element the dictionary included last comes first.
    QWidget both;
    ThemeResolver::SetScope(&both, ThemeScope::Toolbar);
    ThemeResolver::SetScope(&both, ThemeScope::Workspace);
    ThemeResolver::SetScope(&both, ThemeScope::Toolbar);
    QCOMPARE(ThemeResolver::IncludedBy(&both), (QList<ThemeScope>{ThemeScope::Toolbar, ThemeScope::Workspace}));
    QCOMPARE(resolver.BrushColorOr(&both, QStringLiteral("OztPanelBrush"), Qt::red), QColor::fromRgba(0xFFF8F7FB));
    QWidget reversed;
    ThemeResolver::SetScope(&reversed, ThemeScope::Workspace);
    ThemeResolver::SetScope(&reversed, ThemeScope::Toolbar);
    QCOMPARE(resolver.BrushColorOr(&reversed, QStringLiteral("OztPanelBrush"), Qt::red), QColor(Qt::white));

    // Measures come through the same walk.
    QCOMPARE(resolver.ResolveCornerRadius(inner, QStringLiteral("OztRadiusControl")), CornerRadius(12));
    QCOMPARE(resolver.ResolveThickness(inner, QStringLiteral("OztCardBorderThickness")), QMarginsF(1, 1, 1, 1));
}

void tst_ThemeResolver::brushResolvedAgainAfterASwitchHasTheNewColour()
{
    ThemeResolver& resolver = ThemeResolver::Instance();
    resolver.SetActualVariant(ThemeVariant::Light);
    QWidget window;
    auto* workspace = new QWidget(&window);
    ThemeResolver::SetScope(workspace, ThemeScope::Workspace);
    QCOMPARE(resolver.BrushColorOr(&window, QStringLiteral("OztTextPrimaryBrush"), Qt::red),
             QColor::fromRgba(0xFF222222));
    QCOMPARE(resolver.BrushColorOr(workspace, QStringLiteral("OztBackgroundBrush"), Qt::red),
             QColor::fromRgba(0xFFF8F7FB));
    resolver.SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(resolver.BrushColorOr(&window, QStringLiteral("OztTextPrimaryBrush"), Qt::red), QColor(Qt::white));
    QCOMPARE(resolver.BrushColorOr(workspace, QStringLiteral("OztBackgroundBrush"), Qt::red),
             QColor::fromRgba(0xFF1C1A23));
    QCOMPARE(resolver.ResolveThickness(&window, QStringLiteral("OztCardBorderThickness")), QMarginsF());
    QCOMPARE(resolver.ResolveThickness(workspace, QStringLiteral("OztCardBorderThickness")), QMarginsF(1, 1, 1, 1));
    resolver.SetActualVariant(ThemeVariant::Light);
}

void tst_ThemeResolver::variantChangeIsSignalledOnce()
{
    ThemeResolver& resolver = ThemeResolver::Instance();
    QSignalSpy changed(&resolver, &ThemeResolver::ActualVariantChanged);
    resolver.SetActualVariant(ThemeVariant::Dark);
    resolver.SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(changed.size(), 1);
    QWidget widget;
    QCOMPARE(resolver.ResolveBrush(&widget, QStringLiteral("OztTextPrimaryBrush"))->color(), QColor(Qt::white));
    resolver.SetActualVariant(ThemeVariant::Light);
    QCOMPARE(changed.size(), 2);
}

void tst_ThemeResolver::toolbarRadii()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusToolbar")), CornerRadius(20));
    QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusToolbarInner")), CornerRadius(19));
    QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusToolButton"), ThemeScope::Toolbar),
             CornerRadius(14));
    QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusSmall")), CornerRadius(4));
}

void tst_ThemeResolver::requestedVariantHoldsForTheSubtree()
{
    ThemeResolver& resolver = ThemeResolver::Instance();
    resolver.SetActualVariant(ThemeVariant::Light);
    QWidget window;
    auto* bar = new QWidget(&window);
    auto* button = new QWidget(bar);
    ThemeResolver::SetRequestedVariant(bar, ThemeVariant::Dark);
    QCOMPARE(resolver.VariantOf(button), ThemeVariant::Dark);
    QCOMPARE(resolver.VariantOf(&window), ThemeVariant::Light);
    QCOMPARE(resolver.ResolveBrush(button, QStringLiteral("OztTextPrimaryBrush"))->color(), QColor(Qt::white));
    QCOMPARE(resolver.ResolveBrush(&window, QStringLiteral("OztTextPrimaryBrush"))->color(),
             QColor::fromRgba(0xFF222222));
    ThemeResolver::SetRequestedVariant(bar, std::nullopt);
    QCOMPARE(resolver.VariantOf(button), ThemeVariant::Light);
}

void tst_ThemeResolver::requestedVariantAndIncludedDictionaryMeetAnywhere_data()
{
    // Levels of a four-deep chain, 0 the window, 3 the element asking.
    QTest::addColumn<int>("requesting");
    QTest::addColumn<int>("including");
    QTest::newRow("dark requested further out than the dictionary") << 0 << 2;
    QTest::newRow("dark requested nearer than the dictionary") << 2 << 0;
    QTest::newRow("both at one element") << 1 << 1;
    QTest::newRow("both at the element asking") << 3 << 3;
}

void tst_ThemeResolver::requestedVariantAndIncludedDictionaryMeetAnywhere()
{
    QFETCH(int, requesting);
    QFETCH(int, including);
    ThemeResolver& resolver = ThemeResolver::Instance();
    resolver.SetActualVariant(ThemeVariant::Light);
    QWidget window;
    QList<QWidget*> chain{&window};
    for (int level = 1; level < 4; ++level)
        chain.append(new QWidget(chain.last()));
    ThemeResolver::SetRequestedVariant(chain[requesting], ThemeVariant::Dark);
    ThemeResolver::SetScope(chain[including], ThemeScope::Workspace);
    QWidget* asking = chain.last();
    // A brush of the included dictionary, a colour only the application's
    // holds and a thickness of the included one, in the requested variant.
    QCOMPARE(resolver.BrushColorOr(asking, QStringLiteral("OztBackgroundBrush"), Qt::red),
             QColor::fromRgba(0xFF1C1A23));
    QCOMPARE(resolver.ResolveColor(asking, QStringLiteral("OztWorkspaceCanvasColor")), QColor::fromRgba(0xFF1C1A23));
    QCOMPARE(resolver.ResolveColor(asking, QStringLiteral("OztBorderColor")), QColor::fromRgba(0xFF555555));
    QCOMPARE(resolver.ResolveThickness(asking, QStringLiteral("OztCardBorderThickness")), QMarginsF(1, 1, 1, 1));
    // Above the requesting element the actual variant holds.
    if (requesting > 0 && including == 0)
        QCOMPARE(resolver.BrushColorOr(&window, QStringLiteral("OztBackgroundBrush"), Qt::red),
                 QColor::fromRgba(0xFFF8F7FB));
}

QTEST_MAIN(tst_ThemeResolver)
#include "tst_ThemeResolver.moc"
