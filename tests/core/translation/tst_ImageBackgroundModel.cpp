#include "core/translation/ImageBackgroundModel.h"

#include <QTest>

#include <cmath>
#include <functional>

using Ostrane::Core::BackgroundKind;
using Ostrane::Core::BackgroundProfile;
using Ostrane::Core::ImageBackgroundModel;

namespace {

// A generated picture with one text line on it.
struct Fixture
{
    int Width = 0;
    int Height = 0;
    std::vector<quint32> Pixels;
    // The same picture without the text.
    std::vector<quint32> Clean;
    QRectF Text;
    std::optional<QList<QPointF>> Points;
    std::optional<QList<float>> Edges;
    // The text pixels the model has to find.
    QList<QPoint> Ink;
};

constexpr quint32 Rgb(int red, int green, int blue)
{
    return 0xFF000000u | (quint32(red) << 16) | (quint32(green) << 8) | quint32(blue);
}

constexpr quint32 Grey(int level)
{
    return Rgb(level, level, level);
}

int Channel(quint32 color, int index)
{
    return int((color >> (16 - 8 * index)) & 0xFFu);
}

int Difference(quint32 a, quint32 b)
{
    int largest = 0;
    for (int index = 0; index < 3; ++index)
        largest = std::max(largest, std::abs(Channel(a, index) - Channel(b, index)));
    return largest;
}

Fixture Paint(int width, int height, const QRectF& text, const std::function<quint32(int, int)>& background)
{
    Fixture fixture;
    fixture.Width = width;
    fixture.Height = height;
    fixture.Text = text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            fixture.Clean.push_back(background(x, y));
    }
    fixture.Pixels = fixture.Clean;
    return fixture;
}

Fixture Flat(int level = 200)
{
    return Paint(40, 20, QRectF(8, 6, 24, 8), [level](int, int) { return Grey(level); });
}

// Red grows to the right, green downwards, blue falls to the right.
Fixture Ramp(int width, int height, const QRectF& text)
{
    return Paint(width, height, text, [](int x, int y) { return Rgb(60 + x, 80 + y, 200 - x); });
}

// Writes text pixels; `found` says whether the model must see them as ink.
Fixture& Stroke(Fixture& fixture, const QRect& area, quint32 color, bool found = true)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            fixture.Pixels[size_t(y) * size_t(fixture.Width) + size_t(x)] = color;
            if (found && !fixture.Ink.contains(QPoint(x, y)))
                fixture.Ink.append(QPoint(x, y));
        }
    }
    return fixture;
}

// Three strokes inside the usual text rectangle (8, 6, 24, 8).
Fixture& Letters(Fixture& fixture, quint32 color)
{
    Stroke(fixture, QRect(10, 7, 3, 6), color);
    Stroke(fixture, QRect(16, 8, 8, 2), color);
    return Stroke(fixture, QRect(27, 7, 2, 6), color);
}

Fixture Lettered(Fixture fixture, quint32 color = Grey(30))
{
    Letters(fixture, color);
    return fixture;
}

// A line through the whole picture along row and column 30: its crossing has
// no clean background within 24 pixels in either direction.
Fixture Crossed(Fixture fixture)
{
    Stroke(fixture, QRect(0, 30, fixture.Width, 1), Grey(20), false);
    Stroke(fixture, QRect(30, 0, 1, fixture.Height), Grey(20), false);
    for (int x = 19; x < 41; ++x)
        fixture.Ink.append(QPoint(x, 30));
    for (int y = 24; y < 36; ++y) {
        if (y != 30)
            fixture.Ink.append(QPoint(30, y));
    }
    return fixture;
}

Fixture Stripes(int period, bool vertical)
{
    const auto stripe = [period](int position) { return Grey(position % period < (period + 1) / 2 ? 184 : 164); };
    Fixture fixture = vertical ? Paint(100, 24, QRectF(5, 6, 90, 12), [&](int x, int) { return stripe(x); })
                               : Paint(40, 60, QRectF(6, 6, 28, 48), [&](int, int y) { return stripe(y); });
    Stroke(fixture, QRect(10, 8, 3, 8), Grey(20));
    return Stroke(fixture, QRect(20, 10, 6, 2), Grey(20));
}

