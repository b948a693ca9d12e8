#include "themes/ThemeDictionary.h"

#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Themes;

namespace {

const QList<ThemeScope> AllScopes{ThemeScope::Application,      ThemeScope::Workspace,     ThemeScope::Toolbar,
                                  ThemeScope::StickerOverlay,   ThemeScope::HistoryViewer, ThemeScope::WorkspaceMenus,
                                  ThemeScope::WorkspaceFlyouts, ThemeScope::WorkspaceAi};

// The colour of a colour key, or of a solid brush key; invalid when neither.
QColor ColourOf(const QString& key, ThemeVariant variant, ThemeScope scope = ThemeScope::Application)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    if (const auto color = resolver.ResolveColor(key, variant, scope))
        return *color;
    if (const auto brush = resolver.ResolveBrush(key, variant, scope); brush && brush->style() == Qt::SolidPattern)
        return brush->color();
    return {};
}

bool ResolvesAsAnyKind(const QString& key, ThemeVariant variant, ThemeScope scope)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    return resolver.ResolveColor(key, variant, scope) || resolver.ResolveBrush(key, variant, scope) ||
           resolver.ResolveThickness(key, variant, scope) || resolver.ResolveCornerRadius(key, scope) ||
           resolver.ResolveBoxShadows(key, scope) || resolver.ResolveGeometry(key, scope) ||
           resolver.ResolveConverter(key, scope) || resolver.ResolveFlag(key, scope) ||
           resolver.ResolveDuration(key, scope);
}

// Every "Ozt..." key literal in the program's sources, with the files that
// name it.
QMap<QString, QStringList> KeysNamedInSources(const QString& sourceDir)
{
    static const QRegularExpression literal(QStringLiteral("\"(Ozt[A-Za-z0-9]+)\""));
    QMap<QString, QStringList> keys;
    QDirIterator files(sourceDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString relative = QDir(sourceDir).relativeFilePath(path);
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            QStringList& named = keys[match.next().captured(1)];
            if (!named.contains(relative))
                named.append(relative);
        }
    }
    return keys;
}

QImage Painted(const QBrush& brush, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(), size), brush);
    return image;
}

} // namespace

class tst_ThemeDictionary : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryIsHeldOnce();
    void values_data();
    void values();
    void darkChartLinesEqualTheirSeries();
    void brushesFollowTheColourOfTheirStem();
    void everyFollowedColourExists();
    void cardBorderThickness_data();
    void cardBorderThickness();
    void gripGradients_data();
    void gripGradients();
    void pairsShareAColourInEveryVariant_data();
    void pairsShareAColourInEveryVariant();
    void hudShadowAndHeroRadius();
    void keysTheCodeReachesAreBrushes();
    void anotherVariantGivesTheLightRim();
    void sheenIsClearFromSixtyPercentDown();
    void checkerboardOnASmallElement_data();
    void checkerboardOnASmallElement();
    void builtBrushesAreMadeOncePerVariant_data();
    void builtBrushesAreMadeOncePerVariant();
    void checkerboardTiles_data();
    void checkerboardTiles();
    void everyKeyTheCodeNamesResolves();
    void includedKeysResolveInsideTheirScopes_data();
    void includedKeysResolveInsideTheirScopes();
    void workspaceHoldsItsOwnEntries();
    void workspaceGlowFadesToItsRim_data();
    void workspaceGlowFadesToItsRim();
    void stickerOverlayKeysExistOnlyInsideASticker();
    void scopedShadowsAndMarkers_data();
    void scopedShadowsAndMarkers();
};

void tst_ThemeDictionary::everyEntryIsHeldOnce()
{
    // Keys are case-sensitive names: two spellings of one key would hide a
    // missing entry behind a look-up that happens to work.
    for (const ThemeScope scope : AllScopes) {
        QSet<QString> lowered;
        for (const QString& key : ThemeDictionary::Of(scope).Keys()) {
            QVERIFY2(!lowered.contains(key.toLower()), qPrintable(key));
            lowered.insert(key.toLower());
        }
    }
}

