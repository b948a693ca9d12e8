#include "core/capture/ocr/OcrNaturalFlow.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/onnx/OnnxRuntime.h"
#include "core/settings/AppSettings.h"
#include "support/ComponentStaging.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <utility>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::OcrNaturalFlow;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Core::Capture::PaddleOcrService;
using Ostrane::Core::Onnx::OnnxRuntime;
using Ostrane::Core::Onnx::OnnxRuntimeError;
using Ostrane::Core::Onnx::OnnxRuntimeLoadError;
using Tamrix::Test::LogWatch;

namespace {

const QString PerfLine = u"PERF OCR.Pipeline elapsed="_qs;
const QString CjkFamily = u"Noto Sans CJK SC"_qs;

const QStringList PageLines{
    u"屏幕截图与文字识别"_qs,        u"Local text recognition"_qs, u"今天天气很好我们去公园散步"_qs,
    u"The quick brown fox jumps"_qs, u"中文和English混合排版"_qs,  u"识别结果包含每个字符的位置"_qs,
    u"Capture the screen 2026"_qs,   u"春眠不觉晓处处闻啼鸟"_qs,
};

QString ComponentFolder()
{
    return Tamrix::Test::StagedPackageDir(u"ocr"_qs);
}

QString WithoutSpaces(QString text)
{
    return text.remove(u' ');
}

QFont PixelFont(int pixels)
{
    QFont font(CjkFamily);
    font.setPixelSize(pixels);
    return font;
}

// Lines drawn from the top, one every 80 pixels from y = 40.
QImage Page()
{
    QImage page(1280, 720, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(PixelFont(22));
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < PageLines.size(); ++i)
        painter.drawText(QRect(60, 40 + 80 * int(i), 1100, 40), Qt::AlignLeft | Qt::AlignVCenter, PageLines.at(i));
    return page;
}

// Characters drawn top to bottom, one column per text, the first at the right.
QImage VerticalPoem(const QStringList& columns)
{
    QImage page(120 * int(columns.size()) + 80, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(PixelFont(40));
    painter.setPen(Qt::black);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const int x = page.width() - 100 - 120 * int(c);
        for (qsizetype i = 0; i < columns.at(c).size(); ++i)
            painter.drawText(QRect(x, 30 + 44 * int(i), 40, 44), Qt::AlignCenter, columns.at(c).at(i));
    }
    return page;
}

// Rows of texts 36 pixels apart, the first row at the top; each row a list
// of (x, text). Every extra gap adds to the row's top.
struct PageRow
{
    int Gap = 0;
    QList<std::pair<int, QString>> Texts;
};
QImage Rows(const QList<PageRow>& rows)
{
    QImage page(1280, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(PixelFont(22));
    painter.setPen(Qt::black);
    int y = 40;
    for (const PageRow& row : rows) {
        y += row.Gap;
        for (const auto& [x, text] : row.Texts)
            painter.drawText(QRect(x, y, 1240 - x, 36), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += 36;
    }
    return page;
}

// "Hello World 42" centred at (200, 50) in the colour over the background.
QImage Hello(QImage::Format format, QColor background, QColor ink)
{
    QImage image(400, 100, format);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(PixelFont(28));
    painter.setPen(ink);
    painter.drawText(image.rect(), Qt::AlignCenter, u"Hello World 42"_qs);
    return image;
}

template<class T> T Await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void VerifyInside(const OcrResultBox& line, const QSize& bitmap)
{
    QCOMPARE(line.Points.size(), 4);
    for (const QPointF& point : line.Points)
        QVERIFY2(point.x() >= 0 && point.x() <= bitmap.width() && point.y() >= 0 && point.y() <= bitmap.height(),
                 qPrintable(line.Text));
    QVERIFY(line.Bounds.width() > 0 && line.Bounds.height() > 0);
    QVERIFY(QRectF(QPointF(0, 0), bitmap).contains(line.Bounds));
}

} // namespace

class tst_PaddleOcrService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void missingComponentFailsEveryOperation();
    void aDictionaryThatDoesNotMatchTheModelFailsTheRun();
    void aCorruptModelFailsUntilAGoodOneIsThere();

    void readsEveryLineOfAPage();
    void charactersOfAPage();
    void smallImagesComeBackInTheCallersPixels();
    void pagesInReadingOrder_data();
    void pagesInReadingOrder();
    void alpha_data();
    void alpha();
    void hasPartialAlpha_data();
    void hasPartialAlpha();
    void imagesThatCannotBeRead_data();
    void imagesThatCannotBeRead();
    void runsNeverOverlap();
    void everyRunEndTellsTheHandlerWithTheLockFree();

    void loaderFailuresAreNativeRuntimeFailures();
    void theGuideIsWrittenOnce();
    void sessionThreads();

    void disposeWaitsForTheRunAndSilencesTheEngine();

private:
    std::shared_ptr<PaddleOcrService> m_engine;
    // The page as the first full run read it.
    OcrResultData m_page;
};

void tst_PaddleOcrService::initTestCase()
{
    QVERIFY2(QFontDatabase::families().contains(CjkFamily), "fonts-noto-cjk is not installed");
    m_engine = std::make_shared<PaddleOcrService>();
}

void tst_PaddleOcrService::missingComponentFailsEveryOperation()
{
    const LogWatch log;
    const QImage image = Hello(QImage::Format_RGB32, Qt::white, Qt::black);
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(image));
    QCOMPARE(result.Error, std::optional<QString>(PaddleOcrService::NotReadyError));
    QVERIFY(result.Text.isEmpty() && result.Lines.isEmpty());
    QCOMPARE(Await(m_engine->ExtractTextAsync(image)), QString());
    QVERIFY(Await(m_engine->ExtractLinesWithBoxesAsync(image)).isEmpty());
    QVERIFY(Await(m_engine->ExtractTextRegionsAsync(image)).isEmpty());

