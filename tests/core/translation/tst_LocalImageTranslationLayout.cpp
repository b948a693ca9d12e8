#include "core/TextStickerRenderer.h"
#include "core/translation/ImageBackgroundModel.h"
#include "core/translation/LocalImageTranslation.h"

#include "PictureFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

#include <cmath>

using Ostrane::Core::BackgroundKind;
using Ostrane::Core::BackgroundProfile;
using Ostrane::Core::DrawPlan;
using Ostrane::Core::ImageBackgroundModel;
using Ostrane::Core::LocalImageTranslation;
using Ostrane::Core::TextStickerRenderer;
using Ostrane::Core::Capture::OcrLineRegion;
using Regions = LocalImageTranslation::Regions;
using PictureFixture::Family;

Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(BackgroundKind)

namespace {

constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;

OcrLineRegion Region(const QRectF& box)
{
    OcrLineRegion region;
    region.Bounds = box;
    return region;
}

// A white picture with a short dark line of old text filling the box.
struct Scene
{
    QImage Image;
    std::vector<quint32> Pixels;
    QRectF Box;
    Regions Lines;
    BackgroundProfile Profile;

    Scene(int width, int height, const QRectF& box, const QList<QRectF>& others = {})
        : Image(PictureFixture::Flat(width, height))
        , Box(box)
    {
        PictureFixture::PaintText(Image, QStringLiteral("Hi"), box.topLeft() + QPointF(1, 0), int(box.height() / 1.5),
                                  Black);
        Lines.append(Region(box));
        for (const QRectF& other : others)
            Lines.append(Region(other));
        Pixels = LocalImageTranslation::ReadPixels(Image);
        Profile = ImageBackgroundModel::Analyze(Pixels, width, height, box);
    }

    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
};

BackgroundProfile SolidProfile(QRgb background = White, QRgb text = Black)
{
    BackgroundProfile profile;
    profile.Kind = BackgroundKind::Solid;
    profile.Trusted = true;
    profile.Background = background;
    profile.TextColor = text;
    profile.Mask = {255};
    return profile;
}

DrawPlan Plan(const QRectF& bounds, int lines, float lineHeight, float textTop, float textRight)
{
    DrawPlan plan;
    plan.Bounds = bounds;
    for (int i = 0; i < lines; ++i)
        plan.Lines.append(QStringLiteral("line"));
    plan.LineHeight = lineHeight;
    plan.TextTop = textTop;
    plan.TextRight = textRight;
    return plan;
}

QFontMetricsF Metrics(const QImage& surface, float size)
{
    return QFontMetricsF(LocalImageTranslation::MakeFont(Family, size), &surface);
}

} // namespace

class tst_LocalImageTranslationLayout : public QObject
{
    Q_OBJECT

    QImage m_surface = LocalImageTranslation::NewMeasuringSurface();

private slots:
    void fontSizesRunEvenlyFromTheTopToTheFloor_data()
    {
        QTest::addColumn<float>("basis");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("box 20") << 20.0f << QList<double>{17.6, 16.2, 14.9, 13.5, 12.1, 10.7, 9.4, 8.0};
        QTest::newRow("box 10") << 10.0f << QList<double>{8.8, 8.4, 8.0, 7.6, 7.2, 6.8, 6.4, 6.0};
        QTest::newRow("box 40") << 40.0f << QList<double>{35.2, 31.3, 27.4, 23.5, 19.7, 15.8, 11.9, 8.0};
        QTest::newRow("empty box") << 0.0f << QList<double>{0, 0, 0, 0, 0, 0, 0, 0};
    }

    void fontSizesRunEvenlyFromTheTopToTheFloor()
    {
        QFETCH(float, basis);
        QFETCH(QList<double>, expected);
        const auto sizes = LocalImageTranslation::FontSizes(basis);
        QList<double> rounded;
        for (const float size : sizes)
            rounded.append(std::round(double(size) * 10) / 10);
        QCOMPARE(rounded, expected);
        QCOMPARE(double(sizes.back()), std::min(8.0, 0.6 * double(basis)));
    }

