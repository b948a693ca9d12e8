#include "core/capture/ocr/OcrDictionary.h"
#include "core/capture/ocr/OcrRecognition.h"
#include "support/OcrModels.h"

#include <QDir>
#include <QTest>

#include <limits>
#include <vector>

using Ostrane::Core::Capture::OcrDictionary;
using Ostrane::Core::Capture::OcrQuad;
using Ostrane::Core::Capture::OcrRecognition;

using Runs = QList<OcrRecognition::Run>;
using Edges = QList<float>;

Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(std::optional<Runs>)
Q_DECLARE_METATYPE(std::optional<Edges>)

namespace {

// Frames whose best class is the given one, at probability 0.9.
std::vector<float> Frames(const QList<int>& best, int classes)
{
    std::vector<float> output(std::size_t(best.size()) * classes, 0.0f);
    for (qsizetype t = 0; t < best.size(); ++t) {
        for (int c = 0; c < classes; ++c)
            output[std::size_t(t) * classes + c] = 0.1f / float(classes);
        output[std::size_t(t) * classes + best.at(t)] = 0.9f;
    }
    return output;
}

const QStringList Letters{u"A"_qs, u"B"_qs, u"C"_qs};

} // namespace

class tst_OcrRecognition : public QObject
{
    Q_OBJECT

private slots:
    void tensorWidths_data();
    void tensorWidths();
    void tensorPadsWithZero();
    void orientation_data();
    void orientation();
    void ctcDecode_data();
    void ctcDecode();
    void theFirstOfTheBestClassesIsRead_data();
    void theFirstOfTheBestClassesIsRead();
    void anEntryOutsideTheBmpLeavesTheLineWithoutRuns();
    void charEdgesFromRuns_data();
    void charEdgesFromRuns();
    void mapCharEdgesToOriginal_data();
    void mapCharEdgesToOriginal();
};

void tst_OcrRecognition::tensorWidths_data()
{
    QTest::addColumn<QSize>("crop");
    QTest::addColumn<int>("tensorWidth");
    QTest::addColumn<int>("resizedWidth");
    QTest::newRow("100x20") << QSize(100, 20) << 320 << 240;
    QTest::newRow("3000x20 squeezed") << QSize(3000, 20) << 3200 << 3200;
    // 20/3 in single precision times 48 is 320; in double it truncates to 319.
    QTest::newRow("aspect 20/3") << QSize(200, 30) << 320 << 320;
    QTest::newRow("a square") << QSize(30, 30) << 320 << 48;
    QTest::newRow("narrow keeps 4 columns") << QSize(1, 100) << 320 << 4;
    QTest::newRow("aspect 10") << QSize(400, 40) << 480 << 480;
}

void tst_OcrRecognition::tensorWidths()
{
    QFETCH(QSize, crop);
    QFETCH(int, tensorWidth);
    QFETCH(int, resizedWidth);
    const cv::Mat image(crop.height(), crop.width(), CV_8UC3, cv::Scalar(255, 255, 255));
    const std::optional<OcrRecognition::RecognitionInput> input = OcrRecognition::PreprocessRec(image);
    QVERIFY(input);
    QCOMPARE(input->TensorWidth, tensorWidth);
    QCOMPARE(input->ResizedWidth, resizedWidth);
    QCOMPARE(input->Tensor.size(), std::size_t(3) * 48 * tensorWidth);
}

void tst_OcrRecognition::tensorPadsWithZero()
{
    // Blue 255, green 0, red 51: 1, -1 and -0.6 after normalising.
    const cv::Mat image(20, 100, CV_8UC3, cv::Scalar(255, 0, 51));
    const std::optional<OcrRecognition::RecognitionInput> input = OcrRecognition::PreprocessRec(image);
    QVERIFY(input);
    const std::size_t plane = std::size_t(48) * 320;
    for (int y : {0, 47}) {
        const std::size_t row = std::size_t(y) * 320;
        QCOMPARE(input->Tensor[row + 239], 1.0f);
        QCOMPARE(input->Tensor[plane + row + 0], -1.0f);
        QVERIFY(qAbs(input->Tensor[2 * plane + row + 100] + 0.6f) < 1e-5f);
        for (std::size_t c = 0; c < 3; ++c)
            for (int x = 240; x < 320; ++x)
                QCOMPARE(input->Tensor[c * plane + row + x], 0.0f);
    }
    QVERIFY(!OcrRecognition::PreprocessRec(cv::Mat()));
}

void tst_OcrRecognition::orientation_data()
{
    QTest::addColumn<QSize>("crop");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("30x45 read unturned") << QSize(30, 45) << false;
    QTest::newRow("30x46 vertical") << QSize(30, 46) << true;
    QTest::newRow("a line") << QSize(200, 30) << false;
}