    for (const QString& message : {PaddleOcrService::FailureMessage, PaddleOcrService::LinesFailureMessage,
                                   PaddleOcrService::RegionsFailureMessage})
        QVERIFY2(log.Contains(u"ERROR"_qs, message), qPrintable(message));
    QVERIFY(log.Messages(u"ERROR"_qs).join(u'\n').contains(PaddleOcrService::NotReadyError));
    QVERIFY(!log.Messages().join(u'\n').contains(PaddleOcrService::SessionFailureMessage));
    QVERIFY(!log.Contains(QString(), PerfLine));
}

void tst_PaddleOcrService::aDictionaryThatDoesNotMatchTheModelFailsTheRun()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    QFile keys(QDir(Tamrix::Test::OcrModelSource()).filePath(u"ppocr_keys_v1.txt"_qs));
    QVERIFY(keys.open(QIODevice::ReadOnly));
    QByteArray shortened = keys.readAll();
    shortened.truncate(shortened.lastIndexOf('\n'));
    QVERIFY(WriteFile(QDir(ComponentFolder()).filePath(PaddleOcrService::DictionaryFile), shortened));
    QVERIFY(Tamrix::Test::StageComponent(u"ocr"_qs));

    const LogWatch log;
    const OcrResultData result =
        Await(m_engine->ExtractFullResultAsync(Hello(QImage::Format_RGB32, Qt::white, Qt::black)));
    QCOMPARE(result.Error, std::optional<QString>(PaddleOcrService::DictionaryMismatchError));
    QVERIFY(result.Lines.isEmpty() && result.Text.isEmpty());
    QVERIFY2(log.Contains(u"ERROR"_qs, u"字典字符数(6622)与模型类别数(6625)不匹配（应为 类别数-2）"_qs),
             qPrintable(log.Lines().join(u'\n')));
    // The check runs again on the next request: nothing was kept that skips it.
    QCOMPARE(Await(m_engine->ExtractFullResultAsync(QImage(8, 8, QImage::Format_RGB32))).Error,
             std::optional<QString>(PaddleOcrService::DictionaryMismatchError));
}

void tst_PaddleOcrService::aCorruptModelFailsUntilAGoodOneIsThere()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    QVERIFY(WriteFile(QDir(ComponentFolder()).filePath(PaddleOcrService::RecognitionModelFile), "not a model"));
    QVERIFY(Tamrix::Test::StageComponent(u"ocr"_qs));
    const QImage image = Hello(QImage::Format_RGB32, Qt::white, Qt::black);

    const LogWatch log;
    const OcrResultData failed = Await(m_engine->ExtractFullResultAsync(image));
    QVERIFY(failed.Error);
    QVERIFY2(failed.Error->contains(u"CreateSession"_qs), qPrintable(*failed.Error));
    QVERIFY(log.Contains(u"ERROR"_qs, PaddleOcrService::SessionFailureMessage));
    QVERIFY(log.Contains(u"ERROR"_qs, PaddleOcrService::FailureMessage));
    QVERIFY(!log.Messages().join(u'\n').contains(u"【OCR 启动失败"_qs));

    // Repaired without a restart.
    QVERIFY(Tamrix::Test::StageOcrModels());
    const LogWatch repaired;
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(image));
    QVERIFY2(!result.Error, qPrintable(result.Error.value_or(QString())));
    QCOMPARE(WithoutSpaces(result.Text), u"HelloWorld42"_qs);
    QVERIFY(repaired.Contains(u"INFO"_qs, u"PP-OCRv6 ONNX Runtime 会话初始化完成"_qs));
}

