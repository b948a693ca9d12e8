// The translation popup reached through the recognise-then-translate flow,
// translating against loopback servers that speak the free service's
// streamed chat answers and Baidu's replies.

#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include "controls/ContinuousBorder.h"
#include "controls/PathMarkup.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/windows/WindowHelper.h"
#include "services/translation/TranslationFlow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationFlowWindows.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Platform::WindowHelper;
using Ostrane::Services::TranslationFlow;
using Ostrane::Windows::TranslateMiniWindow;
using Ostrane::Windows::TranslationResultWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

constexpr int Long = 20000;
const QRect Anchor(200, 200, 300, 80);
const QString Document = u"First one. Second one. Third one."_qs;

QByteArray JsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString Item(int id, const QString& text)
{
    return QStringLiteral("{\"id\":%1,\"text\":\"%2\"}").arg(id).arg(text);
}

Reply BaiduAnswer(const QString& source, const QString& translation)
{
    return Reply::Body(200, "{\"from\":\"en\",\"to\":\"zh\",\"trans_result\":[{\"src\":" + JsonString(source) +
                                ",\"dst\":" + JsonString(translation) + "}]}");
}

AppSettings Settings(const QString& provider, bool stream)
{
    AppSettings settings;
    settings.TranslateProvider = provider;
    settings.BaiduAppId = u"app"_qs;
    settings.BaiduSecretKey = u"secret"_qs;
    settings.TranslateStreamEnabled = stream;
    return settings;
}

QStringList Texts(const QList<TextBlock*>& blocks)
{
    QStringList texts;
    for (const TextBlock* block : blocks)
        texts.append(block->text());
    return texts;
}

// The free service aligning the whole text as one sentence, which the real
// service never does with the popup's own split. Each snapshot's future
// reports whether the popup showed it before the service could go on.
class WholeTextFreeProvider final : public ITranslationProvider, public Ostrane::Core::IFreeTranslationProvider
{
public:
    std::shared_ptr<QList<bool>> ShownBeforeGoingOn = std::make_shared<QList<bool>>();

    TranslationProvider Kind() const override { return TranslationProvider::BilibiliIndex; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }
    QFuture<Ostrane::Core::TextTranslationResult> TranslateTextAsync(const QString&, const QString&, const QString&,
                                                                     std::stop_token) override
    {
        return QtFuture::makeReadyFuture(Ostrane::Core::TextTranslationResult::Fail(u"UNUSED"_qs, u"unused"_qs));
    }
    QFuture<Ostrane::Core::ImageTranslationResult> TranslateImageAsync(const QByteArray&, const QString&,
                                                                       const QString&, std::stop_token) override
    {
        return QtFuture::makeReadyFuture(Ostrane::Core::ImageTranslationResult{});
    }
    QFuture<Ostrane::Core::TextSegmentsTranslationResult>
    TranslateSegmentsAsync(const QStringList&, const QString&, const QString&, std::stop_token) override
    {
        return QtFuture::makeReadyFuture(Ostrane::Core::TextSegmentsTranslationResult{});
    }
    QFuture<Ostrane::Core::TextTranslationResult> TranslateDocumentAsync(const QString& text, const QString&,
                                                                         const QString&, PartialCallback onPartial,
                                                                         std::stop_token) override
    {
        const auto result = Ostrane::Core::TextTranslationResult::Ok(
            u"整段"_qs, {}, {Ostrane::Core::TranslationTextPair{0, int(text.size()), 0, 2}});
        const std::shared_ptr<QList<bool>> shown = ShownBeforeGoingOn;
        return onPartial(result).then([result, shown] {
            const TranslateMiniWindow* popup = TranslateMiniWindow::Open();
            shown->append(popup && popup->TargetRows().size() == 1 &&
                          popup->TargetRows().constFirst()->text() == u"整段"_qs);
            return result;
        });
    }
};

} // namespace

class tst_TranslateMiniWindow : public QObject
{
    Q_OBJECT

private:
    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;

    // Through the real entry: the recognised text handed to the flow.
    TranslateMiniWindow* Dispatch(const QString& text, const AppSettings& settings, const QRect& anchor = Anchor)
    {
        TranslationFlow::DispatchOcrText(text, settings, anchor);
        return TranslateMiniWindow::Open();
    }

