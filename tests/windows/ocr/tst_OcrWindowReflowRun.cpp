// The result window's AI reflow run and its panel, through the window's own
// buttons against an AI provider on a loopback server, with the window's
// waits, clock and ticks moved by the test.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "ReflowTestSupport.h"
#include "base/util/JsonTree.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/ai/AiReflowService.h"
#include "support/TestSupport.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/ReflowProgressBar.h"
#include "windows/ocr/StyledEllipse.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

using OcrWindowTest::FakeAiProvider;
using OcrWindowTest::ManualWindowTime;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::JsonTree;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;
using Tamrix::Test::LogWatch;
using Reply = FakeAiProvider::Reply;

Q_DECLARE_METATYPE(Reply)

namespace {

const QStringList SixLines{u"第一章"_qs, u"总则"_qs, u"正文第一行"_qs, u"接着第二行"_qs, u"· 甲项"_qs, u"· 乙项"_qs};

// A title over two lines, a paragraph and a bulleted list of two items.
const QString Layout =
    uR"({"blocks":[{"type":"title","level":1,"lines":[0,1]},{"type":"para","lines":[2,3]},{"type":"list","lines":[4,5]}],"styles":{"quote":"curly"},"edits":[{"block":1,"orig":"接着","fix":"紧接"}]})"_qs;
// Covers only five of the six lines.
const QString ShortLayout = uR"({"blocks":[{"type":"para","lines":[0,1,2,3,4]}]})"_qs;

QString StateTitle(const OcrWindow& window)
{
    const auto* title =
        window.ReflowStateBar() ? window.ReflowStateBar()->findChild<TextBlock*>(u"TxtReflowStateTitle"_qs) : nullptr;
    return title ? title->text() : QString();
}

QString StateDescription(const OcrWindow& window)
{
    const auto* text =
        window.ReflowStateBar() ? window.ReflowStateBar()->findChild<TextBlock*>(u"TxtReflowStateDesc"_qs) : nullptr;
    return text ? text->text() : QString();
}

// The state bar's chip of that label, once it is laid out.
StyledButton* Chip(const OcrWindow& window, const QString& label)
{
    StyledButton* found = nullptr;
    (void)QTest::qWaitFor([&] {
        found = nullptr;
        if (window.ReflowStateBar()) {
            for (StyledButton* chip : window.ReflowStateBar()->findChildren<StyledButton*>()) {
                if (chip->text() == label)
                    found = chip;
            }
        }
        return found && found->isVisible() && !found->geometry().isEmpty();
    });
    return found;
}

double BoxOpacity(const OcrWindow& window)
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(window.TxtReflowBox->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Each step chip as "doing", "done" or "-".
QStringList ChipStates(const OcrWindow& window)
{
    QStringList states;
    for (const auto* chip : window.StepChips())
        states << (StyleClasses::Has(chip, u"doing"_qs)  ? u"doing"_qs
                   : StyleClasses::Has(chip, u"done"_qs) ? u"done"_qs
                                                         : u"-"_qs);
    return states;
}

// The waits of the run, in the order asked for.
QList<int> RunWaits(const QList<int>& asked)
{
    QList<int> waits;
    for (int ms : asked) {
        if (ms == 150 || ms == 400 || ms == 450 || ms == 650)
            waits << ms;
    }
    return waits;
}

// The prompt a chat request carries.
QString PromptOf(const FakeAiProvider::Request& request)
{
    return JsonTree::Parse(request.Body).Member(u"messages")->Elements().constFirst().Member(u"content")->Text();
}

QStringList RfProgLines(const LogWatch& log, const QString& start)
{
    QStringList lines;
    for (const QString& message : log.Messages()) {
        if (message.startsWith(start))
            lines << message;
    }
    return lines;
}

} // namespace

class tst_OcrWindowReflowRun : public QObject, private OcrWindowTest::ReflowWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wholeRunEndsInTheDocument_data();
    void wholeRunEndsInTheDocument();
    void waitsAndLearningByOutcome_data();
    void waitsAndLearningByOutcome();
    void progressFollowsTheCurve_data();
    void progressFollowsTheCurve();
    void aChangeDuringTheWaitLeavesTheCardsAlone_data();
    void aChangeDuringTheWaitLeavesTheCardsAlone();
    void twoCardsAreTooFewAndDropTheEarlierResult();
    void mergedEditsAreSent();
    void retryChecksTheServiceFirst();
    void initialViewRefusesTheStart();
    void enteringAlwaysChecksAndLeavingReturnsToTheMode_data();
    void enteringAlwaysChecksAndLeavingReturnsToTheMode();
    void doneSummaryTellsOfChangedSources();
    void copyWithoutSelectionCopiesAll();

private:
    OcrWindow& Open(const QStringList& texts = SixLines);
};