void tst_OcrRecognition::orientation()
{
    QFETCH(QSize, crop);
    QFETCH(bool, vertical);
    QCOMPARE(OcrRecognition::IsVertical(cv::Mat(crop.height(), crop.width(), CV_8UC3)), vertical);
}

void tst_OcrRecognition::ctcDecode_data()
{
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Runs>>("runs");
    // Classes: 0 blank, 1..3 A B C, 4 the space, 5 unknown to the dictionary.
    QTest::newRow("blank,A,A,blank,A") << QList<int>{0, 1, 1, 0, 1} << u"AA"_qs
                                       << std::optional<Runs>(Runs{{1, 3}, {4, 5}});
    QTest::newRow("A,B without a blank") << QList<int>{1, 2} << u"AB"_qs << std::optional<Runs>(Runs{{0, 1}, {1, 2}});
    QTest::newRow("class n + 1 is a space with its run")
        << QList<int>{1, 4, 4, 0, 3} << u"A C"_qs << std::optional<Runs>(Runs{{0, 1}, {1, 3}, {4, 5}});
    QTest::newRow("above n + 1: nothing, and no runs")
        << QList<int>{1, 0, 5, 0, 2} << u"AB"_qs << std::optional<Runs>();
    QTest::newRow("only blanks") << QList<int>{0, 0, 0} << QString() << std::optional<Runs>(Runs{});
}

void tst_OcrRecognition::ctcDecode()
{
    QFETCH(QList<int>, frames);
    QFETCH(QString, text);
    QFETCH(std::optional<Runs>, runs);
    const std::vector<float> output = Frames(frames, 6);
    const OcrRecognition::Decoded decoded = OcrRecognition::CtcDecode(output.data(), int(frames.size()), 6, Letters);
    QCOMPARE(decoded.Text, text);
    QCOMPARE(decoded.Runs.has_value(), runs.has_value());
    if (runs)
        QCOMPARE(*decoded.Runs, *runs);
    QCOMPARE(decoded.Confidence, text.isEmpty() && runs ? 0.0f : 0.9f);
}

void tst_OcrRecognition::theFirstOfTheBestClassesIsRead_data()
{
    QTest::addColumn<QList<int>>("best");
    QTest::addColumn<QList<int>>("notANumber");
    QTest::addColumn<int>("read");
    // The model's 6625 classes: 16-wide blocks and one class left over.
    QTest::newRow("a tie: the lower class") << QList<int>{3000, 5} << QList<int>{} << 5;
    QTest::newRow("three ties in different blocks") << QList<int>{4097, 33, 18} << QList<int>{} << 18;
    QTest::newRow("the class after the last block") << QList<int>{6624} << QList<int>{} << 6624;
    QTest::newRow("a tie with the class after the last block") << QList<int>{6624, 6600} << QList<int>{} << 6600;
    QTest::newRow("a NaN is passed over") << QList<int>{9} << QList<int>{1, 20} << 9;
    QTest::newRow("a NaN first is read, as a plain scan does") << QList<int>{9} << QList<int>{0} << 0;
}

void tst_OcrRecognition::theFirstOfTheBestClassesIsRead()
{
    QFETCH(QList<int>, best);
    QFETCH(QList<int>, notANumber);
    QFETCH(int, read);
    constexpr int Classes = 6625;
    QStringList dictionary;
    for (int i = 0; i < Classes - 2; ++i)
        dictionary.append(QString(QChar(0x4E00 + i)));
    std::vector<float> frame(Classes, 0.0001f);
    for (const int c : best)
        frame[std::size_t(c)] = 0.6f;
    for (const int c : notANumber)
        frame[std::size_t(c)] = std::numeric_limits<float>::quiet_NaN();
    const OcrRecognition::Decoded decoded = OcrRecognition::CtcDecode(frame.data(), 1, Classes, dictionary);
    const QString expected = read == 0 ? QString() : read == Classes - 1 ? u" "_qs : dictionary.at(read - 1);
    QCOMPARE(decoded.Text, expected);
}

void tst_OcrRecognition::anEntryOutsideTheBmpLeavesTheLineWithoutRuns()
{
    const QStringList dictionary =
        OcrDictionary::LoadDictionary(QDir(Tamrix::Test::OcrModelSource()).filePath(u"ppocr_keys_v1.txt"_qs));
    QCOMPARE(dictionary.size(), 6623);
    QCOMPARE(dictionary.at(6137), QString::fromUcs4(U"\U000231C9"));
    const int classes = int(dictionary.size()) + 2;
    // A, blank, entry 6138, blank, B (classes of the same dictionary).
    const int a = int(dictionary.indexOf(u"A"_qs)) + 1;
    const int b = int(dictionary.indexOf(u"B"_qs)) + 1;
    const std::vector<float> output = Frames({a, 0, 6138, 0, b}, classes);
    const OcrRecognition::Decoded decoded = OcrRecognition::CtcDecode(output.data(), 5, classes, dictionary);
    QCOMPARE(decoded.Text, u"A"_qs + QString::fromUcs4(U"\U000231C9") + u"B"_qs);
    QVERIFY(!decoded.Runs);
    QVERIFY(!OcrRecognition::CharEdgesFromRuns(decoded.Runs, 5, 320, 240, 100));
}