    bool Footer(TranslateMiniWindow* popup, const QString& text)
    {
        return QTest::qWaitFor([&] { return popup->TxtFooter->text() == text; }, Long);
    }

private slots:
    void initTestCase() { TranslationFlow::SetWindows(std::make_shared<Ostrane::Windows::TranslationFlowWindows>()); }

    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<ITranslationProvider> {
                if (config.Provider == TranslationProvider::Baidu)
                    return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(u"A"_qs, u"K"_qs, &m_client, Long,
                                                                                     m_server->Url());
                return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, Long,
                                                                                         m_server->Url());
            });
        ClipboardService::SetText(u"before"_qs);
    }

    void cleanup()
    {
        delete TranslateMiniWindow::Open();
        Tamrix::Test::DeleteTopLevelWidgets<TranslationResultWindow>();
        for (int i = 0; i < 8; ++i)
            m_server->OpenGate();
        TranslationService::SetProviderFactory({});
        m_server.reset();
    }

    void opensWithItsFrameTextsAndIcons()
    {
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"segments\":[{\"id\":0,\"text\":\"你好\"}]}"_qs));
        TranslateMiniWindow* popup = Dispatch(u"hello"_qs, Settings(u"BilibiliIndex"_qs, false));
        QVERIFY(popup);
        QCOMPARE(popup->windowTitle(), u"翻译"_qs);
        QCOMPARE(popup->width(), 444);
        QVERIFY(popup->height() <= 340);
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Alpha and the shadow only where a compositor shows them.
        QVERIFY(!WindowHelper::HasCompositor());
        QVERIFY(!popup->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popup->RootBorder->BoxShadow().isEmpty());
        QCOMPARE(popup->RootBorder->geometry().topLeft(), QPoint(26, 26));
        QCOMPARE(popup->TxtSourceLang->text(), u"英语（检测）"_qs);
        QCOMPARE(popup->TxtTargetLang->text(), u"简体中文"_qs);
        QCOMPARE(popup->TxtEngine->text(), u"bilibili-index"_qs);
        QCOMPARE(popup->BtnOpenEditor->toolTip(), u"在编辑窗口中打开（也可双击便签空白处）"_qs);
        QVERIFY(popup->SkeletonPanel()->isVisible());
        QList<int> bars;
        for (const QWidget* bar : popup->SkeletonPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            bars.append(bar->width());
        QCOMPARE(bars, (QList<int>{260, 310, 170}));
        const auto icon = [popup](const char* name) {
            return popup->findChild<Ostrane::Controls::StyledPath*>(QString::fromLatin1(name))->Data();
        };
        using Ostrane::Controls::PathMarkup;
        QCOMPARE(icon("IconOpenEditor"),
                 PathMarkup::Parse(u"M19 19H5V5h7V3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2v-7h-2v7zM14 "
                                   u"3v2h3.59l-9.83 9.83 1.41 1.41L19 6.41V10h2V3h-7z"_qs)
                     .value());
        QCOMPARE(popup->IconFooter()->Data(),
                 PathMarkup::Parse(u"M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z"_qs).value());
        QCOMPARE(icon("IconWarn"), PathMarkup::Parse(u"M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z"_qs).value());

        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        QCOMPARE(popup->TxtTarget()->text(), u"你好"_qs);
        QVERIFY(popup->TxtTarget()->isVisible());
        QVERIFY(!popup->SkeletonPanel()->isVisible());
        QCOMPARE(popup->TxtSource->text(), u"hello"_qs);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"你好"_qs));
        QVERIFY(popup->IconFooter()->isVisible());
        QCOMPARE(popup->Result()->TranslatedText, u"你好"_qs);
    }

    void rowsFillAsEachSentenceStreamsIn()
    {
        m_server->Enqueue(
            Tamrix::Test::FreeServiceStream({Tamrix::Test::FreeServiceDelta(u"{\"segments\":["_qs + Item(0, u"一"_qs)),
                                             Tamrix::Test::FreeServiceDelta(u","_qs + Item(1, u"二"_qs)),
                                             Tamrix::Test::FreeServiceDelta(u","_qs + Item(2, u"三"_qs) + u"]}"_qs),
                                             Tamrix::Test::FreeServiceStreamEnd()},
                                            true));
        TranslateMiniWindow* popup = Dispatch(Document, Settings(u"BilibiliIndex"_qs, true));
        QVERIFY(popup);
        QSignalSpy finished(popup, &TranslateMiniWindow::TranslationFinished);
        QTRY_VERIFY_WITH_TIMEOUT(popup->StreamScroll()->isVisible(), Long);
        QCOMPARE(Texts(popup->TargetRows()), (QStringList{u"等待翻译…"_qs, u"等待翻译…"_qs, u"等待翻译…"_qs}));
        QCOMPARE(popup->TxtFooter->text(), u"翻译中 · 0/3 段"_qs);
        QVERIFY(!popup->TxtSource->isVisible());
        QVERIFY(!popup->BtnOpenEditor->isEnabled());

        // One gate per sentence: each row shows before the next one is sent.
        const QStringList expected{u"一"_qs, u"二"_qs, u"三"_qs};
        for (int row = 0; row < 3; ++row) {
            m_server->OpenGate();
            QVERIFY(Footer(popup, QStringLiteral("翻译中 · %1/3 段").arg(row + 1)));
            QCOMPARE(Texts(popup->TargetRows()).mid(0, row + 1), expected.mid(0, row + 1));
            if (row < 2)
                QCOMPARE(popup->TargetRows().at(row + 1)->text(), u"等待翻译…"_qs);
            // Nothing while the stream runs.
            QTest::mouseDClick(popup->RootBorder, Qt::LeftButton, {}, QPoint(4, 4));
            QVERIFY(TranslateMiniWindow::Open() == popup && !popup->IsClosing());
        }
        m_server->OpenGate();
        QVERIFY(finished.wait(Long) || finished.count() == 1);
        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(popup->TargetText()));
        QVERIFY(popup->BtnOpenEditor->isEnabled());
    }

    // The source shows two lines at most and the translation four, each as
    // high as its text wraps at the card's width, and the popup fits them.
    void textsTakeTheirWrappedHeight_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        const QString sentence = u"A sentence or two of plain English text to translate. "_qs;
        QTest::newRow("short") << u"hello"_qs << u"你好"_qs;
        QTest::newRow("one line at the card's width")
            << u"A sentence of plain English text to translate."_qs << u"一句普通的英文文本的译文，一行就够了。"_qs;
        QTest::newRow("long") << sentence.repeated(8) << u"一两句普通的英文文本的译文。"_qs.repeated(12);
        QTest::newRow("two lines") << sentence.repeated(2).trimmed() << u"一两句普通的英文文本的译文。"_qs.repeated(3);
    }

    void textsTakeTheirWrappedHeight()
    {
        QFETCH(QString, source);
        QFETCH(QString, translation);
        m_server->Enqueue(BaiduAnswer(source, translation));
        TranslateMiniWindow* popup = Dispatch(source, Settings(u"Baidu"_qs, false));
        QVERIFY(popup);
        QVERIFY(QTest::qWaitFor([&] { return popup->TxtTarget()->isVisible(); }, Long));
        QCOMPARE(popup->TxtTarget()->text(), translation);
        // As high as the label lays its text out at its width.
        const auto wrapped = [](const TextBlock* block, int most) {
            return std::min(block->QLabel::heightForWidth(block->width()), most);
        };
        for (const TextBlock* block : {popup->TxtSource, popup->TxtTarget()})
            QCOMPARE(block->heightForWidth(block->width()), block->QLabel::heightForWidth(block->width()));
        QCOMPARE(popup->TxtSource->width(), popup->RootBorder->width() - 2 * 1 - 2 * 16);
        QCOMPARE(popup->TxtSource->height(), wrapped(popup->TxtSource, 2 * 19));
        // The content keeps the height of one line of the translation.
        QCOMPARE(popup->TxtTarget()->height(),
                 std::max(wrapped(popup->TxtTarget(), 4 * 24), popup->TxtTarget()->parentWidget()->minimumHeight()));
        QVERIFY(popup->TxtSource->height() > 0);
        QCOMPARE(popup->height(), std::min(popup->layout()->totalHeightForWidth(popup->width()), 340));
    }

    void oneRowForAnotherProvider()
    {
        m_server->Enqueue(BaiduAnswer(Document, u"一。二。三。"_qs));
        TranslateMiniWindow* popup = Dispatch(Document, Settings(u"Baidu"_qs, true));
        QVERIFY(popup);
        QCOMPARE(popup->TxtEngine->text(), u"百度翻译"_qs);
        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        QCOMPARE(Texts(popup->TargetRows()), QStringList{u"一。二。三。"_qs});
        QCOMPARE(popup->StreamPairs()->findChildren<TextBlock*>().first()->text(), Document);
    }

    void pairsOfUnknownSpansRebuildTheRows()
    {
        auto provider = std::make_shared<WholeTextFreeProvider>();
        TranslationService::SetProviderFactory([provider](const TranslationConfig&) { return provider; });
        TranslateMiniWindow* popup = Dispatch(Document, Settings(u"BilibiliIndex"_qs, true));
        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        // Three rows from the split became the one the service aligned.
        QCOMPARE(Texts(popup->TargetRows()), QStringList{u"整段"_qs});
        QCOMPARE(popup->StreamPairs()->findChildren<TextBlock*>().constFirst()->text(), Document);
        QCOMPARE(*provider->ShownBeforeGoingOn, QList<bool>{true});
    }

    void failureKeepsWhatStreamedAndRetriesCount()
    {
        // The first sentence arrives, then the stream ends without its stop.
        const QList<QByteArray> cut{Tamrix::Test::FreeServiceDelta(u"{\"segments\":["_qs + Item(0, u"一"_qs)),
                                    QByteArrayLiteral("data: [DONE]\n\n")};
        // Every stream is cut; the one plain request is Baidu's.
        m_server->SetResponder([cut](const LoopbackHttpServer::Request& request) {
            return request.Body.contains("\"stream\":true") ? Tamrix::Test::FreeServiceStream(cut, false)
                                                            : BaiduAnswer(u"fine"_qs, u"好"_qs);
        });
        TranslateMiniWindow* popup = Dispatch(Document, Settings(u"BilibiliIndex"_qs, true));
        QSignalSpy finished(popup, &TranslateMiniWindow::TranslationFinished);
        QVERIFY(QTest::qWaitFor([&] { return popup->ErrorPanel->isVisible(); }, Long));
        const QString message = popup->Result()->ErrorMessage;
        QCOMPARE(popup->TxtError->text(), u"翻译失败 · "_qs + message);
        QCOMPARE(popup->TxtError->toolTip(), message);
        QCOMPARE(popup->TxtError->maximumHeight(), 2 * QFontMetrics(popup->TxtError->font()).lineSpacing());
        QCOMPARE(Texts(popup->TargetRows()), (QStringList{u"一"_qs, u"尚未翻译"_qs, u"尚未翻译"_qs}));
        QCOMPARE(popup->TargetText(), u"一"_qs);
        QCOMPARE(popup->Result()->TranslatedText, u"一"_qs);
        QCOMPARE(popup->BtnRetry->text(), u"重试"_qs);
        QCOMPARE(popup->TxtFooter->text(), u"点击别处自动关闭 · 双击打开编辑窗"_qs);

        for (int retry = 1; retry <= 2; ++retry) {
            const qsizetype before = finished.count();
            QTest::mouseClick(popup->BtnRetry, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return finished.count() > before; }, Long));
            QCOMPARE(popup->RetryCount(), retry);
            QCOMPARE(popup->TxtError->text(), QStringLiteral("第 %1 次重试仍失败 · ").arg(retry) + message);
        }
        QCOMPARE(m_server->Requests().size(), 3);
        // A new request starts counting again.
        QCOMPARE(Dispatch(u"fine"_qs, Settings(u"Baidu"_qs, false)), popup);
        QCOMPARE(popup->RetryCount(), 0);
        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        QCOMPARE(popup->TxtTarget()->text(), u"好"_qs);
    }

    void configurationErrorAndServiceFailure()
    {
        // The flow checks the key first; a popup refilled with a bad key says so.
        m_server->Enqueue(Reply::Body(200, "{\"error_code\":\"52003\",\"error_msg\":\"UNAUTHORIZED USER\"}"));
        TranslateMiniWindow* popup = Dispatch(u"hello"_qs, Settings(u"Baidu"_qs, false));
        QVERIFY(QTest::qWaitFor([&] { return popup->ErrorPanel->isVisible(); }, Long));
        QVERIFY(popup->TxtError->text().startsWith(u"翻译失败 · "_qs));
        QCOMPARE(popup->TxtError->toolTip(), QString());
        QCOMPARE(popup->Result()->ErrorCode.isEmpty(), false);

        AppSettings noKey = Settings(u"Baidu"_qs, false);
        noKey.BaiduSecretKey.clear();
        Tamrix::Test::LogWatch log;
        QCOMPARE(TranslateMiniWindow::ShowForText(u"hello"_qs, noKey, Anchor), popup);
        QCOMPARE(popup->TxtError->text(), u"翻译失败 · 未配置翻译服务密钥，请在设置中配置"_qs);
        QVERIFY(log.Contains(u"WARN"_qs, u"TranslateMiniWindow 翻译失败 [CONFIG_ERROR]：未配置翻译服务密钥"_qs));
        QTest::mouseClick(popup->BtnRetry, Qt::LeftButton);
        QCOMPARE(popup->TxtError->text(), u"第 1 次重试仍失败 · 未配置翻译服务密钥，请在设置中配置"_qs);
    }

    void emptyTranslationCopiesNothing()
    {
        // The service turns an empty answer into a failure: nothing is copied.
        m_server->Enqueue(BaiduAnswer(u"hello"_qs, u""_qs));
        TranslateMiniWindow* popup = Dispatch(u"hello"_qs, Settings(u"Baidu"_qs, false));
        QSignalSpy finished(popup, &TranslateMiniWindow::TranslationFinished);
        QVERIFY(finished.wait(Long));
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"before"_qs));
        QVERIFY(!popup->TxtFooter->text().contains(u"已复制"_qs));
    }

    void copyKeysAndMenus()
    {
        m_server->Enqueue(BaiduAnswer(u"hello"_qs, u"你好"_qs));
        AppSettings settings = Settings(u"Baidu"_qs, false);
        settings.TranslateMiniWindowAutoCopy = false;
        settings.TranslateMiniWindowAutoClose = false;
        TranslateMiniWindow* popup = Dispatch(u"hello"_qs, settings);
        QVERIFY(QTest::qWaitFor([&] { return popup->Result().has_value(); }, Long));
        QCOMPARE(popup->TxtFooter->text(), u"双击打开编辑窗"_qs);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"before"_qs));

        QTest::keyClick(popup->TxtTarget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"你好"_qs));
        QCOMPARE(popup->TxtFooter->text(), u"译文已复制 · 双击打开编辑窗"_qs);
        QTest::keyClick(popup->TxtTarget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"hello"_qs));
        QCOMPARE(popup->TxtFooter->text(), u"原文已复制 · 双击打开编辑窗"_qs);
        popup->TxtSource->setSelection(1, 3);
        QTest::keyClick(popup->TxtSource, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"ell"_qs));

        // The target's menu.
        emit popup->TxtTarget()->customContextMenuRequested(QPoint(2, 2));
        QMenu* menu = popup->findChild<QMenu*>();
        QVERIFY(menu && popup->IsMenuOpen());
        QStringList labels;
        for (const QAction* action : menu->actions())
            labels.append(action->text());
        QCOMPARE(labels, (QStringList{u"复制选中内容"_qs, u"复制完整译文"_qs}));
        menu->actions().at(1)->trigger();
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"你好"_qs));
        menu->close();

        QTest::keyClick(popup->TxtTarget(), Qt::Key_Escape);
        QVERIFY(popup->IsClosing());
        const QPointer<TranslateMiniWindow> fading(popup);
        // A request while it fades opens a new popup.
        m_server->Enqueue(BaiduAnswer(u"again"_qs, u"再"_qs));
        TranslateMiniWindow* next = Dispatch(u"again"_qs, settings);
        QVERIFY(next != popup);
        QVERIFY(QTest::qWaitFor([&] { return !fading; }, Long));
        QCOMPARE(TranslateMiniWindow::Open(), next);
    }

    void doubleClickOpensTheFullWindow()
    {
        m_server->Enqueue(BaiduAnswer(u"hello"_qs, u"你好"_qs));
        TranslateMiniWindow* popup = Dispatch(u"hello"_qs, Settings(u"Baidu"_qs, false));
        QVERIFY(Footer(popup, u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs));
        const QPointer<TranslateMiniWindow> guard(popup);
        // Not on a text block.
        QTest::mouseDClick(popup->TxtTarget(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(guard && !popup->IsClosing());
        QTest::mouseDClick(popup->RootBorder, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(QTest::qWaitFor([&] { return !guard; }, Long));
        TranslationResultWindow* editor = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TranslationResultWindow*>(widget))
                editor = window;
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->SourceText(), u"hello"_qs);
        QCOMPARE(editor->TargetText(), u"你好"_qs);
        QCOMPARE(editor->EngineName(), u"百度翻译"_qs);
    }
};

QTEST_MAIN(tst_TranslateMiniWindow)
#include "tst_TranslateMiniWindow.moc"