void tst_OcrWindowReflowRun::init()
{
    InitFixture();
}

void tst_OcrWindowReflowRun::cleanup()
{
    CleanupFixture();
}

OcrWindow& tst_OcrWindowReflowRun::Open(const QStringList& texts)
{
    return OpenWindow(texts);
}

// ---- the run

void tst_OcrWindowReflowRun::wholeRunEndsInTheDocument_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("chat completions") << u"OpenAI"_qs << QByteArray("/v1/chat/completions");
    QTest::newRow("messages") << u"Claude"_qs << QByteArray("/v1/messages");
}

void tst_OcrWindowReflowRun::wholeRunEndsInTheDocument()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, path);
    m_ai->Configure(protocol);
    m_ai->Answer(FakeAiProvider::Streamed(Layout, path.endsWith("/messages"), true));
    OcrWindow& window = Open();
    EnterView();
    QCOMPARE(window.TxtConnState->text(), u"AI 已连接"_qs);
    QVERIFY(window.BtnStartReflow->isEnabled());
    LogWatch log;

    OcrWindowTest::Click(window.BtnStartReflow);
    QCOMPARE(window.ReflowStage(), 1);
    QCOMPARE(window.TxtStartReflow->text(), u"排版中…"_qs);
    QVERIFY(!window.BtnStartReflow->isEnabled());
    QVERIFY(!window.BtnInitMod->isEnabled());
    QVERIFY(window.ReflowProgress() != nullptr);
    QCOMPARE(window.ReflowProgress()->Progress(), 8.0);
    QCOMPARE(ChipStates(window), (QStringList{u"doing"_qs, u"-"_qs, u"-"_qs, u"-"_qs}));
    QCOMPARE(BoxOpacity(window), 0.55);
    QVERIFY(m_time.Ticking());
    QCOMPARE(m_time.TickInterval(), 100);
    // A press while it runs starts nothing.
    OcrWindowTest::Click(window.BtnStartReflow);

    QVERIFY(m_time.FireWhenPending(150));
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), 1, 20000);
    QCOMPARE(window.ReflowProgress()->Progress(), 16.0);
    QCOMPARE(ChipStates(window), (QStringList{u"done"_qs, u"doing"_qs, u"-"_qs, u"-"_qs}));
    QCOMPARE(m_ai->Chats().constFirst().Path, path);
    // The lines go with their place on the picture.
    const QString prompt = PromptOf(m_ai->Chats().constFirst());
    QCOMPARE(prompt, Ostrane::Core::AiReflowService::BuildPrompt(window.BuildAiInputLines(), 0));
    QVERIFY2(prompt.contains(u"\n1. 总则 | x=0,y=20,h=16.0 conf=0.90\n"_qs), qPrintable(prompt));

    AnswerAfter(2000);
    QVERIFY(m_time.FireWhenPending(400));
    QCOMPARE(window.ReflowProgress()->Progress(), 84.0);
    QCOMPARE(ChipStates(window), (QStringList{u"done"_qs, u"done"_qs, u"doing"_qs, u"-"_qs}));
    QVERIFY(m_time.FireWhenPending(400));
    QCOMPARE(window.ReflowProgress()->Progress(), 92.0);
    QCOMPARE(window.ReflowCards().size(), 4);
    QVERIFY(m_time.FireWhenPending(650));
    QVERIFY(!m_time.Ticking());
    QTRY_COMPARE_WITH_TIMEOUT(window.ReflowStage(), 2, 20000);

    QCOMPARE(m_ai->Chats().size(), 1);
    QCOMPARE(window.TxtStartReflow->text(), u"重新排版"_qs);
    QVERIFY(window.BtnStartReflow->isEnabled());
    QVERIFY(window.BtnInitMod->isEnabled());
    QCOMPARE(window.ReflowProgress(), nullptr);
    QCOMPARE(StateTitle(window), u"排版完成"_qs);
    QCOMPARE(StateDescription(window), u"6 行 → 4 块 · 标题 1 · 段落 1 · 列表 2 · 独立行 0"_qs);
    // Polish off: the edit is not used and no fix is counted.
    QCOMPARE(window.TxtToast->text(),
             u"智能排版完成 · 3.6s · 6 行 → 3 块（标题 1 · 段落 1 · 列表 1） · 符号风格已统一"_qs);
    QCOMPARE(OcrWindowTest::CardTexts(window.ReflowCards()),
             (QStringList{u"第一章"_qs, u"正文第一行接着第二行"_qs, u"甲项"_qs, u"乙项"_qs}));
    QCOMPARE(OcrWindowTest::ShownBlockTexts(window),
             (QStringList{u"第一章"_qs, u"正文第一行接着第二行"_qs, u"甲项"_qs, u"乙项"_qs}));
    QCOMPARE(OcrWindowTest::CardTexts(window.LineItems()), SixLines);

    QCOMPARE(
        RfProgLines(log, u"[RfProg] 设值 "_qs),
        (QStringList{u"[RfProg] 设值 0.0 → 8.0"_qs, u"[RfProg] 设值 8.0 → 16.0"_qs, u"[RfProg] 设值 16.0 → 84.0"_qs,
                     u"[RfProg] 设值 84.0 → 92.0"_qs, u"[RfProg] 设值 92.0 → 100.0"_qs}));
    QCOMPARE(RfProgLines(log, u"[RfProg] 步骤切换"_qs),
             (QStringList{u"[RfProg] 步骤切换 → 0(收集行数据)"_qs, u"[RfProg] 步骤切换 → 1(AI 推理)"_qs,
                          u"[RfProg] 步骤切换 → 2(校验决策)"_qs, u"[RfProg] 步骤切换 → 3(应用排版)"_qs,
                          u"[RfProg] 步骤切换 → 4(完成)"_qs}));
    const QStringList started = RfProgLines(log, u"[RfProg] 排版开始："_qs);
    QCOMPARE(started.size(), 1);
    // The program's path follows, masked when the log takes it for a private one.
    const QString startPrefix = u"[RfProg] 排版开始：行数=6 润色级别=0 AI预期时长=6.0s（历史学习值） exe="_qs;
    QVERIFY2(started.constFirst().startsWith(startPrefix) && started.constFirst().size() > startPrefix.size(),
             qPrintable(started.constFirst()));
    const QStringList returned = RfProgLines(log, u"[RfProg] AI 调用返回："_qs);
    QCOMPARE(returned,
             QStringList{u"[RfProg] AI 调用返回：实际耗时=2.0s（本次按预期 6.0s 走） 返回时进度=16.0 tick总数=0"_qs});
    QCOMPARE(RfProgLines(log, u"[RfProg] 计时器"_qs),
             (QStringList{u"[RfProg] 计时器启动：间隔100ms 优先级=Render（tick 计数从 0 开始）"_qs,
                          u"[RfProg] 计时器停止：tick总数=0 最大间隔=0ms 最终进度=100.0"_qs}));
    QCOMPARE(window.ExpectedAiSeconds(), 3.0);
}

