#include "base/util/OperationCanceledError.h"
#include "core/translation/providers/InvalidCredentialError.h"
#include "core/translation/providers/YoudaoTranslationProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::InvalidCredentialError;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationTextPair;
using Ostrane::Core::YoudaoTranslationProvider;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Fields = QList<std::pair<QString, QString>>;

Q_DECLARE_METATYPE(ImageTranslationFailure)
Q_DECLARE_METATYPE(QList<TranslationTextPair>)

namespace {

const QString AppKey = u"KEY7"_qs;
const QString AppSecret = u"SECRET5531"_qs;
const QDateTime Now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

template<typename T> T Result(const QFuture<T>& future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        qFatal("the operation did not finish");
    return future.result();
}

Reply Json(const QByteArray& body)
{
    return Reply::Body(200, body);
}

std::unique_ptr<YoudaoTranslationProvider> Provider(const QUrl& origin, const QString& secret = AppSecret,
                                                    int timeoutMs = 20000)
{
    return std::make_unique<YoudaoTranslationProvider>(AppKey, secret, nullptr, timeoutMs, origin, [] { return Now; });
}

// The form as the service reads it, in the order sent.
Fields ReadForm(const QByteArray& body)
{
    Fields fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const auto decode = [](QByteArray part) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
        };
        fields.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
    }
    return fields;
}

QString Field(const Fields& fields, const QString& name)
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList Names(const Fields& fields)
{
    QStringList names;
    for (const auto& field : fields)
        names.append(field.first);
    return names;
}

// A service that knows the secret, recomputes the signature over the given
// input and answers "202" unless it matches.
void Verify(LoopbackHttpServer& server, const QString& input, const QByteArray& accepted)
{
    server.SetResponder([input, accepted](const LoopbackHttpServer::Request& request) {
        const Fields form = ReadForm(request.Body);
        const QByteArray expected =
            QCryptographicHash::hash(
                (AppKey + input + Field(form, u"salt"_qs) + Field(form, u"curtime"_qs) + AppSecret).toUtf8(),
                QCryptographicHash::Sha256)
                .toHex();
        if (Field(form, u"sign"_qs).toLatin1() != expected)
            return Json("{\"errorCode\":\"202\"}");
        return Json(accepted);
    });
}

QUrl RefusingOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"http://127.0.0.1:%1"_qs.arg(port));
}

} // namespace