void tst_PaddleOcrService::readsEveryLineOfAPage()
{
    const LogWatch log;
    m_page = Await(m_engine->ExtractFullResultAsync(Page()));
    const OcrResultData& result = m_page;
    QVERIFY(!result.Error);
    QCOMPARE(result.Lines.size(), PageLines.size());
    for (qsizetype i = 0; i < result.Lines.size(); ++i) {
        const OcrResultBox& line = result.Lines.at(i);
        // Latin word spaces are dropped by these models at this size.
        QCOMPARE(WithoutSpaces(line.Text), WithoutSpaces(PageLines.at(i)));
        QCOMPARE(line.Index, int(i));
        VerifyInside(line, QSize(1280, 720));
        QVERIFY(qAbs(line.Bounds.center().y() - (60 + 80 * i)) < 12);
        QVERIFY(line.Confidence > 0.5f && line.Confidence <= 1.0f);
        QVERIFY2(line.CharEdges, qPrintable(line.Text));
        QCOMPARE(line.CharEdges->size(), line.Text.size() + 1);
        for (qsizetype k = 1; k < line.CharEdges->size(); ++k)
            QVERIFY(line.CharEdges->at(k) > line.CharEdges->at(k - 1));
        QVERIFY(line.CharEdges->first() >= line.Bounds.left() - 1);
        QVERIFY(line.CharEdges->last() <= line.Bounds.right() + 1);
    }
    QCOMPARE(result.Text, OcrNaturalFlow::FormatNaturalText(result.Lines));

    const QStringList perf = log.Messages(u"INFO"_qs).filter(PerfLine);
    QCOMPARE(perf.size(), 1);
    QVERIFY2(QRegularExpression(u"^PERF OCR\\.Pipeline elapsed=\\d+\\.\\d{2}ms input=1280x720 lines=8 success=True$"_qs)
                 .match(perf.first())
                 .hasMatch(),
             qPrintable(perf.first()));
    QVERIFY(log.Contains(u"DEBUG"_qs, u"PERF OCR.Allocations threadAllocated=0.000MB gc0=0 gc1=0 gc2=0 "_qs));
}

void tst_PaddleOcrService::charactersOfAPage()
{
    QCOMPARE(m_page.Lines.size(), PageLines.size());
    const LogWatch log;
    const QList<OcrWordRegion> words = Await(m_engine->ExtractTextRegionsAsync(Page()));
    qsizetype characters = 0;
    for (const OcrResultBox& line : m_page.Lines)
        characters += OcrWordRegion::SplitCharacters(line.Text).size();
    QCOMPARE(words.size(), characters);
    QCOMPARE(words.first().Text, u"屏"_qs);
    QCOMPARE(words.first().LineIndex, 0);
    QCOMPARE(words.last().LineIndex, 7);
    // Placed by the frames: the first box ends at the line's second edge.
    QVERIFY(qAbs(words.first().X + words.first().Width - m_page.Lines.first().CharEdges->at(1)) < 1e-3f);
    QCOMPARE(words.first().Y, float(m_page.Lines.first().Bounds.top()));
    QVERIFY(log.Contains(u"DEBUG"_qs, u"PP-OCRv6 字框定位：8 行按 CTC 帧位、0 行按字数均分"_qs));
}

void tst_PaddleOcrService::smallImagesComeBackInTheCallersPixels()
{
    const OcrResultData result =
        Await(m_engine->ExtractFullResultAsync(Hello(QImage::Format_RGB32, Qt::white, Qt::black)));
    QCOMPARE(result.Lines.size(), 1);
    const OcrResultBox& line = result.Lines.first();
    QCOMPARE(WithoutSpaces(line.Text), u"HelloWorld42"_qs);
    VerifyInside(line, QSize(400, 100));
    QVERIFY2(qAbs(line.Bounds.center().x() - 200) < 15 && qAbs(line.Bounds.center().y() - 50) < 10,
             qPrintable(QStringLiteral("%1,%2").arg(line.Bounds.center().x()).arg(line.Bounds.center().y())));
    QVERIFY(line.Bounds.width() > 150 && line.Bounds.width() < 260);
}