void tst_OcrWindowReflowRun::waitsAndLearningByOutcome_data()
{
    QTest::addColumn<Reply>("answer");
    QTest::addColumn<qint64>("answerMs");
    QTest::addColumn<QList<int>>("waits");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<double>("learned");
    const QList<int> success{150, 400, 400, 650};
    const QList<int> rejected{150, 400, 450};
    QTest::newRow("success after 1.2 s") << FakeAiProvider::Streamed(Layout, false, true) << qint64(1200) << success
                                         << u"智能排版完成 · 2.8s · "_qs << 3.0;
    QTest::newRow("success after 200 s") << FakeAiProvider::Streamed(Layout, false, true) << qint64(200000) << success
                                         << u"智能排版完成 · 201.6s · "_qs << 90.0;
    QTest::newRow("lines not covered after 45 s") << FakeAiProvider::Streamed(ShortLayout, false, true) << qint64(45000)
                                                  << rejected << u"AI 结果未通过校验，已保持原样"_qs << 45.0;
    QTest::newRow("no JSON after 0.5 s") << FakeAiProvider::Streamed(u"我无法完成"_qs, false, true) << qint64(500)
                                         << rejected << u"AI 返回格式异常，已保持原样"_qs << 3.0;
    QTest::newRow("server error") << Reply::Body(500, "{\"error\":{\"message\":\"upstream down\"}}") << qint64(0)
                                  << QList<int>{150, 450} << u"AI 网络不可用，已保持原样"_qs << 6.0;
}

