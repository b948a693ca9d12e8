#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "core/translation/ImageBackgroundModel.h"
#include "core/translation/LocalImageTranslation.h"
#include "platform/native/InvalidOperationError.h"

#include "PictureFixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

#include <functional>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LocalImageTranslation;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TranslationRegionMismatchError;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Platform::InvalidOperationError;
using Regions = LocalImageTranslation::Regions;
using RenderCounts = LocalImageTranslation::RenderCounts;
using Background = std::function<QRgb(int, int)>;

Q_DECLARE_METATYPE(Background)

namespace Ostrane::Core {

char* toString(const LocalImageTranslation::RenderCounts& counts)
{
    const QByteArray text =
        "expanded " + QByteArray::number(counts.Expanded) + " skipped " + QByteArray::number(counts.Skipped);
    return qstrdup(text.constData());
}

} // namespace Ostrane::Core

namespace {

constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Ink = 0xFF202020u;

OcrLineRegion Region(const QRectF& box)
{
    OcrLineRegion region;
    region.Bounds = box;
    return region;
}

// A picture with old text lines on it and what Render did to it.
struct Page
{
    QImage Clean;
    QImage Image;
    std::vector<quint32> Pixels;
    Regions Lines;

    explicit Page(QImage clean)
        : Clean(std::move(clean))
        , Image(Clean)
    {}

    // Old text with its recognised box around the ink.
    QRectF Write(const QString& text, const QPointF& topLeft, int pixelSize, QRgb color = Ink)
    {
        QImage line = Image;
        PictureFixture::PaintText(line, text, topLeft, pixelSize, color);
        const QRectF box = QRectF(PictureFixture::InkBounds(line, Image, 8)).adjusted(-1, -1, 1, 1);
        Image = line;
        Lines.append(Region(box));
        return box;
    }

    void Add(const QRectF& box) { Lines.append(Region(box)); }

    RenderCounts Render(const QStringList& translations, const QString& target = QStringLiteral("zh"),
                        std::stop_token cancel = {})
    {
        Pixels = LocalImageTranslation::ReadPixels(Image);
        return LocalImageTranslation::Render(Image, Pixels, Lines, translations, target, std::move(cancel));
    }
};

// The log lines written from here on.
class LogWatch
{
public:
    LogWatch()
    {
        const auto entries = AppLogger::GetSnapshot();
        m_after = entries.isEmpty() ? 0 : entries.last().Sequence;
    }

    QStringList Lines(const QString& level) const
    {
        QStringList lines;
        for (const auto& entry : AppLogger::GetSnapshot()) {
            if (entry.Sequence > m_after && entry.Level == level)
                lines.append(entry.Message);
        }
        return lines;
    }

private:
    quint64 m_after = 0;
};

const QString Skip = QStringLiteral("[本机图片翻译] 回填跳过 ");

QRgb Gradient(int x, int y)
{
    return qRgb(200 + x / 8, 210 + y / 4, 240 - x / 10);
}

// A smooth ramp with a dark block too large to paint out from its edges.
Page Blotted()
{
    Page page(PictureFixture::Canvas(300, 100, [](int x, int) { return qRgb(100 + x / 2, 150, 200); }));
    for (int y = 25; y < 75; ++y) {
        for (int x = 110; x < 160; ++x)
            page.Image.setPixel(x, y, 0xFF000000u);
    }
    page.Add(QRectF(40, 20, 200, 60));
    return page;
}

QRgb Stripes(int x, int)
{
    return x % 6 < 3 ? qRgb(184, 184, 184) : qRgb(164, 164, 164);
}

} // namespace