    void trimOutOfCutsTheSideThatLosesLeast_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<QRectF>("obstacle");
        QTest::addColumn<QRectF>("required");
        QTest::addColumn<std::optional<QRectF>>("expected");
        const QRectF area(0, 0, 100, 50);
        const QRectF box(40, 20, 20, 10);
        QTest::newRow("apart") << area << QRectF(120, 0, 10, 10) << box << std::optional(area);
        QTest::newRow("touching edge") << area << QRectF(100, 0, 10, 50) << box << std::optional(area);
        QTest::newRow("near the right edge")
            << area << QRectF(80, 0, 40, 50) << box << std::optional(QRectF(0, 0, 80, 50));
        QTest::newRow("near the left edge")
            << area << QRectF(-10, 0, 30, 50) << box << std::optional(QRectF(20, 0, 80, 50));
        QTest::newRow("above") << area << QRectF(0, -5, 100, 15) << box << std::optional(QRectF(0, 10, 100, 40));
        QTest::newRow("below") << area << QRectF(0, 40, 100, 30) << box << std::optional(QRectF(0, 0, 100, 40));
        // A corner obstacle: cutting it off the right loses 10, off the bottom 10 too.
        QTest::newRow("tie goes left, right, top, bottom")
            << area << QRectF(90, 40, 20, 20) << box << std::optional(QRectF(0, 0, 90, 50));
        QTest::newRow("cheaper cut would lose the required box")
            << area << QRectF(55, 0, 50, 50) << box << std::optional<QRectF>();
        QTest::newRow("over the required box") << area << QRectF(45, 22, 5, 5) << box << std::optional<QRectF>();
        // The cheapest cut leaves a strip half a pixel wide.
        QTest::newRow("thin remainder skipped") << QRectF(0, 0, 1.5, 50) << QRectF(0.5, 0, 10, 10)
                                                << QRectF(0, 20, 0.5, 10) << std::optional(QRectF(0, 10, 1.5, 40));
    }

    void trimOutOfCutsTheSideThatLosesLeast()
    {
        QFETCH(QRectF, area);
        QFETCH(QRectF, obstacle);
        QFETCH(QRectF, required);
        QFETCH(std::optional<QRectF>, expected);
        QCOMPARE(LocalImageTranslation::TrimOutOf(area, obstacle, required), expected);
    }

    void panelRoomStopsTwoPixelsBeforeObstaclesOnItsRowsAndColumns_data()
    {
        QTest::addColumn<QList<QRectF>>("obstacles");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("nothing around") << QList<QRectF>{} << QRectF(0, 0, 300, 200);
        QTest::newRow("left and right") << QList<QRectF>{{10, 90, 20, 20}, {200, 105, 30, 30}}
                                        << QRectF(32, 0, 166, 200);
        QTest::newRow("above and below") << QList<QRectF>{{110, 10, 10, 40}, {90, 150, 200, 10}}
                                         << QRectF(0, 52, 300, 96);
        QTest::newRow("diagonal neighbours do not count")
            << QList<QRectF>{{10, 10, 20, 20}, {250, 170, 20, 20}} << QRectF(0, 0, 300, 200);
        QTest::newRow("never smaller than the box") << QList<QRectF>{{151, 100, 10, 20}} << QRectF(0, 0, 150, 200);
        QTest::newRow("room of a crowded box keeps the box")
            << QList<QRectF>{{95, 90, 4, 20}, {152, 90, 4, 20}} << QRectF(100, 0, 50, 200);
    }

    void panelRoomStopsTwoPixelsBeforeObstaclesOnItsRowsAndColumns()
    {
        QFETCH(QList<QRectF>, obstacles);
        QFETCH(QRectF, expected);
        QCOMPARE(LocalImageTranslation::PanelRoom(QRectF(100, 100, 50, 20), obstacles, 300, 200), expected);
    }

    void placeNearSourceShrinksToTheTextAndMovesToTheBox_data()
    {
        QTest::addColumn<DrawPlan>("plan");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<float>("textTop");
        QTest::addColumn<float>("textRight");
        const QRectF box(50, 50, 40, 20);
        // Widened rightwards: one line of 100 px keeps the box's left and rows.
        QTest::newRow("widened right") << Plan({50, 50, 200, 20}, 1, 18, 51, 150) << QRectF(50, 50, 100, 20) << 51.0f
                                       << 150.0f;
        // Widened both ways: the text moves to the box's left edge.
        QTest::newRow("widened both ways")
            << Plan({0, 50, 250, 20}, 1, 18, 51, 60) << QRectF(50, 50, 60, 20) << 51.0f << 110.0f;
        // Room to the left only: it goes as far right as the room allows.
        QTest::newRow("room on the left")
            << Plan({0, 50, 90, 20}, 1, 18, 51, 70) << QRectF(20, 50, 70, 20) << 51.0f << 90.0f;
        // Heightened: two lines centred in a block no lower than the box, at its top.
        QTest::newRow("heightened") << Plan({50, 10, 40, 100}, 2, 15, 45, 85) << QRectF(50, 50, 40, 30) << 50.0f
                                    << 85.0f;
        // Short text never shrinks the plan below the box.
        QTest::newRow("short text") << Plan({50, 50, 40, 20}, 1, 18, 51, 60) << box << 51.0f << 60.0f;
    }

    void placeNearSourceShrinksToTheTextAndMovesToTheBox()
    {
        QFETCH(DrawPlan, plan);
        QFETCH(QRectF, bounds);
        QFETCH(float, textTop);
        QFETCH(float, textRight);
        const DrawPlan placed = LocalImageTranslation::PlaceNearSource(plan, QRectF(50, 50, 40, 20));
        QCOMPARE(placed.Bounds, bounds);
        QCOMPARE(placed.TextTop, textTop);
        QCOMPARE(placed.TextRight, textRight);
        QCOMPARE(placed.Lines, plan.Lines);
        QCOMPARE(placed.LineHeight, plan.LineHeight);
    }

    void blockedRectsAreOtherBoxesThenAcceptedPlans()
    {
        const Regions regions{Region({0, 0, 10, 10}), Region({20, 0, 10, 10}), Region({40, 0, 10, 10})};
        DrawPlan inPlace = Plan({0, 0, 12, 10}, 1, 10, 0, 12);
        DrawPlan panel = Plan({40, 0, 10, 10}, 1, 10, 0, 10);
        panel.Panel = QRectF(36, -4, 18, 18);
        QCOMPARE(LocalImageTranslation::BlockedRects(regions, 1, {inPlace, panel}),
                 (QList<QRectF>{{0, 0, 10, 10}, {40, 0, 10, 10}, {0, 0, 12, 10}, {36, -4, 18, 18}}));
    }

    void fitAtSizeKeepsAOneLineFitInTheRectangle()
    {
        const QRectF rect(10.25, 20.5, 200, 30);
        const QString text = QStringLiteral("Guten Tag");
        const auto plan =
            LocalImageTranslation::FitAtSize(m_surface, Family, text, rect, 16.2f, QColor::fromRgba(Black));
        QVERIFY(plan);
        const QFontMetricsF metrics = Metrics(m_surface, 16.2f);
        QCOMPARE(plan->Bounds, rect);
        QCOMPARE(plan->Lines, QStringList{text});
        QCOMPARE(plan->LineHeight, float(metrics.lineSpacing()));
        QCOMPARE(plan->TextTop, float(rect.y() + (rect.height() - metrics.lineSpacing()) * 0.5));
        QCOMPARE(plan->TextRight, float(rect.x() + metrics.horizontalAdvance(text)));
        QVERIFY(!plan->Panel);
        QCOMPARE(plan->Contrast, 0);
    }

    void fitAtSizeRefusesWhatFitsNowhere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("one unbreakable word too wide")
            << QStringLiteral("Donaudampfschifffahrt") << QRectF(0, 0, 40, 60);
        QTest::newRow("two lines in one line's height") << QStringLiteral("one two three four") << QRectF(0, 0, 60, 24);
        QTest::newRow("zero height") << QStringLiteral("a") << QRectF(0, 0, 60, 0);
    }

    void fitAtSizeRefusesWhatFitsNowhere()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, rect);
        QVERIFY(!LocalImageTranslation::FitAtSize(m_surface, Family, text, rect, 14, QColor::fromRgba(Black)));
    }

    void wrapFittedBalancesTheLinesAtTheSameCount()
    {
        const QFontMetricsF metrics = Metrics(m_surface, 14);
        const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota");
        const QRectF rect(0, 0, std::ceil(metrics.horizontalAdvance(text) * 0.8), 200);
        const QStringList greedy = TextStickerRenderer::WrapText(metrics, text, int(rect.width()));
        QCOMPARE(greedy.size(), 2);

        const auto fitted = LocalImageTranslation::WrapFitted(metrics, text, rect, float(metrics.lineSpacing()));
        QVERIFY(fitted);
        QCOMPARE(fitted->Lines.size(), 2);
        QCOMPARE(fitted->Lines.join(u' '), text);
        const double first = metrics.horizontalAdvance(fitted->Lines[0]);
        const double second = metrics.horizontalAdvance(fitted->Lines[1]);
        const double greedyGap = std::abs(metrics.horizontalAdvance(greedy[0]) - metrics.horizontalAdvance(greedy[1]));
        QVERIFY2(std::abs(first - second) < greedyGap / 2, qPrintable(fitted->Lines.join(u'|')));
        QCOMPARE(fitted->Widest, float(std::max(first, second)));
    }

    void wrapFittedKeepsGivenLineBreaks()
    {
        const QFontMetricsF metrics = Metrics(m_surface, 14);
        const QString text = QStringLiteral("a long first line of words\nshort");
        const QRectF rect(0, 0, 400, 200);
        const auto fitted = LocalImageTranslation::WrapFitted(metrics, text, rect, float(metrics.lineSpacing()));
        QVERIFY(fitted);
        QCOMPARE(fitted->Lines, (QStringList{QStringLiteral("a long first line of words"), QStringLiteral("short")}));
    }

    void wrapFittedRefusesBlocksTallerThanTheRectangle()
    {
        const QFontMetricsF metrics = Metrics(m_surface, 14);
        const QString text = QStringLiteral("alpha beta gamma delta");
        const float lineHeight = float(metrics.lineSpacing());
        const double width = std::ceil(metrics.horizontalAdvance(text) * 0.6);
        QVERIFY(LocalImageTranslation::WrapFitted(metrics, text, QRectF(0, 0, width, 2 * lineHeight), lineHeight));
        QVERIFY(!LocalImageTranslation::WrapFitted(metrics, text, QRectF(0, 0, width, 2 * lineHeight - 1), lineHeight));
    }

    void layout123KeepsAFittingTextInTheBox()
    {
        const Scene scene(400, 80, QRectF(20, 20, 120, 30));
        QVERIFY(ImageBackgroundModel::CanBorrowBlank(scene.Profile));
        const auto plan =
            LocalImageTranslation::Layout123(m_surface, Family, scene.Profile, QStringLiteral("Hallo"), scene.Box,
                                             scene.Lines, 0, {}, scene.Pixels, scene.Width(), scene.Height());
        QVERIFY(plan);
        QCOMPARE(plan->Bounds, scene.Box);
        QCOMPARE(plan->Lines, QStringList{QStringLiteral("Hallo")});
        QCOMPARE(plan->Color, QColor::fromRgba(scene.Profile.TextColor));
        // The largest size whose lines are no taller than the box.
        const auto sizes = LocalImageTranslation::FontSizes(30);
        const auto largest = std::find_if(sizes.begin(), sizes.end(),
                                          [&](float size) { return Metrics(m_surface, size).lineSpacing() <= 30.5; });
        QCOMPARE(plan->LineHeight, float(Metrics(m_surface, *largest).lineSpacing()));
    }

    void layout123WidensIntoBlankSpaceRatherThanShrinking()
    {
        const Scene scene(600, 80, QRectF(20, 20, 40, 30));
        const QString text = QStringLiteral("Good morning");
        const auto plan =
            LocalImageTranslation::Layout123(m_surface, Family, scene.Profile, text, scene.Box, scene.Lines, 0, {},
                                             scene.Pixels, scene.Width(), scene.Height());
        QVERIFY(plan);
        QCOMPARE(plan->Lines, QStringList{text});
        QCOMPARE(plan->Bounds.x(), scene.Box.x());
        QCOMPARE(plan->Bounds.y(), scene.Box.y());
        QCOMPARE(plan->Bounds.height(), scene.Box.height());
        QCOMPARE(plan->Bounds.width(), double(plan->TextRight) - scene.Box.x());
        QVERIFY(plan->Bounds.width() > scene.Box.width());
        QCOMPARE(plan->TextTop, float(scene.Box.y() + std::max(0.0, (scene.Box.height() - plan->LineHeight) * 0.5)));
        // Two lines would have fitted at a smaller size; the larger size wins.
        QVERIFY(plan->LineHeight > scene.Box.height() / 2);
    }

    void layout123StaysInTheBoxWithoutBorrowing_data()
    {
        QTest::addColumn<BackgroundKind>("kind");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("texture") << BackgroundKind::Texture << true;
        QTest::newRow("complex") << BackgroundKind::Complex << true;
        QTest::newRow("untrusted solid") << BackgroundKind::Solid << false;
    }

    void layout123StaysInTheBoxWithoutBorrowing()
    {
        QFETCH(BackgroundKind, kind);
        QFETCH(bool, trusted);
        Scene scene(600, 80, QRectF(20, 20, 40, 30));
        scene.Profile.Kind = kind;
        scene.Profile.Trusted = trusted;
        const QString text = QStringLiteral("Good morning");
        const auto plan =
            LocalImageTranslation::Layout123(m_surface, Family, scene.Profile, text, scene.Box, scene.Lines, 0, {},
                                             scene.Pixels, scene.Width(), scene.Height());
        QVERIFY(plan);
        QCOMPARE(plan->Bounds, scene.Box);
        QCOMPARE(plan->Lines.size(), 2);
        QCOMPARE(LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                           scene.Box, scene.Box, scene.Lines, 0, {}, false),
                 scene.Box);
        QCOMPARE(LocalImageTranslation::BorrowVertically(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                         scene.Box, scene.Box, scene.Lines, 0, {}),
                 scene.Box);
    }

    void borrowingReachesAtMostTwiceTheWidthOr160_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("left");
        QTest::newRow("narrow box") << QRectF(300, 20, 40, 30) << 500.0 << 140.0;
        QTest::newRow("wide box") << QRectF(300, 20, 100, 30) << 600.0 << 100.0;
        QTest::newRow("picture edges") << QRectF(60, 20, 300, 30) << 760.0 << 0.0;
    }

    void borrowingReachesAtMostTwiceTheWidthOr160()
    {
        QFETCH(QRectF, box);
        QFETCH(double, right);
        QFETCH(double, left);
        const Scene scene(760, 80, box);
        const QRectF h1 = LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(),
                                                                    scene.Profile, box, box, scene.Lines, 0, {}, false);
        QCOMPARE(h1, QRectF(box.x(), box.y(), right - box.x(), box.height()));
        const QRectF h2 = LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(),
                                                                    scene.Profile, h1, box, scene.Lines, 0, {}, true);
        QCOMPARE(h2, QRectF(left, box.y(), right - left, box.height()));
    }

    void borrowingStopsTwoPixelsBeforeNeighbours_data()
    {
        QTest::addColumn<QRectF>("neighbour");
        QTest::addColumn<QRectF>("expected");
        [[maybe_unused]] const QRectF box(100, 100, 40, 30);
        QTest::newRow("region on the right") << QRectF(200, 110, 30, 30) << QRectF(0, 100, 198, 30);
        QTest::newRow("region on the left") << QRectF(20, 90, 30, 20) << QRectF(52, 100, 248, 30);
        QTest::newRow("region on other rows") << QRectF(200, 140, 30, 30) << QRectF(0, 100, 300, 30);
    }

    void borrowingStopsTwoPixelsBeforeNeighbours()
    {
        QFETCH(QRectF, neighbour);
        QFETCH(QRectF, expected);
        const Scene scene(300, 250, QRectF(100, 100, 40, 30), {neighbour});
        const auto borrow = [&](const QRectF& rect, bool leftwards) {
            return LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                             rect, scene.Box, scene.Lines, 0, {}, leftwards);
        };
        QCOMPARE(borrow(borrow(scene.Box, false), true), expected);
    }

    void borrowingStopsAtAcceptedPlansAndInk()
    {
        Scene scene(400, 100, QRectF(20, 30, 40, 30));
        DrawPlan accepted = Plan({150, 20, 50, 20}, 1, 18, 21, 180);
        accepted.Panel = QRectF(146, 16, 58, 28);
        QCOMPARE(LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                           scene.Box, scene.Box, scene.Lines, 0, {accepted}, false),
                 QRectF(20, 30, 124, 30));

        // A dark mark on the rows stops the scan at its column.
        for (int y = 40; y < 44; ++y)
            scene.Pixels[size_t(y) * 400 + 90] = Black;
        QCOMPARE(LocalImageTranslation::BorrowHorizontally(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                           scene.Box, scene.Box, scene.Lines, 0, {}, false),
                 QRectF(20, 30, 70, 30));
    }

    void borrowingVerticallyReachesThreeHeightsAndStopsAtNeighbours_data()
    {
        QTest::addColumn<QList<QRectF>>("neighbours");
        QTest::addColumn<QRectF>("expected");
        [[maybe_unused]] const QRectF box(100, 100, 40, 20);
        QTest::newRow("free") << QList<QRectF>{} << QRectF(100, 40, 40, 140);
        QTest::newRow("neighbours above and below")
            << QList<QRectF>{{90, 60, 30, 20}, {130, 150, 50, 10}} << QRectF(100, 82, 40, 66);
        QTest::newRow("neighbours on other columns")
            << QList<QRectF>{{20, 60, 30, 20}, {150, 150, 50, 10}} << QRectF(100, 40, 40, 140);
    }

    void borrowingVerticallyReachesThreeHeightsAndStopsAtNeighbours()
    {
        QFETCH(QList<QRectF>, neighbours);
        QFETCH(QRectF, expected);
        const Scene scene(300, 300, QRectF(100, 100, 40, 20), neighbours);
        QCOMPARE(LocalImageTranslation::BorrowVertically(scene.Pixels, scene.Width(), scene.Height(), scene.Profile,
                                                         scene.Box, scene.Box, scene.Lines, 0, {}),
                 expected);
    }

    void layoutPanelGivesNothingForAnUnjudgedBackground()
    {
        BackgroundProfile placeholder;
        QVERIFY(placeholder.Mask.empty());
        QVERIFY(!LocalImageTranslation::LayoutPanel(m_surface, Family, placeholder, QStringLiteral("Hallo"),
                                                    QRectF(20, 20, 120, 30), {Region({20, 20, 120, 30})}, 0, {}, 400,
                                                    100));
    }

    void layoutPanelKeepsAwayFromCloseNeighbours_data()
    {
        QTest::addColumn<QRectF>("neighbour");
        QTest::addColumn<bool>("placed");
        QTest::newRow("overlapping") << QRectF(130, 40, 40, 30) << false;
        QTest::newRow("1 px right") << QRectF(141, 20, 40, 30) << false;
        // The panel itself needs 4 px of margin and 2 px of gap.
        QTest::newRow("3 px right") << QRectF(143, 20, 40, 30) << false;
        QTest::newRow("2 px below") << QRectF(20, 52, 40, 30) << false;
        QTest::newRow("7 px right") << QRectF(147, 20, 40, 30) << true;
        QTest::newRow("7 px below") << QRectF(20, 57, 40, 30) << true;
    }

    void layoutPanelKeepsAwayFromCloseNeighbours()
    {
        QFETCH(QRectF, neighbour);
        QFETCH(bool, placed);
        const QRectF box(20, 20, 120, 30);
        const auto plan = LocalImageTranslation::LayoutPanel(m_surface, Family, SolidProfile(), QStringLiteral("Hallo"),
                                                             box, {Region(box), Region(neighbour)}, 0, {}, 400, 200);
        QCOMPARE(bool(plan), placed);
        if (plan)
            QVERIFY(!plan->Panel->adjusted(-2, -2, 2, 2).intersects(neighbour));
    }

    void layoutPanelGrowsIntoFreeRoomAndKeepsItsDistance()
    {
        const QRectF box(10, 40, 40, 20);
        const QRectF right(120, 30, 40, 40);
        const QRectF above(0, 0, 100, 12);
        DrawPlan accepted = Plan({10, 80, 60, 20}, 1, 18, 81, 60);
        const auto plan = LocalImageTranslation::LayoutPanel(
            m_surface, Family, SolidProfile(), QStringLiteral("Guten Morgen zusammen"), box,
            {Region(box), Region(right), Region(above)}, 0, {accepted}, 400, 200);
        QVERIFY(plan);
        const QRectF panel = *plan->Panel;
        QVERIFY(panel.contains(box));
        QVERIFY(panel.width() > box.width() + 8);
        for (const QRectF& obstacle : {right, above, accepted.Occupied()})
            QVERIFY2(!panel.adjusted(-2, -2, 2, 2).intersects(obstacle), qPrintable(plan->ToString()));
        const QRectF text(plan->Bounds.x(), plan->TextTop, plan->TextRight - plan->Bounds.x(),
                          plan->Lines.size() * plan->LineHeight);
        QCOMPARE(panel, box.united(text).adjusted(-4, -4, 4, 4));
        QCOMPARE(plan->Occupied(), panel);
    }

    void layoutPanelIsClippedToThePicture()
    {
        const QRectF box(1, 1, 120, 30);
        const auto plan = LocalImageTranslation::LayoutPanel(m_surface, Family, SolidProfile(), QStringLiteral("Hallo"),
                                                             box, {Region(box)}, 0, {}, 123, 33);
        QVERIFY(plan);
        QCOMPARE(plan->Panel->topLeft(), QPointF(0, 0));
        QCOMPARE(plan->Panel->bottomRight(), QPointF(123, 33));
    }

    void layoutPanelTakesReadableColours_data()
    {
        QTest::addColumn<quint32>("background");
        QTest::addColumn<quint32>("oldText");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<int>("contrast");
        QTest::newRow("old text stands out")
            << quint32(0xFF204080u) << quint32(0xFFF0F0F0u) << QColor(0xF0, 0xF0, 0xF0) << 0xD0;
        QTest::newRow("old text too close on light")
            << quint32(0xFFE0E0E0u) << quint32(0xFFD0D0D0u) << QColor(0, 0, 0) << 0xE0;
        QTest::newRow("old text too close on dark")
            << quint32(0xFF101010u) << quint32(0xFF202020u) << QColor(255, 255, 255) << 0xEF;
    }

    void layoutPanelTakesReadableColours()
    {
        QFETCH(quint32, background);
        QFETCH(quint32, oldText);
        QFETCH(QColor, text);
        QFETCH(int, contrast);
        const QRectF box(20, 20, 120, 30);
        const BackgroundProfile profile = SolidProfile(background, oldText);
        const auto plan = LocalImageTranslation::LayoutPanel(m_surface, Family, profile, QStringLiteral("Hallo"), box,
                                                             {Region(box)}, 0, {}, 400, 100);
        QVERIFY(plan);
        const auto expected = ImageBackgroundModel::PanelColors(profile, float(plan->Panel->center().x()),
                                                                float(plan->Panel->center().y()));
        QCOMPARE(plan->PanelColor, QColor::fromRgba(background));
        QCOMPARE(plan->PanelColor, QColor::fromRgba(expected.Background));
        QCOMPARE(plan->Color, text);
        QCOMPARE(plan->Contrast, contrast);
    }
};

QTEST_MAIN(tst_LocalImageTranslationLayout)
#include "tst_LocalImageTranslationLayout.moc"