void tst_OcrWindowReflowRun::waitsAndLearningByOutcome()
{
    QFETCH(Reply, answer);
    QFETCH(qint64, answerMs);
    QFETCH(QList<int>, waits);
    QFETCH(QString, toast);
    QFETCH(double, learned);
    m_ai->Answer(answer);
    OcrWindow& window = Open();
    EnterView();
    const qint64 started = m_time.NowMs();
    StartToCall();
    if (answer.Chunks.value(0).WaitForGate)
        AnswerAfter(answerMs);
    // The run asks for exactly these waits, in this order.
    for (int ms : waits.mid(1))
        QVERIFY2(m_time.FireWhenPending(ms), qPrintable(QString::number(ms)));
    QTRY_VERIFY_WITH_TIMEOUT(window.ReflowStage() != 1, 20000);
    QVERIFY(RunWaits(m_time.Pending()).isEmpty());
    qint64 waited = 0;
    for (int ms : waits)
        waited += ms;
    QCOMPARE(m_time.NowMs() - started, answerMs + waited);
    QVERIFY2(window.TxtToast->text().startsWith(toast), qPrintable(window.TxtToast->text()));
    QCOMPARE(window.ExpectedAiSeconds(), learned);
    QVERIFY(!m_time.Ticking());
    QVERIFY(window.BtnStartReflow->isEnabled());
    QCOMPARE(window.TxtStartReflow->text(), u"重新排版"_qs);
    QCOMPARE(OcrWindowTest::CardTexts(window.LineItems()), SixLines);
    if (waits.size() == 4)
        return;
    QCOMPARE(window.ReflowStage(), 3);
    QVERIFY(window.ReflowCards().isEmpty());
    QVERIFY(!window.IsReflowApplied());
    QCOMPARE(StateTitle(window), u"排版未执行"_qs);
    QCOMPARE(StateDescription(window), u"网络不可用 / 结果未通过校验 · 已保持原样（宁可不排版，也不排错）"_qs);
    QCOMPARE(window.TxtReflowBox->toPlainText(), SixLines.join(u'\n'));
    QCOMPARE(BoxOpacity(window), 1.0);

    // The failed state's chip runs again like the start button.
    m_ai->Answer(FakeAiProvider::Streamed(Layout, false, true));
    StyledButton* retry = Chip(window, u"重试"_qs);
    QVERIFY(retry != nullptr);
    OcrWindowTest::Click(retry);
    QCOMPARE(window.ReflowStage(), 1);
    QVERIFY(m_time.FireWhenPending(150));
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), 2, 20000);
    AnswerAfter(1000);
    FinishSuccess();
    QCOMPARE(window.ReflowCards().size(), 4);
}