class tst_LocalImageTranslationRender : public QObject
{
    Q_OBJECT

private slots:
    void fontFamilyFollowsTheTargetLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        const QStringList desktop{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP"),
                                  QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans CJK SC")};
        QTest::newRow("ko with Batang") << u"ko"_s << QStringList{u"Batang"_s} << u"Batang"_s;
        QTest::newRow("ko before the installed face") << u"ko"_s << (QStringList{u"batang"_s} + desktop) << u"Batang"_s;
        QTest::newRow("de with Microsoft YaHei UI")
            << u"de"_s << QStringList{u"Arial"_s, u"Microsoft YaHei UI"_s} << u"Microsoft YaHei UI"_s;
        QTest::newRow("de with Arial") << u"de"_s << QStringList{u"Arial"_s, u"Tahoma"_s} << u"Arial"_s;
        QTest::newRow("nothing installed") << u"de"_s << QStringList{} << u"Microsoft YaHei UI"_s;
        QTest::newRow("names compared without case") << u"th"_s << QStringList{u"TAHOMA"_s} << u"Tahoma"_s;
        QTest::newRow("codes compared with case") << u"ZH"_s << QStringList{u"SimSun"_s} << u"Microsoft YaHei UI"_s;
        QTest::newRow("no code") << u""_s << QStringList{u"Segoe UI"_s} << u"Segoe UI"_s;
        QTest::newRow("zh here") << u"zh"_s << desktop << u"Noto Sans CJK SC"_s;
        QTest::newRow("cht here") << u"cht"_s << desktop << u"Noto Sans CJK SC"_s;
        QTest::newRow("ja here") << u"ja"_s << desktop << u"Noto Sans CJK JP"_s;
        QTest::newRow("ko here") << u"ko"_s << desktop << u"Noto Sans CJK KR"_s;
        QTest::newRow("ru here") << u"ru"_s << desktop << u"DejaVu Sans"_s;
        QTest::newRow("he here") << u"he"_s << desktop << u"DejaVu Sans"_s;
        QTest::newRow("fr here") << u"fr"_s << desktop << u"DejaVu Sans"_s;
    }

    void fontFamilyFollowsTheTargetLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        QCOMPARE(LocalImageTranslation::ResolveFontFamily(code, installed), expected);
    }

    void fontFamilyReadsTheInstalledFonts()
    {
        QCOMPARE(LocalImageTranslation::ResolveFontFamily(QStringLiteral("ja")), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(LocalImageTranslation::ResolveFontFamily(QStringLiteral("de")), QStringLiteral("DejaVu Sans"));
    }

    void restoreAlphaKeepsEveryPixelThatIsNotOpaque_data()
    {
        QTest::addColumn<quint32>("original");
        QTest::addColumn<quint32>("drawn");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("opaque keeps the drawing") << 0xFFFFFFFFu << 0xFF102030u << 0xFF102030u;
        QTest::newRow("transparent") << 0x00000000u << 0xFF102030u << 0x00000000u;
        QTest::newRow("transparent with colour") << 0x00FF8000u << 0x80102030u << 0x00FF8000u;
        QTest::newRow("translucent") << 0xFE808080u << 0xFF000000u << 0xFE808080u;
    }

    void restoreAlphaKeepsEveryPixelThatIsNotOpaque()
    {
        QFETCH(quint32, original);
        QFETCH(quint32, drawn);
        QFETCH(quint32, expected);
        QImage bitmap(2, 1, QImage::Format_ARGB32);
        bitmap.setPixel(0, 0, drawn);
        bitmap.setPixel(1, 0, 0xFF0000FFu);
        const std::vector<quint32> pixels{original, 0xFF0000FFu};
        LocalImageTranslation::RestoreAlpha(bitmap, pixels);
        QCOMPARE(bitmap.pixel(0, 0), expected);
        QCOMPARE(bitmap.pixel(1, 0), 0xFF0000FFu);
    }

    void countMismatchFailsBeforeAnythingIsDrawn()
    {
        Page page(PictureFixture::Flat(200, 60));
        page.Write(QStringLiteral("Hi"), {10, 10}, 20);
        page.Write(QStringLiteral("Yo"), {100, 10}, 20);
        const QImage before = page.Image;
        try {
            page.Render({QStringLiteral("你好")});
            QFAIL("no error");
        } catch (const InvalidOperationError& error) {
            QVERIFY(dynamic_cast<const TranslationRegionMismatchError*>(&error));
            QCOMPARE(error.Message(), QStringLiteral("翻译区域对应关系不完整，请重试"));
        }
        QCOMPARE(page.Image, before);
        QCOMPARE(page.Pixels, LocalImageTranslation::ReadPixels(before));
    }

    void cancellationStopsBeforeTheFirstRegion()
    {
        Page page(PictureFixture::Flat(200, 60));
        page.Write(QStringLiteral("Hi"), {10, 10}, 20);
        const QImage before = page.Image;
        std::stop_source source;
        source.request_stop();
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError,
                                 page.Render({QStringLiteral("你好")}, u"zh"_s, source.get_token()));
        QCOMPARE(page.Image, before);
    }

    void inPlaceReplacesTheOldText_data()
    {
        QTest::addColumn<Background>("background");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("flat") << Background([](int, int) { return White; }) << 0;
        QTest::newRow("gradient") << Background(Gradient) << 6;
    }

    void inPlaceReplacesTheOldText()
    {
        QFETCH(Background, background);
        QFETCH(int, tolerance);

        // A translation without ink leaves only the repaired background.
        Page blank(PictureFixture::Canvas(240, 70, background));
        blank.Write(QStringLiteral("Hello"), {20, 20}, 22);
        QVERIFY(PictureFixture::CountDiffering(blank.Image, blank.Clean, 30) > 20);
        const LogWatch log;
        QCOMPARE(blank.Render({QStringLiteral(" ")}), (RenderCounts{0, 0}));
        QCOMPARE(PictureFixture::CountDiffering(blank.Image, blank.Clean, tolerance), 0);
        QCOMPARE(log.Lines(QStringLiteral("WARN")), QStringList());
        QCOMPARE(log.Lines(QStringLiteral("INFO")), QStringList());

        Page page(PictureFixture::Canvas(240, 70, background));
        const QRectF box = page.Write(QStringLiteral("Hello"), {20, 20}, 22);
        QCOMPARE(page.Render({QStringLiteral("你好")}), (RenderCounts{0, 0}));
        const QRect ink = PictureFixture::InkBounds(page.Image, page.Clean, 40);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(
            box.contains(QRectF(ink)),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        // The old text's right part is gone: the two characters are narrower than "Hello".
        QCOMPARE(PictureFixture::CountDiffering(page.Image, page.Clean, QRect(ink.right() + 2, 0, 240, 70), tolerance),
                 0);
    }

    void longTextBorrowsBlankSpaceAndCountsAsExpanded()
    {
        Page page(PictureFixture::Flat(400, 60));
        const QRectF box = page.Write(QStringLiteral("Hi"), {20, 15}, 22);
        QCOMPARE(page.Render({QStringLiteral("Guten Morgen")}, QStringLiteral("de")), (RenderCounts{1, 0}));
        const QRect ink = PictureFixture::InkBounds(page.Image, page.Clean, 40);
        QVERIFY(ink.right() > box.right() + 20);
        QVERIFY(ink.left() >= box.left());
        QVERIFY(ink.top() >= box.top() && ink.bottom() <= box.bottom());
    }

    void textureGetsAPanelAndKeepsItsOldText()
    {
        Page page(PictureFixture::Canvas(240, 70, Stripes));
        const QRectF box = page.Write(QStringLiteral("Hello"), {30, 20}, 22, 0xFF000000u);
        const QImage before = page.Image;
        const std::vector<quint32> original = LocalImageTranslation::ReadPixels(before);
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("你好")}), (RenderCounts{0, 0}));

        const QStringList info = log.Lines(QStringLiteral("INFO"));
        QCOMPARE(info.size(), 1);
        static const QRegularExpression form(QStringLiteral(
            "^\\[本机图片翻译\\] 承托板 区域=0 背景=Texture 板=(\\d+),(\\d+),(\\d+)x(\\d+) 底=#([0-9A-F]{6}) "
            "字=#([0-9A-F]{6}) 对比=(\\d+)$"));
        const QRegularExpressionMatch match = form.match(info.first());
        QVERIFY2(match.hasMatch(), qPrintable(info.first()));
        const QRect panel(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                          match.captured(4).toInt());
        const QRgb panelColor = 0xFF000000u | match.captured(5).toUInt(nullptr, 16);
        QVERIFY(panel.contains(box.toAlignedRect()));

        // The panel colour shows between the panel's edge and the text.
        QCOMPARE(PictureFixture::ColorDifference(page.Image.pixel(panel.left() + 2, panel.center().y()), panelColor),
                 0);
        QCOMPARE(PictureFixture::ColorDifference(page.Image.pixel(panel.center().x(), panel.top() + 1), panelColor), 0);
        // Nothing outside the panel changed, and the array was never repaired.
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (!panel.adjusted(-2, -2, 2, 2).contains(x, y))
                    QCOMPARE(page.Image.pixel(x, y), before.pixel(x, y));
            }
        }
        QCOMPARE(page.Pixels, original);
    }

    void untrustedSolidGetsAnExactPanelLine()
    {
        // A heavy bar is too much ink to trust a repair; the text goes on a panel.
        QImage clean = PictureFixture::Flat(200, 80);
        Page page(clean);
        for (int y = 22; y < 48; ++y) {
            for (int x = 12; x < 128; ++x)
                page.Image.setPixel(x, y, 0xFF000000u);
        }
        page.Add(QRectF(10, 20, 120, 30));
        const LogWatch log;
        // The text block may stand up to half a pixel taller than the box.
        QCOMPARE(page.Render({QStringLiteral("你好")}).Skipped, 0);
        QCOMPARE(log.Lines(QStringLiteral("INFO")),
                 QStringList{QStringLiteral(
                     "[本机图片翻译] 承托板 区域=0 背景=Solid 板=6,16,128x38 底=#FFFFFF 字=#000000 对比=255")});
        // The bar is hidden under the white panel, apart from the new text.
        QCOMPARE(page.Image.pixel(8, 35), White);
        QCOMPARE(page.Image.pixel(125, 24), White);
        QVERIFY(PictureFixture::CountDiffering(page.Image, clean, 40) < 116 * 26 / 3);
        QCOMPARE(page.Pixels[size_t(30) * 200 + 100], 0xFF000000u);
    }

    void refusedRepairFallsBackToAPanelOverTheOldText()
    {
        Page page = Blotted();
        const QImage before = page.Image;
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("Hallo")}, QStringLiteral("de")), (RenderCounts{0, 0}));
        const QStringList info = log.Lines(QStringLiteral("INFO"));
        QCOMPARE(info.size(), 1);
        QVERIFY2(info.first().startsWith(QStringLiteral("[本机图片翻译] 承托板 区域=0 背景=Gradient 板=36,16,208x68 ")),
                 qPrintable(info.first()));
        // The array keeps the block; the panel hides it in the picture.
        QCOMPARE(page.Pixels, LocalImageTranslation::ReadPixels(before));
        const QRgb panel = page.Image.pixel(38, 50);
        QCOMPARE(page.Image.pixel(155, 70), panel);
        QVERIFY(PictureFixture::ColorDifference(panel, 0xFF000000u) > 100);
    }

    void refusedRepairWithoutRoomForAPanelIsSkipped()
    {
        Page page = Blotted();
        // A neighbour 1 px away leaves no room for a panel; it is skipped itself as vertical text.
        page.Add(QRectF(241, 20, 10, 60));
        const QImage before = page.Image;
        const std::vector<quint32> pixels = LocalImageTranslation::ReadPixels(before);
        const QString description =
            Ostrane::Core::ImageBackgroundModel::Analyze(pixels, 300, 100, QRectF(40, 20, 200, 60)).Describe();
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("Hallo"), QStringLiteral("abc")}, QStringLiteral("de")),
                 (RenderCounts{0, 2}));
        QCOMPARE(log.Lines(QStringLiteral("WARN")),
                 (QStringList{Skip + QStringLiteral("区域=0 原因=补图不可信且承托板放不下 背景=") + description,
                              Skip + QStringLiteral("区域=1 原因=竖排")}));
        QVERIFY(description.startsWith(QStringLiteral("类别=Gradient ")));
        QCOMPARE(page.Image, before);
    }

    void transparentPixelsStayAsTheyWere_data()
    {
        QTest::addColumn<Background>("background");
        QTest::addColumn<int>("row");
        QTest::newRow("in place") << Background([](int, int) { return White; }) << 32;
        QTest::newRow("panel") << Background(Stripes) << 32;
    }

    void transparentPixelsStayAsTheyWere()
    {
        QFETCH(Background, background);
        QFETCH(int, row);
        Page page(PictureFixture::Canvas(240, 70, background));
        page.Write(QStringLiteral("Hello"), {30, 20}, 22, 0xFF000000u);
        // One see-through row across the line and a clear corner.
        for (int x = 0; x < 240; x += 2)
            page.Image.setPixel(x, row, 0x00FFFFFFu);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                page.Image.setPixel(x, y, 0x40FF0000u);
        }
        const QImage before = page.Image;
        QCOMPARE(page.Render({QStringLiteral("你好你好")}).Skipped, 0);
        int changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (qAlpha(before.pixel(x, y)) != 255)
                    QCOMPARE(page.Image.pixel(x, y), before.pixel(x, y));
                else if (page.Image.pixel(x, y) != before.pixel(x, y))
                    ++changed;
            }
        }
        QVERIFY(changed > 20);
    }

    void verticalTextIsSkipped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("two characters, three times as high") << u"ab"_s << QRectF(20, 10, 20, 60) << false;
        QTest::newRow("three characters, more than twice as high") << u"abc"_s << QRectF(20, 10, 20, 40.5) << true;
        QTest::newRow("three characters, twice as high") << u"abc"_s << QRectF(20, 10, 20, 40) << false;
    }

    void verticalTextIsSkipped()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, box);
        QFETCH(bool, skipped);
        Page page(PictureFixture::Flat(100, 100));
        page.Add(box);
        const LogWatch log;
        page.Render({text});
        QCOMPARE(log.Lines(QStringLiteral("WARN")).contains(Skip + QStringLiteral("区域=0 原因=竖排")), skipped);
    }

    void overlappingRegionsAreBothSkipped()
    {
        Page page(PictureFixture::Flat(300, 80));
        page.Add(QRectF(10, 10, 100, 30));
        page.Add(QRectF(15, 12, 100, 30));
        page.Write(QStringLiteral("Hi"), {200, 20}, 20);
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")}), (RenderCounts{0, 2}));
        QCOMPARE(log.Lines(QStringLiteral("WARN")),
                 (QStringList{Skip + QStringLiteral("区域=0 原因=重叠"), Skip + QStringLiteral("区域=1 原因=重叠")}));
    }

    void unjudgedBackgroundLeavesThePictureUntouched()
    {
        // Nothing opaque around the line: the analysis cannot judge it.
        Page page(PictureFixture::Canvas(120, 60, [](int, int) { return 0x00000000u; }));
        page.Add(QRectF(10, 10, 40.3f, 20));
        page.Image.setDotsPerMeterX(5000);
        const QImage before = page.Image;
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("你好😀")}), (RenderCounts{0, 1}));
        QCOMPARE(log.Lines(QStringLiteral("WARN")),
                 QStringList{Skip + QStringLiteral("区域=0 原因=放不下 原框=40.3x20.0 译文字符=4 背景=Complex")});
        QCOMPARE(page.Image, before);
        QCOMPARE(page.Image.dotsPerMeterX(), 5000);
    }

    void pictureResolutionDoesNotScaleTheText()
    {
        Page normal(PictureFixture::Flat(300, 60));
        normal.Write(QStringLiteral("Hello"), {20, 15}, 22);
        Page printed = normal;
        printed.Image.setDotsPerMeterX(11811);
        printed.Image.setDotsPerMeterY(11811);
        normal.Render({QStringLiteral("Guten Tag")}, QStringLiteral("de"));
        printed.Render({QStringLiteral("Guten Tag")}, QStringLiteral("de"));
        QCOMPARE(printed.Image.dotsPerMeterX(), 11811);
        QCOMPARE(printed.Image.dotsPerMeterY(), 11811);
        printed.Image.setDotsPerMeterX(normal.Image.dotsPerMeterX());
        printed.Image.setDotsPerMeterY(normal.Image.dotsPerMeterY());
        QCOMPARE(printed.Image, normal.Image);
        QVERIFY(normal.Image != normal.Clean);
    }

    void earlierPanelsBlockLaterOnes()
    {
        // No room above or below: panels can only grow sideways.
        Page page(PictureFixture::Canvas(250, 28, Stripes));
        page.Write(QStringLiteral("Hi"), {20, -4}, 22, 0xFF000000u);
        page.Write(QStringLiteral("Yo"), {200, -4}, 22, 0xFF000000u);
        const LogWatch log;
        const RenderCounts counts = page.Render(
            {QStringLiteral("Guten Morgen"), QStringLiteral("Guten Abend allerseits")}, QStringLiteral("de"));
        const QString info = log.Lines(QStringLiteral("INFO")).join(u'\n');
        QCOMPARE(counts.Skipped, 0);
        static const QRegularExpression form(QStringLiteral("板=(\\d+),(\\d+),(\\d+)x(\\d+) "));
        QList<QRect> panels;
        for (auto match = form.globalMatch(info); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            panels.append(QRect(next.captured(1).toInt(), next.captured(2).toInt(), next.captured(3).toInt(),
                                next.captured(4).toInt()));
        }
        QCOMPARE(panels.size(), 2);
        // The second panel grew leftwards, up to 2 pixels from the first (whole pixels in the log).
        QVERIFY2(panels[1].x() < page.Lines[1].Bounds.x() - 20, qPrintable(info));
        QVERIFY2(panels[1].x() - (panels[0].x() + panels[0].width()) >= 1, qPrintable(info));
    }

    void neighboursKeepTheirDistance()
    {
        Page page(PictureFixture::Canvas(260, 80, Stripes));
        page.Write(QStringLiteral("Hello"), {20, 20}, 22, 0xFF000000u);
        // A vertical line next to it is skipped and must stay as it was.
        const QRectF neighbour(120, 10, 12, 50);
        page.Add(neighbour);
        const QImage before = page.Image;
        const LogWatch log;
        QCOMPARE(page.Render({QStringLiteral("Hallo zusammen"), QStringLiteral("abc")}, QStringLiteral("de")).Skipped,
                 1);
        QCOMPARE(log.Lines(QStringLiteral("WARN")), QStringList{Skip + QStringLiteral("区域=1 原因=竖排")});
        const QRect kept = neighbour.toAlignedRect().adjusted(-2, -2, 2, 2);
        for (int y = kept.top(); y <= kept.bottom(); ++y) {
            for (int x = kept.left(); x <= kept.right(); ++x)
                QCOMPARE(page.Image.pixel(x, y), before.pixel(x, y));
        }
    }
};

QTEST_MAIN(tst_LocalImageTranslationRender)
#include "tst_LocalImageTranslationRender.moc"