void tst_ThemeDictionary::values_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("expected");

    const auto row = [](const char* key, QRgb light, QRgb dark) {
        QTest::addRow("%s, light", key) << QString::fromLatin1(key) << ThemeVariant::Light << light;
        QTest::addRow("%s, dark", key) << QString::fromLatin1(key) << ThemeVariant::Dark << dark;
    };
    row("OztTextPrimaryColor", 0xFF222222, 0xFFFFFFFF);
    row("OztTextSecondaryColor", 0xFF222222, 0xFFFFFFFF);
    row("OztTextMutedColor", 0xFF222222, 0xFF9F9FA1);
    row("OztSubTitleColor", 0xFF222222, 0xFF9F9FA1);
    row("OztCardTitleColor", 0xFF222222, 0xFFFFFFFF);
    row("OztCardBorderColor", 0xFFE0E0E0, 0x00FFFFFF);
    row("OztIconBrush", 0xFF222222, 0xFFFFFFFF);
    row("OztMenuBackgroundBrush", 0xFFFFFFFF, 0xFF2B2B2B);
    row("OztRecRedBrush", 0xFFFF5152, 0xFFFF5152);
    row("MenuFlyoutPresenterBackground", 0xFFFFFFFF, 0xFF2B2B2B);
    row("MenuFlyoutPresenterBorderBrush", 0xFFE5E7EB, 0xFF404040);
    row("SystemAccentColor", 0xFF797EFE, 0xFF797EFE);
    row("ToolTipBackground", 0xFFFAFAFA, 0xFF3A3A3A);
    row("ToolTipForeground", 0xFF222222, 0xFFF2F2F2);
    row("ToolTipBorderBrush", 0xFFDCDCDC, 0xFF4A4A4A);
    row("OztSearchMarkColor", 0x33797EFE, 0x48A08BF8);
    row("OztSearchMarkBrush", 0x33797EFE, 0x48A08BF8);
    row("OztMarkHlColor", 0x4DFACC15, 0x59FACC15);
    row("OztMagnifierCrossDarkColor", 0xFF3A3A3A, 0xFF3A3A3A);
    row("OztStickerBgColor", 0xFFFFFFFF, 0xFF2B2B2B);
    row("OztStickerTextColor", 0xFF333333, 0xFFE8E8E8);
    row("OztStickerCodeBgColor", 0xFFF8F9FA, 0xFF1E1E1E);
    row("OztStickerCodeBorderColor", 0xFFE9ECEF, 0xFF333333);
    row("OztStickerCanvasGlowColor", 0xFF24A5C4, 0xFF24A5C4);
    row("OztCheckerboardBgColor", 0xFFF7F8FA, 0xFF18191E);
    row("OztTitleBarBrush", 0xFFF2F2F2, 0xFF282828);
    row("OztTitleBarCloseBrush", 0xFFF95353, 0xFFF95353);
    row("OztTitleBarClosePressedBrush", 0xFFE04040, 0xFFE04040);
    row("OztTitleBarCloseTextBrush", 0xFFFFFFFF, 0xFFFFFFFF);
    row("OztTextTertiaryBrush", 0xFF6E6E73, 0xFF8A8A8E);
    row("OztBadgeBgBrush", 0x1F797EFE, 0x40797EFE);
    row("OztBadgeTextBrush", 0xFF797EFE, 0xFFA08BF8);
    row("OztSkyNightEndColor", 0xFF45457C, 0xFF34365F);
    row("OztWorkspaceElevatedColor", 0xFFFFFFFF, 0xFF302C3B);
    row("OztOcrProgressStartColor", 0xFF4219F2, 0xFF4219F2);
    row("OztOcrOkSoftBrush", 0x1A10B981, 0x1A10B981);
    // The magnifier, status, badge, HUD and player entries.
    row("OztMagnifierBgColor", 0xFFF3F5F7, 0xFF2B2B2B);
    row("OztMagnifierBgBrush", 0xFFF3F5F7, 0xFF2B2B2B);
    row("OztMagnifierInnerBrush", 0xFFFFFFFF, 0xFF1A1A1A);
    row("OztMagnifierTextBrush", 0xFF1E1E1E, 0xFFFFFFFF);
    row("OztMagnifierSwatchBorderBrush", 0xFFD1D1D1, 0xFF404040);
    row("OztNavBackgroundBrush", 0xFFF2F2F2, 0xFF282828);
    row("OztSizeLabelBackgroundBrush", 0xFF1C1C1C, 0xFFFFFFFF);
    row("OztStatusBgBrush", 0xFF797EFE, 0xFF797EFE);
    row("OztStatusErrorBgColor", 0xFFDC2626, 0xFFB91C1C);
    row("OztStatusErrorBgBrush", 0xFFDC2626, 0xFFB91C1C);
    row("OztTranslatingBadgeBrush", 0xF2FFFFFF, 0xF02A2A2E);
    row("OztCheckerboardBgBrush", 0xFFF7F8FA, 0xFF18191E);
    row("OztCheckerboardTileBrush", 0xFFE9ECF8, 0xFF222432);
    row("OztStatusOverlayHoverBrush", 0x26FFFFFF, 0x26FFFFFF);
    row("OztStatusOverlayPressBrush", 0x40FFFFFF, 0x40FFFFFF);
    row("OztHudBgBrush", 0xCC1C1C1E, 0xCC1C1C1E);
    row("OztHudBorderBrush", 0x32FFFFFF, 0x32FFFFFF);
    row("OztHudFgBrush", 0xFFFFFFFF, 0xFFFFFFFF);
    row("OztHudRippleStrokeBrush", 0xE6FFFFFF, 0xE6FFFFFF);
    row("OztHudRippleFillBrush", 0x2EFFFFFF, 0x2EFFFFFF);
    row("OztPlayerDangerBgBrush", 0x30FF5152, 0x30FF5152);
    row("OztPlayerDangerTextBrush", 0xFFFFCCCC, 0xFFFFCCCC);
    row("OztSelectionToolbarGlassBrush", 0xE6202020, 0xE6202020);
}

void tst_ThemeDictionary::values()
{
    QFETCH(QString, key);
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, expected);
    QCOMPARE(ColourOf(key, variant), QColor::fromRgba(expected));
}

void tst_ThemeDictionary::darkChartLinesEqualTheirSeries()
{
    for (int series = 1; series <= 5; ++series) {
        const QString stem = QStringLiteral("OztChartSeries%1").arg(series);
        const auto line = ColourOf(stem + QStringLiteral("LineColor"), ThemeVariant::Dark);
        QVERIFY(line.isValid());
        QCOMPARE(line, ColourOf(stem + QStringLiteral("Color"), ThemeVariant::Dark));
        QCOMPARE(ColourOf(stem + QStringLiteral("LineBrush"), ThemeVariant::Dark), line);
        QVERIFY(ColourOf(stem + QStringLiteral("LineColor"), ThemeVariant::Light).lightness() <
                ColourOf(stem + QStringLiteral("Color"), ThemeVariant::Light).lightness());
    }
}

void tst_ThemeDictionary::brushesFollowTheColourOfTheirStem()
{
    const QHash<QString, QString> exceptions{
        {QStringLiteral("OztIconBrush"), QStringLiteral("OztTextPrimaryColor")},
        {QStringLiteral("OztMenuBackgroundBrush"), QStringLiteral("OztMenuBgColor")},
        {QStringLiteral("ToolTipBackground"), QStringLiteral("OztTooltipBgColor")},
        {QStringLiteral("ToolTipForeground"), QStringLiteral("OztTooltipFgColor")},
        {QStringLiteral("ToolTipBorderBrush"), QStringLiteral("OztTooltipBorderColor")},
    };
    const ThemeDictionary& application = ThemeDictionary::Application();
    int following = 0;
    for (const QString& key : application.Keys()) {
        const std::optional<ThemeEntry> entry = application.Find(key);
        const auto* brush = std::get_if<FollowingBrush>(&*entry);
        if (!brush)
            continue;
        ++following;
        QString expected = exceptions.value(key);
        if (expected.isEmpty()) {
            QVERIFY2(key.endsWith(QStringLiteral("Brush")), qPrintable(key));
            expected = key.chopped(5) + QStringLiteral("Color");
        }
        QVERIFY2(brush->ColorKey == expected, qPrintable(key + QStringLiteral(" follows ") + brush->ColorKey));
    }
    QVERIFY(following > 0);
}