void tst_OcrWindowReflowRun::progressFollowsTheCurve_data()
{
    QTest::addColumn<QList<qint64>>("earlierAnswers");
    QTest::addColumn<QList<QPointF>>("ticks");
    QTest::addColumn<qint64>("answerMs");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<QStringList>("starvation");
    // 16 + 64 x (1 - (1 - t/d)^2) up to the expected time, then 80 + 0.4 per second up to 88.
    QTest::newRow("6 s expected, answer after 0.5 s")
        << QList<qint64>{}
        << QList<QPointF>{{0.1, 16 + 64 * (1 - (1 - 0.1 / 6) * (1 - 0.1 / 6))},
                          {0.5, 16 + 64 * (1 - (1 - 0.5 / 6) * (1 - 0.5 / 6))}}
        << qint64(500) << false
        << QStringList{u"[RfProg] 计时器饿死嫌疑：tick 间隔 400ms（名义 100ms），累计 tick=2"_qs};
    QTest::newRow("the cap 88 is reached at 26 s")
        << QList<qint64>{} << QList<QPointF>{{6, 80}, {25.9, 88 - 0.04}, {26, 88}, {26.3, 88}, {30, 88}}
        << qint64(30000) << true
        << QStringList{u"[RfProg] 计时器饿死嫌疑：tick 间隔 19900ms（名义 100ms），累计 tick=2"_qs,
                       u"[RfProg] 计时器饿死嫌疑：tick 间隔 3700ms（名义 100ms），累计 tick=5"_qs};
    QTest::newRow("3 s learned, answer after 13 s")
        << QList<qint64>{1200} << QList<QPointF>{{12.8, 83.92}, {13.0, 84}} << qint64(13000) << true << QStringList{};
}

void tst_OcrWindowReflowRun::progressFollowsTheCurve()
{
    QFETCH(QList<qint64>, earlierAnswers);
    QFETCH(QList<QPointF>, ticks);
    QFETCH(qint64, answerMs);
    QFETCH(bool, skipped);
    QFETCH(QStringList, starvation);
    OcrWindow& window = Open();
    EnterView();
    for (qint64 earlier : earlierAnswers)
        RunToDone(Layout, earlier);
    m_ai->Answer(FakeAiProvider::Streamed(Layout, false, true));
    StartToCall();
    LogWatch log;
    const qint64 callStart = m_time.NowMs();
    for (const QPointF& tick : ticks) {
        m_time.SetNow(callStart + qRound64(tick.x() * 1000));
        m_time.Tick();
        QVERIFY2(qAbs(window.ReflowProgress()->Progress() - tick.y()) < 0.001,
                 qPrintable(u"%1 s: %2"_qs.arg(tick.x()).arg(window.ReflowProgress()->Progress())));
    }
    m_time.SetNow(callStart + answerMs);
    m_ai->Release();
    QTRY_VERIFY_WITH_TIMEOUT(m_time.HasPending(400), 20000);
    const QStringList set = RfProgLines(log, u"[RfProg] 设值 "_qs);
    QCOMPARE(set.size(), 1);
    QCOMPARE(set.constFirst().endsWith(u" → 84.0（被单调守卫跳过）"_qs), skipped);
    QCOMPARE(window.ReflowProgress()->Progress(), skipped ? std::max(84.0, ticks.constLast().y()) : 84.0);
    QCOMPARE(log.Messages(u"WARN"_qs).filter(u"[RfProg]"_qs), starvation);
    // The clock label shows the run's time at the last tick; the run began 150 ms before the call.
    const auto* clock = window.ReflowStateBar()->findChildren<TextBlock*>().at(1);
    const double runSeconds = double(qRound64(ticks.constLast().x() * 1000) + 150) / 1000.0;
    QCOMPARE(clock->text(), QLocale::c().toString(runSeconds, 'f', 1) + u"s"_qs);
    FinishSuccess();
}

void tst_OcrWindowReflowRun::aChangeDuringTheWaitLeavesTheCardsAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a card edited") << u"edit"_qs;
    QTest::newRow("a card deleted") << u"delete"_qs;
    QTest::newRow("new content") << u"content"_qs;
}