// Transparent left of x = 20 and above y = 8, with transparent text in it
// and a colour there that would pass for background.
Fixture HalfTransparent()
{
    Fixture fixture =
        Paint(40, 20, QRectF(8, 6, 24, 8), [](int x, int y) { return x < 20 || y < 8 ? 0x00C7C7C7u : Grey(200); });
    Stroke(fixture, QRect(10, 9, 3, 4), 0x00141414u, false);
    Stroke(fixture, QRect(24, 9, 5, 3), Grey(20));
    return fixture;
}

Fixture InQuad(bool clockwise)
{
    Fixture fixture = Flat();
    QList<QPointF> corners{{10, 6}, {32, 6}, {30, 14}, {8, 14}};
    if (!clockwise)
        std::reverse(corners.begin(), corners.end());
    fixture.Points = corners;
    // Inside the rectangle, but left of the slanted edge.
    Stroke(fixture, QRect(8, 6, 2, 2), Grey(30), false);
    Stroke(fixture, QRect(14, 8, 3, 5), Grey(30));
    return Stroke(fixture, QRect(20, 9, 7, 2), Grey(30));
}

Fixture InCharacters()
{
    Fixture fixture = Flat();
    fixture.Edges = QList<float>{8, 14, 20};
    Stroke(fixture, QRect(10, 8, 3, 4), Grey(30));
    // Inside the rectangle, past the last character.
    return Stroke(fixture, QRect(26, 8, 3, 4), Grey(30), false);
}

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(BackgroundProfile)

class tst_ImageBackgroundModel : public QObject
{
    Q_OBJECT

private slots:
    void analyzeAndRepair_data();
    void analyzeAndRepair();
    void repairNeedsAnOpaquePixel();
    void blankStrip_data();
    void blankStrip();
    void panelColors_data();
    void panelColors();
};