void tst_ThemeDictionary::pairsShareAColourInEveryVariant_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("icon and primary text") << QStringLiteral("OztIconBrush") << QStringLiteral("OztTextPrimaryBrush");
    QTest::newRow("tooltip background") << QStringLiteral("ToolTipBackground") << QStringLiteral("OztTooltipBgBrush");
    QTest::newRow("tooltip foreground") << QStringLiteral("ToolTipForeground") << QStringLiteral("OztTooltipFgBrush");
    QTest::newRow("tooltip border") << QStringLiteral("ToolTipBorderBrush") << QStringLiteral("OztTooltipBorderBrush");
    QTest::newRow("menu background") << QStringLiteral("OztMenuBackgroundBrush") << QStringLiteral("OztMenuBgColor");
}

void tst_ThemeDictionary::pairsShareAColourInEveryVariant()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        QVERIFY(ColourOf(first, variant).isValid());
        QCOMPARE(ColourOf(first, variant), ColourOf(second, variant));
    }
    QVERIFY(ColourOf(first, ThemeVariant::Light) != ColourOf(first, ThemeVariant::Dark));
}

void tst_ThemeDictionary::hudShadowAndHeroRadius()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto shadows = resolver.ResolveBoxShadows(QStringLiteral("OztHudShadow"));
    QVERIFY(shadows);
    QCOMPARE(shadows->size(), 1);
    const Ostrane::Controls::BoxShadow& shadow = shadows->first();
    QCOMPARE(QPointF(shadow.OffsetX, shadow.OffsetY), QPointF(0, 4));
    QCOMPARE(shadow.Blur, 12.0);
    QCOMPARE(shadow.Spread, 0.0);
    QCOMPARE(shadow.Color, QColor::fromRgba(0x46000000));
    QCOMPARE(resolver.ResolveCornerRadius(QStringLiteral("OztRadiusHero")), Ostrane::Controls::CornerRadius(28));
}

void tst_ThemeDictionary::keysTheCodeReachesAreBrushes()
{
    // The keys program code looks up by name and paints with.
    const QStringList keys{
        QStringLiteral("OztAccentBrush"),
        QStringLiteral("OztAccentSoftBrush"),
        QStringLiteral("OztBadgeBgBrush"),
        QStringLiteral("OztBadgeTextBrush"),
        QStringLiteral("OztBorderBrush"),
        QStringLiteral("OztButtonHoverBrush"),
        QStringLiteral("OztCardBrush"),
        QStringLiteral("OztCardFillBrush"),
        QStringLiteral("OztCardTitleBrush"),
        QStringLiteral("OztChartSeries1Brush"),
        QStringLiteral("OztChartSeries2Brush"),
        QStringLiteral("OztChartSeries3Brush"),
        QStringLiteral("OztChartSeries4Brush"),
        QStringLiteral("OztChartSeries5Brush"),
        QStringLiteral("OztCheckerboardBrush"),
        QStringLiteral("OztDangerBrush"),
        QStringLiteral("OztIconBrush"),
        QStringLiteral("OztInputBgBrush"),
        QStringLiteral("OztMagnifierCrossDarkBrush"),
        QStringLiteral("OztMagnifierCrossLightBrush"),
        QStringLiteral("OztMenuBackgroundBrush"),
        QStringLiteral("OztMenuIconBrush"),
        QStringLiteral("OztMenuSeparatorBrush"),
        QStringLiteral("OztOcrEditBrush"),
        QStringLiteral("OztOcrEditHoverBrush"),
        QStringLiteral("OztOcrEditSoftBrush"),
        QStringLiteral("OztOcrSelectionBrush"),
        QStringLiteral("OztOcrSelectionMutedBrush"),
        QStringLiteral("OztPanelBrush"),
        QStringLiteral("OztRecAmberBrush"),
        QStringLiteral("OztRecRedBrush"),
        QStringLiteral("OztRowBgBrush"),
        QStringLiteral("OztSearchMarkBrush"),
        QStringLiteral("OztSeparatorBrush"),
        QStringLiteral("OztSoftBorderBrush"),
        QStringLiteral("OztSubtleBrush"),
        QStringLiteral("OztTextMutedBrush"),
        QStringLiteral("OztTextPrimaryBrush"),
        QStringLiteral("OztTextSecondaryBrush"),
        QStringLiteral("OztTextTertiaryBrush"),
    };
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 40);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    for (const QString& key : keys) {
        for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark})
            QVERIFY2(resolver.ResolveBrush(key, variant), qPrintable(key));
        QVERIFY2(!resolver.ResolveColor(key, ThemeVariant::Light), qPrintable(key));
    }
}

void tst_ThemeDictionary::everyFollowedColourExists()
{
    for (const ThemeScope scope : AllScopes) {
        const ThemeDictionary& dictionary = ThemeDictionary::Of(scope);
        for (const QString& key : dictionary.Keys()) {
            const std::optional<ThemeEntry> entry = dictionary.Find(key);
            const auto* brush = std::get_if<FollowingBrush>(&*entry);
            if (!brush)
                continue;
            const auto colour = ThemeDictionary::Application().Find(brush->ColorKey);
            QVERIFY2(colour && std::holds_alternative<ThemeColor>(*colour), qPrintable(key));
        }
    }
}

