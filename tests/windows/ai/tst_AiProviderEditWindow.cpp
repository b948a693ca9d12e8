// The provider dialog offscreen, driven through its buttons, boxes and keys:
// its look for a new and a loaded provider, the protocol switch, the key
// reveal, the connection test and model fetch against loopback "/models"
// servers of both protocols (texts, buttons off while a held reply runs, a
// result arriving after the dialog closed), filtering, bulk ticks, the
// default model and the save.

#include "windows/ai/AiProviderEditWindow.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/ai/AiVisionService.h"
#include "support/LoopbackHttpServer.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiEditorFields.h"
#include "windows/ai/AiSelectableModelItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <QCoroTask>

using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledCheckBox;
using Ostrane::Controls::StyledPath;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiDefaultBaseUrls;
using Ostrane::Windows::AiEditorFields;
using Ostrane::Windows::AiProviderEditWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

template<class T> T* Child(const QWidget& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

StyledButton* ButtonOf(const QWidget& root, const char* name)
{
    return Child<StyledButton>(root, name);
}

void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QString Text(const QWidget& root, const char* name)
{
    return Child<TextBlock>(root, name)->text();
}

// Every text block's text, for the labels and hints.
QStringList Texts(const QWidget& root)
{
    QStringList texts;
    for (const TextBlock* block : root.findChildren<TextBlock*>())
        texts << block->text();
    return texts;
}

// The rows as their controls show them: "+id" checked, "*id" checked with
// the default badge, "!id" unchecked with the badge, "id" unchecked.
QStringList Rows(const AiProviderEditWindow& window)
{
    QStringList out;
    for (const QWidget* row : window.findChildren<QWidget*>(u"ModelRow"_qs)) {
        const auto* check = Child<StyledCheckBox>(*row, "ChkModel");
        const bool isDefault = !Child<QWidget>(*row, "BadgeDefault")->isHidden();
        if (isDefault == Child<QWidget>(*row, "BtnSetDefault")->isHidden()) {
            const QString mark =
                isDefault ? (check->isChecked() ? u"*"_qs : u"!"_qs) : (check->isChecked() ? u"+"_qs : u""_qs);
            out << mark + check->accessibleName() + (row->isHidden() ? u" (hidden)"_qs : u""_qs);
        } else {
            out << u"badge and link disagree: "_qs + check->accessibleName();
        }
    }
    return out;
}

QWidget* RowOf(const AiProviderEditWindow& window, const QString& id)
{
    for (QWidget* row : window.findChildren<QWidget*>(u"ModelRow"_qs)) {
        if (Child<StyledCheckBox>(*row, "ChkModel")->accessibleName() == id)
            return row;
    }
    qFatal("no row %s", qPrintable(id));
}

// The latency of a status text as "N".
QString WithoutLatency(QString text)
{
    return text.replace(QRegularExpression(u"耗时 \\d+ms"_qs), u"耗时 Nms"_qs);
}

QByteArray ModelList(const QStringList& ids)
{
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < ids.size(); ++i)
        body += (i ? "," : "") + QByteArray("{\"id\":\"") + ids[i].toUtf8() + "\",\"object\":\"model\"}";
    return body + "]}";
}

AiApiConfig Provider(const QString& base, const QString& protocol = u"OpenAI"_qs)
{
    AiApiConfig config;
    config.Name = u"本地"_qs;
    config.Protocol = protocol;
    config.BaseUrl = base;
    config.ApiKey = u"sk-test"_qs;
    return config;
}

struct Shown
{
    QWidget Owner;
    std::unique_ptr<AiProviderEditWindow> Window;

    explicit Shown(const std::optional<AiApiConfig>& config)
    {
        Owner.resize(900, 800);
        Owner.show();
        Window = std::make_unique<AiProviderEditWindow>(config, &Owner);
        Window->show();
    }
};

bool RunEnds(AiProviderEditWindow& window, QSignalSpy& finished)
{
    Q_UNUSED(window);
    return finished.size() > 0 || finished.wait(30000);
}

} // namespace