class tst_YoudaoTranslationProvider : public QObject
{
    Q_OBJECT

private slots:
    void textIsSignedOverItsTruncatedInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("input");
        QTest::newRow("20 characters as they are") << u"abcdefghij0123456789"_qs << u"abcdefghij0123456789"_qs;
        QTest::newRow("21 characters shortened") << u"abcdefghij0123456789X"_qs << u"abcdefghij21123456789X"_qs;
        QTest::newRow("counted in UTF-16 units")
            << u"一二三四五六七八九十 甲乙丙丁戊己庚辛壬癸"_qs << u"一二三四五六七八九十21甲乙丙丁戊己庚辛壬癸"_qs;
    }

    void textIsSignedOverItsTruncatedInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, input);
        LoopbackHttpServer server;
        Verify(server, input, "{\"errorCode\":\"0\",\"translation\":[\"好\"],\"l\":\"en2zh-CHS\"}");
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(text, u"en"_qs, u"zh"_qs, {}));
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.Text, u"好"_qs);
        QCOMPARE(result.DetectedLanguage, u"en"_qs);

        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Method, QByteArrayLiteral("POST"));
        QCOMPARE(sent.Path, QByteArrayLiteral("/api"));
        QCOMPARE(sent.Header("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
        QVERIFY(sent.Header("Authorization").isNull());
        const Fields form = ReadForm(sent.Body);
        QCOMPARE(Names(form), (QStringList{u"q"_qs, u"from"_qs, u"to"_qs, u"appKey"_qs, u"salt"_qs, u"signType"_qs,
                                           u"curtime"_qs, u"sign"_qs}));
        QCOMPARE(Field(form, u"q"_qs), text);
        QCOMPARE(Field(form, u"from"_qs), u"en"_qs);
        QCOMPARE(Field(form, u"to"_qs), u"zh-CHS"_qs);
        QCOMPARE(Field(form, u"appKey"_qs), AppKey);
        QCOMPARE(Field(form, u"signType"_qs), u"v3"_qs);
        QCOMPARE(Field(form, u"curtime"_qs), u"1700000000"_qs);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_qs).match(Field(form, u"salt"_qs)).hasMatch());
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_qs).match(Field(form, u"sign"_qs)).hasMatch());
        QVERIFY(!sent.Body.contains(AppSecret.toUtf8()));
        for (const auto& [name, value] : sent.RequestHeaders)
            QVERIFY2(!value.contains(AppSecret.toUtf8()), name.constData());
    }

    void aWrongSecretIsRejectedByTheService()
    {
        LoopbackHttpServer server;
        Verify(server, u"Hello"_qs, "{\"errorCode\":\"0\",\"translation\":[\"你好\"]}");
        const auto provider = Provider(server.Url(QString()), u"not the secret"_qs);

        const TextTranslationResult result = Result(provider->TranslateTextAsync(u"Hello"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.ErrorCode, u"202"_qs);
        QCOMPARE(result.ErrorMessage, u"签名检验失败，请检查 APP ID 和密钥是否正确"_qs);
    }

    void everyRequestHasItsOwnSalt()
    {
        LoopbackHttpServer server;
        Verify(server, u"Hello"_qs, "{\"errorCode\":\"0\",\"translation\":[\"你好\"]}");
        const auto provider = Provider(server.Url(QString()));

        QVERIFY(Result(provider->TranslateTextAsync(u"Hello"_qs, u"en"_qs, u"zh"_qs, {})).Success);
        QVERIFY(Result(provider->TranslateTextAsync(u"Hello"_qs, u"en"_qs, u"zh"_qs, {})).Success);
        const Fields first = ReadForm(server.Requests().at(0).Body);
        const Fields second = ReadForm(server.Requests().at(1).Body);
        QVERIFY(Field(first, u"salt"_qs) != Field(second, u"salt"_qs));
        QVERIFY(Field(first, u"sign"_qs) != Field(second, u"sign"_qs));
    }

    void formBytesEscapeEverythingOutsideTheUnreservedSet()
    {
        LoopbackHttpServer server;
        server.Enqueue(Json("{\"errorCode\":\"0\",\"translation\":[\"x\"]}"));
        const auto provider = Provider(server.Url(QString()));

        Result(provider->TranslateTextAsync(u"a b&é~*"_qs, u"auto"_qs, u"zh-CHT"_qs, {}));
        QVERIFY2(server.Requests().constFirst().Body.startsWith("q=a+b%26%C3%A9~%2A&from=auto&to=zh-CHT&appKey=KEY7&"
                                                                "salt="),
                 server.Requests().constFirst().Body.constData());
    }

    void pictureIsSignedOverItsBase64()
    {
        // 30 bytes give 40 Base64 characters: "YWFh" ten times.
        const QByteArray picture(30, 'a');
        LoopbackHttpServer server;
        Verify(server, u"YWFhYWFhYW40FhYWFhYWFh"_qs,
               "{\"errorCode\":\"0\",\"lanFrom\":\"zh-CHS\",\"render_image\":\"cGl4ZWxz\"}");
        const auto provider = Provider(server.Url(QString()));

        const ImageTranslationResult result = Result(provider->TranslateImageAsync(picture, u"auto"_qs, u"en"_qs, {}));
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.ImageBytes, QByteArray("pixels"));
        QCOMPARE(result.DetectedLanguage, u"zh"_qs);

        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Path, QByteArrayLiteral("/ocrtransapi"));
        const Fields form = ReadForm(sent.Body);
        QCOMPARE(Names(form), (QStringList{u"type"_qs, u"q"_qs, u"from"_qs, u"to"_qs, u"appKey"_qs, u"salt"_qs,
                                           u"curtime"_qs, u"signType"_qs, u"sign"_qs, u"docType"_qs, u"render"_qs}));
        QCOMPARE(Field(form, u"type"_qs), u"1"_qs);
        QCOMPARE(Field(form, u"q"_qs), QString::fromLatin1(picture.toBase64()));
        QCOMPARE(Field(form, u"docType"_qs), u"json"_qs);
        QCOMPARE(Field(form, u"render"_qs), u"1"_qs);
        QVERIFY(!sent.Body.contains(AppSecret.toUtf8()));
    }

    void textReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<TranslationTextPair>>("pairs");

        const QList<TranslationTextPair> none;
        QTest::newRow("rate limited") << QByteArray("{\"errorCode\":\"411\",\"msg\":\"not shown\"}") << u"Hi"_qs
                                      << false << QString() << QString() << u"411"_qs << u"访问频率受限，请稍后重试"_qs
                                      << none;
        QTest::newRow("unknown code") << QByteArray("{\"errorCode\":\"999\"}") << u"Hi"_qs << false << QString()
                                      << QString() << u"999"_qs << u"有道翻译错误 [999]"_qs << none;
        QTest::newRow("null code") << QByteArray("{\"errorCode\":null}") << u"Hi"_qs << false << QString() << QString()
                                   << u"UNKNOWN"_qs << u"有道翻译错误 [UNKNOWN]"_qs << none;
        QTest::newRow("two lines joined")
            << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"甲\",\"乙\"]}") << u"A\nB"_qs << true << u"甲\n乙"_qs
            << QString() << QString() << QString() << none;
        QTest::newRow("null line adds nothing")
            << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"甲\",null,\"乙\"]}") << u"A"_qs << true
            << u"甲\n\n乙"_qs << QString() << QString() << QString() << none;
        QTest::newRow("one sentence echoed pairs whole")
            << QByteArray("{\"errorCode\":\"0\",\"query\":\"Hello world.\",\"translation\":[\"你好世界。\"],"
                          "\"l\":\"en2zh-CHS\"}")
            << u"Hello world."_qs << true << u"你好世界。"_qs << u"en"_qs << QString() << QString()
            << QList<TranslationTextPair>{{0, 12, 0, 5}};
        QTest::newRow("query differing in one character")
            << QByteArray("{\"errorCode\":\"0\",\"query\":\"Hello world!\",\"translation\":[\"你好世界。\"]}")
            << u"Hello world."_qs << true << u"你好世界。"_qs << QString() << QString() << QString() << none;
        QTest::newRow("no query") << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"你好世界。\"]}")
                                  << u"Hello world."_qs << true << u"你好世界。"_qs << QString() << QString()
                                  << QString() << none;
        QTest::newRow("two source sentences")
            << QByteArray("{\"query\":\"One. Two.\",\"translation\":[\"一。二。\"]}") << u"One. Two."_qs << true
            << u"一。二。"_qs << QString() << QString() << QString() << none;
        QTest::newRow("pair without hyphen names no language")
            << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"x\"],\"l\":\"en2ja\"}") << u"y"_qs << true << u"x"_qs
            << QString() << QString() << QString() << none;
        QTest::newRow("language before the hyphen")
            << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"x\"],\"l\":\"ja-JP\"}") << u"y"_qs << true << u"x"_qs
            << u"ja"_qs << QString() << QString() << none;
        QTest::newRow("no translation quotes the body")
            << QByteArray("{\"errorCode\":\"0\"}") << u"Hi"_qs << false << QString() << QString() << u"PARSE_ERROR"_qs
            << u"有道翻译响应格式异常: {\"errorCode\":\"0\"}"_qs << none;
    }

    void textReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, source);
        QFETCH(bool, success);
        QFETCH(QString, text);
        QFETCH(QString, detected);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QList<TranslationTextPair>, pairs);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(source, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.Success, success);
        QCOMPARE(result.Text, text);
        QCOMPARE(result.DetectedLanguage, detected);
        QCOMPARE(result.ErrorCode, code);
        QCOMPARE(result.ErrorMessage, message);
        QCOMPARE(result.Pairs, pairs);
    }

    void unreadableTextReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("numeric code") << QByteArray("{\"errorCode\":0,\"translation\":[\"x\"]}");
        QTest::newRow("html page") << QByteArray("<html>busy</html>");
        QTest::newRow("number as a line") << QByteArray("{\"errorCode\":\"0\",\"translation\":[1]}");
        QTest::newRow("number as the pair") << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"x\"],\"l\":2}");
    }

    void unreadableTextReplies()
    {
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.ErrorCode, u"PARSE_ERROR"_qs);
        const QString prefix = u"解析有道翻译响应失败: "_qs;
        QVERIFY2(result.ErrorMessage.startsWith(prefix) && result.ErrorMessage.size() > prefix.size(),
                 qPrintable(result.ErrorMessage));
    }

    void pictureReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ImageTranslationFailure>("failure");
        QTest::addColumn<QString>("message");

        using F = ImageTranslationFailure;
        QTest::newRow("rate limited as text")
            << QByteArray("{\"errorCode\":\"411\",\"msg\":\"too fast\"}") << F::RateLimited << u"[411] too fast"_qs;
        QTest::newRow("rate limited as number")
            << QByteArray("{\"errorCode\":411,\"msg\":\"too fast\"}") << F::RateLimited << u"[411] too fast"_qs;
        QTest::newRow("null code") << QByteArray("{\"errorCode\":null}") << F::Unknown << u"[UNKNOWN] "_qs;
        QTest::newRow("no picture, no regions")
            << QByteArray("{\"errorCode\":\"0\"}") << F::NoText << u"errorCode=0 且无识别区域"_qs;
        QTest::newRow("no picture, empty regions")
            << QByteArray("{\"errorCode\":\"0\",\"render_image\":\"\",\"resRegions\":[]}") << F::NoText
            << u"errorCode=0 且无识别区域"_qs;
        QTest::newRow("regions without picture")
            << QByteArray("{\"errorCode\":\"0\",\"resRegions\":[{}]}") << F::Unknown << u"响应中缺少 render_image"_qs;
        const QList<std::pair<const char*, F>> table{
            {"108", F::AuthFailed},
            {"111", F::AuthFailed},
            {"112", F::AuthFailed},
            {"102", F::LanguageUnsupported},
            {"113", F::NoText},
            {"110", F::ServiceNotEnabled},
            {"304", F::ServiceNotEnabled},
            {"401", F::Quota},
            {"1411", F::RateLimited},
            {"5411", F::RateLimited},
            {"500", F::Server},
            {"503", F::Server},
            {"504", F::Server},
            {"202", F::Unknown},
        };
        for (const auto& [code, kind] : table) {
            QTest::addRow("code %s", code) << ("{\"errorCode\":\"" + QByteArray(code) + "\",\"msg\":\"m\"}") << kind
                                           << u"[%1] m"_qs.arg(QLatin1String(code));
        }
    }

    void pictureReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(ImageTranslationFailure, failure);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        // The answer comes late enough to show in the elapsed time.
        Reply reply = Json(body);
        reply.Chunks = {{body, 60}};
        server.Enqueue(reply);
        const auto provider = Provider(server.Url(QString()));

        const ImageTranslationResult result =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"auto"_qs, u"zh"_qs, {}));
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, failure);
        QCOMPARE(result.ErrorMessage, message);
        QVERIFY2(result.ElapsedMs >= 60, qPrintable(QString::number(result.ElapsedMs)));
    }

    void unreadablePictureReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<html>oops</html>");
        QTest::newRow("broken base64") << QByteArray("{\"errorCode\":\"0\",\"render_image\":\"@@@\"}");
        QTest::newRow("language of the wrong type") << QByteArray("{\"errorCode\":\"0\",\"lanFrom\":[]}");
    }

    void unreadablePictureReplies()
    {
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const ImageTranslationResult result =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"auto"_qs, u"zh"_qs, {}));
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QVERIFY2(result.ErrorMessage.startsWith(u"解析图片翻译响应失败: "_qs), qPrintable(result.ErrorMessage));
    }

    void emptyInputSendsNothing()
    {
        LoopbackHttpServer server;
        server.Enqueue(Json("{\"errorCode\":\"0\",\"translation\":[\" \"]}"));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult text = Result(provider->TranslateTextAsync(u""_qs, u"auto"_qs, u"zh"_qs, {}));
        QVERIFY(text.Success);
        QCOMPARE(text.Text, u""_qs);
        QVERIFY(text.DetectedLanguage.isNull());
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray(), u"auto"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Unknown);
        QCOMPARE(picture.ErrorMessage, u"图片数据为空"_qs);
        QCOMPARE(picture.ElapsedMs, 0);
        QVERIFY(server.Requests().isEmpty());

        QVERIFY(Result(provider->TranslateTextAsync(u" "_qs, u"auto"_qs, u"zh"_qs, {})).Success);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(server.Requests().constFirst().Body.startsWith("q=+&"));
    }

    void timeOutIsReportedInWholeSeconds()
    {
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        const auto provider = Provider(server.Url(QString()), AppSecret, 1500);
        const QString message = u"翻译请求超时（1 秒），请检查网络后重试"_qs;

        const TextTranslationResult text = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(text.ErrorCode, u"TIMEOUT"_qs);
        QCOMPARE(text.ErrorMessage, message);
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Timeout);
        QCOMPARE(picture.ErrorMessage, message);
    }

    void callerCancelEndsCanceled_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("text") << false;
        QTest::newRow("picture") << true;
    }

    void callerCancelEndsCanceled()
    {
        QFETCH(bool, picture);
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        const auto provider = Provider(server.Url(QString()));
        std::stop_source stop;
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);

        QFuture<void> done =
            picture ? QFuture<void>(provider->TranslateImageAsync("png", u"en"_qs, u"zh"_qs, stop.get_token()))
                    : QFuture<void>(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, stop.get_token()));
        QVERIFY(received.wait(20000));
        stop.request_stop();
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 20000));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, done.waitForFinished());
    }

    void refusedConnectionIsANetworkFailure()
    {
        const auto provider = Provider(RefusingOrigin());

        LogWatch textLog;
        const TextTranslationResult text = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(text.ErrorCode, u"NETWORK"_qs);
        QVERIFY2(text.ErrorMessage.startsWith(u"网络请求失败: "_qs) && text.ErrorMessage.size() > 8,
                 qPrintable(text.ErrorMessage));
        QVERIFY(textLog.Contains(u"ERROR"_qs, u"YoudaoTranslationProvider.TranslateTextAsync 异常"_qs));

        LogWatch pictureLog;
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Network);
        QCOMPARE(u"网络请求失败: "_qs + picture.ErrorMessage, text.ErrorMessage);
        QVERIFY(pictureLog.Contains(u"ERROR"_qs, u"YoudaoTranslationProvider.TranslateImageAsync 异常"_qs));
    }

    void blankCredentialsAreRefused_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("appSecret");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("argument");
        QTest::newRow("no app key") << QString() << u"S"_qs << u"appKey 不能为空"_qs << u"appKey"_qs;
        QTest::newRow("app key tested first") << u" "_qs << QString() << u"appKey 不能为空"_qs << u"appKey"_qs;
        QTest::newRow("blank secret") << u"K"_qs << u"\n "_qs << u"appSecret 不能为空"_qs << u"appSecret"_qs;
    }

    void blankCredentialsAreRefused()
    {
        QFETCH(QString, appKey);
        QFETCH(QString, appSecret);
        QFETCH(QString, message);
        QFETCH(QString, argument);
        try {
            YoudaoTranslationProvider provider(appKey, appSecret, nullptr, 30000);
            QFAIL("constructed");
        } catch (const InvalidCredentialError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
            QCOMPARE(error.ArgumentName(), argument);
        }
    }

    void validationSendsOneHello_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << QByteArray("{\"errorCode\":\"0\",\"translation\":[\"你好\"]}") << true
                                  << QString();
        QTest::newRow("rejected key") << QByteArray("{\"errorCode\":\"108\"}") << false
                                      << u"应用 ID 无效，请检查 APP ID 是否正确"_qs;
    }

    void validationSendsOneHello()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const auto [ok, why] = Result(provider->ValidateAsync({}));
        QCOMPARE(ok, valid);
        QCOMPARE(why, message);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(server.Requests().constFirst().Body.startsWith("q=Hello&from=auto&to=zh-CHS&"));
    }
};

QTEST_GUILESS_MAIN(tst_YoudaoTranslationProvider)
#include "tst_YoudaoTranslationProvider.moc"