void tst_ImageBackgroundModel::analyzeAndRepair_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("trusted");
    // -1: not checked.
    QTest::addColumn<int>("flatness");
    QTest::addColumn<int>("period");
    // 0: not checked.
    QTest::addColumn<uint>("textColor");
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<bool>("borrows");

    const int solid = int(BackgroundKind::Solid);
    const int gradient = int(BackgroundKind::Gradient);
    const int texture = int(BackgroundKind::Texture);
    const int complex = int(BackgroundKind::Complex);
    const QRect usual(6, 4, 28, 12);

    QTest::newRow("flat, dark text") << Lettered(Flat()) << usual << solid << true << 0 << -1 << uint(Grey(30)) << true
                                     << true;
    {
        // Above the first stroke, inside the block but off the ring.
        Fixture offLevel = Lettered(
            Paint(40, 20, QRectF(8, 6, 24, 8), [](int x, int y) { return x == 10 && y == 5 ? Grey(202) : Grey(200); }));
        QTest::newRow("flat, a neighbour 2 levels off is passed over")
            << offLevel << usual << solid << true << 0 << -1 << uint(Grey(30)) << true << true;
    }
    {
        Fixture full = Flat();
        Stroke(full, QRect(8, 6, 24, 8), Grey(30));
        QTest::newRow("ink over 55%") << full << usual << solid << false << 0 << -1 << uint(Grey(30)) << false << false;
    }
    QTest::newRow("ramp") << Lettered(Ramp(40, 24, QRectF(8, 6, 24, 8))) << usual << gradient << true << -1 << -1
                          << uint(Grey(30)) << true << true;
    QTest::newRow("ramp, crossing without clean neighbours")
        << Crossed(Ramp(60, 60, QRectF(20, 25, 20, 10))) << QRect(18, 23, 24, 14) << gradient << true << -1 << -1
        << uint(Grey(20)) << false << true;
    QTest::newRow("flat, crossing takes the background")
        << Crossed(Paint(60, 60, QRectF(20, 25, 20, 10), [](int, int) { return Grey(200); })) << QRect(18, 23, 24, 14)
        << solid << true << 0 << -1 << uint(Grey(20)) << true << true;
    for (const int period : {2, 3, 7, 16, 24}) {
        QTest::addRow("columns striped every %d", period) << Stripes(period, true) << QRect(3, 4, 94, 16) << texture
                                                          << true << -1 << period << uint(Grey(20)) << false << false;
    }
    QTest::newRow("rows striped every 5")
        << Stripes(5, false) << QRect(4, 4, 32, 52) << texture << true << -1 << 5 << uint(Grey(20)) << false << false;
    {
        Fixture ruled =
            Lettered(Paint(40, 20, QRectF(8, 6, 24, 8), [](int, int y) { return y == 4 ? Grey(30) : Grey(200); }));
        QTest::newRow("ink on a third of the ring")
            << ruled << usual << complex << true << 0 << -1 << uint(Grey(30)) << false << false;
    }
    for (const int offset : {9, 12, 21}) {
        QTest::addRow("faint text %d levels off", offset)
            << Lettered(Flat(128), Grey(128 + offset)) << usual << solid << true << 0 << -1 << uint(Grey(128 + offset))
            << true << true;
    }
    {
        Fixture unseen = Flat(128);
        Stroke(unseen, QRect(10, 7, 3, 6), Grey(136), false);
        QTest::newRow("text 8 levels off stays unseen")
            << unseen << usual << solid << false << 0 << -1 << uint(Grey(128)) << false << false;
    }
    {
        Fixture right = Paint(40, 20, QRectF(30, 5, 20, 10), [](int, int) { return Grey(200); });
        Stroke(right, QRect(32, 7, 4, 6), Grey(30));
        QTest::newRow("clipped on the right")
            << right << QRect(28, 3, 12, 14) << solid << true << 0 << -1 << uint(Grey(30)) << true << true;
        Fixture topLeft = Paint(40, 20, QRectF(-10, -3, 20, 10), [](int, int) { return Grey(200); });
        Stroke(topLeft, QRect(2, 2, 4, 3), Grey(30));
        QTest::newRow("clipped at the top left")
            << topLeft << QRect(0, 0, 12, 9) << solid << true << 0 << -1 << uint(Grey(30)) << true << true;
    }
    {
        Fixture sliver = Flat();
        sliver.Text = QRectF(39.5, 5, 10, 10);
        QTest::newRow("clipped to two columns")
            << sliver << QRect(38, 3, 2, 14) << complex << false << 255 << 0 << 0u << false << false;
        Fixture above = Flat();
        above.Text = QRectF(10, -20, 10, 10);
        QTest::newRow("above the picture")
            << above << QRect(8, 0, 14, 0) << complex << false << 255 << 0 << 0u << false << false;
    }
    QTest::newRow("transparent picture") << Lettered(Paint(40, 20, QRectF(8, 6, 24, 8), [](int, int) { return 0u; }),
                                                     0x00141414u)
                                         << usual << complex << false << 255 << 0 << 0u << false << false;
    QTest::newRow("half transparent") << HalfTransparent() << usual << solid << true << 0 << -1 << uint(Grey(20))
                                      << true << true;
    QTest::newRow("quad, clockwise") << InQuad(true) << usual << solid << true << 0 << -1 << uint(Grey(30)) << true
                                     << true;
    QTest::newRow("quad, counter-clockwise")
        << InQuad(false) << usual << solid << true << 0 << -1 << uint(Grey(30)) << true << true;
    QTest::newRow("character cells") << InCharacters() << usual << solid << true << 0 << -1 << uint(Grey(30)) << true
                                     << true;
}

