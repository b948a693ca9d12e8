#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include "base/util/JsonTree.h"
#include "controls/ContinuousBorder.h"
#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/text/PlainTextPane.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using Ostrane::Controls::StyleClasses;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::JsonTree;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationResult;
using Ostrane::Core::TranslationService;
using Ostrane::Core::TranslationTextPair;
using Ostrane::Core::UsageStatistics;
using Ostrane::Windows::TranslationResultWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Pairs = QList<TranslationTextPair>;

Q_DECLARE_METATYPE(Pairs)
Q_DECLARE_METATYPE(AppSettings)
Q_DECLARE_METATYPE(TranslationResult)

namespace {

constexpr int Long = 20000;

// The free service's request as the test reads it: the target's display
// name and the numbered sentences.
struct FreeRequest
{
    QString Target;
    QJsonArray Segments;
};

FreeRequest Parse(const LoopbackHttpServer::Request& request)
{
    const JsonTree body = JsonTree::Parse(request.Body);
    const QString prompt = body.Member(u"messages")->Elements().at(0).Member(u"content")->Text();
    FreeRequest parsed;
    const QString lead = u"一次性翻译为"_qs;
    const qsizetype at = prompt.indexOf(lead) + lead.size();
    parsed.Target = prompt.mid(at, prompt.indexOf(u'，', at) - at);
    const QString marker = u"\n原文：\n"_qs;
    parsed.Segments = QJsonDocument::fromJson(prompt.mid(prompt.lastIndexOf(marker) + marker.size()).toUtf8()).array();
    return parsed;
}

// Each sentence comes back in upper case after the target's name.
Reply Translated(const LoopbackHttpServer::Request& request)
{
    const FreeRequest parsed = Parse(request);
    QJsonArray segments;
    for (const QJsonValue& segment : parsed.Segments) {
        const QJsonObject item = segment.toObject();
        QJsonObject answer;
        answer.insert(u"id"_qs, item.value(u"id"));
        answer.insert(u"text"_qs,
                      QString(u"["_qs + parsed.Target + u"] "_qs + item.value(u"text").toString().toUpper()));
        segments.append(answer);
    }
    return Tamrix::Test::FreeServiceAnswer(QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"segments"_qs, QJsonValue(segments)}}).toJson(QJsonDocument::Compact)));
}

// Fails every text with an error of its own.
class ThrowingProvider final : public ITranslationProvider
{
public:
    QFuture<TextTranslationResult> TranslateTextAsync(const QString&, const QString&, const QString&,
                                                      std::stop_token) override
    {
        return QtFuture::makeExceptionalFuture<TextTranslationResult>(
            std::make_exception_ptr(std::runtime_error("连接被重置")));
    }
    TranslationProvider Kind() const override { return TranslationProvider::Baidu; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray&, const QString&, const QString&,
                                                        std::stop_token) override
    {
        return QtFuture::makeReadyFuture(ImageTranslationResult{});
    }
};

AppSettings Settings(const QString& provider = u"BilibiliIndex"_qs, const QString& key = {})
{
    AppSettings settings;
    settings.TranslateProvider = provider;
    settings.BaiduAppId = key;
    settings.BaiduSecretKey = key;
    return settings;
}

QString Status(const TranslationResultWindow* window)
{
    return window->TxtStatus->text();
}

// The status begins with the text; an empty text asks for an empty status.
bool StatusStarts(const TranslationResultWindow* window, const QString& text)
{
    return text.isEmpty() ? Status(window).isEmpty() : Status(window).startsWith(text);
}

bool Warned(const QWidget* widget)
{
    return StyleClasses::Has(widget, u"warn"_qs);
}

QString PickedCode(const QComboBox* picker)
{
    return picker->currentData().toString();
}

TranslationResult Result(const QString& source, const QString& translation, const QString& from = u"auto"_qs,
                         const QString& to = u"zh"_qs, const QString& detected = {}, double seconds = 1.0,
                         const Pairs& pairs = {})
{
    return TranslationResult::Ok(source, translation, from, to, detected, u"bilibili-index"_qs, seconds, pairs);
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, key, modifiers);
}

} // namespace

class tst_TranslationResultWindow : public QObject
{
    Q_OBJECT

private:
    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // The next request's answer waits for the server's gate.
    bool m_holdNext = false;
    QList<QPointer<TranslationResultWindow>> m_windows;
    std::unique_ptr<QSignalSpy> m_finished;