void tst_ThemeDictionary::cardBorderThickness_data()
{
    QTest::addColumn<ThemeScope>("scope");
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<double>("width");
    QTest::newRow("application, light") << ThemeScope::Application << ThemeVariant::Light << 1.0;
    QTest::newRow("application, dark") << ThemeScope::Application << ThemeVariant::Dark << 0.0;
    QTest::newRow("workspace, light") << ThemeScope::Workspace << ThemeVariant::Light << 1.0;
    QTest::newRow("workspace, dark") << ThemeScope::Workspace << ThemeVariant::Dark << 1.0;
}

void tst_ThemeDictionary::cardBorderThickness()
{
    QFETCH(ThemeScope, scope);
    QFETCH(ThemeVariant, variant);
    QFETCH(double, width);
    QCOMPARE(ThemeResolver::Instance().ResolveThickness(QStringLiteral("OztCardBorderThickness"), variant, scope),
             QMarginsF(width, width, width, width));
}

void tst_ThemeDictionary::gripGradients_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QGradientStops>("stops");

    const auto stops = [](std::initializer_list<std::pair<double, QRgb>> list) {
        QGradientStops result;
        for (const auto& [offset, argb] : list)
            result.append({offset, QColor::fromRgba(argb)});
        return result;
    };
    const QString glass = QStringLiteral("OztStickerGripGlassBrush");
    const QString rim = QStringLiteral("OztStickerGripRimBrush");
    const QString sheen = QStringLiteral("OztStickerGripSheenBrush");
    QTest::newRow("glass, light") << glass << ThemeVariant::Light << QPointF(0, 0) << QPointF(0, 1)
                                  << stops({{0, 0xD9FFFFFF}, {1, 0xB8E7EDF6}});
    QTest::newRow("glass, dark") << glass << ThemeVariant::Dark << QPointF(0, 0) << QPointF(0, 1)
                                 << stops({{0, 0xDB454D5E}, {1, 0xC2262D3C}});
    QTest::newRow("rim, light") << rim << ThemeVariant::Light << QPointF(0.2, 0) << QPointF(0.8, 1)
                                << stops({{0, 0xF2FFFFFF}, {0.55, 0x5C6D9CB6}, {1, 0xCFFFFFFF}});
    QTest::newRow("rim, dark") << rim << ThemeVariant::Dark << QPointF(0.2, 0) << QPointF(0.8, 1)
                               << stops({{0, 0xB8E5F5FF}, {0.55, 0x38698CA3}, {1, 0x6FA8D2E4}});
    QTest::newRow("sheen, light") << sheen << ThemeVariant::Light << QPointF(0, 0) << QPointF(0, 1)
                                  << stops({{0, 0xA6FFFFFF}, {0.6, 0x00FFFFFF}});
    QTest::newRow("sheen, dark") << sheen << ThemeVariant::Dark << QPointF(0, 0) << QPointF(0, 1)
                                 << stops({{0, 0x70FFFFFF}, {0.6, 0x00FFFFFF}});
}

void tst_ThemeDictionary::gripGradients()
{
    QFETCH(QString, key);
    QFETCH(ThemeVariant, variant);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QGradientStops, stops);
    const auto brush = ThemeResolver::Instance().ResolveBrush(key, variant);
    QVERIFY(brush);
    QCOMPARE(brush->style(), Qt::LinearGradientPattern);
    const auto* gradient = static_cast<const QLinearGradient*>(brush->gradient());
    QCOMPARE(gradient->coordinateMode(), QGradient::ObjectMode);
    QCOMPARE(gradient->spread(), QGradient::PadSpread);
    QCOMPARE(gradient->start(), start);
    QCOMPARE(gradient->finalStop(), end);
    QCOMPARE(gradient->stops(), stops);
    // Relative to the painted box: the first stop at its top, whatever its size.
    const QImage image = Painted(*brush, QSize(40, 100));
    const int alpha = image.pixelColor(int(start.x() * 39), 0).alpha();
    QVERIFY2(qAbs(alpha - stops.first().second.alpha()) <= 4, qPrintable(QString::number(alpha)));
}

void tst_ThemeDictionary::anotherVariantGivesTheLightRim()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto other = resolver.ResolveBrush(QStringLiteral("OztStickerGripRimBrush"), static_cast<ThemeVariant>(2));
    const auto light = resolver.ResolveBrush(QStringLiteral("OztStickerGripRimBrush"), ThemeVariant::Light);
    QVERIFY(other && light);
    QCOMPARE(other->gradient()->stops(), light->gradient()->stops());
    QCOMPARE(other->gradient()->stops().at(1).second, QColor::fromRgba(0x5C6D9CB6));
}

void tst_ThemeDictionary::sheenIsClearFromSixtyPercentDown()
{
    const auto brush =
        ThemeResolver::Instance().ResolveBrush(QStringLiteral("OztStickerGripSheenBrush"), ThemeVariant::Light);
    QVERIFY(brush);
    const QImage image = Painted(*brush, QSize(64, 24));
    // 60 % of 24 rows is 14.4.
    for (int y = 15; y < 24; ++y)
        QCOMPARE(image.pixelColor(32, y).alpha(), 0);
    QVERIFY(image.pixelColor(32, 0).alpha() > 150);
    QVERIFY(image.pixelColor(32, 7).alpha() > 0);
}

void tst_ThemeDictionary::checkerboardOnASmallElement_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1") << qreal(1);
    QTest::newRow("scale 1.5") << qreal(1.5);
}

