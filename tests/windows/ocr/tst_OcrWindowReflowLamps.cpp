// The reflow tool bar's lamps of the result window: the connection check
// against an AI provider on a loopback server, the polish level menu and the
// Markdown pill, through presses on them.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "ReflowTestSupport.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/StyledEllipse.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

using OcrWindowTest::FakeAiProvider;
using OcrWindowTest::ManualWindowTime;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::OcrWindow;
using Ostrane::Windows::StyledEllipse;
using Reply = FakeAiProvider::Reply;

namespace {

const QStringList FourLines{u"标题"_qs, u"第一行"_qs, u"第二行"_qs, u"结尾"_qs};
const QString Layout =
    uR"({"blocks":[{"type":"title","lines":[0]},{"type":"para","lines":[1,2]},{"type":"line","lines":[3]}]})"_qs;

QString LampState(const OcrWindow& window)
{
    QStringList states;
    for (const QString& name : {u"lampChecking"_qs, u"lampOk"_qs, u"lampBad"_qs}) {
        if (StyleClasses::Has(window.ConnLamp, name))
            states << name;
    }
    return states.join(u',');
}

} // namespace

class tst_OcrWindowReflowLamps : public QObject, private OcrWindowTest::ReflowWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unconfiguredNeedsNoNetwork();
    void protocolFollowsTheSetting_data();
    void protocolFollowsTheSetting();
    void connectedShowsModelAndLatency();
    void errorIsCutTo26_data();
    void errorIsCutTo26();
    void oneCheckAtATime();
    void aRunKeepsTheStartDisabled();
    void polishMenuListsTheLevels();
    void polishChoiceTellsOnlyAfterARun();
    void markdownPillRedrawsOnlyAFinishedResult();

private:
    OcrWindow& Open(const QStringList& texts = FourLines);
    QWidget* OpenPolishMenu();
    void RunToDone();
};

void tst_OcrWindowReflowLamps::init()
{
    InitFixture();
}

void tst_OcrWindowReflowLamps::cleanup()
{
    CleanupFixture();
}

OcrWindow& tst_OcrWindowReflowLamps::Open(const QStringList& texts)
{
    return OpenWindow(texts);
}

QWidget* tst_OcrWindowReflowLamps::OpenPolishMenu()
{
    OcrWindowTest::Click(m_window->LampPolish);
    const bool shown = QTest::qWaitFor([&] { return m_window->PolishMenu() && m_window->PolishMenu()->IsOpen(); });
    return shown ? m_window->PolishMenu()->Content() : nullptr;
}

void tst_OcrWindowReflowLamps::RunToDone()
{
    m_ai->Answer(FakeAiProvider::Streamed(Layout));
    const qsizetype chats = m_ai->Chats().size();
    OcrWindowTest::Click(m_window->BtnStartReflow);
    QVERIFY(m_time.FireWhenPending(150));
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), chats + 1, 20000);
    for (int ms : {400, 400, 650})
        QVERIFY(m_time.FireWhenPending(ms));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->ReflowStage(), 2, 20000);
}

// ---- connection

void tst_OcrWindowReflowLamps::unconfiguredNeedsNoNetwork()
{
    FakeAiProvider::Unconfigure();
    OcrWindow& window = Open();
    QCOMPARE(LampState(window), u"lampChecking"_qs);
    QCOMPARE(window.TxtConnState->text(), u"检测中…"_qs);
    EnterView();
    QCOMPARE(LampState(window), u"lampBad"_qs);
    QCOMPARE(window.TxtConnState->text(), u"AI 未连接"_qs);
    QCOMPARE(window.TxtConnSub->text(), u"检查设置 → AI 识图"_qs);
    QVERIFY(!window.BtnStartReflow->isEnabled());
    QVERIFY(m_ai->Server().Requests().isEmpty());
}