    TranslationResultWindow* Keep(TranslationResultWindow* window)
    {
        m_windows.append(window);
        return window;
    }

    // Shown with the focus in the source, as the caller does; its runs are
    // counted from before it could answer.
    TranslationResultWindow* Shown(TranslationResultWindow* window)
    {
        m_finished = std::make_unique<QSignalSpy>(window, &TranslationResultWindow::TranslationFinished);
        Keep(window)->show();
        window->activateWindow();
        window->TxtSource->setFocus();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window was never exposed");
        return window;
    }

    int Requests() const { return static_cast<int>(m_server->Requests().size()); }

    FreeRequest LastRequest() const { return Parse(m_server->Requests().constLast()); }

    // The shown window's runs have ended this many times.
    bool Finished(int count)
    {
        return QTest::qWaitFor([&] { return m_finished->count() >= count; }, Long);
    }

private slots:
    void init()
    {
        m_holdNext = false;
        m_server = std::make_unique<LoopbackHttpServer>();
        m_server->SetResponder([this](const LoopbackHttpServer::Request& request) {
            Reply reply = Translated(request);
            if (m_holdNext) {
                m_holdNext = false;
                reply.Chunks.first().WaitForGate = true;
            }
            return reply;
        });
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<ITranslationProvider> {
                if (config.Provider == TranslationProvider::Baidu)
                    return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(u"A"_qs, u"K"_qs, &m_client, Long,
                                                                                     m_server->Url());
                return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, Long,
                                                                                         m_server->Url());
            });
    }

    void cleanup()
    {
        for (const QPointer<TranslationResultWindow>& window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        m_finished.reset();
        // Lets any held answer go before its server does.
        m_server->OpenGate();
        TranslationService::SetProviderFactory({});
        m_server.reset();
    }

    void opensWithItsFrameAndNamedControls()
    {
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::FromResult(Result(u"hello"_qs, u"你好"_qs, u"en"_qs, u"zh"_qs), Settings()));
        QCOMPARE(window->windowTitle(), u"翻译 - Tamrix"_qs);
        QCOMPARE(window->size(), QSize(760, 520));
        QCOMPARE(window->minimumSize(), QSize(600, 400));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY((window->geometry().center() - screen.center()).manhattanLength() <= 2);
        QCOMPARE(window->TitleBar->height(), 36);
        QCOMPARE(window->findChild<QWidget*>(u"ToolBar"_qs)->height(), 46);
        QCOMPARE(window->findChild<QWidget*>(u"StatusBar"_qs)->height(), 24);

        QCOMPARE(window->BtnMinimize->toolTip(), u"最小化"_qs);
        QCOMPARE(window->BtnMaximize->toolTip(), u"最大化"_qs);
        QCOMPARE(window->BtnMaximize->accessibleName(), u"最大化或还原"_qs);
        QCOMPARE(window->BtnClose->toolTip(), u"关闭"_qs);
        QCOMPARE(window->BtnClose->accessibleName(), u"关闭翻译窗口"_qs);
        QCOMPARE(window->BtnCopy->toolTip(), u"复制译文，有选区时优先复制选区（Ctrl+Shift+C）"_qs);
        QCOMPARE(window->BtnSwap->toolTip(), u"交换语言（Ctrl+S）"_qs);
        QCOMPARE(window->BtnReTranslate->toolTip(), u"重新翻译（Ctrl+R）"_qs);
        QCOMPARE(window->BtnTranslate->toolTip(), u"翻译（Ctrl+Enter）"_qs);
        QCOMPARE(window->DividerGrip->toolTip(), u"拖动调整宽度 · 点击收展原文 · 双击复位"_qs);
        QCOMPARE(window->ChkSentenceLink->text(), u"逐句联动"_qs);
        QVERIFY(!window->ChkSentenceLink->isChecked());
        QCOMPARE(window->ChkSentenceLink->toolTip(),
                 u"仅切换已有原文与译文的定位高亮，不重新翻译；无可靠句对时保留原文与译文。"_qs);
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 开"_qs);
        QCOMPARE(window->TxtHint->text(), u"Ctrl+Enter 翻译"_qs);
        QVERIFY(window->StatusEngineBadge->isVisible());
        QCOMPARE(window->TxtStatusEngine->text(), u"bilibili-index"_qs);
        QCOMPARE(window->EmptyPanel->findChildren<Ostrane::Controls::TextBlock*>().constFirst()->text(),
                 u"在左侧原文栏输入或粘贴文本 · Ctrl+Enter 翻译"_qs);
        // Side by side, the drawer at its default width.
        QCOMPARE(window->SrcPane->width(), 200);
        QVERIFY(window->SrcPane->geometry().right() < window->TgtPane->geometry().left());
        QCOMPARE(window->TxtSourceLab->text(), u"原文 · 英语 · 5 字"_qs);
        QCOMPARE(window->TxtTargetLab->text(), u"译文 · 简体中文 · 2 字"_qs);
    }

    void iconsCarryTheirPathData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("data");
        QTest::newRow("minimise") << u"IconMinimize"_qs << u"M5 11.5h14v1H5z"_qs;
        QTest::newRow("maximise") << u"IconMaximize"_qs << u"M3 3h18v18H3V3zm2 2v14h14V5H5z"_qs;
        QTest::newRow("close") << u"IconClose"_qs << u"M6 6l12 12 M18 6L6 18"_qs;
        QTest::newRow("swap") << u"IconSwap"_qs
                              << u"M6.99 11L3 15l3.99 4v-3H14v-2H6.99v-3zM21 9l-3.99-4v3H10v2h7.01v3L21 9z"_qs;
        QTest::newRow("title")
            << u"IconTitle"_qs
            << u"M12.87 15.07l-2.54-2.51.03-.03c1.74-1.94 2.98-4.17 3.71-6.53H17V4h-7V2H8v2H1v1.99h11.17C11.5 7.92 "
               u"10.44 "
               u"9.75 9 11.35 8.07 10.32 7.3 9.19 6.69 8h-2c.73 1.63 1.73 3.17 2.98 4.56l-5.09 5.02L4 19l5-5 3.11 "
               u"3.11.76-2.04zM18.5 10h-2L12 22h2l1.12-3h4.75L21 22h2l-4.5-12zm-2.62 7l1.62-4.33L19.12 17h-3.24z"_qs;
        QTest::newRow("engine") << u"IconStatusEngineSpark"_qs
                                << u"M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 "
                                   u"6.5 9.5 1 12l5.5 2.5L9 20l2.5-5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 "
                                   u"1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z"_qs;
        QTest::newRow("refresh") << u"IconRefresh"_qs
                                 << u"M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 "
                                    u"6.84-2.55 7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 "
                                    u"0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z"_qs;
        QTest::newRow("empty") << u"IconEmpty"_qs
                               << u"M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 "
                                  u"16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 9H13z"_qs;
    }

    void iconsCarryTheirPathData()
    {
        QFETCH(QString, name);
        QFETCH(QString, data);
        TranslationResultWindow* window =
            Keep(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs), Settings()));
        const auto* path = window->findChild<Ostrane::Controls::StyledPath*>(name);
        QVERIFY(path);
        QCOMPARE(path->Data(), Ostrane::Controls::PathMarkup::Parse(data).value());
    }

    void pickersListTheLanguagesWithTheirCodes()
    {
        TranslationResultWindow* window =
            Keep(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs), Settings()));
        QCOMPARE(window->CmbSourceLang->count(), 18);
        QCOMPARE(window->CmbTargetLang->count(), 17);
        QCOMPARE(window->CmbSourceLang->itemText(0), u"自动检测"_qs);
        QCOMPARE(window->CmbSourceLang->itemData(0).toString(), u"auto"_qs);
        QCOMPARE(window->CmbSourceLang->itemText(4), u"日语"_qs);
        QCOMPARE(window->CmbSourceLang->itemData(4).toString(), u"ja"_qs);
        QCOMPARE(window->CmbTargetLang->itemText(0), u"简体中文"_qs);
        QCOMPARE(window->CmbTargetLang->itemData(16).toString(), u"tr"_qs);
    }

    void forTextTranslatesWithTheFreeService_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<Pairs>("pairs");
        QTest::newRow("English into the target")
            << u"Hello world. Bye."_qs << u"zh"_qs << u"简体中文"_qs << u"[简体中文] HELLO WORLD. [简体中文] BYE."_qs
            << Pairs{{0, 12, 0, 19}, {13, 4, 20, 11}};
        // Already in the target's language: to the secondary target.
        QTest::newRow("Chinese into the secondary target")
            << u"你好。"_qs << u"en"_qs << u"英语"_qs << u"[英语] 你好。"_qs << Pairs{{0, 3, 0, 8}};
    }

    void forTextTranslatesWithTheFreeService()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, targetName);
        QFETCH(QString, translation);
        QFETCH(Pairs, pairs);
        const qint64 counted = UsageStatistics::TranslateTotal();
        TranslationResultWindow* window = Shown(TranslationResultWindow::ForText(text, Settings()));
        QCOMPARE(window->SourceLanguage(), u"auto"_qs);
        QCOMPARE(window->TargetLanguage(), target);
        QCOMPARE(PickedCode(window->CmbSourceLang), u"auto"_qs);
        QCOMPARE(PickedCode(window->CmbTargetLang), target);
        QVERIFY(Finished(1));

        QCOMPARE(window->TargetText(), translation);
        QVERIFY2(QRegularExpression(u"^翻译完成 · \\d+\\.\\ds$"_qs).match(Status(window)).hasMatch(),
                 qPrintable(Status(window)));
        QVERIFY(!Warned(window->TxtStatus));
        QCOMPARE(Requests(), 1);
        QCOMPARE(LastRequest().Target, targetName);
        QCOMPARE(window->SentencePairs(), pairs);
        QCOMPARE(window->SourceSnapshot(), text);
        QCOMPARE(window->TargetSnapshot(), translation);
        QCOMPARE(UsageStatistics::TranslateTotal(), counted + 1);
        QCOMPARE(window->TxtTargetLab->text(),
                 u"译文 · "_qs + targetName + u" · "_qs + QString::number(translation.size()) + u" 字"_qs);
        QVERIFY(window->TxtTarget->isVisible());
        QVERIFY(!window->SkeletonPanel->isVisible());
        QVERIFY(window->BtnTranslate->isEnabled());
    }

    void runsCheckTheSourceFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AppSettings>("settings");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<bool>("requested");
        QTest::newRow("blank") << u" \n\t "_qs << Settings() << u""_qs << false << false;
        QTest::newRow("exactly 8000") << QString(8000, u'a') << Settings() << u"翻译完成"_qs << false << true;
        QTest::newRow("8001") << QString(8001, u'a') << Settings() << u"原文超出 8000 字符上限，请精简后再翻译"_qs
                              << true << false;
        QTest::newRow("no key for Baidu")
            << u"Hello."_qs << Settings(u"Baidu"_qs) << u"请在设置中启用 bilibili-index，或配置所选翻译服务的密钥"_qs
            << true << false;
    }

    void runsCheckTheSourceFirst()
    {
        QFETCH(QString, text);
        QFETCH(AppSettings, settings);
        QFETCH(QString, status);
        QFETCH(bool, warn);
        QFETCH(bool, requested);
        TranslationResultWindow* window = Shown(TranslationResultWindow::ForText(text, settings));
        if (requested)
            QVERIFY(Finished(1));
        QVERIFY2(StatusStarts(window, status), qPrintable(Status(window)));
        QCOMPARE(Warned(window->TxtStatus), warn);
        QCOMPARE(Requests(), requested ? 1 : 0);

        // The keys report the same.
        Press(window->TxtSource, Qt::Key_Return, Qt::ControlModifier);
        if (requested)
            QVERIFY(Finished(2));
        QVERIFY(StatusStarts(window, status));
        QCOMPARE(Warned(window->TxtStatus), warn);
        QCOMPARE(Requests(), requested ? 2 : 0);
        // With Shift, and the keypad's Enter, too.
        Press(window->TxtSource, Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
        if (requested)
            QVERIFY(Finished(3));
        QCOMPARE(Requests(), requested ? 3 : 0);

        const bool over = text.size() > 8000;
        QCOMPARE(Warned(window->TxtSourceLab), over);
        QCOMPARE(window->BtnTranslate->isEnabled(), !over && !text.isEmpty());
        QCOMPARE(window->BtnReTranslate->isEnabled(), window->BtnTranslate->isEnabled());
        const bool blank = text.trimmed().isEmpty();
        QCOMPARE(window->EmptyPanel->isVisible(), blank);
        QVERIFY(window->IsDrawerOpen());
    }

    void failuresShowTheirMessage()
    {
        // The free service refuses: its message follows the prefix.
        m_server->SetResponder([](const LoopbackHttpServer::Request&) { return Reply::Body(500, "{}"); });
        TranslationResultWindow* window = Shown(TranslationResultWindow::ForText(u"Hello."_qs, Settings()));
        QVERIFY(Finished(1));
        QVERIFY2(Status(window).startsWith(u"翻译失败："_qs) && Status(window).size() > 5, qPrintable(Status(window)));
        QVERIFY(Warned(window->TxtStatus));
        QVERIFY(window->TargetText().isEmpty());
        QVERIFY(!window->IsLoading());

        // An error of the service's own is logged and shown.
        TranslationService::SetProviderFactory([](const TranslationConfig&) -> std::shared_ptr<ITranslationProvider> {
            return std::make_shared<ThrowingProvider>();
        });
        const Tamrix::Test::LogWatch log;
        Press(window->TxtSource, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(Finished(2));
        QCOMPARE(Status(window), u"翻译失败：连接被重置"_qs);
        QVERIFY(Warned(window->TxtStatus));
        QVERIFY(log.Contains(u"ERROR"_qs, u"TranslationResultWindow.DoTranslateAsync 异常"_qs));
        QVERIFY(window->BtnTranslate->isEnabled());
    }

    void fromResultFillsThePanesFirst_data()
    {
        QTest::addColumn<TranslationResult>("result");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<bool>("requested");
        const Pairs two{{0, 6, 0, 3}, {7, 7, 3, 3}};
        QTest::newRow("no time") << Result(u"First. Second."_qs, u"第一。第二。"_qs, u"en"_qs, u"zh"_qs, {}, 0, two)
                                 << u"翻译完成"_qs << two << false;
        QTest::newRow("2.34 seconds") << Result(u"First. Second."_qs, u"第一。第二。"_qs, u"en"_qs, u"zh"_qs, {}, 2.34,
                                                two)
                                      << u"翻译完成 · 2.3s"_qs << two << false;
        // The panes keep LF breaks: the pairs move with them.
        QTest::newRow("CR LF breaks") << Result(u"First.\r\nSecond."_qs, u"第一。\r\n第二。"_qs, u"en"_qs, u"zh"_qs, {},
                                                1.0, Pairs{{0, 6, 0, 3}, {8, 7, 5, 3}})
                                      << u"翻译完成 · 1.0s"_qs << Pairs{{0, 6, 0, 3}, {7, 7, 4, 3}} << false;
        QTest::newRow("no translation yet") << Result(u"First."_qs, u""_qs, u"en"_qs, u"zh"_qs, {}, 0, two)
                                            << u"翻译完成 · "_qs << Pairs{{0, 6, 0, 13}} << true;
    }

    void fromResultFillsThePanesFirst()
    {
        QFETCH(TranslationResult, result);
        QFETCH(QString, status);
        QFETCH(Pairs, pairs);
        QFETCH(bool, requested);
        TranslationResultWindow* window = Shown(TranslationResultWindow::FromResult(result, Settings()));
        if (requested)
            QVERIFY(Finished(1));
        QVERIFY2(Status(window).startsWith(status), qPrintable(Status(window)));
        QCOMPARE(window->SentencePairs(), pairs);
        QCOMPARE(window->SourceSnapshot(), window->SourceText());
        QCOMPARE(window->TargetSnapshot(), window->TargetText());
        QCOMPARE(window->SourceText(), QString(result.SourceText).replace(u"\r\n"_qs, u"\n"_qs));
        QCOMPARE(window->SourceLanguage(), u"en"_qs);
        QCOMPARE(Requests(), requested ? 1 : 0);
        if (requested)
            QCOMPARE(window->TargetText(), u"[简体中文] FIRST."_qs);
    }

    void unknownCodesShowTheFirstItem()
    {
        TranslationResultWindow* window =
            Keep(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs, u"xx"_qs, u"yy"_qs), Settings()));
        QCOMPARE(window->CmbSourceLang->currentIndex(), 0);
        QCOMPARE(window->CmbTargetLang->currentIndex(), 0);
        QCOMPARE(window->SourceLanguage(), u"xx"_qs);
        QCOMPARE(window->TargetLanguage(), u"yy"_qs);
        // Codes match their items ignoring case.
        TranslationResultWindow* upper =
            Keep(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs, u"JA"_qs, u"ZH-cht"_qs), Settings()));
        QCOMPARE(PickedCode(upper->CmbSourceLang), u"ja"_qs);
        QCOMPARE(PickedCode(upper->CmbTargetLang), u"zh-CHT"_qs);
        // A detected language names the automatic source.
        TranslationResultWindow* detected = Keep(TranslationResultWindow::FromResult(
            Result(u"こんにちは"_qs, u"你好"_qs, u"auto"_qs, u"zh"_qs, u"jp"_qs), Settings()));
        QCOMPARE(detected->TxtSourceLab->text(), u"原文 · 检测到日语 · 5 字"_qs);
    }

    void translateDetectedToInternal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("internal");
        QTest::newRow("Baidu's Japanese") << u"jp"_qs << u"ja"_qs;
        QTest::newRow("listed, other case, spaces") << u" EN "_qs << u"en"_qs;
        QTest::newRow("compound") << u"zh-CHS"_qs << u"zh"_qs;
        QTest::newRow("region") << u"pt-BR"_qs << u"pt"_qs;
        QTest::newRow("Baidu's traditional Chinese") << u"cht"_qs << u"zh-CHT"_qs;
        QTest::newRow("provider codes are exact") << u"KOR"_qs << u"en"_qs;
        QTest::newRow("Korean") << u"kor"_qs << u"ko"_qs;
        QTest::newRow("unknown") << u"xx"_qs << u"en"_qs;
    }

    void translateDetectedToInternal()
    {
        QFETCH(QString, code);
        QFETCH(QString, internal);
        QCOMPARE(TranslationResultWindow::TranslateDetectedToInternal(code), internal);
    }

    void swapExchangesLanguagesAndTexts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("newTarget");
        QTest::newRow("automatic, Japanese detected, button") << u"auto"_qs << u"jp"_qs << false << u"ja"_qs;
        QTest::newRow("automatic, Japanese detected, key") << u"auto"_qs << u"jp"_qs << true << u"ja"_qs;
        QTest::newRow("automatic, nothing detected") << u"auto"_qs << u""_qs << true << u"zh"_qs;
        QTest::newRow("a chosen source") << u"fr"_qs << u"jp"_qs << false << u"fr"_qs;
    }

    void swapExchangesLanguagesAndTexts()
    {
        QFETCH(QString, from);
        QFETCH(QString, detected);
        QFETCH(bool, byKey);
        QFETCH(QString, newTarget);
        TranslationResultWindow* window = Shown(TranslationResultWindow::FromResult(
            Result(u"こんにちは。"_qs, u"Hello."_qs, from, u"en"_qs, detected), Settings()));
        if (byKey)
            Press(window->TxtSource, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(window->BtnSwap, Qt::LeftButton);
        QCOMPARE(window->SourceLanguage(), u"en"_qs);
        QCOMPARE(window->TargetLanguage(), newTarget);
        QCOMPARE(PickedCode(window->CmbSourceLang), u"en"_qs);
        QCOMPARE(PickedCode(window->CmbTargetLang), newTarget);
        QCOMPARE(window->SourceText(), u"Hello."_qs);
        QCOMPARE(window->TargetText(), u"こんにちは。"_qs);
        // The source translates anew; the old source waits in the target.
        QVERIFY(window->IsLoading());
        QVERIFY(Finished(1));
        QCOMPARE(Requests(), 1);
        QCOMPARE(Parse(m_server->Requests().constFirst()).Segments.at(0).toObject().value(u"text").toString(),
                 u"Hello."_qs);
        QVERIFY(window->TargetText().endsWith(u"HELLO."_qs));
    }

    void baiduReportsTheDetectedLanguageThatSwapTakes()
    {
        m_server->SetResponder([](const LoopbackHttpServer::Request&) {
            return Reply::Body(200, QStringLiteral("{\"from\":\"jp\",\"to\":\"zh\",\"trans_result\":[{\"src\":"
                                                   "\"こんにちは\",\"dst\":\"你好\"}]}")
                                        .toUtf8());
        });
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::ForText(u"こんにちは"_qs, Settings(u"Baidu"_qs, u"K"_qs)));
        QCOMPARE(window->EngineName(), u"百度翻译"_qs);
        QCOMPARE(window->TxtStatusEngine->text(), u"百度翻译"_qs);
        QVERIFY(Finished(1));
        QCOMPARE(window->TargetText(), u"你好"_qs);
        QCOMPARE(window->DetectedLanguage(), u"jp"_qs);
        QCOMPARE(window->SentencePairs(), (Pairs{{0, 5, 0, 2}}));
        QCOMPARE(window->TxtSourceLab->text(), u"原文 · 检测到日语 · 5 字"_qs);
        // The automatic source becomes the detected language's own code.
        Press(window->TxtSource, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window->SourceLanguage(), u"zh"_qs);
        QCOMPARE(window->TargetLanguage(), u"ja"_qs);
        QCOMPARE(window->SourceText(), u"你好"_qs);
        QVERIFY(Finished(2));
        QCOMPARE(Requests(), 2);
        QVERIFY(m_server->Requests().constLast().Body.contains("\"to\":\"jp\""));
    }

    void swapWithABlankTargetOpensTheDrawerAndDoesNotTranslate()
    {
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::FromResult(Result(u"Hello."_qs, u" "_qs, u"en"_qs, u"zh"_qs), Settings()));
        Press(window->TxtSource, Qt::Key_Escape);
        QVERIFY(!window->IsDrawerOpen());
        QTest::mouseClick(window->BtnSwap, Qt::LeftButton);
        // A blank source never hides in a closed drawer.
        QVERIFY(window->IsDrawerOpen());
        QCOMPARE(window->SourceText(), u" "_qs);
        QCOMPARE(window->TargetText(), u"Hello."_qs);
        QVERIFY(!window->IsLoading());
        QVERIFY(window->EmptyPanel->isVisible());
        QCOMPARE(Requests(), 0);
    }

    void aPickerChangeSupersedesTheRunningTranslation()
    {
        m_holdNext = true;
        TranslationResultWindow* window = Shown(TranslationResultWindow::ForText(u"Hello."_qs, Settings()));
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 1, Long);
        QVERIFY(window->IsLoading());

        // The user steps the target picker on, from 简体中文 to 繁体中文.
        window->CmbTargetLang->setFocus();
        Press(window->CmbTargetLang, Qt::Key_Down);
        QCOMPARE(window->TargetLanguage(), u"zh-CHT"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 2, Long);
        QCOMPARE(LastRequest().Target, u"繁体中文"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(window->TargetText(), u"[繁体中文] HELLO."_qs, Long);

        // The older answer may come now: it stays out of the window.
        m_server->OpenGate();
        QVERIFY(Finished(2));
        QCOMPARE(window->TargetText(), u"[繁体中文] HELLO."_qs);
        QVERIFY(Status(window).startsWith(u"翻译完成 · "_qs));
        QVERIFY(!window->IsLoading());
        // A choice in the window is not a setting.
        QCOMPARE(AppSettings::Load()->TranslateTargetLanguage, Settings().TranslateTargetLanguage);
    }

    void typingDuringARunCancelsIt()
    {
        m_holdNext = true;
        const qint64 counted = UsageStatistics::TranslateTotal();
        TranslationResultWindow* window = Shown(TranslationResultWindow::ForText(u"Hello."_qs, Settings()));
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 1, Long);
        QVERIFY(window->IsLoading());
        QVERIFY(window->SkeletonPanel->isVisible());
        QVERIFY(!window->BtnTranslate->isEnabled());
        QCOMPARE(Status(window), u"翻译中…"_qs);

        Press(window->TxtSource, Qt::Key_End);
        QTest::keyClicks(window->TxtSource, u" Hi"_qs);
        QCOMPARE(window->SourceText(), u"Hello. Hi"_qs);
        QVERIFY(!window->IsLoading());
        QVERIFY(!window->SkeletonPanel->isVisible());
        QVERIFY(window->BtnTranslate->isEnabled());
        // The status waits for the next run.
        QCOMPARE(Status(window), u"翻译中…"_qs);

        m_server->OpenGate();
        QVERIFY(Finished(1));
        QVERIFY(window->TargetText().isEmpty());
        QCOMPARE(UsageStatistics::TranslateTotal(), counted);
        // Typing never starts a run.
        QCOMPARE(Requests(), 1);
        QVERIFY(!window->IsLoading());
    }

    void theServicesPairsLinkTheSentencesAndARunShowsItsHint()
    {
        m_holdNext = true;
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::ForText(u"Hello there.\r\nGood night."_qs, Settings()));
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 1, Long);
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QCOMPARE(window->TxtSyncScroll->text(), u"翻译中"_qs);
        // No warning while the run goes on.
        QCOMPARE(Status(window), u"翻译中…"_qs);
        m_server->OpenGate();
        QVERIFY(Finished(1));
        QVERIFY(!window->SentencePairs().isEmpty());
        QCOMPARE(window->TxtSyncScroll->text(), u"点选句子定位"_qs);
        window->TxtSource->setFocus();
        window->TxtSource->SetSelection(14, 14);
        QTest::keyClick(window->TxtSource, Qt::Key_Right);
        QVERIFY(window->TxtTarget->SelectedText().endsWith(u"GOOD NIGHT."_qs));
        QVERIFY(!window->TxtTarget->SelectedText().contains(u"HELLO"_qs));

        // Another run drops the pairs and the highlight and says it runs.
        m_holdNext = true;
        Press(window->TxtSource, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 2, Long);
        QVERIFY(window->SentencePairs().isEmpty());
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
        QCOMPARE(window->TxtSyncScroll->text(), u"翻译中"_qs);
        m_server->OpenGate();
        QVERIFY(Finished(2));
        QCOMPARE(window->TxtSyncScroll->text(), u"点选句子定位"_qs);
    }

    void escapeClosesTheDrawerThenCancelsThenCloses()
    {
        m_holdNext = true;
        QPointer<TranslationResultWindow> window = Shown(TranslationResultWindow::ForText(u"Hello."_qs, Settings()));
        QTRY_COMPARE_WITH_TIMEOUT(Requests(), 1, Long);

        Press(window->TxtSource, Qt::Key_Escape);
        QVERIFY(!window->IsDrawerOpen());
        QVERIFY(!window->SrcPane->isVisible());
        QCOMPARE(window->TxtHint->text(), u"Ctrl+\\ 展开原文"_qs);
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 关"_qs);
        QVERIFY(window->IsLoading());

        Press(window, Qt::Key_Escape);
        QVERIFY(!window->IsLoading());
        QVERIFY(window->isVisible());

        Press(window, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    void escapeInAnOpenLanguageListOnlyClosesTheList()
    {
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs), Settings()));
        window->CmbSourceLang->showPopup();
        QAbstractItemView* list = window->CmbSourceLang->view();
        QTRY_VERIFY(list->isVisible());
        // Seen by the window first, it is left to the list.
        Press(window->TxtSource, Qt::Key_Escape);
        QVERIFY(window->IsDrawerOpen());
        Press(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(window->IsDrawerOpen());
        QVERIFY(window->isVisible());
    }

    void ctrlBackslashTogglesTheDrawer_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("backslash") << Qt::Key_Backslash << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("the 102-key layout's extra key")
            << Qt::Key_Less << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("with Shift") << Qt::Key_Bar << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                    << false;
        QTest::newRow("without Ctrl") << Qt::Key_Backslash << Qt::KeyboardModifiers() << false;
    }

    void ctrlBackslashTogglesTheDrawer()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, toggles);
        TranslationResultWindow* window =
            Shown(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs), Settings()));
        window->TxtTarget->setFocus();
        Press(window->TxtTarget, key, modifiers);
        QCOMPARE(window->IsDrawerOpen(), !toggles);
        Press(window->TxtTarget, key, modifiers);
        QVERIFY(window->IsDrawerOpen());
        if (toggles)
            QVERIFY(window->TxtSource->hasFocus());
    }

    void titleBarButtonsAndDoublePress()
    {
        QPointer<TranslationResultWindow> window =
            Shown(TranslationResultWindow::FromResult(Result(u"a"_qs, u"b"_qs), Settings()));
        QTest::mouseClick(window->BtnMaximize, Qt::LeftButton);
        QTRY_VERIFY(window->isMaximized());
        QTest::mouseClick(window->BtnMaximize, Qt::LeftButton);
        QTRY_VERIFY(!window->isMaximized());
        QTest::mouseDClick(window->TitleBar, Qt::LeftButton, {}, QPoint(300, 18));
        QTRY_VERIFY(window->isMaximized());
        QTest::mouseClick(window->BtnMinimize, Qt::LeftButton);
        QTRY_VERIFY(window->isMinimized());
        window->showNormal();
        QTest::mouseClick(window->BtnClose, Qt::LeftButton);
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(tst_TranslationResultWindow)
#include "tst_TranslationResultWindow.moc"