void tst_ThemeDictionary::checkerboardOnASmallElement()
{
    QFETCH(qreal, scale);
    const auto brush =
        ThemeResolver::Instance().ResolveBrush(QStringLiteral("OztCheckerboardBrush"), ThemeVariant::Light);
    QVERIFY(brush);
    QImage image(QSize(20, 20) * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 20, 20), *brush);
    painter.end();
    // Sampled in device-independent pixels: a tile is 16 of them at any scale.
    const auto at = [&](int x, int y) { return image.pixel(QPoint(int(x * scale), int(y * scale))); };
    const QRgb tile = 0xFFE9ECF8;
    const QRgb background = 0xFFF7F8FA;
    QCOMPARE(at(2, 2), tile);
    QCOMPARE(at(10, 2), background);
    QCOMPARE(at(10, 10), tile);
    QCOMPARE(at(2, 10), background);
    // The partial tiles to the right and below start again with a square.
    QCOMPARE(at(18, 2), tile);
    QCOMPARE(at(2, 18), tile);
    QCOMPARE(at(10, 18), background);
}

void tst_ThemeDictionary::builtBrushesAreMadeOncePerVariant_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("checkerboard") << QStringLiteral("OztCheckerboardBrush");
    QTest::newRow("grip rim") << QStringLiteral("OztStickerGripRimBrush");
}

void tst_ThemeDictionary::builtBrushesAreMadeOncePerVariant()
{
    QFETCH(QString, key);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto identity = [](const QBrush& brush) {
        return brush.style() == Qt::TexturePattern ? brush.texture().cacheKey()
                                                   : qint64(quintptr(static_cast<const void*>(brush.gradient())));
    };
    const auto light = resolver.ResolveBrush(key, ThemeVariant::Light);
    const auto dark = resolver.ResolveBrush(key, ThemeVariant::Dark);
    const auto lightAgain = resolver.ResolveBrush(key, ThemeVariant::Light);
    QVERIFY(light && dark && lightAgain);
    QCOMPARE(identity(*lightAgain), identity(*light));
    QVERIFY(identity(*dark) != identity(*light));
    QCOMPARE(identity(*resolver.ResolveBrush(key, ThemeVariant::Dark)), identity(*dark));
}

void tst_ThemeDictionary::checkerboardTiles_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("tile");
    QTest::newRow("light") << ThemeVariant::Light << 0xFFF7F8FAu << 0xFFE9ECF8u;
    QTest::newRow("dark") << ThemeVariant::Dark << 0xFF18191Eu << 0xFF222432u;
}

void tst_ThemeDictionary::checkerboardTiles()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, background);
    QFETCH(QRgb, tile);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto brush = resolver.ResolveBrush(QStringLiteral("OztCheckerboardBrush"), variant);
    QVERIFY(brush);
    QCOMPARE(brush->textureImage().size(), QSize(16, 16));
    QCOMPARE(resolver.ResolveColor(QStringLiteral("OztCheckerboardBgColor"), variant), QColor::fromRgba(background));
    QCOMPARE(resolver.ResolveColor(QStringLiteral("OztCheckerboardTileColor"), variant), QColor::fromRgba(tile));
    const QImage image = Painted(*brush, QSize(32, 32));
    for (const QPoint offset : {QPoint(0, 0), QPoint(16, 0), QPoint(16, 16)}) {
        QCOMPARE(image.pixel(offset + QPoint(0, 0)), tile);
        QCOMPARE(image.pixel(offset + QPoint(7, 7)), tile);
        QCOMPARE(image.pixel(offset + QPoint(8, 8)), tile);
        QCOMPARE(image.pixel(offset + QPoint(15, 15)), tile);
        QCOMPARE(image.pixel(offset + QPoint(12, 3)), background);
        QCOMPARE(image.pixel(offset + QPoint(3, 12)), background);
    }
}