void tst_OcrWindowReflowLamps::protocolFollowsTheSetting_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("messages");
    QTest::newRow("claude") << u"claude"_qs << true;
    QTest::newRow("CLAUDE") << u"CLAUDE"_qs << true;
    QTest::newRow("Anthropic") << u"Anthropic"_qs << true;
    QTest::newRow("OpenAI") << u"OpenAI"_qs << false;
    QTest::newRow("anything else") << u"gemini"_qs << false;
}

void tst_OcrWindowReflowLamps::protocolFollowsTheSetting()
{
    QFETCH(QString, protocol);
    QFETCH(bool, messages);
    m_ai->Configure(protocol);
    Open();
    EnterView();
    QCOMPARE(m_ai->Server().Requests().size(), 1);
    const FakeAiProvider::Request request = m_ai->Server().Requests().constFirst();
    QCOMPARE(request.Path, QByteArray("/v1/models"));
    QCOMPARE(request.Header("x-api-key"), messages ? QByteArray("sk-reflow") : QByteArray());
    QCOMPARE(request.Header("Authorization"), messages ? QByteArray() : QByteArray("Bearer sk-reflow"));
}

void tst_OcrWindowReflowLamps::connectedShowsModelAndLatency()
{
    OcrWindow& window = Open();
    QVERIFY(!window.BtnStartReflow->isEnabled());
    EnterView();
    QCOMPARE(LampState(window), u"lampOk"_qs);
    QCOMPARE(window.TxtConnState->text(), u"AI 已连接"_qs);
    QVERIFY2(QRegularExpression(u"^m-reflow · \\d+ms$"_qs).match(window.TxtConnSub->text()).hasMatch(),
             qPrintable(window.TxtConnSub->text()));
    QVERIFY(window.BtnStartReflow->isEnabled());
    QVERIFY(window.IsAiConnected());
    QCOMPARE(window.ConnError(), u""_qs);
}

void tst_OcrWindowReflowLamps::errorIsCutTo26_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    // The service says "HTTP 401 R: " (12 characters) and the body.
    QTest::newRow("30 characters") << QByteArray("abcdefghijklmnopqr") << u"HTTP 401 R: abcdefghijklmn…"_qs;
    QTest::newRow("26 characters") << QByteArray("abcdefghijklmn") << u"HTTP 401 R: abcdefghijklmn"_qs;
}

void tst_OcrWindowReflowLamps::errorIsCutTo26()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    Reply refused = Reply::Body(401, body, "text/plain");
    refused.Reason = QByteArray("R");
    m_ai->SetModelsReply(refused);
    OcrWindow& window = Open();
    EnterView();
    QCOMPARE(window.ConnError(), u"HTTP 401 R: "_qs + QString::fromLatin1(body));
    QCOMPARE(LampState(window), u"lampBad"_qs);
    QCOMPARE(window.TxtConnState->text(), u"AI 未连接"_qs);
    QCOMPARE(window.TxtConnSub->text(), shown);
    QVERIFY(!window.BtnStartReflow->isEnabled());
}

void tst_OcrWindowReflowLamps::oneCheckAtATime()
{
    Reply held = Reply::Body(200, "{\"data\":[{\"id\":\"m-reflow\"}]}");
    held.Chunks.first().WaitForGate = true;
    m_ai->SetModelsReply(held);
    OcrWindow& window = Open();
    OcrWindowTest::Click(window.BtnReflowView);
    QVERIFY(window.IsConnCheckRunning());
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->ModelRequests(), 1, 20000);
    QCOMPARE(LampState(window), u"lampChecking"_qs);
    QCOMPARE(window.TxtConnState->text(), u"检测中…"_qs);
    QCOMPARE(window.TxtConnSub->text(), u"AI 智能排版服务"_qs);
    OcrWindowTest::Click(window.ConnLampGroup());
    OcrWindowTest::Click(window.ConnLampGroup());
    m_ai->Release();
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsConnCheckRunning(), 20000);
    QCOMPARE(m_ai->ModelRequests(), 1);
    QCOMPARE(LampState(window), u"lampOk"_qs);

    // A press on the lamp checks again once the check is over.
    m_ai->SetModelsReply(Reply::Body(200, "{\"data\":[]}"));
    OcrWindowTest::Click(window.ConnLampGroup());
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->ModelRequests(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsConnCheckRunning(), 20000);
    QCOMPARE(window.TxtConnState->text(), u"AI 已连接"_qs);
}