void tst_PaddleOcrService::pagesInReadingOrder_data()
{
    QTest::addColumn<QImage>("page");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");

    const QStringList poem{u"床前明月光"_qs, u"疑是地上霜"_qs, u"举头望明月"_qs};
    // Side by side, the columns are paragraphs of their own.
    QTest::newRow("a vertical poem, right to left")
        << VerticalPoem(poem) << poem << poem.join(u'\n') << u"竖排版面（3/3 行竖向）→ 按 X 降序 重排阅读顺序"_qs;

    const QStringList left{u"春眠不觉晓处处闻啼鸟"_qs, u"夜来风雨声花落知多少"_qs, u"白日依山尽黄河入海流"_qs};
    const QStringList right{u"欲穷千里目更上一层楼"_qs, u"举头望明月低头思故乡"_qs, u"今天天气很好去公园"_qs};
    const QStringList below{u"识别结果包含每个字符的位置"_qs, u"屏幕截图与文字识别的测试"_qs};
    QList<PageRow> columns;
    for (qsizetype i = 0; i < left.size(); ++i)
        columns.append(PageRow{0, {{60, left.at(i)}, {700, right.at(i)}}});
    // A band of its own below the wide gap: it neither closes the gutter nor joins a column.
    columns.append(PageRow{90, {{60, below.at(0)}}});
    columns.append(PageRow{0, {{60, below.at(1)}}});
    QTest::newRow("two columns above a paragraph")
        << Rows(columns) << left + right + below
        << QStringList{left.join(QString()), right.join(QString()), below.join(QString())}.join(u'\n')
        << u"版面分栏: 检出栏间空白 "_qs;

    QTest::newRow("two paragraphs") << Rows({PageRow{0, {{60, left.at(0)}}}, PageRow{0, {{60, left.at(1)}}},
                                             PageRow{90, {{60, below.at(0)}}}, PageRow{0, {{60, below.at(1)}}}})
                                    << QStringList{left.at(0), left.at(1), below.at(0), below.at(1)}
                                    << left.at(0) + left.at(1) + u'\n' + below.at(0) + below.at(1) << QString();
}

void tst_PaddleOcrService::pagesInReadingOrder()
{
    QFETCH(QImage, page);
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QFETCH(QString, log);
    const LogWatch watch;
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(page));
    QVERIFY(!result.Error);
    QStringList texts;
    for (qsizetype i = 0; i < result.Lines.size(); ++i) {
        texts.append(WithoutSpaces(result.Lines.at(i).Text));
        QCOMPARE(result.Lines.at(i).Index, int(i));
    }
    QCOMPARE(texts, lines);
    QCOMPARE(result.Text, text);
    if (!log.isEmpty())
        QVERIFY2(watch.Contains(u"DEBUG"_qs, log),
                 qPrintable(watch.Messages(u"DEBUG"_qs).filter(u"版面"_qs).join(u'\n')));
}

void tst_PaddleOcrService::alpha_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque ARGB: no copy")
        << Hello(QImage::Format_ARGB32, Qt::white, Qt::black) << 1 << u"HelloWorld42"_qs;
    QImage holed = Hello(QImage::Format_ARGB32, Qt::white, Qt::black);
    holed.setPixel(0, 0, qRgba(255, 255, 255, 0));
    QTest::newRow("one transparent pixel: the white copy") << holed << 1 << u"HelloWorld42"_qs;
    QTest::newRow("white ink: the black copy")
        << Hello(QImage::Format_ARGB32_Premultiplied, Qt::transparent, Qt::white) << 2 << u"HelloWorld42"_qs;
    QTest::newRow("nothing over either") << Hello(QImage::Format_ARGB32, Qt::transparent, Qt::transparent) << 2
                                         << QString();
}

void tst_PaddleOcrService::alpha()
{
    QFETCH(QImage, image);
    QFETCH(int, runs);
    QFETCH(QString, text);
    const LogWatch log;
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(image));
    QVERIFY(!result.Error);
    QCOMPARE(WithoutSpaces(result.Text), text);
    QCOMPARE(log.Messages(u"INFO"_qs).filter(PerfLine).size(), runs);
}