void tst_ThemeDictionary::everyKeyTheCodeNamesResolves()
{
    const QString sourceDir = qEnvironmentVariable("TAMRIX_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY2(QDir(sourceDir).exists(), qPrintable(sourceDir));
    QMap<QString, QStringList> keys = KeysNamedInSources(sourceDir);
    QVERIFY(keys.size() > 100);
    for (const char* key : {"SystemAccentColor", "ToolTipBackground", "ToolTipForeground", "ToolTipBorderBrush",
                            "MenuFlyoutPresenterBackground", "MenuFlyoutPresenterBorderBrush"})
        keys[QString::fromLatin1(key)].append(QStringLiteral("(toolkit key)"));
    // Looked up last in a chain whose miss keeps the inherited colour: the
    // palette has no such entry.
    keys.remove(QStringLiteral("OztKeycapForegroundBrush"));
    // The keyed templates and control themes live beside the dictionary.
    for (auto it = keys.begin(); it != keys.end();) {
        if (Ostrane::Themes::ControlResources::Instance().Find(it.key()))
            it = keys.erase(it);
        else
            ++it;
    }

    QStringList missing;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
            const bool resolves = std::any_of(AllScopes.begin(), AllScopes.end(), [&](ThemeScope scope) {
                return ResolvesAsAnyKind(it.key(), variant, scope);
            });
            if (!resolves) {
                missing.append(
                    it.key() +
                    (variant == ThemeVariant::Dark ? QStringLiteral(" (dark) in ") : QStringLiteral(" (light) in ")) +
                    it.value().join(QStringLiteral(", ")));
            }
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing theme keys:\n") + missing.join(u'\n')));
}

void tst_ThemeDictionary::includedKeysResolveInsideTheirScopes_data()
{
    QTest::addColumn<QList<ThemeScope>>("included");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QRgb>("light");
    QTest::addColumn<QRgb>("dark");

    const QList<ThemeScope> workspace{ThemeScope::Workspace};
    const QList<ThemeScope> viewer{ThemeScope::Workspace, ThemeScope::HistoryViewer};
    const QList<ThemeScope> sticker{ThemeScope::StickerOverlay};
    const QList<ThemeScope> toolbar{ThemeScope::Toolbar};
    const QList<ThemeScope> ai{ThemeScope::Workspace, ThemeScope::WorkspaceAi};
    const QList<ThemeScope> menus{ThemeScope::Workspace, ThemeScope::WorkspaceMenus};
    const auto row = [](const char* name, const QList<ThemeScope>& scopes, const char* key, QRgb light, QRgb dark) {
        QTest::newRow(name) << scopes << QString::fromLatin1(key) << light << dark;
    };
    row("workspace title bar", workspace, "OztTitleBarBrush", 0xFFF8F7FB, 0xFF1C1A23);
    row("workspace background", workspace, "OztBackgroundBrush", 0xFFF8F7FB, 0xFF1C1A23);
    row("workspace panel", workspace, "OztPanelBrush", 0xFFF8F7FB, 0xFF1C1A23);
    row("workspace subtitle", workspace, "OztSubTitleBrush", 0xFF595364, 0xFFC7C1D2);
    row("workspace tertiary text", workspace, "OztTextTertiaryBrush", 0xFF716A7D, 0xFFAAA1BA);
    row("workspace menu background", workspace, "OztMenuBackgroundBrush", 0xFFFFFFFF, 0xFF302C3B);
    row("workspace menu border", workspace, "OztMenuBorderBrush", 0xFFE3DFED, 0xFF403A4E);
    row("workspace card border", workspace, "OztCardBorderBrush", 0xFFE3DFED, 0xFF403A4E);
    row("workspace nav active", workspace, "OztNavActiveBrush", 0xFFE9E7FF, 0xFF37334F);
    row("workspace nav active text", workspace, "OztNavActiveTextBrush", 0xFF5357C7, 0xFFB6B8FF);
    row("workspace combo hover", workspace, "OztComboBoxHoverBrush", 0xFFF0EEF6, 0xFF343040);
    row("workspace tooltip", workspace, "OztTooltipBgBrush", 0xFFFFFFFF, 0xFF302C3B);
    row("workspace badge falls through", workspace, "OztBadgeBgBrush", 0x1F797EFE, 0x40797EFE);
    row("workspace badge text falls through", workspace, "OztBadgeTextBrush", 0xFF797EFE, 0xFFA08BF8);
    row("viewer surface", viewer, "OztHistoryViewerSurfaceBrush", 0xFFFFFFFF, 0xFF302C3B);
    row("viewer keeps the workspace", viewer, "OztTitleBarBrush", 0xFFF8F7FB, 0xFF1C1A23);
    row("viewer match toast", viewer, "OztWorkspaceSelectedBrush", 0xFFE9E7FF, 0xFF37334F);
    row("sticker plate", sticker, "OztStickerOverlayPlateBrush", 0xFFFFFFFF, 0xFF302C3B);
    row("sticker frame", sticker, "OztStickerOverlayFrameBrush", 0xFFE3DFED, 0xFF403A4E);
    row("sticker text", sticker, "OztStickerOverlayTextBrush", 0xFF282533, 0xFFF3F0FA);
    row("sticker muted", sticker, "OztStickerOverlayMutedBrush", 0xFF716A7D, 0xFFAAA1BA);
    row("toolbar icon", toolbar, "OztIconBrush", 0xFF282533, 0xFFF3F0FA);
    row("toolbar panel", toolbar, "OztPanelBrush", 0xFFFFFFFF, 0xFF292632);
    row("toolbar bar outline", toolbar, "OztControlBarOuterBrush", 0xFFE3DFED, 0xFF403A4E);
    row("toolbar separator", toolbar, "OztSeparatorBrush", 0xFFEDEAF3, 0xFF383242);
    row("toolbar hover", toolbar, "OztButtonHoverBrush", 0xFFF0EEF6, 0xFF343040);
    row("toolbar pressed", toolbar, "OztButtonPressedBrush", 0xFFE9E7FF, 0xFF37334F);
    row("workspace menus background", menus, "OztMenuBackgroundBrush", 0xFFFFFFFF, 0xFF292632);
    row("workspace menus border", menus, "OztMenuBorderBrush", 0xFFE3DFED, 0xFF403A4E);
    row("ai card over the application's", ai, "OztCardBrush", 0xFFFFFFFF, 0xFF292632);
    row("ai card hover", ai, "OztCardFillHoverBrush", 0xFFF0EEF6, 0xFF343040);
    row("ai chat list", ai, "OztChatListBg", 0xFFF8F7FB, 0xFF1C1A23);
    row("ai answer bubble", ai, "OztChatBubbleAiBg", 0xFFFFFFFF, 0xFF292632);
    row("ai question bubble", ai, "OztChatBubbleUserBg", 0xFFE9E7FF, 0xFF37334F);
    row("ai toast", ai, "OztToastBgBrush", 0xFFFFFFFF, 0xFF302C3B);
    row("ai toast icon", ai, "OztToastIconBrush", 0xFF1F7A38, 0xFF7ED491);
    row("ai toast text", ai, "OztToastTextBrush", 0xFF282533, 0xFFF3F0FA);
    row("ai float button", ai, "OztFloatBtnBg", 0xFFFFFFFF, 0xFF302C3B);
    // The muted colour drawn at 27 % and 56 %.
    row("ai scroll thumb", ai, "OztScrollThumbBrush", 0x45716A7D, 0x45AAA1BA);
    row("ai scroll thumb hover", ai, "OztScrollThumbHoverBrush", 0x8F716A7D, 0x8FAAA1BA);
    row("workspace card stays the application's", workspace, "OztCardBrush", 0xFFEAEAEA, 0xFF333333);
    row("ai keeps the workspace", ai, "OztNavActiveBrush", 0xFFE9E7FF, 0xFF37334F);
    row("workspace light canvas sample", workspace, "OztWorkspaceSampleLightCanvasBrush", 0xFFF8F7FB, 0xFFF8F7FB);
    row("workspace light sidebar sample", workspace, "OztWorkspaceSampleLightSidebarBrush", 0xFFE9E5F3, 0xFFE9E5F3);
    row("workspace light card sample", workspace, "OztWorkspaceSampleLightCardBrush", 0xFFFFFFFF, 0xFFFFFFFF);
    row("workspace light line sample", workspace, "OztWorkspaceSampleLightLineBrush", 0xFFDDD8E9, 0xFFDDD8E9);
    row("workspace dark canvas sample", workspace, "OztWorkspaceSampleDarkCanvasBrush", 0xFF1C1A23, 0xFF1C1A23);
    row("workspace dark sidebar sample", workspace, "OztWorkspaceSampleDarkSidebarBrush", 0xFF373143, 0xFF373143);
    row("workspace dark card sample", workspace, "OztWorkspaceSampleDarkCardBrush", 0xFF292632, 0xFF292632);
    row("workspace dark line sample", workspace, "OztWorkspaceSampleDarkLineBrush", 0xFF494152, 0xFF494152);
    row("workspace sidebar", workspace, "OztWorkspaceSidebarBrush", 0xFFF3F1F9, 0xFF24212E);
    row("workspace brand text", workspace, "OztWorkspaceBrandTextBrush", 0xFF5357C7, 0xFFB6B8FF);
    row("workspace selected", workspace, "OztWorkspaceSelectedBrush", 0xFFE9E7FF, 0xFF37334F);
    row("workspace scrim", workspace, "OztWorkspaceScrimBrush", 0x470D0A1A, 0x700D0A1A);
    row("sky day text", workspace, "OztSkyDayTextBrush", 0xFF303653, 0xFFF3F0FA);
    row("sky dusk text", workspace, "OztSkyDuskTextBrush", 0xFF453653, 0xFFF3F0FA);
    row("sky night text", workspace, "OztSkyNightTextBrush", 0xFFF4F1FF, 0xFFF4F1FF);
    row("sky action fill", workspace, "OztSkyActionFillBrush", 0x28FFFFFF, 0x20000000);
    row("sky action hover", workspace, "OztSkyActionHoverBrush", 0x48FFFFFF, 0x38000000);
}

void tst_ThemeDictionary::workspaceHoldsItsOwnEntries()
{
    const QStringList expected{u"OztWorkspaceSampleLightCanvasBrush"_qs,
                               u"OztWorkspaceSampleLightSidebarBrush"_qs,
                               u"OztWorkspaceSampleLightCardBrush"_qs,
                               u"OztWorkspaceSampleLightLineBrush"_qs,
                               u"OztWorkspaceSampleDarkCanvasBrush"_qs,
                               u"OztWorkspaceSampleDarkSidebarBrush"_qs,
                               u"OztWorkspaceSampleDarkCardBrush"_qs,
                               u"OztWorkspaceSampleDarkLineBrush"_qs,
                               u"OztBackgroundBrush"_qs,
                               u"OztTitleBarBrush"_qs,
                               u"OztPanelBrush"_qs,
                               u"OztCardFillBrush"_qs,
                               u"OztCardBorderBrush"_qs,
                               u"OztCardBorderThickness"_qs,
                               u"OztBorderBrush"_qs,
                               u"OztSoftBorderBrush"_qs,
                               u"OztInputBgBrush"_qs,
                               u"OztComboBoxBgBrush"_qs,
                               u"OztComboBoxHoverBrush"_qs,
                               u"OztRowBgBrush"_qs,
                               u"OztRowHoverBgBrush"_qs,
                               u"OztTextPrimaryBrush"_qs,
                               u"OztCardTitleBrush"_qs,
                               u"OztTextSecondaryBrush"_qs,
                               u"OztSubTitleBrush"_qs,
                               u"OztTextMutedBrush"_qs,
                               u"OztTextTertiaryBrush"_qs,
                               u"OztNavActiveBrush"_qs,
                               u"OztNavActiveTextBrush"_qs,
                               u"OztNavActiveHintBrush"_qs,
                               u"OztMenuBackgroundBrush"_qs,
                               u"OztMenuBorderBrush"_qs,
                               u"OztTooltipBgBrush"_qs,
                               u"OztTooltipFgBrush"_qs,
                               u"OztTooltipBorderBrush"_qs,
                               u"OztWorkspaceSidebarBrush"_qs,
                               u"OztWorkspaceBrandTextBrush"_qs,
                               u"OztWorkspaceSelectedBrush"_qs,
                               u"OztWorkspaceScrimBrush"_qs,
                               u"OztWorkspaceGlowBrush"_qs,
                               u"OztSkyDayTextBrush"_qs,
                               u"OztSkyDuskTextBrush"_qs,
                               u"OztSkyNightTextBrush"_qs,
                               u"OztSkyActionFillBrush"_qs,
                               u"OztSkyActionHoverBrush"_qs,
                               u"OztWorkspaceCardShadow"_qs,
                               u"OztWorkspaceSidebarShadow"_qs,
                               u"OztMotionFastDuration"_qs,
                               u"OztMotionPageDuration"_qs};
    QCOMPARE(expected.size(), 49);
    QStringList held = ThemeDictionary::Workspace().Keys();
    held.sort();
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(held, sorted);

    const ThemeResolver& resolver = ThemeResolver::Instance();
    QWidget window;
    auto* child = new QWidget(&window);
    ThemeResolver::SetScope(&window, ThemeScope::Workspace);
    QCOMPARE(resolver.ResolveDuration(child, u"OztMotionPageDuration"_qs), std::chrono::milliseconds(220));
    QCOMPARE(resolver.ResolveDuration(child, u"OztMotionFastDuration"_qs), std::chrono::milliseconds(150));
    // Outside, or asked of another kind, there is none: callers fall back.
    QWidget outside;
    QVERIFY(!resolver.ResolveDuration(&outside, u"OztMotionPageDuration"_qs));
    QVERIFY(!resolver.ResolveDuration(child, u"OztPanelBrush"_qs));
    QCOMPARE(resolver.ResolveBoxShadows(child, u"OztWorkspaceSidebarShadow"_qs),
             Ostrane::Controls::BoxShadows({{0, 4, 20, 0, QColor::fromRgba(0x08000000)}}));
    QCOMPARE(resolver.ResolveBoxShadows(child, u"OztWorkspaceCardShadow"_qs),
             Ostrane::Controls::BoxShadows({{0, 2, 8, 0, QColor::fromRgba(0x05000000)}}));
}

void tst_ThemeDictionary::workspaceGlowFadesToItsRim_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("centre");
    QTest::newRow("light") << ThemeVariant::Light << QRgb(0x24797EFE);
    QTest::newRow("dark") << ThemeVariant::Dark << QRgb(0x28797EFE);
}