void tst_OcrRecognition::charEdgesFromRuns_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("resizedWidth");
    QTest::addColumn<int>("cropWidth");
    QTest::addColumn<std::optional<Edges>>("edges");
    // 40 frames of 8 tensor pixels; a crop of 120 scaled to 240: 4 crop
    // pixels per frame.
    QTest::newRow("midpoints between runs")
        << Runs{{2, 5}, {7, 10}, {12, 20}} << 40 << 240 << 120 << std::optional<Edges>(Edges{0, 24, 44, 120});
    QTest::newRow("one run has none") << Runs{{2, 5}} << 40 << 240 << 120 << std::optional<Edges>();
    QTest::newRow("too narrow a crop") << Runs{{2, 5}, {7, 10}} << 40 << 240 << 3 << std::optional<Edges>();
    QTest::newRow("one step") << Runs{{0, 1}, {1, 1}} << 1 << 240 << 120 << std::optional<Edges>();
    QTest::newRow("collapsed edges pushed apart")
        << Runs{{0, 1}, {1, 1}, {1, 1}, {1, 2}} << 40 << 240 << 120 << std::optional<Edges>(Edges{0, 4, 4.5f, 5, 120});
    QTest::newRow("crowded at the right end") << Runs{{38, 39}, {39, 40}, {40, 40}, {40, 40}, {40, 40}, {40, 40}} << 40
                                              << 240 << 10 << std::optional<Edges>();
}

void tst_OcrRecognition::charEdgesFromRuns()
{
    QFETCH(Runs, runs);
    QFETCH(int, steps);
    QFETCH(int, resizedWidth);
    QFETCH(int, cropWidth);
    QFETCH(std::optional<Edges>, edges);
    const std::optional<Edges> result = OcrRecognition::CharEdgesFromRuns(runs, steps, 320, resizedWidth, cropWidth);
    QCOMPARE(result.has_value(), edges.has_value());
    if (edges)
        QCOMPARE(*result, *edges);
}

void tst_OcrRecognition::mapCharEdgesToOriginal_data()
{
    QTest::addColumn<OcrQuad>("quad");
    QTest::addColumn<float>("scale");
    QTest::addColumn<std::optional<Edges>>("crop");
    QTest::addColumn<std::optional<Edges>>("mapped");
    const OcrQuad line{{{40, 20}, {240, 20}, {240, 60}, {40, 60}}};
    QTest::newRow("scale 1") << line << 1.0f << std::optional<Edges>(Edges{0, 50, 100})
                             << std::optional<Edges>(Edges{20, 120, 220});
    QTest::newRow("scale 2") << line << 2.0f << std::optional<Edges>(Edges{0, 50, 100})
                             << std::optional<Edges>(Edges{10, 60, 110});
    QTest::newRow("clamped to the bitmap")
        << OcrQuad{{{0, 20}, {600, 20}, {600, 60}, {0, 60}}} << 1.0f << std::optional<Edges>(Edges{0, 50, 100})
        << std::optional<Edges>(Edges{0, 280, 500});
    QTest::newRow("two edges are too few")
        << line << 1.0f << std::optional<Edges>(Edges{0, 100}) << std::optional<Edges>();
    QTest::newRow("a line under 2 pixels") << OcrQuad{{{40, 20}, {41.5f, 20}, {41.5f, 60}, {40, 60}}} << 1.0f
                                           << std::optional<Edges>(Edges{0, 50, 100}) << std::optional<Edges>();
    QTest::newRow("not increasing once clamped") << OcrQuad{{{400, 20}, {900, 20}, {900, 60}, {400, 60}}} << 1.0f
                                                 << std::optional<Edges>(Edges{0, 50, 100}) << std::optional<Edges>();
}

void tst_OcrRecognition::mapCharEdgesToOriginal()
{
    QFETCH(OcrQuad, quad);
    QFETCH(float, scale);
    QFETCH(std::optional<Edges>, crop);
    QFETCH(std::optional<Edges>, mapped);
    const std::optional<Edges> result = OcrRecognition::MapCharEdgesToOriginal(quad, 100, crop, 20.0f, scale, 500.0f);
    QCOMPARE(result.has_value(), mapped.has_value());
    if (mapped)
        QCOMPARE(*result, *mapped);
}

QTEST_GUILESS_MAIN(tst_OcrRecognition)
#include "tst_OcrRecognition.moc"