class tst_AiProviderEditWindow : public QObject
{
    Q_OBJECT

private slots:
    void newProviderLooksAsLaidOut()
    {
        Shown shown(std::nullopt);
        AiProviderEditWindow& window = *shown.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), u"编辑 API 服务商 - Tamrix"_qs);
        QCOMPARE(Text(window, "TxtWindowTitle"), u"添加 API 服务商"_qs);
        QCOMPARE(window.width(), 540);
        QVERIFY(window.height() > 48 && window.height() <= 720);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Centred on its owner.
        QCOMPARE(window.frameGeometry().center(), shown.Owner.frameGeometry().center());

        const QStringList texts = Texts(window);
        for (const QString& label :
             {u"服务商名称"_qs, u"为该 API 端点设置易于辨识的名称"_qs, u"启用状态"_qs,
              u"控制是否在 AI 识图模型菜单中展示此服务商"_qs, u"服务协议"_qs, u"支持 OpenAI 与 Anthropic 兼容协议"_qs,
              u"API Base URL"_qs, u"大模型服务的基础接口地址"_qs, u"API Key"_qs, u"调用大模型服务所需的身份验证密钥"_qs,
              u"指定模型型号"_qs, u"直接指定默认模型，或从下方获取选择"_qs, u"获取模型列表与测试"_qs,
              u"从上游 API 拉取可用模型，勾选要在识图窗口展示的常用模型"_qs})
            QVERIFY2(texts.contains(label), qPrintable(label));

        auto* name = Child<QLineEdit>(window, "TxtName");
        QCOMPARE(name->text(), u"新服务商"_qs);
        QCOMPARE(name->placeholderText(), u"例如：OpenAI 官方 / DeepSeek / 本地 Ollama"_qs);
        QCOMPARE(name->accessibleName(), u"服务商名称"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtBaseUrl")->text(), AiDefaultBaseUrls().ChatCompletions);
        QCOMPARE(Child<QLineEdit>(window, "TxtBaseUrl")->placeholderText(), AiDefaultBaseUrls().ChatCompletions);
        QCOMPARE(Child<QLineEdit>(window, "TxtSpecifiedModel")->placeholderText(), u"例如：gpt-4o / deepseek-chat"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtModelSearch")->placeholderText(), u"输入关键字过滤模型..."_qs);
        QVERIFY(ButtonOf(window, "RadEnable")->isChecked());
        QVERIFY(ButtonOf(window, "RadOpenAi")->isChecked());
        QCOMPARE(ButtonOf(window, "RadDisable")->text(), u"停用"_qs);
        QCOMPARE(ButtonOf(window, "RadAnthropic")->text(), u"Anthropic"_qs);
        QVERIFY(StyleClasses::Has(ButtonOf(window, "RadAnthropic"), u"segmented"_qs));
        QCOMPARE(AiEditorFields::ButtonText(ButtonOf(window, "BtnFetchModels")), u"获取模型"_qs);
        QCOMPARE(AiEditorFields::ButtonText(ButtonOf(window, "BtnTestConnection")), u"测试连接"_qs);
        QCOMPARE(AiEditorFields::ButtonText(ButtonOf(window, "BtnCancel")), u"取消"_qs);
        QCOMPARE(AiEditorFields::ButtonText(ButtonOf(window, "BtnSave")), u"保存"_qs);
        QCOMPARE(ButtonOf(window, "BtnClose")->toolTip(), u"关闭"_qs);
        QCOMPARE(ButtonOf(window, "BtnFilterVision")->toolTip(),
                 u"仅勾选多模态识图常用模型 (如 gpt-4o, claude-3-5, gemini, vl 等)"_qs);
        QCOMPARE(ButtonOf(window, "BtnSelectAll")->toolTip(), u"勾选当前过滤出的全部模型"_qs);
        QCOMPARE(ButtonOf(window, "BtnClearAll")->toolTip(), u"取消勾选当前过滤出的全部模型"_qs);
        QCOMPARE(Text(window, "TxtStatus"), u"可直接在上方填写模型型号，或点击「获取模型」拉取上游模型列表。"_qs);
        QCOMPARE(Text(window, "TxtModelStats"), u"已启用 0 / 0 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs);
        QCOMPARE(Text(window, "TxtEmptyModels"), u"未找到匹配的模型"_qs);
        QVERIFY(Child<QWidget>(window, "PnlModelManagement")->isHidden());

        // The key masked with "*" until the eye reveals it.
        auto* key = Child<QLineEdit>(window, "TxtApiKey");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(key->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, key), int(u'*'));
        auto* eye = ButtonOf(window, "BtnTogglePassword");
        QCOMPARE(eye->accessibleName(), u"切换 API Key 显示"_qs);
        Click(eye);
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
        QVERIFY(Child<StyledPath>(window, "EyeIcon")->isHidden());
        QVERIFY(!Child<StyledPath>(window, "EyeOffIcon")->isHidden());
        Click(eye);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QVERIFY(!Child<StyledPath>(window, "EyeIcon")->isHidden());

        // Saved as it stands: a new id of 32 digits.
        Click(ButtonOf(window, "BtnSave"));
        QVERIFY(window.IsSaved());
        QCOMPARE(window.ResultConfig().Id.size(), 32);
        QCOMPARE(window.ResultConfig().Name, u"新服务商"_qs);
        QCOMPARE(window.ResultConfig().Protocol, u"OpenAI"_qs);
        QVERIFY(window.ResultConfig().CachedModels.isEmpty());
    }

    void heightFitsTheWrappedContent_data()
    {
        QTest::addColumn<int>("models");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("new provider: no list, fits") << -1 << false;
        QTest::newRow("forty models: the limit, scrolls") << 40 << true;
    }

    // The hints wrap at the width the body is shown at: the height is fitted
    // to those lines, and the body scrolls only past the limit.
    void heightFitsTheWrappedContent()
    {
        QFETCH(int, models);
        QFETCH(bool, scrolls);
        std::optional<AiApiConfig> config;
        if (models >= 0) {
            config = Provider(u"https://x.test/v1"_qs);
            for (int i = 0; i < models; ++i)
                config->CachedModels << u"model-%1"_qs.arg(i);
        }
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* scroller = window.findChild<QScrollArea*>(u"BodyScroller"_qs);
        QVERIFY(scroller);
        QCOMPARE(scroller->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(window.height() == 720, scrolls);
        if (!scrolls)
            QCOMPARE(scroller->widget()->height(), scroller->viewport()->height());
        else
            QVERIFY(scroller->widget()->height() > scroller->viewport()->height());
    }

    void loadedProviderKeepsItsAddress_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("messages");
        QTest::newRow("claude in lower case") << u"claude"_qs << true;
        QTest::newRow("Anthropic") << u"Anthropic"_qs << true;
        QTest::newRow("OpenAI") << u"OpenAI"_qs << false;
    }

    void loadedProviderKeepsItsAddress()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, messages);
        // The other protocol's default address: a switch would swap it.
        const AiDefaultBaseUrls defaults;
        AiApiConfig config = Provider(messages ? defaults.ChatCompletions : defaults.Messages, protocol);
        config.CachedModels = {u"a"_qs, u"b"_qs};
        config.CustomModels = {u"b"_qs};
        config.DefaultModel = u"own-model"_qs;
        config.IsEnabled = false;
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        QCOMPARE(Text(window, "TxtWindowTitle"), u"编辑 API 服务商 - 本地"_qs);
        QCOMPARE(ButtonOf(window, "RadAnthropic")->isChecked(), messages);
        QVERIFY(ButtonOf(window, "RadDisable")->isChecked());
        QCOMPARE(Child<QLineEdit>(window, "TxtBaseUrl")->text(), config.BaseUrl);
        QCOMPARE(Rows(window), (QStringList{u"*own-model"_qs, u"a"_qs, u"+b"_qs}));
        QVERIFY(!Child<QWidget>(window, "PnlModelManagement")->isHidden());
        QCOMPARE(Text(window, "TxtModelStats"), u"已启用 2 / 3 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs);
        QCOMPARE(window.Items().size(), 3);
        QCOMPARE(window.Items()[0]->ModelId(), u"own-model"_qs);
        QVERIFY(window.Items()[0]->IsDefault());
    }

    void focusStartsAtTheName()
    {
        Shown shown(std::nullopt);
        AiProviderEditWindow& window = *shown.Window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The body's scroller is no stop of its own.
        QTRY_COMPARE(QApplication::focusWidget(), Child<QWidget>(window, "TxtName"));
    }

    void rowsShowOnceTheListScrollsIntoView()
    {
        AiApiConfig config = Provider(AiDefaultBaseUrls().ChatCompletions);
        for (int i = 0; i < 12; ++i)
            config.CachedModels << u"model-%1"_qs.arg(i);
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QWidget* first = window.findChildren<QWidget*>(u"ModelRow"_qs).value(0);
        QVERIFY(first != nullptr);
        auto* body = Child<QScrollArea>(window, "BodyScroller");
        // Below the fold at first: the rows wait.
        QVERIFY(body->verticalScrollBar()->maximum() > 0);
        QVERIFY(!first->isVisible());
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        QVERIFY(first->isVisible());
        QVERIFY(!first->visibleRegion().isEmpty());
        QCOMPARE(Rows(window).size(), 12);
    }

    void protocolSwitch_data()
    {
        const AiDefaultBaseUrls defaults;
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("afterAnthropic");
        QTest::addColumn<QString>("afterOpenAi");
        QTest::newRow("defaults swap") << defaults.ChatCompletions << defaults.Messages << defaults.ChatCompletions;
        QTest::newRow("blank box swaps") << u""_qs << defaults.Messages << defaults.ChatCompletions;
        QTest::newRow("own address stays")
            << u"https://proxy.test/v1"_qs << u"https://proxy.test/v1"_qs << u"https://proxy.test/v1"_qs;
    }

    void protocolSwitch()
    {
        QFETCH(QString, address);
        QFETCH(QString, afterAnthropic);
        QFETCH(QString, afterOpenAi);
        Shown shown(Provider(address));
        AiProviderEditWindow& window = *shown.Window;
        auto* base = Child<QLineEdit>(window, "TxtBaseUrl");
        Click(ButtonOf(window, "RadAnthropic"));
        QCOMPARE(base->text(), afterAnthropic);
        Click(ButtonOf(window, "RadOpenAi"));
        QCOMPARE(base->text(), afterOpenAi);
        Click(ButtonOf(window, "RadAnthropic"));
        Click(ButtonOf(window, "BtnSave"));
        QCOMPARE(window.ResultConfig().Protocol, u"Anthropic"_qs);
    }

    void testAndFetch_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rows");

        const QStringList three{u"gpt-4o"_qs, u"deepseek-chat"_qs, u"o1"_qs};
        QTest::newRow("chat test rebuilds the list") << u"OpenAI"_qs << QStringList() << u""_qs << false << three
                                                     << u"成功：连接成功（耗时 Nms），地址与密钥可用，共 3 个模型"_qs
                                                     << QStringList{u"*deepseek-chat"_qs, u"+gpt-4o"_qs, u"+o1"_qs};
        QTest::newRow("chat fetch, few models all checked")
            << u"OpenAI"_qs << QStringList() << u" gpt-4o "_qs << true << three
            << u"成功：连接成功 (耗时 Nms)，获取到 3 个模型（共拉取 3 个模型，已载入勾选列表）"_qs
            << QStringList{u"+deepseek-chat"_qs, u"*gpt-4o"_qs, u"+o1"_qs};
        QTest::newRow("chat fetch of 9, smart pre-check")
            << u"OpenAI"_qs << QStringList() << u""_qs << true
            << QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs,      u"m4"_qs,    u"m5"_qs,
                           u"m6"_qs, u"m7"_qs, u"qwen-vl"_qs, u"gpt-4o"_qs}
            << u"成功：连接成功 (耗时 Nms)，获取到 9 个模型（共拉取 9 个模型，已智能为您预勾选 2 个视觉模型，可按需勾选或过滤）"_qs
            << QStringList{u"*gpt-4o"_qs, u"m1"_qs, u"m2"_qs, u"m3"_qs,      u"m4"_qs,
                           u"m5"_qs,      u"m6"_qs, u"m7"_qs, u"+qwen-vl"_qs};
        QTest::newRow("chat fetch keeps the user's checks")
            << u"OpenAI"_qs << QStringList{u"O1"_qs, u"gone"_qs} << u""_qs << true << three
            << u"成功：连接成功 (耗时 Nms)，获取到 3 个模型（共拉取 3 个模型，已载入勾选列表）"_qs
            << QStringList{u"deepseek-chat"_qs, u"gpt-4o"_qs, u"*o1"_qs};
        QTest::newRow("chat fetch without models keeps the list")
            << u"OpenAI"_qs << QStringList{u"kept"_qs} << u"kept"_qs << true << QStringList()
            << u"成功：连接成功 (耗时 Nms)，获取到 0 个模型，但上游未返回任何模型"_qs << QStringList{u"*kept"_qs};
        QTest::newRow("chat test without models keeps the list")
            << u"OpenAI"_qs << QStringList{u"kept"_qs} << u"kept"_qs << false << QStringList()
            << u"成功：连接成功（耗时 Nms），地址与密钥可用"_qs << QStringList{u"*kept"_qs};
        QTest::newRow("messages fetch")
            << u"Anthropic"_qs << QStringList() << u""_qs << true
            << QStringList{u"claude-3-5-sonnet"_qs, u"claude-3-haiku"_qs}
            << u"成功：连接成功 (耗时 Nms)，获取到 2 个模型（共拉取 2 个模型，已载入勾选列表）"_qs
            << QStringList{u"*claude-3-5-sonnet"_qs, u"+claude-3-haiku"_qs};
    }

    void testAndFetch()
    {
        QFETCH(QString, protocol);
        QFETCH(QStringList, custom);
        QFETCH(QString, defaultModel);
        QFETCH(bool, fetch);
        QFETCH(QStringList, models);
        QFETCH(QString, status);
        QFETCH(QStringList, rows);
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(200, ModelList(models)));
        AiApiConfig config = Provider(u"http://127.0.0.1:1/v1"_qs, protocol);
        config.CustomModels = custom;
        config.DefaultModel = defaultModel;
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        // The values on screen are tested, trimmed.
        Child<QLineEdit>(window, "TxtBaseUrl")->setText(u"  "_qs + server.Url(u"/v1"_qs).toString() + u" "_qs);
        Child<QLineEdit>(window, "TxtApiKey")->setText(u" sk-screen "_qs);
        QSignalSpy finished(&window, &AiProviderEditWindow::RunFinished);
        Click(ButtonOf(window, fetch ? "BtnFetchModels" : "BtnTestConnection"));
        QVERIFY(RunEnds(window, finished));
        QCOMPARE(WithoutLatency(Text(window, "TxtStatus")), status);
        QCOMPARE(Rows(window), rows);
        QVERIFY(ButtonOf(window, "BtnFetchModels")->isEnabled());
        QVERIFY(ButtonOf(window, "BtnTestConnection")->isEnabled());
        const LoopbackHttpServer::Request sent = server.Requests().value(0);
        QCOMPARE(sent.Path, QByteArray("/v1/models"));
        if (protocol == u"OpenAI"_qs)
            QCOMPARE(sent.Header("Authorization"), QByteArray("Bearer sk-screen"));
        else
            QCOMPARE(sent.Header("x-api-key"), QByteArray("sk-screen"));
        QVERIFY(!Child<QWidget>(window, "PnlModelManagement")->isHidden());
        QVERIFY(window.height() <= 720);
    }

    void failureKeepsTheList()
    {
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(401, R"({"error":{"message":"invalid key"}})"));
        AiApiConfig config = Provider(server.Url(u"/v1"_qs).toString());
        config.CustomModels = {u"a"_qs, u"b"_qs};
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        QSignalSpy finished(&window, &AiProviderEditWindow::RunFinished);
        Click(ButtonOf(window, "BtnFetchModels"));
        QVERIFY(RunEnds(window, finished));
        QCOMPARE(Text(window, "TxtStatus"), u"失败：HTTP 401 Unauthorized: invalid key"_qs);
        QCOMPARE(Rows(window), (QStringList{u"+a"_qs, u"+b"_qs}));
        QVERIFY(ButtonOf(window, "BtnFetchModels")->isEnabled());
    }

    void heldReplyDisablesBothButtons_data()
    {
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QString>("running");
        QTest::newRow("test") << false << u"正在连接上游服务，验证地址与密钥…"_qs;
        QTest::newRow("fetch") << true << u"正在拉取上游模型列表…"_qs;
    }

    void heldReplyDisablesBothButtons()
    {
        QFETCH(bool, fetch);
        QFETCH(QString, running);
        LoopbackHttpServer server;
        Reply held = Reply::Body(200, {});
        held.Chunks = {{ModelList({u"gpt-4o"_qs}), 0, true}};
        server.Enqueue(held);
        Shown shown(Provider(server.Url(u"/v1"_qs).toString()));
        AiProviderEditWindow& window = *shown.Window;
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);
        QSignalSpy finished(&window, &AiProviderEditWindow::RunFinished);
        Click(ButtonOf(window, fetch ? "BtnFetchModels" : "BtnTestConnection"));
        QVERIFY(received.wait(30000));
        QCOMPARE(Text(window, "TxtStatus"), running);
        QVERIFY(!ButtonOf(window, "BtnFetchModels")->isEnabled());
        QVERIFY(!ButtonOf(window, "BtnTestConnection")->isEnabled());
        // Every other control stays usable.
        QVERIFY(ButtonOf(window, "BtnSave")->isEnabled());
        QVERIFY(Child<QLineEdit>(window, "TxtName")->isEnabled());
        server.OpenGate();
        QVERIFY(RunEnds(window, finished));
        QVERIFY(ButtonOf(window, "BtnFetchModels")->isEnabled());
        QVERIFY(ButtonOf(window, "BtnTestConnection")->isEnabled());
        QCOMPARE(Rows(window), QStringList{u"*gpt-4o"_qs});
    }

    void resultAfterCloseChangesNothing()
    {
        LoopbackHttpServer server;
        Reply held = Reply::Body(200, {});
        held.Chunks = {{ModelList({u"late-1"_qs, u"late-2"_qs}), 0, true}};
        server.Enqueue(held);
        AiApiConfig config = Provider(server.Url(u"/v1"_qs).toString());
        config.CachedModels = {u"a"_qs};
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);
        QSignalSpy finished(&window, &AiProviderEditWindow::RunFinished);
        Click(ButtonOf(window, "BtnFetchModels"));
        QVERIFY(received.wait(30000));
        Click(ButtonOf(window, "BtnSave"));
        QVERIFY(window.IsSaved());
        QVERIFY(window.isHidden());
        const AiApiConfig saved = window.ResultConfig();
        server.OpenGate();
        QVERIFY(RunEnds(window, finished));
        QCOMPARE(window.ResultConfig().DefaultModel, saved.DefaultModel);
        QCOMPARE(window.ResultConfig().CachedModels, QStringList{u"a"_qs});
        QCOMPARE(window.ResultConfig().CustomModels, QStringList());
        QCOMPARE(Rows(window), QStringList{u"a"_qs});
        QVERIFY(window.IsSaved());
    }

    void filterAndBulkButtons()
    {
        AiApiConfig config = Provider(u"https://x.test/v1"_qs);
        config.CachedModels = {u"gpt-4o"_qs, u"gpt-4"_qs, u"deepseek-chat"_qs, u"qwen-vl"_qs};
        config.CustomModels = {u"deepseek-chat"_qs};
        config.DefaultModel = u"gpt-4"_qs;
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        auto* search = Child<QLineEdit>(window, "TxtModelSearch");
        QTest::keyClicks(search, u"GPT"_qs);
        QCOMPARE(Rows(window),
                 (QStringList{u"gpt-4o"_qs, u"*gpt-4"_qs, u"+deepseek-chat (hidden)"_qs, u"qwen-vl (hidden)"_qs}));
        QCOMPARE(Text(window, "TxtModelStats"), u"当前筛选出 2 个模型（其中已启用 1 个）| 全量已启用 2 / 4 个"_qs);
        Click(ButtonOf(window, "BtnSelectAll"));
        QCOMPARE(Text(window, "TxtModelStats"), u"当前筛选出 2 个模型（其中已启用 2 个）| 全量已启用 3 / 4 个"_qs);
        Click(ButtonOf(window, "BtnClearAll"));
        QCOMPARE(Rows(window),
                 (QStringList{u"gpt-4o"_qs, u"*gpt-4"_qs, u"+deepseek-chat (hidden)"_qs, u"qwen-vl (hidden)"_qs}));
        QTest::keyClicks(search, u"zz"_qs);
        QVERIFY(!Child<QWidget>(window, "TxtEmptyModels")->isHidden());
        search->clear();
        QVERIFY(Child<QWidget>(window, "TxtEmptyModels")->isHidden());
        Click(ButtonOf(window, "BtnFilterVision"));
        QCOMPARE(Rows(window), (QStringList{u"+gpt-4o"_qs, u"*gpt-4"_qs, u"deepseek-chat"_qs, u"+qwen-vl"_qs}));
        QCOMPARE(Text(window, "TxtStatus"), u"视觉推荐：已为您筛选勾选 3 个识别到的视觉/多模态模型。"_qs);
        QCOMPARE(Text(window, "TxtModelStats"), u"已启用 3 / 4 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs);

        // A tick on a row's own check box counts at once.
        Click(Child<StyledCheckBox>(*RowOf(window, u"deepseek-chat"_qs), "ChkModel"));
        QCOMPARE(Text(window, "TxtModelStats"), u"已启用 4 / 4 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs);
    }

    // The rows' check boxes take the workspace check box, not a look of the dialog's own.
    void modelRowsTakeTheWorkspaceCheckBox()
    {
        AiApiConfig config = Provider(u"https://x.test/v1"_qs);
        config.CachedModels = {u"a"_qs, u"b"_qs};
        config.CustomModels = {u"a"_qs};
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        const auto brush = [&window](const QString& key) {
            return Ostrane::Themes::ThemeResolver::Instance().BrushColorOr(&window, key, Qt::red);
        };
        auto* on = Child<StyledCheckBox>(*RowOf(window, u"a"_qs), "ChkModel");
        auto* off = Child<StyledCheckBox>(*RowOf(window, u"b"_qs), "ChkModel");
        QVERIFY(on->isChecked() && !off->isChecked());
        for (StyledCheckBox* check : {on, off}) {
            QVERIFY(check->IsTemplated());
            QCOMPARE(check->BoxRect().size(), QSizeF(20, 20));
        }
        QCOMPARE(on->BoxBackground().color(), brush(u"OztSegmentedCheckedBgBrush"_qs));
        QCOMPARE(on->VisibleParts().contains(u"PART_CheckGlyph"_qs), true);
        QCOMPARE(off->BoxBackground().color(), brush(u"OztInputBgBrush"_qs));
        QCOMPARE(off->BoxBorder().color(), brush(u"OztTextMutedBrush"_qs));
    }

    void defaultModelByLinkAndTyping()
    {
        AiApiConfig config = Provider(u"https://x.test/v1"_qs);
        config.CachedModels = {u"a"_qs, u"b"_qs, u"c"_qs};
        config.DefaultModel = u"a"_qs;
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        auto* model = Child<QLineEdit>(window, "TxtSpecifiedModel");
        Click(Child<StyledButton>(*RowOf(window, u"c"_qs), "BtnSetDefault"));
        QCOMPARE(model->text(), u"c"_qs);
        QCOMPARE(Rows(window), (QStringList{u"+a"_qs, u"b"_qs, u"*c"_qs}));
        model->clear();
        QTest::keyClicks(model, u"B"_qs);
        QCOMPARE(Rows(window), (QStringList{u"+a"_qs, u"*b"_qs, u"+c"_qs}));
        QTest::keyClicks(model, u"x"_qs);
        QCOMPARE(Rows(window), (QStringList{u"+a"_qs, u"+b"_qs, u"+c"_qs}));
        // Ctrl+Enter saves from the box; the typed model goes first.
        QTest::keyClick(model, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(window.IsSaved());
        QCOMPARE(window.ResultConfig().DefaultModel, u"Bx"_qs);
        QCOMPARE(window.ResultConfig().CustomModels, (QStringList{u"Bx"_qs, u"a"_qs, u"b"_qs, u"c"_qs}));
        QCOMPARE(window.ResultConfig().CachedModels, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    }

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("trimmed") << u" 我的 "_qs << u"我的"_qs;
        QTest::newRow("blank") << u"   "_qs << u"API 服务商"_qs;
    }

    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, savedName);
        AiApiConfig config = Provider(u"https://x.test/v1"_qs);
        config.TimeoutSeconds = 90;
        Shown shown(config);
        AiProviderEditWindow& window = *shown.Window;
        Child<QLineEdit>(window, "TxtName")->setText(name);
        Child<QLineEdit>(window, "TxtBaseUrl")->setText(u" https://y.test/v1 "_qs);
        Child<QLineEdit>(window, "TxtApiKey")->setText(u" sk-new "_qs);
        Child<QLineEdit>(window, "TxtSpecifiedModel")->setText(u" only "_qs);
        Click(ButtonOf(window, "RadDisable"));
        QSignalSpy closed(&window, &QDialog::finished);
        Click(ButtonOf(window, "BtnSave"));
        QCOMPARE(closed.size(), 1);
        const AiApiConfig& saved = window.ResultConfig();
        QCOMPARE(saved.Id, config.Id);
        QCOMPARE(saved.TimeoutSeconds, 90);
        QCOMPARE(saved.Name, savedName);
        QVERIFY(!saved.IsEnabled);
        QCOMPARE(saved.BaseUrl, u"https://y.test/v1"_qs);
        QCOMPARE(saved.ApiKey, u"sk-new"_qs);
        QCOMPARE(saved.DefaultModel, u"only"_qs);
        QCOMPARE(saved.CustomModels, QStringList{u"only"_qs});
        QCOMPARE(saved.CachedModels, QStringList{u"only"_qs});
    }

    void closingLeavesItUnsaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape in a text box") << u"escape"_qs;
        QTest::newRow("cancel") << u"cancel"_qs;
        QTest::newRow("close button") << u"close"_qs;
    }

    void closingLeavesItUnsaved()
    {
        QFETCH(QString, how);
        Shown shown(Provider(u"https://x.test/v1"_qs));
        AiProviderEditWindow& window = *shown.Window;
        auto* name = Child<QLineEdit>(window, "TxtName");
        name->setText(u"changed"_qs);
        QSignalSpy closed(&window, &QDialog::finished);
        if (how == u"escape"_qs)
            QTest::keyClick(name, Qt::Key_Escape);
        else
            Click(ButtonOf(window, how == u"cancel"_qs ? "BtnCancel" : "BtnClose"));
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window.IsSaved());
        QCOMPARE(name->text(), u"changed"_qs);
    }

    void callerAwaitsTheModalDialog()
    {
        QWidget owner;
        owner.show();
        AiProviderEditWindow window(Provider(u"https://x.test/v1"_qs), &owner);
        std::optional<bool> saved;
        auto caller = [&]() -> QCoro::Task<void> {
            QCoro::Task<bool> shown = window.ShowModalAsync();
            saved = co_await shown;
        };
        QCoro::Task<void> running = caller();
        QVERIFY(window.isVisible());
        QVERIFY(window.isModal());
        QVERIFY(!saved);
        Click(ButtonOf(window, "BtnSave"));
        QTRY_VERIFY(saved.has_value());
        QVERIFY(*saved);
    }
};

QTEST_MAIN(tst_AiProviderEditWindow)
#include "tst_AiProviderEditWindow.moc"