void tst_ImageBackgroundModel::analyzeAndRepair()
{
    QFETCH(Fixture, fixture);
    QFETCH(QRect, bounds);
    QFETCH(int, kind);
    QFETCH(bool, trusted);
    QFETCH(int, flatness);
    QFETCH(int, period);
    QFETCH(uint, textColor);
    QFETCH(bool, repaired);
    QFETCH(bool, borrows);

    const BackgroundProfile profile = ImageBackgroundModel::Analyze(fixture.Pixels, fixture.Width, fixture.Height,
                                                                    fixture.Text, fixture.Points, fixture.Edges);
    QCOMPARE(profile.Bounds, bounds);
    QCOMPARE(int(profile.Kind), kind);
    QCOMPARE(profile.Trusted, trusted);
    if (flatness >= 0)
        QCOMPARE(profile.Flatness, flatness);
    if (period >= 0)
        QCOMPARE(profile.Period, period);
    QCOMPARE(profile.TextColor, quint32(textColor));
    QCOMPARE(ImageBackgroundModel::CanBorrowBlank(profile), borrows);
    QCOMPARE(profile.Plane.has_value(), profile.Kind == BackgroundKind::Gradient);

    const bool placeholder = textColor == 0;
    if (placeholder) {
        QVERIFY(profile.Mask.empty());
        QCOMPARE(profile.Background, 0u);
        QCOMPARE(profile.RingInkPercent, 100);
        QCOMPARE(profile.InkRatio, 1.0);
    } else {
        QCOMPARE(profile.Mask.size(), size_t(bounds.width()) * size_t(bounds.height()));
    }
    const auto marked = [&](int x, int y) {
        return bounds.contains(x, y) &&
               profile.Mask[size_t(y - bounds.y()) * size_t(bounds.width()) + size_t(x - bounds.x())] != 0;
    };

    if (profile.Kind == BackgroundKind::Solid || profile.Kind == BackgroundKind::Gradient) {
        const double area = fixture.Text.width() * fixture.Text.height();
        QCOMPARE(std::lround(profile.InkRatio * area), long(fixture.Ink.size()));
        for (const QPoint& ink : std::as_const(fixture.Ink))
            QVERIFY2(marked(ink.x(), ink.y()), qPrintable(QStringLiteral("%1,%2").arg(ink.x()).arg(ink.y())));
    }
    if (profile.Plane) {
        // The plane reproduces the ramp over the whole block.
        const std::array<double, 9>& plane = *profile.Plane;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const quint32 clean = fixture.Clean[size_t(y) * size_t(fixture.Width) + size_t(x)];
                for (int index = 0; index < 3; ++index) {
                    const double predicted = plane[3 * index] + plane[3 * index + 1] * (x - bounds.x()) +
                                             plane[3 * index + 2] * (y - bounds.y());
                    QVERIFY(std::abs(predicted - Channel(clean, index)) < 1e-6);
                }
            }
        }
    }

    std::vector<quint32> picture = fixture.Pixels;
    QCOMPARE(ImageBackgroundModel::Repair(picture, fixture.Width, fixture.Height, profile), repaired);
    if (!repaired) {
        QVERIFY(picture == fixture.Pixels);
        return;
    }
    for (int y = 0; y < fixture.Height; ++y) {
        for (int x = 0; x < fixture.Width; ++x) {
            const size_t index = size_t(y) * size_t(fixture.Width) + size_t(x);
            const quint32 before = fixture.Pixels[index];
            if (!marked(x, y) || before <= 0xFEFFFFFFu) {
                QCOMPARE(picture[index], before);
                continue;
            }
            QCOMPARE(picture[index] >> 24, 0xFFu);
            // A flat background comes back exactly, a ramp within the
            // integer blend's rounding.
            QVERIFY2(Difference(picture[index], fixture.Clean[index]) <= (kind == int(BackgroundKind::Solid) ? 0 : 1),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(picture[index], 8, 16)));
        }
    }
}

// The picture changed since the analysis: nothing under the mask is opaque.
void tst_ImageBackgroundModel::repairNeedsAnOpaquePixel()
{
    Fixture fixture = Lettered(Flat());
    const BackgroundProfile profile =
        ImageBackgroundModel::Analyze(fixture.Pixels, fixture.Width, fixture.Height, fixture.Text);
    QVERIFY(profile.Trusted);
    for (quint32& pixel : fixture.Pixels)
        pixel &= 0x00FFFFFFu;
    std::vector<quint32> picture = fixture.Pixels;
    QVERIFY(!ImageBackgroundModel::Repair(picture, fixture.Width, fixture.Height, profile));
    QVERIFY(picture == fixture.Pixels);
}

void tst_ImageBackgroundModel::blankStrip_data()
{
    QTest::addColumn<bool>("ramp");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("blank");

    for (const bool ramp : {false, true}) {
        const char* name = ramp ? "ramp" : "flat";
        QTest::addRow("%s: column 4 levels off", name) << ramp << true << 5 << 0 << 20 << true;
        QTest::addRow("%s: column 5 levels off", name) << ramp << true << 6 << 0 << 20 << false;
        QTest::addRow("%s: row up to the far pixel", name) << ramp << false << 7 << 0 << 6 << true;
        QTest::addRow("%s: row through the far pixel", name) << ramp << false << 7 << 0 << 7 << false;
    }
    QTest::newRow("column up to a transparent pixel") << false << true << 7 << 0 << 3 << true;
    QTest::newRow("column through a transparent pixel") << false << true << 7 << 0 << 4 << false;
    QTest::newRow("range clamped to the picture") << false << true << 0 << -5 << 100 << true;
    QTest::newRow("column right of the picture") << false << true << 40 << 0 << 20 << false;
    QTest::newRow("row above the picture") << false << false << -1 << 0 << 5 << false;
    QTest::newRow("empty range outside the picture") << false << true << 40 << 5 << 5 << true;
    QTest::newRow("reversed range") << false << false << 7 << 10 << 2 << true;
}