void tst_ThemeDictionary::workspaceGlowFadesToItsRim()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, centre);
    const auto glow =
        ThemeResolver::Instance().ResolveBrush(u"OztWorkspaceGlowBrush"_qs, variant, ThemeScope::Workspace);
    QVERIFY(glow);
    QImage image(640, 380, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), *glow);
    painter.end();
    const QColor middle = image.pixelColor(320, 190);
    QVERIFY2(std::abs(middle.alpha() - qAlpha(centre)) <= 1 && std::abs(middle.blue() - qBlue(centre)) <= 2,
             qPrintable(middle.name(QColor::HexArgb)));
    // The ellipse's rim on both axes is clear.
    QCOMPARE(image.pixelColor(0, 190).alpha(), 0);
    QCOMPARE(image.pixelColor(320, 0).alpha(), 0);
}

void tst_ThemeDictionary::includedKeysResolveInsideTheirScopes()
{
    QFETCH(QList<ThemeScope>, included);
    QFETCH(QString, key);
    QFETCH(QRgb, light);
    QFETCH(QRgb, dark);
    QWidget window;
    auto* child = new QWidget(&window);
    for (const ThemeScope scope : included)
        ThemeResolver::SetScope(&window, scope);
    ThemeResolver& resolver = ThemeResolver::Instance();
    // As 8-bit channels: a brush drawn see-through scales its alpha finer.
    resolver.SetActualVariant(ThemeVariant::Light);
    QCOMPARE(resolver.BrushColorOr(child, key, Qt::red).rgba(), light);
    resolver.SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(resolver.BrushColorOr(child, key, Qt::red).rgba(), dark);
    resolver.SetActualVariant(ThemeVariant::Light);
    if (included.size() == 1)
        QCOMPARE(ColourOf(key, ThemeVariant::Dark, included.first()), QColor::fromRgba(dark));
}