void tst_OcrWindowReflowRun::aChangeDuringTheWaitLeavesTheCardsAlone()
{
    QFETCH(QString, change);
    OcrWindow& window = Open();
    EnterView();
    RunToDone(Layout, 1000);
    const QStringList firstCards = OcrWindowTest::CardTexts(window.ReflowCards());
    m_ai->Answer(FakeAiProvider::Streamed(Layout, false, true));
    StartToCall();
    // Nothing of the last result remains once a run starts.
    QVERIFY(window.ReflowCards().isEmpty());

    QStringList lines = SixLines;
    if (change == u"content") {
        lines = QStringList{u"新的一"_qs, u"新的二"_qs, u"新的三"_qs, u"新的四"_qs, u"新的五"_qs, u"新的六"_qs};
        OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(), OcrWindow::Lines(OcrWindowTest::Regions(lines)), 1);
        QCOMPARE(OcrWindow::CurrentInstance(), &window);
    } else {
        OcrWindowTest::Click(window.RadViewLines);
        QVERIFY(!window.IsReflowViewShown());
        if (change == u"edit") {
            OcrWindowTest::AppendToCard(window, 2, u"x"_qs);
            lines[2] += u"x"_qs;
        } else {
            window.CardOf(window.LineItems().at(5))->DeleteLineAction()->trigger();
            lines.removeLast();
        }
        QTRY_COMPARE_WITH_TIMEOUT(OcrWindowTest::CardTexts(window.LineItems()), lines, 20000);
    }
    AnswerAfter(1000);
    QVERIFY(m_time.FireWhenPending(400));
    QVERIFY(m_time.FireWhenPending(450));
    QTRY_COMPARE_WITH_TIMEOUT(window.ReflowStage(), 3, 20000);
    QCOMPARE(window.TxtToast->text(), u"AI 排版未执行，已保持原样"_qs);
    QVERIFY(window.ReflowCards().isEmpty());
    QVERIFY(!window.IsReflowApplied());
    QCOMPARE(OcrWindowTest::CardTexts(window.LineItems()), lines);
    QVERIFY(!firstCards.isEmpty());
    QVERIFY(!m_time.Ticking());
    QVERIFY(window.BtnStartReflow->isEnabled());
}

// ---- the start checks

void tst_OcrWindowReflowRun::twoCardsAreTooFewAndDropTheEarlierResult()
{
    OcrWindow& window = Open({u"甲"_qs, u"乙"_qs, u"丙"_qs});
    EnterView();
    RunToDone(uR"({"blocks":[{"type":"para","lines":[0,1,2]}]})"_qs, 1000);
    QCOMPARE(window.ReflowCards().size(), 1);
    QVERIFY(window.IsReflowApplied());

    OcrWindowTest::Click(window.RadViewLines);
    window.CardOf(window.LineItems().at(2))->DeleteLineAction()->trigger();
    OcrWindowTest::Click(window.BtnReflowView);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsConnCheckRunning(), 20000);
    OcrWindowTest::Click(window.BtnStartReflow);
    QCOMPARE(window.TxtToast->text(), u"行数太少，无需排版"_qs);
    QCOMPARE(window.ReflowStage(), 2);
    QVERIFY(window.ReflowCards().isEmpty());
    QVERIFY(!window.IsReflowApplied());
    QVERIFY(!m_time.HasPending(150));
    QCOMPARE(m_ai->Chats().size(), 1);
}

void tst_OcrWindowReflowRun::mergedEditsAreSent()
{
    OcrWindow& window = Open({u"甲"_qs, u"乙"_qs, u"丙"_qs});
    OcrWindowTest::Click(window.RadViewMerged);
    QVERIFY(window.IsMergedView());
    window.TxtAllLines->setFocus();
    window.TxtAllLines->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.TxtAllLines, u"x"_qs);
    EnterView();
    m_ai->Answer(FakeAiProvider::Streamed(uR"({"blocks":[{"type":"para","lines":[0,1,2]}]})"_qs, false, true));
    StartToCall();
    QCOMPARE(window.BuildAiInputLines().at(2).Text, u"丙x"_qs);
    QVERIFY(PromptOf(m_ai->Chats().constFirst()).contains(u"\n2. 丙x | x=0,y=40,h=16.0 conf=0.90\n"_qs));
    AnswerAfter(1000);
    FinishSuccess();
    // Leaving goes back to the merged text, which holds the edit.
    OcrWindowTest::Click(window.BtnReflowView);
    QVERIFY(window.IsMergedView());
    QVERIFY(window.RadViewMerged->isChecked());
    QCOMPARE(window.TxtAllLines->toPlainText(), u"甲\n乙\n丙x"_qs);
}