void tst_PaddleOcrService::hasPartialAlpha_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("partial");
    const auto filled = [](QImage::Format format, QColor colour) {
        QImage image(16, 8, format);
        image.fill(colour);
        return image;
    };
    QTest::newRow("no alpha channel") << filled(QImage::Format_RGB32, Qt::red) << false;
    QTest::newRow("opaque ARGB") << filled(QImage::Format_ARGB32, Qt::red) << false;
    QTest::newRow("opaque premultiplied") << filled(QImage::Format_ARGB32_Premultiplied, Qt::red) << false;
    QImage last = filled(QImage::Format_ARGB32_Premultiplied, Qt::red);
    last.setPixelColor(15, 7, QColor(0, 0, 0, 254));
    QTest::newRow("the last pixel 254") << last << true;
    QTest::newRow("opaque 64-bit: not inspected") << filled(QImage::Format_RGBA64, Qt::red) << true;
    QTest::newRow("opaque RGBA8888: not inspected") << filled(QImage::Format_RGBA8888, Qt::red) << true;
}

void tst_PaddleOcrService::hasPartialAlpha()
{
    QFETCH(QImage, image);
    QFETCH(bool, partial);
    QCOMPARE(PaddleOcrService::HasPartialAlpha(image), partial);
}

void tst_PaddleOcrService::imagesThatCannotBeRead_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("null") << QImage();
    QTest::newRow("no format") << QImage(16, 16, QImage::Format_Invalid);
}

void tst_PaddleOcrService::imagesThatCannotBeRead()
{
    QFETCH(QImage, image);
    const LogWatch log;
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(image));
    QVERIFY(!result.Error);
    QVERIFY(result.Lines.isEmpty() && result.Text.isEmpty());
    QVERIFY(log.Contains(u"WARN"_qs, u"图像解码失败"_qs));
    QVERIFY(log.Messages(u"ERROR"_qs).isEmpty());
}

void tst_PaddleOcrService::runsNeverOverlap()
{
    const QImage image = Hello(QImage::Format_RGB32, Qt::white, Qt::black);
    const LogWatch log;
    QList<QFuture<OcrResultData>> runs;
    for (int i = 0; i < 3; ++i)
        runs.append(m_engine->ExtractFullResultAsync(image));
    for (QFuture<OcrResultData>& run : runs)
        QCOMPARE(WithoutSpaces(Await(run).Text), u"HelloWorld42"_qs);
    QStringList marks;
    for (const QString& message : log.Messages(u"DEBUG"_qs))
        if (message.startsWith(u"========== OCR "_qs))
            marks.append(message);
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << u"========== OCR 开始 =========="_qs << u"========== OCR 完成 =========="_qs;
    QCOMPARE(marks, expected);
}

void tst_PaddleOcrService::everyRunEndTellsTheHandlerWithTheLockFree()
{
    const QImage image = Hello(QImage::Format_RGB32, Qt::white, Qt::black);
    std::atomic<int> told{0};
    PaddleOcrService::SetRunEndedHandler([this, &told] {
        // Would never return if the run still held the engine's lock.
        (void)m_engine->IsDisposed();
        told.fetch_add(1);
    });
    const auto unset = qScopeGuard([] { PaddleOcrService::SetRunEndedHandler({}); });
    // Told before the caller sees the result.
    QCOMPARE(WithoutSpaces(Await(m_engine->ExtractFullResultAsync(image)).Text), u"HelloWorld42"_qs);
    QCOMPARE(told.load(), 1);
    QVERIFY(!Await(m_engine->ExtractLinesWithBoxesAsync(image)).isEmpty());
    QCOMPARE(told.load(), 2);
    QVERIFY(!Await(m_engine->ExtractTextRegionsAsync(image)).isEmpty());
    QCOMPARE(told.load(), 3);
    QVERIFY(!Await(m_engine->DetectLineBoundsAsync(image)).isEmpty());
    QCOMPARE(told.load(), 4);
    PaddleOcrService::SetRunEndedHandler({});
    Await(m_engine->ExtractFullResultAsync(image));
    QCOMPARE(told.load(), 4);
}