void tst_ThemeDictionary::stickerOverlayKeysExistOnlyInsideASticker()
{
    QWidget workspace;
    ThemeResolver::SetScope(&workspace, ThemeScope::Workspace);
    const ThemeResolver& resolver = ThemeResolver::Instance();
    for (const char* key :
         {"OztStickerOverlayPlateBrush", "OztStickerOverlayTextBrush", "OztHistoryViewerSurfaceBrush"}) {
        QVERIFY(!resolver.ResolveBrush(&workspace, QString::fromLatin1(key)));
        QVERIFY(!resolver.ResolveBrush(QString::fromLatin1(key), ThemeVariant::Light));
    }
}

void tst_ThemeDictionary::scopedShadowsAndMarkers_data()
{
    QTest::addColumn<ThemeScope>("scope");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Ostrane::Controls::BoxShadows>("shadows");
    using Ostrane::Controls::BoxShadows;
    const auto row = [](const char* name, ThemeScope scope, const char* key, BoxShadows shadows) {
        QTest::newRow(name) << scope << QString::fromLatin1(key) << shadows;
    };
    row("viewer bar", ThemeScope::HistoryViewer, "OztHistoryViewerShadow",
        {{0, 6, 20, 0, QColor::fromRgba(0x40000000)}});
    row("viewer toast", ThemeScope::HistoryViewer, "OztHistoryMatchShadow",
        {{0, 4, 12, 0, QColor::fromRgba(0x33000000)}});
    row("ocr fix", ThemeScope::WorkspaceFlyouts, "OztOcrFixShadow", {{0, 4, 14, 0, QColor::fromRgba(0x2E0F172A)}});
    row("ocr toast", ThemeScope::WorkspaceFlyouts, "OztOcrToastShadow", {{0, 4, 16, 0, QColor::fromRgba(0x26000000)}});
    row("ocr grow", ThemeScope::WorkspaceFlyouts, "OztOcrGrowShadow", {{0, 8, 24, 0, QColor::fromRgba(0x30000000)}});
    row("ai mention", ThemeScope::WorkspaceAi, "OztAiMentionShadow", {{0, 8, 24, 0, QColor::fromRgba(0x1E000000)}});
}

// Each resolves from an element that includes its set and from nowhere else;
// the AI marker likewise.
void tst_ThemeDictionary::scopedShadowsAndMarkers()
{
    QFETCH(ThemeScope, scope);
    QFETCH(QString, key);
    QFETCH(Ostrane::Controls::BoxShadows, shadows);
    QWidget inside;
    ThemeResolver::SetScope(&inside, ThemeScope::Workspace);
    ThemeResolver::SetScope(&inside, scope);
    auto* child = new QWidget(&inside);
    QWidget outside;
    for (const ThemeScope other : AllScopes) {
        if (other != scope)
            ThemeResolver::SetScope(&outside, other);
    }
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QCOMPARE(resolver.ResolveBoxShadows(child, key), std::optional(shadows));
    QVERIFY(!resolver.ResolveBoxShadows(&outside, key));
    QCOMPARE(resolver.ResolveFlag(child, u"OztWorkspaceAiScope"_qs),
             scope == ThemeScope::WorkspaceAi ? std::optional(true) : std::optional<bool>());
    QVERIFY(!resolver.ResolveBrush(&outside, u"OztCardFillHoverBrush"_qs) || scope != ThemeScope::WorkspaceAi);
    // Of another kind the key gives no shadow.
    QVERIFY(!resolver.ResolveBoxShadows(child, u"OztRadiusControl"_qs));
}

QTEST_MAIN(tst_ThemeDictionary)
#include "tst_ThemeDictionary.moc"
