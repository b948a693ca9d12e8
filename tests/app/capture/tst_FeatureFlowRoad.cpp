// The overlay's recognition features with the real program on a real X
// server: a script starts the capture with its confirm action, xdotool drags
// over a window showing text, and the real recognition models read it.
#include "app/Program.h"
#include "core/settings/AppSettings.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/ComponentStaging.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <memory>

using Ostrane::App::Program;
using Ostrane::Core::AppSettings;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRect PageRect(100, 100, 480, 180);
const QStringList PageLines{QStringLiteral("Hello World"), QStringLiteral("识别文字"), QStringLiteral("See You")};

// Three lines of black text on white.
void PaintText(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, Qt::white);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < PageLines.size(); ++line)
        painter.drawText(QRect(0, line * 60, area.width(), 60), Qt::AlignCenter, PageLines[line]);
}

QString ClipboardText()
{
    return QString::fromUtf8(Run(QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
}

} // namespace

class tst_FeatureFlowRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_tamrix.reset(); }

    void ocrToastPutsTheTextOnTheClipboard();
    void ocrOpensTheResultWindow();
    void visionOpensTheChatWithThePicture();
    void visionPromptAsksOnTheCardFirst();
    void recordToolAndEnterRecordIntoThePreview();

private:
    // Starts the capture through a forwarded script and drags over the page;
    // the confirm action ends it at the release.
    void CaptureThePage(const QString& action);
    void OpenOverlayAndDragOverThePage(const QString& script);

    std::unique_ptr<TamrixProcess> m_tamrix;
    std::unique_ptr<StillPage> m_page;
    Tamrix::Test::LoopbackHttpServer m_chat;
};

void tst_FeatureFlowRoad::initTestCase()
{
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2a7f3c")}), 0);
    QVERIFY(Tamrix::Test::StageOcrModels());
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->CheckUpdateOnStartup = false;
    settings->AutoDetectMode = QStringLiteral("None");
    // An OpenAI-style chat service on the loopback server.
    settings->AiConfigs.clear();
    settings->AiProtocol = QStringLiteral("OpenAI");
    settings->AiBaseUrl = m_chat.Url(QStringLiteral("/v1")).toString();
    settings->AiApiKey = QStringLiteral("sk-test");
    settings->AiModel = QStringLiteral("m1");
    settings->AiUseDefaultPrompt = true;
    // A short silent recording by the in-process engine.
    settings->RecEngine = QStringLiteral("Windows");
    settings->RecCountdownSec = 0;
    settings->RecSystemAudio = false;
    settings->RecMicAudio = false;
    QVERIFY(settings->Save());
    m_page = std::make_unique<StillPage>(PageRect, &PaintText);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    StartProgram(m_tamrix);
}

void tst_FeatureFlowRoad::CaptureThePage(const QString& action)
{
    OpenOverlayAndDragOverThePage(QStringLiteral("Tamrix.screenShot('%1');").arg(action));
    if (QTest::currentTestFailed())
        return;
    WaitOverlayGone();
}

void tst_FeatureFlowRoad::OpenOverlayAndDragOverThePage(const QString& script)
{
    QVERIFY(OverlayId().isEmpty());
    m_page->repaint();
    QGuiApplication::sync();
    TamrixProcess second({QStringLiteral("-r"), script});
    QVERIFY(second.Started());
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    QVERIFY2(WaitOverlayFocused(), "the overlay did not open with the keyboard focus");
    DragAcross(PageRect, QPoint(300, 200));
}

void tst_FeatureFlowRoad::ocrToastPutsTheTextOnTheClipboard()
{
    ClearClipboard();
    CaptureThePage(QStringLiteral("OcrToast"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([] { return ClipboardText().contains(PageLines.last()); }, 120000),
             qPrintable(ClipboardText()));
    const QString text = ClipboardText();
    for (const QString& line : PageLines)
        QVERIFY2(text.contains(line), qPrintable(text));
}

void tst_FeatureFlowRoad::ocrOpensTheResultWindow()
{
    // The toast of the last test goes first: both windows share a title.
    QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("^OCR 识别结果$")).isEmpty(); }, WaitMs));
    ClearClipboard();
    CaptureThePage(QStringLiteral("Ocr"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^OCR 识别结果$")).isEmpty(); }, 120000),
             qPrintable(m_tamrix->StandardError().right(3000)));
    // The window shows the text; nothing went to the clipboard.
    QVERIFY(!ClipboardText().contains(PageLines.first()));
}

void tst_FeatureFlowRoad::visionOpensTheChatWithThePicture()
{
    using Reply = Tamrix::Test::LoopbackHttpServer::Reply;
    m_chat.Enqueue(Reply::EventStream(
        {"data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"一页文字\"}}]}\n\n", "data: [DONE]\n\n"}));
    CaptureThePage(QStringLiteral("Vision"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^AI 识图 - Tamrix$")).isEmpty(); }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(3000)));
    QVERIFY2(QTest::qWaitFor([this] { return !m_chat.Requests().isEmpty(); }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(3000)));
    const QByteArray body = m_chat.Requests().first().Body;
    QVERIFY(m_chat.Requests().first().Path.endsWith("/chat/completions"));
    // The picture goes with the question, as a PNG of the selection.
    const qsizetype at = body.indexOf("data:image/png;base64,");
    QVERIFY2(at >= 0, body.left(400).constData());
    const qsizetype start = at + qsizetype(sizeof("data:image/png;base64,") - 1);
    const QByteArray encoded = body.mid(start, body.indexOf('"', start) - start);
    const QImage sent = QImage::fromData(QByteArray::fromBase64(encoded), "PNG");
    QCOMPARE(sent.size(), PageRect.size());
}

void tst_FeatureFlowRoad::visionPromptAsksOnTheCardFirst()
{
    using Reply = Tamrix::Test::LoopbackHttpServer::Reply;
    m_chat.Enqueue(Reply::EventStream(
        {"data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"ok\"}}]}\n\n", "data: [DONE]\n\n"}));
    const qsizetype before = m_chat.Requests().size();
    CaptureThePage(QStringLiteral("VisionPrompt"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([] { return FocusedWindowName() == u"AI 识图提问"; }, WaitMs),
             qPrintable(FocusedWindowName()));
    // Nothing is asked before the question is sent.
    QCOMPARE(m_chat.Requests().size(), before);
    Xdotool({QStringLiteral("type"), QStringLiteral("which words")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(QTest::qWaitFor([&] { return m_chat.Requests().size() > before; }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(3000)));
    const QByteArray body = m_chat.Requests().at(before).Body;
    QVERIFY2(body.contains("which words"), body.left(400).constData());
    QVERIFY(body.contains("data:image/png;base64,"));
}

void tst_FeatureFlowRoad::recordToolAndEnterRecordIntoThePreview()
{
    // The recording step opens the overlay with the Record tool; Enter starts.
    OpenOverlayAndDragOverThePage(QStringLiteral("Tamrix.screenRecord();"));
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    WaitOverlayGone();
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^Tamrix 录屏控制条$")).isEmpty(); }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(3000)));
    // The same step while a recording runs stops it.
    TamrixProcess stop({QStringLiteral("-r"), QStringLiteral("Tamrix.screenRecord();")});
    QVERIFY(stop.Started());
    QCOMPARE(stop.Finish(), Program::ExitSecondInstance);
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^Tamrix 录屏预览$")).isEmpty(); }, 120000),
             qPrintable(m_tamrix->StandardError().right(3000)));
}

QTEST_MAIN(tst_FeatureFlowRoad)
#include "tst_FeatureFlowRoad.moc"