void tst_OcrWindowReflowLamps::aRunKeepsTheStartDisabled()
{
    OcrWindow& window = Open();
    EnterView();
    m_ai->Answer(FakeAiProvider::Streamed(Layout, false, true));
    OcrWindowTest::Click(window.BtnStartReflow);
    QVERIFY(m_time.FireWhenPending(150));
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), 1, 20000);
    OcrWindowTest::Click(window.ConnLampGroup());
    QTRY_COMPARE_WITH_TIMEOUT(m_ai->ModelRequests(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsConnCheckRunning(), 20000);
    QCOMPARE(window.TxtConnState->text(), u"AI 已连接"_qs);
    QVERIFY(!window.BtnStartReflow->isEnabled());
    m_ai->Release();
    for (int ms : {400, 400, 650})
        QVERIFY(m_time.FireWhenPending(ms));
    QTRY_COMPARE_WITH_TIMEOUT(window.ReflowStage(), 2, 20000);
    QVERIFY(window.BtnStartReflow->isEnabled());
}

// ---- polish level

void tst_OcrWindowReflowLamps::polishMenuListsTheLevels()
{
    OcrWindow& window = Open();
    EnterView();
    QWidget* menu = OpenPolishMenu();
    QVERIFY(menu != nullptr);
    // Above the pill.
    QVERIFY(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()).bottom() <
            window.LampPolish->mapToGlobal(QPoint(0, 0)).y());

    QWidget* option0 = menu->findChild<QWidget*>(u"PolishOption0"_qs);
    QVERIFY(option0 != nullptr);
    QLayout* rows = option0->parentWidget()->layout();
    QStringList seen;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (row->findChild<QWidget*>(u"PolishMenuSeparator"_qs)) {
            seen << u"separator"_qs;
            continue;
        }
        QStringList texts;
        if (auto* text = qobject_cast<TextBlock*>(row))
            texts << text->text();
        for (const TextBlock* text : row->findChildren<TextBlock*>())
            texts << text->text();
        seen << texts.join(u'|');
    }
    QCOMPARE(seen, (QStringList{u"润色级别"_qs, u"关闭|仅排版"_qs, u"separator"_qs, u"轻度|仅修错字"_qs,
                                u"中度|错字 + 补全"_qs, u"深度|全面治理"_qs}));
    QCOMPARE(menu->findChild<QWidget*>(u"PolishOption0"_qs)->findChild<StyledEllipse*>()->StrokeThickness(), 0.0);
    QCOMPARE(menu->findChild<QWidget*>(u"PolishOption1"_qs)->findChild<StyledEllipse*>()->StrokeThickness(), 1.2);
    QVERIFY(menu->findChild<QWidget*>(u"PolishOption0"_qs)->findChild<StyledEllipse*>()->Fill().style() != Qt::NoBrush);

    // The current level closes the menu and says nothing.
    window.ShowToast(u"-"_qs);
    OcrWindowTest::Click(option0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.PolishMenu(), 20000);
    QCOMPARE(window.TxtToast->text(), u"-"_qs);
    QCOMPARE(window.PolishLevel(), 0);
    QCOMPARE(window.TxtPolishLabel->text(), u"润色"_qs);
    QVERIFY(!StyleClasses::Has(window.LampPolish, u"on"_qs));

    // Before any run a choice only changes the pill.
    menu = OpenPolishMenu();
    QVERIFY(menu != nullptr);
    OcrWindowTest::Click(menu->findChild<QWidget*>(u"PolishOption3"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!window.PolishMenu(), 20000);
    QCOMPARE(window.PolishLevel(), 3);
    QCOMPARE(window.TxtPolishLabel->text(), u"润色 Ⅲ"_qs);
    QVERIFY(StyleClasses::Has(window.LampPolish, u"on"_qs));
    QCOMPARE(window.TxtToast->text(), u"-"_qs);
    QCOMPARE(window.ReflowStage(), 0);
}