void tst_ImageBackgroundModel::blankStrip()
{
    QFETCH(bool, ramp);
    QFETCH(bool, vertical);
    QFETCH(int, line);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, blank);

    // Red 10 + 2x on the ramp, whose plane is stored from the origin (4, 2).
    BackgroundProfile profile;
    profile.Bounds = QRect(4, 2, 20, 10);
    profile.Trusted = true;
    profile.Kind = ramp ? BackgroundKind::Gradient : BackgroundKind::Solid;
    profile.Background = Grey(100);
    if (ramp)
        profile.Plane = std::array<double, 9>{18, 2, 0, 50, 0, 0, 50, 0, 0};
    const auto background = [ramp](int x) { return ramp ? Rgb(10 + 2 * x, 50, 50) : Grey(100); };

    std::vector<quint32> picture;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x)
            picture.push_back(background(x));
    }
    picture[7 * 40 + 5] += 0x040000u;
    picture[7 * 40 + 6] += 0x050000u;
    picture[3 * 40 + 7] &= 0x00FFFFFFu;
    QCOMPARE(ImageBackgroundModel::IsBlankStrip(picture, 40, 20, profile, vertical, line, from, to), blank);
}

void tst_ImageBackgroundModel::panelColors_data()
{
    QTest::addColumn<BackgroundProfile>("profile");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("text");

    const auto flat = [](quint32 background, quint32 text) {
        BackgroundProfile profile;
        profile.Kind = BackgroundKind::Solid;
        profile.Background = background;
        profile.TextColor = text;
        return profile;
    };
    QTest::newRow("mid-grey tie gives black")
        << flat(Rgb(127, 128, 128), Grey(128)) << 3.0f << 128 << uint(Rgb(127, 128, 128)) << uint(Grey(0));
    QTest::newRow("light grey gets black")
        << flat(Grey(140), Grey(130)) << 3.0f << 140 << uint(Grey(140)) << uint(Grey(0));
    QTest::newRow("dark grey gets white")
        << flat(Grey(100), Grey(110)) << 3.0f << 155 << uint(Grey(100)) << uint(Grey(255));
    QTest::newRow("text 22 levels off is kept")
        << flat(Grey(100), Grey(122)) << 3.0f << 22 << uint(Grey(100)) << uint(Grey(122));
    QTest::newRow("text 21 levels off is replaced")
        << flat(Grey(100), Grey(121)) << 3.0f << 155 << uint(Grey(100)) << uint(Grey(255));
    QTest::newRow("placeholder") << BackgroundProfile() << 3.0f << 255 << 0u << uint(Grey(255));

    // Red 10 per pixel from x = 10.
    BackgroundProfile ramp = flat(Grey(90), Grey(200));
    ramp.Kind = BackgroundKind::Gradient;
    ramp.Bounds = QRect(10, 0, 20, 20);
    ramp.Plane = std::array<double, 9>{0, 10, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("plane at a half rounded down to even")
        << ramp << 12.5f << 200 << uint(Rgb(20, 0, 0)) << uint(Grey(200));
    QTest::newRow("plane at a half rounded up to even")
        << ramp << 13.5f << 200 << uint(Rgb(40, 0, 0)) << uint(Grey(200));
    QTest::newRow("plane clamped above") << ramp << 50.0f << 200 << uint(Rgb(255, 0, 0)) << uint(Grey(200));
    QTest::newRow("plane clamped below") << ramp << 0.0f << 200 << uint(Rgb(0, 0, 0)) << uint(Grey(200));
}

void tst_ImageBackgroundModel::panelColors()
{
    QFETCH(BackgroundProfile, profile);
    QFETCH(float, x);
    QFETCH(int, contrast);
    QFETCH(uint, background);
    QFETCH(uint, text);

    const ImageBackgroundModel::PanelColorChoice choice = ImageBackgroundModel::PanelColors(profile, x, 5.0f);
    QCOMPARE(choice.Contrast, contrast);
    QCOMPARE(choice.Background, quint32(background));
    QCOMPARE(choice.Text, quint32(text));
}

QTEST_APPLESS_MAIN(tst_ImageBackgroundModel)
#include "tst_ImageBackgroundModel.moc"