void tst_OcrWindowReflowRun::retryChecksTheServiceFirst()
{
    m_ai->Answer(Reply::Body(500, "{\"error\":{\"message\":\"upstream down\"}}"));
    OcrWindow& window = Open();
    EnterView();
    StartToCall();
    QVERIFY(m_time.FireWhenPending(450));
    QTRY_COMPARE_WITH_TIMEOUT(window.ReflowStage(), 3, 20000);

    // The service went away: the lamp says so before any request.
    FakeAiProvider::Unconfigure();
    OcrWindowTest::Click(Chip(window, u"重试"_qs));
    QCOMPARE(window.TxtToast->text(), u"未配置 AI 服务，请先在设置中配置 AI 识图"_qs);
    QVERIFY(StyleClasses::Has(window.ConnLamp, u"lampBad"_qs));
    QCOMPARE(window.TxtConnSub->text(), u"未配置 AI 服务"_qs);
    QVERIFY(!window.BtnStartReflow->isEnabled());
    QCOMPARE(window.ReflowStage(), 3);

    // Configured again but unreachable: a press checks again.
    m_ai->Configure();
    m_ai->SetModelsReply(Reply::Body(401, "bad key"));
    const int checks = m_ai->ModelRequests();
    OcrWindowTest::Click(Chip(window, u"重试"_qs));
    QCOMPARE(window.TxtToast->text(), u"AI 未连接，点击状态灯重新检测"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->ModelRequests(), checks + 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsConnCheckRunning(), 20000);
    QCOMPARE(m_ai->Chats().size(), 1);
    QCOMPARE(window.ReflowStage(), 3);
}

void tst_OcrWindowReflowRun::initialViewRefusesTheStart()
{
    OcrWindow& window = Open();
    OcrWindowTest::AppendToCard(window, 0, u"x"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(window.BtnInitMod->isEnabled(), 20000);
    OcrWindowTest::Click(window.BtnInitMod);
    QVERIFY(window.IsInitialViewShown());
    EnterView();
    QCOMPARE(StateTitle(window), u"正在查看初始识别"_qs);
    QCOMPARE(StateDescription(window), u"只读对照 · 点击右侧「返回修改」回到编辑结果"_qs);
    QCOMPARE(window.TxtReflowBox->toPlainText(), SixLines.join(u'\n'));
    // The check has enabled the button; the press only says why not.
    QVERIFY(window.BtnStartReflow->isEnabled());
    OcrWindowTest::Click(window.BtnStartReflow);
    QCOMPARE(window.TxtToast->text(), u"请先切回「修改」再排版"_qs);
    QCOMPARE(window.ReflowStage(), 0);
    QVERIFY(!m_time.HasPending(150));

    OcrWindowTest::Click(Chip(window, u"返回修改"_qs));
    QVERIFY(!window.IsInitialViewShown());
    QTRY_COMPARE_WITH_TIMEOUT(StateTitle(window), u"尚未排版"_qs, 20000);
    QCOMPARE(StateDescription(window),
             u"上方为 OCR 原始识别结果 · 点击右下角「开始排版」由 AI 治理断句 / 空格 / 符号 / 段落"_qs);
    QCOMPARE(window.LineItems().at(0)->CurrentText(), u"第一章x"_qs);
    QCOMPARE(window.TxtReflowBox->toPlainText().section(u'\n', 0, 0), u"第一章x"_qs);
}

// ---- the panel

void tst_OcrWindowReflowRun::enteringAlwaysChecksAndLeavingReturnsToTheMode_data()
{
    QTest::addColumn<bool>("merged");
    QTest::newRow("from the lines") << false;
    QTest::newRow("from the merged text") << true;
}

void tst_OcrWindowReflowRun::enteringAlwaysChecksAndLeavingReturnsToTheMode()
{
    QFETCH(bool, merged);
    OcrWindow& window = Open();
    if (merged)
        OcrWindowTest::Click(window.RadViewMerged);
    EnterView();
    QCOMPARE(m_ai->ModelRequests(), 1);
    QVERIFY(!window.RadViewLines->isChecked());
    QVERIFY(!window.RadViewMerged->isChecked());
    QVERIFY(!window.TglLinkage->isEnabled());
    QVERIFY(!window.TglEdit->isEnabled());
    QVERIFY(window.PanelReflow->isVisible());
    QVERIFY(!window.ScrollTxt->isVisible());
    RunToDone(Layout, 1000);

    OcrWindowTest::Click(window.BtnReflowView);
    QVERIFY(!window.IsReflowViewShown());
    QVERIFY(!window.PanelReflow->isVisible());
    QCOMPARE(window.RadViewMerged->isChecked(), merged);
    QCOMPARE(window.RadViewLines->isChecked(), !merged);
    QCOMPARE(window.IsMergedView(), merged);
    QCOMPARE(window.PanelMergedEditor->isVisible(), merged);
    QCOMPARE(window.ScrollTxt->isVisible(), !merged);
    QCOMPARE(window.TglEdit->isEnabled(), !merged);

    // A finished result is shown again, and the service checked again.
    EnterView();
    QCOMPARE(m_ai->ModelRequests(), 2);
    QCOMPARE(StateTitle(window), u"排版完成"_qs);
    // A radio button leaves the view for its own mode.
    OcrWindowTest::Click(merged ? window.RadViewLines : window.RadViewMerged);
    QVERIFY(!window.IsReflowViewShown());
    QVERIFY(!window.BtnReflowView->isChecked());
    QCOMPARE(window.IsMergedView(), !merged);
}

void tst_OcrWindowReflowRun::doneSummaryTellsOfChangedSources()
{
    OcrWindow& window = Open();
    EnterView();
    ChoosePolishLevel(2);
    m_ai->Answer(FakeAiProvider::Streamed(Layout, false, true));
    OcrWindowTest::Click(window.BtnStartReflow);
    QStringList labels;
    for (const auto* chip : window.StepChips())
        labels << chip->findChild<TextBlock*>()->text();
    QCOMPARE(labels, (QStringList{u"收集行数据"_qs, u"AI 推理 · 润色Ⅱ"_qs, u"校验决策"_qs, u"应用 · 标注修正"_qs}));
    QVERIFY(m_time.FireWhenPending(150));
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), 1, 20000);
    AnswerAfter(1000);
    FinishSuccess();
    QCOMPARE(StateDescription(window), u"6 行 → 4 块 · 标题 1 · 段落 1 · 列表 2 · 独立行 0 · 润色Ⅱ 修正 1 处"_qs);

    OcrWindowTest::Click(window.RadViewLines);
    OcrWindowTest::AppendToCard(window, 3, u"x"_qs);
    EnterView();
    QCOMPARE(StateDescription(window),
             u"6 行 → 4 块 · 标题 1 · 段落 1 · 列表 2 · 独立行 0 · 原文已修改，建议重新排版 · 润色Ⅱ 修正 1 处"_qs);
}