void tst_OcrWindowReflowLamps::polishChoiceTellsOnlyAfterARun()
{
    OcrWindow& window = Open();
    EnterView();
    RunToDone();
    QWidget* menu = OpenPolishMenu();
    QVERIFY(menu != nullptr);
    OcrWindowTest::Click(menu->findChild<QWidget*>(u"PolishOption2"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!window.PolishMenu(), 20000);
    QCOMPARE(window.TxtToast->text(), u"润色已设为中度 · 重新排版生效"_qs);
    QCOMPARE(window.TxtPolishLabel->text(), u"润色 Ⅱ"_qs);
    QVERIFY(StyleClasses::Has(window.LampPolish, u"on"_qs));
    // It never starts a run.
    QCOMPARE(window.ReflowStage(), 2);
    QVERIFY(!m_time.HasPending(150));
    QCOMPARE(m_ai->Chats().size(), 1);

    // New content turns the level off again.
    OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(), OcrWindow::Lines(OcrWindowTest::Regions(FourLines)), 1);
    QCOMPARE(window.PolishLevel(), 0);
    QCOMPARE(window.TxtPolishLabel->text(), u"润色"_qs);
    QVERIFY(!StyleClasses::Has(window.LampPolish, u"on"_qs));
    QCOMPARE(window.ReflowStage(), 0);
    QCOMPARE(window.TxtStartReflow->text(), u"开始排版"_qs);
}

// ---- Markdown

void tst_OcrWindowReflowLamps::markdownPillRedrawsOnlyAFinishedResult()
{
    OcrWindow& window = Open();
    EnterView();
    const QString raw = FourLines.join(u'\n');
    QCOMPARE(window.TxtReflowBox->toPlainText(), raw);
    OcrWindowTest::Click(window.LampMd);
    QVERIFY(window.IsMarkdownLampOn());
    QVERIFY(StyleClasses::Has(window.LampMd, u"on"_qs));
    QCOMPARE(window.ReflowStage(), 0);
    QCOMPARE(window.TxtReflowBox->toPlainText(), raw);

    // The next finished run shows Markdown at once.
    RunToDone();
    QVERIFY(!window.TxtReflowBox->isVisible());
    const auto* markdown = OcrWindowTest::ShownMarkdown(window);
    QVERIFY(markdown != nullptr);
    QCOMPARE(markdown->Markdown(), window.BuildMarkdownFromItems());
    QVERIFY(markdown->Markdown().startsWith(u"## 标题"_qs));
    QCOMPARE(markdown->BaseFontSize(), 13.0);
    QCOMPARE(markdown->focusPolicy(), Qt::StrongFocus);
    QVERIFY(window.ReflowDocSelection() != nullptr);
    OcrWindowTest::Click(window.LampMd);
    QVERIFY(!StyleClasses::Has(window.LampMd, u"on"_qs));
    QCOMPARE(OcrWindowTest::ShownMarkdown(window), nullptr);
    QCOMPARE(OcrWindowTest::ShownBlockTexts(window), (QStringList{u"标题"_qs, u"第一行第二行"_qs, u"结尾"_qs}));
    OcrWindowTest::Click(window.LampMd);
    QTRY_VERIFY(OcrWindowTest::ShownMarkdown(window) != nullptr);
    QCOMPARE(OcrWindowTest::ShownMarkdown(window)->Markdown(), window.BuildMarkdownFromItems());

    OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(), OcrWindow::Lines(OcrWindowTest::Regions(FourLines)), 1);
    QVERIFY(!window.IsMarkdownLampOn());
    QVERIFY(!StyleClasses::Has(window.LampMd, u"on"_qs));
}

QTEST_MAIN(tst_OcrWindowReflowLamps)
#include "tst_OcrWindowReflowLamps.moc"