void tst_PaddleOcrService::loaderFailuresAreNativeRuntimeFailures()
{
    QTemporaryDir folder;
    const QString notALibrary = folder.filePath(u"libonnxruntime.so.1"_qs);
    QVERIFY(WriteFile(notALibrary, "text"));
    for (const QString& path :
         {notALibrary, folder.filePath(u"missing.so"_qs), u"/lib/x86_64-linux-gnu/libz.so.1"_qs}) {
        try {
            OnnxRuntime::Load(path);
            QFAIL("loaded");
        } catch (const OnnxRuntimeError& error) {
            QVERIFY2(PaddleOcrService::IsNativeRuntimeFailure(error), error.what());
            QCOMPARE(PaddleOcrService::DescribeError(&error),
                     u"OCR 原生运行库（ONNX Runtime）无法加载，请重新下载 OCR 组件后重试；详情："_qs +
                         QString::fromUtf8(error.what()));
        }
    }
    const std::runtime_error glibc("libonnxruntime.so.1: version `GLIBC_2.99' not found");
    QVERIFY(PaddleOcrService::IsNativeRuntimeFailure(glibc));
    const std::runtime_error elf("libonnxruntime.so.1: wrong ELF class: ELFCLASS32");
    QVERIFY(PaddleOcrService::IsNativeRuntimeFailure(elf));
    try {
        try {
            throw OnnxRuntimeLoadError("API 30");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& wrapped) {
        QVERIFY(PaddleOcrService::IsNativeRuntimeFailure(wrapped));
    }
    const OnnxRuntimeError model("ONNX Runtime CreateSession 失败（状态码 7）：Protobuf parsing failed");
    QVERIFY(!PaddleOcrService::IsNativeRuntimeFailure(model));
    QCOMPARE(PaddleOcrService::DescribeError(&model), QString::fromUtf8(model.what()));
    QCOMPARE(PaddleOcrService::DescribeError(nullptr), u"未知错误"_qs);
    const std::runtime_error silent("");
    QCOMPARE(PaddleOcrService::DescribeError(&silent), u"未知错误"_qs);
}

void tst_PaddleOcrService::theGuideIsWrittenOnce()
{
    const LogWatch log;
    const OnnxRuntimeLoadError error("ONNX Runtime (x): 无法加载：invalid ELF header");
    PaddleOcrService::LogVcRuntimeGuide(error);
    PaddleOcrService::LogVcRuntimeGuide(error);
    const QStringList guides = log.Messages(u"ERROR"_qs).filter(u"【OCR 启动失败"_qs);
    QCOMPARE(guides.size(), 1);
    QVERIFY(guides.first().contains(u"原始错误：OnnxRuntimeLoadError"_qs));
    QVERIFY(!guides.first().contains(u"http"_qs));
}

void tst_PaddleOcrService::sessionThreads()
{
    QCOMPARE(PaddleOcrService::SessionThreadCount(), qBound(2, QThread::idealThreadCount() / 2, 4));
}

void tst_PaddleOcrService::disposeWaitsForTheRunAndSilencesTheEngine()
{
    const LogWatch started;
    const QImage image = Hello(QImage::Format_RGB32, Qt::white, Qt::black);
    QFuture<OcrResultData> run = m_engine->ExtractFullResultAsync(image);
    QTRY_VERIFY(started.Contains(u"DEBUG"_qs, u"========== OCR 开始"_qs));
    m_engine->Dispose();
    // The run ended before the sessions went, and it ended whole.
    QVERIFY(started.Contains(u"DEBUG"_qs, u"========== OCR 完成"_qs));
    QVERIFY(m_engine->IsDisposed());
    QCOMPARE(WithoutSpaces(Await(run).Text), u"HelloWorld42"_qs);

    const LogWatch afterwards;
    std::atomic<int> told{0};
    PaddleOcrService::SetRunEndedHandler([&told] { told.fetch_add(1); });
    const auto unset = qScopeGuard([] { PaddleOcrService::SetRunEndedHandler({}); });
    const OcrResultData result = Await(m_engine->ExtractFullResultAsync(image));
    QVERIFY(!result.Error && result.Lines.isEmpty());
    QCOMPARE(Await(m_engine->ExtractTextAsync(image)), QString());
    QVERIFY(Await(m_engine->ExtractLinesWithBoxesAsync(image)).isEmpty());
    QVERIFY(Await(m_engine->ExtractTextRegionsAsync(image)).isEmpty());
    m_engine->Dispose();
    QVERIFY(afterwards.Entries().isEmpty());
    // A disposed engine runs nothing.
    QCOMPARE(told.load(), 0);
}

QTEST_MAIN(tst_PaddleOcrService)
#include "tst_PaddleOcrService.moc"