void tst_OcrWindowReflowRun::copyWithoutSelectionCopiesAll()
{
    OcrWindow& window = Open();
    EnterView();
    auto* menu = window.findChild<QMenu*>(u"MnuReflowBox"_qs);
    QVERIFY(menu != nullptr);
    const auto choose = [&](const QString& entry) {
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                          window.TxtReflowBox->viewport()->mapTo(&window, QPoint(20, 10)));
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 20000);
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions()) {
            if (candidate->text() == entry)
                action = candidate;
        }
        QVERIFY(action != nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 20000);
    };
    QGuiApplication::clipboard()->clear();
    choose(u"复制"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), SixLines.join(u'\n'), 20000);
    QCOMPARE(window.TxtToast->text(), u"无选区，已复制全部文本"_qs);
    QCOMPARE(window.TxtReflowBox->textCursor().selectedText().size(), SixLines.join(u'\n').size());

    // With a selection only it goes.
    QTextCursor cursor = window.TxtReflowBox->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    window.TxtReflowBox->setTextCursor(cursor);
    window.ShowToast(u"-"_qs);
    choose(u"复制"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"第一章"_qs, 20000);
    QCOMPARE(window.TxtToast->text(), u"-"_qs);
    choose(u"全选"_qs);
    QCOMPARE(window.TxtReflowBox->textCursor().selectedText().size(), SixLines.join(u'\n').size());
}

QTEST_MAIN(tst_OcrWindowReflowRun)
#include "tst_OcrWindowReflowRun.moc"
